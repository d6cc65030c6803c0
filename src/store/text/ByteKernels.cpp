// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The plain byte scans, in portable C++, eight bytes a step, and the one place that chooses
// the table the store runs.
#include "store/text/ByteKernels.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "store/text/LineFeedBlocks.h"
#include "store/text/Utf8Steps.h"

namespace velmora::store {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

static_assert(std::endian::native == std::endian::little, "byte scans assume little-endian");

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;

std::uint64_t Load64(const void* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Sets the high bit of every zero byte of `x`. A byte can be flagged wrongly only above a
// true zero byte, so the lowest flag is always exact.
std::uint64_t ZeroBytes(std::uint64_t x) {
  return (x - kOnes) & ~x & kHigh;
}

// Sets the high bit of every zero byte of `x`, and of no other byte.
std::uint64_t ExactZeroBytes(std::uint64_t x) {
  return ~(((x & ~kHigh) + ~kHigh) | x) & kHigh;
}

// The eight high bits of `flags`, which has no other bits, as bits 0 to 7: each lands on its
// own bit of the top byte of the product, with no carry between them.
std::uint64_t Gather(std::uint64_t flags) {
  return (flags * 0x0002040810204081ULL) >> 56;
}

// The bit mask of the bytes of a[0, 64) that equal those of b[0, 64), and of those that equal
// `value`.
std::uint64_t EqualBits(const char* a, const char* b) {
  std::uint64_t bits = 0;
  for (std::size_t w = 0; w < 8; ++w) {
    bits |= Gather(ExactZeroBytes(Load64(a + 8 * w) ^ Load64(b + 8 * w))) << (8 * w);
  }
  return bits;
}

std::uint64_t ValueBits(const char* p, char value) {
  const std::uint64_t v = kOnes * static_cast<unsigned char>(value);
  std::uint64_t bits = 0;
  for (std::size_t w = 0; w < 8; ++w)
    bits |= Gather(ExactZeroBytes(Load64(p + 8 * w) ^ v)) << (8 * w);
  return bits;
}

std::size_t FindSpecial(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t w = Load64(p + i);
    const std::uint64_t hits =
        ZeroBytes(w) | ZeroBytes(w ^ (kOnes * kLF)) | ZeroBytes(w ^ (kOnes * kCR));
    if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits) / 8);
  }
  for (; i < n; ++i) {
    if (p[i] == kCR || p[i] == kLF || p[i] == '\0') return i;
  }
  return n;
}

std::size_t CommonPrefix(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t diff = Load64(a + i) ^ Load64(b + i);
    if (diff != 0) return i + static_cast<std::size_t>(std::countr_zero(diff) / 8);
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// As the AVX2 form (ByteKernelsAvx2.cpp) does, line by line within the block: the bytes up to
// and with the j-th LF are compared with the content j bytes on, each LF turned into the CR the
// content has in its place.
void PassLoneLineFeedBlocks(const char* raw, std::size_t n, std::size_t& k, const char* content,
                            std::size_t size, std::size_t& m) {
  std::size_t at = k;
  std::size_t to = m;
  while (at + 64 <= n) {
    const std::uint64_t feeds = ValueBits(raw + at, kLF);
    const auto count = static_cast<std::size_t>(std::popcount(feeds));
    if (size - to < 66 + count) break;
    char expected[64];
    std::memcpy(expected, raw + at, sizeof expected);
    for (std::uint64_t f = feeds; f != 0; f &= f - 1) expected[std::countr_zero(f)] = kCR;
    const std::uint64_t wrong = WrongLines(
        feeds, [&](std::size_t shift) { return ~EqualBits(expected, content + to + shift); });
    if (wrong != 0) break;
    at += 64;
    to += 64 + count;
  }
  k = at;
  m = to;
}

std::size_t IndexNormalBlocks(const char* raw, std::size_t n, std::size_t k, std::size_t base,
                              std::vector<std::uint32_t>& starts) {
  for (; k + 64 <= n; k += 64) {
    const std::uint64_t returns = ValueBits(raw + k, kCR);
    std::uint64_t feeds = ValueBits(raw + k, kLF);
    if (feeds != returns << 1 || (returns >> 63) != 0 || ValueBits(raw + k, '\0') != 0) break;
    for (; feeds != 0; feeds &= feeds - 1) {
      starts.push_back(static_cast<std::uint32_t>(
          base + k + static_cast<std::size_t>(std::countr_zero(feeds)) + 1));
    }
  }
  return k;
}

void CountBreaks(const char* p, std::size_t n, BreakCounts& counts) {
  std::uint64_t carry = counts.lastCR ? 1 : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t r = p[i] == kCR ? 1 : 0;
    const std::uint64_t f = p[i] == kLF ? 1 : 0;
    counts.returns += r;
    counts.feeds += f;
    counts.pairs += f & carry;
    carry = r;
  }
  counts.lastCR = carry != 0;
}

std::size_t CountLineFeeds(const char* text, std::size_t size) {
  std::size_t count = 0;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    count +=
        static_cast<std::size_t>(std::popcount(ExactZeroBytes(Load64(text + i) ^ (kOnes * kLF))));
  }
  for (; i < size; ++i) count += text[i] == kLF ? 1 : 0;
  return count;
}

std::uint32_t* WriteLineStarts(const char* text, std::size_t size, std::uint32_t* out) {
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    for (std::uint64_t hits = ExactZeroBytes(Load64(text + i) ^ (kOnes * kLF)); hits != 0;
         hits &= hits - 1) {
      *out++ =
          static_cast<std::uint32_t>(i + static_cast<std::size_t>(std::countr_zero(hits) / 8) + 1);
    }
  }
  for (; i < size; ++i) {
    if (text[i] == kLF) *out++ = static_cast<std::uint32_t>(i + 1);
  }
  return out;
}

// The masks of the UTF-8 scan's step, eight bytes at a time: a continuation byte is 10xxxxxx,
// a two-byte lead 110xxxxx but for C0 and C1, which have none of the bits 1 to 4.
Utf8Scan ScanUtf8(const unsigned char* p, std::size_t n) {
  return ScanSteps(p, n, [](const unsigned char* at) {
    StepMasks m{};
    for (std::size_t w = 0; w < 8; ++w) {
      const std::uint64_t x = Load64(at + 8 * w);
      const std::uint64_t high = x & kHigh;
      const std::uint64_t continuation = high & ~(x << 1);
      const std::uint64_t twoByteForm = high & (x << 1) & ~(x << 2);
      const std::uint64_t notOverlong = ((x & (kOnes * 0x1E)) + (kOnes * 0x7F)) & kHigh;
      const std::size_t shift = 8 * w;
      m.high |= Gather(high) << shift;
      m.continuation |= Gather(continuation) << shift;
      m.lead |= Gather(twoByteForm & notOverlong) << shift;
    }
    return m;
  });
}

std::size_t SkipAscii(const unsigned char* p, std::size_t i, std::size_t n) {
  for (; i + 8 <= n; i += 8) {
    if ((Load64(p + i) & kHigh) != 0) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

constexpr ByteKernels kPlainKernels{
    "plain",           FindSpecial, CommonPrefix,   PassLoneLineFeedBlocks,
    IndexNormalBlocks, CountBreaks, CountLineFeeds, WriteLineStarts,
    ScanUtf8,          SkipAscii,
};

const ByteKernels& Choose() {
  const char* asked = std::getenv("VELMORA_KERNELS");
  if (asked != nullptr && std::string_view(asked) == "plain") return kPlainKernels;
  const ByteKernels* avx2 = Avx2Kernels();
  return avx2 != nullptr ? *avx2 : kPlainKernels;
}

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
extern const ByteKernels kAvx2Kernels;  // ByteKernelsAvx2.cpp
#endif

const ByteKernels& PlainKernels() {
  return kPlainKernels;
}

const ByteKernels* Avx2Kernels() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? &kAvx2Kernels : nullptr;
#else
  return nullptr;
#endif
}

const ByteKernels& Kernels() {
  static const ByteKernels& chosen = Choose();
  return chosen;
}

void AppendStarts(std::vector<std::uint32_t>& starts, const std::uint32_t* from,
                  std::size_t count) {
  starts.insert(starts.end(), from, from + count);
}

std::size_t FindZero(const char* p, std::size_t n) {
  const void* zero = std::memchr(p, '\0', n);
  return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - p) : n;
}

std::size_t FindZeroUnit(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t w = Load64(p + i);
    if (((w - 0x0001000100010001ULL) & ~w & 0x8000800080008000ULL) != 0) break;
  }
  for (; i + 2 <= n; i += 2) {
    if (p[i] == '\0' && p[i + 1] == '\0') return i;
  }
  return n;
}

bool HasNonAscii(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    if ((Load64(p + i) & kHigh) != 0) return true;
  }
  for (; i < n; ++i) {
    if ((static_cast<unsigned char>(p[i]) & 0x80) != 0) return true;
  }
  return false;
}

}  // namespace velmora::store
