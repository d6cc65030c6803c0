// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/text/ByteKernels.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace velmora::store {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

// Word-at-a-time scanning is plain C++ and still moves eight bytes per step; the scans that
// every line of a load passes through also have an AVX2 form of 64 bytes per step. Words
// assume the usual little-endian order, where the first byte in memory is the lowest.
static_assert(std::endian::native == std::endian::little, "byte scans assume little-endian");

std::uint64_t Load64(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Sets the high bit of every zero byte of `x`. A byte can be flagged wrongly only above a
// true zero byte, so the lowest flag is always exact.
std::uint64_t ZeroBytes(std::uint64_t x) {
  return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
}

// The offset of the first CR, LF or zero byte in p[0, n), or n when there is none; word by
// word.
std::size_t FindSpecialWords(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t w = Load64(p + i);
    const std::uint64_t hits =
        ZeroBytes(w) | ZeroBytes(w ^ 0x0A0A0A0A0A0A0A0AULL) | ZeroBytes(w ^ 0x0D0D0D0D0D0D0D0DULL);
    if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits) / 8);
  }
  for (; i < n; ++i) {
    if (p[i] == kCR || p[i] == kLF || p[i] == '\0') return i;
  }
  return n;
}

// The length of the longest common start of a[0, n) and b[0, n), word by word.
std::size_t CommonPrefixWords(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t diff = Load64(a + i) ^ Load64(b + i);
    if (diff != 0) return i + static_cast<std::size_t>(std::countr_zero(diff) / 8);
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

#if defined(__x86_64__) || defined(__i386__)
// FindSpecialWords 64 bytes a step, in two 32-byte halves.
[[gnu::target("avx2")]] std::size_t FindSpecialAvx2(const char* p, std::size_t n) {
  const __m256i cr = _mm256_set1_epi8(kCR);
  const __m256i lf = _mm256_set1_epi8(kLF);
  const __m256i zero = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    const __m256i lowHits =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(low, cr), _mm256_cmpeq_epi8(low, lf)),
                        _mm256_cmpeq_epi8(low, zero));
    const __m256i highHits =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(high, cr), _mm256_cmpeq_epi8(high, lf)),
                        _mm256_cmpeq_epi8(high, zero));
    const __m256i hits = _mm256_or_si256(lowHits, highHits);
    if (!_mm256_testz_si256(hits, hits)) {
      const std::uint64_t bits =
          std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(lowHits))} |
          std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(highHits))} << 32;
      return i + static_cast<std::size_t>(std::countr_zero(bits));
    }
  }
  return i + FindSpecialWords(p + i, n - i);
}

// How far ahead of a long compare both texts are fetched: a page, which keeps more of the
// memory's bandwidth busy than the processor's own guessing does, as that stops at the end of
// each page. A fetch is a hint only and never faults, even past the end of a text.
constexpr std::size_t kFetchAhead = 4096;

// CommonPrefixWords 64 bytes a step, in two 32-byte halves.
[[gnu::target("avx2")]] std::size_t CommonPrefixAvx2(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    _mm_prefetch(a + i + kFetchAhead, _MM_HINT_T0);
    _mm_prefetch(b + i + kFetchAhead, _MM_HINT_T0);
    const __m256i low =
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)));
    const __m256i high =
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i + 32)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i + 32)));
    if (_mm256_movemask_epi8(_mm256_and_si256(low, high)) != -1) {
      const std::uint64_t equal =
          std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
          std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
      return i + static_cast<std::size_t>(std::countr_one(equal));
    }
  }
  return i + CommonPrefixWords(a + i, b + i, n - i);
}

// 64 bytes in two registers, and the bit mask of the bytes that equal another 64 or a value.
struct Block {
  __m256i low, high;
};

[[gnu::target("avx2")]] inline Block LoadBlock(const char* p) {
  return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))};
}

[[gnu::target("avx2")]] inline std::uint64_t EqualBits(const Block& a, const Block& b) {
  return std::uint64_t{
             static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a.low, b.low)))} |
         std::uint64_t{
             static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a.high, b.high)))}
             << 32;
}

[[gnu::target("avx2")]] inline std::uint64_t EqualBits(const Block& a, char value) {
  const __m256i v = _mm256_set1_epi8(value);
  return EqualBits(a, Block{v, v});
}

#endif

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
// Whether the processor has AVX2, asked once. The functions below that are compiled for it
// alone are called only when it has.
bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

// Passes the 64-byte blocks of raw[k, n) that normalise to exactly the content from m on and
// whose breaks are lone LFs, advancing k and m past them; stops at the first block that does
// not, or that the content is too short for. How a text saved with LF breaks is compared at
// the speed of memory: the bytes of a line that follows j lone LFs of the block equal the
// content j bytes on, and at each LF's place the content has its CR. The content's LF after
// that CR needs no looking at, as every CR of the content is followed by one. Neither do the
// block's other bytes need sorting out first: a zero byte never equals the content, and a CR
// of the file that equals one of the content is followed in the block by a byte that is
// compared with the content's LF, which no byte of the compared block equals. A CR can
// therefore pass only as the block's last byte, where the content's next byte is its LF,
// which is how the bytewise compare after the blocks takes it. Blocks of up to two breaks,
// which lines of ordinary length give, are compared without a branch; more go line by line.
[[gnu::target("avx2")]] void PassLoneLineFeedBlocks(const char* raw, std::size_t n, std::size_t& k,
                                                    const char* content, std::size_t size,
                                                    std::size_t& m) {
  // Worked on in registers: through the references, every step would wait for the last
  // step's store.
  std::size_t at = k;
  std::size_t to = m;
  const __m256i lf = _mm256_set1_epi8(kLF);
  const __m256i lfToCr = _mm256_set1_epi8(kLF ^ kCR);
  while (at + 64 <= n) {
    _mm_prefetch(raw + at + kFetchAhead, _MM_HINT_T0);
    _mm_prefetch(content + to + kFetchAhead, _MM_HINT_T0);
    const Block block = LoadBlock(raw + at);
    const Block feedBytes{_mm256_cmpeq_epi8(block.low, lf), _mm256_cmpeq_epi8(block.high, lf)};
    // The block with each LF turned into the CR the content must have in its place.
    const Block expected{_mm256_xor_si256(block.low, _mm256_and_si256(feedBytes.low, lfToCr)),
                         _mm256_xor_si256(block.high, _mm256_and_si256(feedBytes.high, lfToCr))};
    std::uint64_t feeds =
        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(feedBytes.low))} |
        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(feedBytes.high))} << 32;
    const auto count = static_cast<std::size_t>(std::popcount(feeds));
    if (size - to < 66 + count) break;
    std::uint64_t wrong = 0;
    if (count <= 2) {
      // The bits up to and with the first and the second LF; every bit when there is none.
      const std::uint64_t first = feeds & -feeds;
      const std::uint64_t rest = feeds & (feeds - 1);
      const std::uint64_t second = rest & -rest;
      const std::uint64_t upToFirst = first | (first - 1);
      const std::uint64_t upToSecond = second | (second - 1);
      wrong = (upToFirst & ~EqualBits(expected, LoadBlock(content + to))) |
              (upToSecond & ~upToFirst & ~EqualBits(expected, LoadBlock(content + to + 1))) |
              (~upToSecond & ~EqualBits(expected, LoadBlock(content + to + 2)));
    } else {
      std::uint64_t done = 0;  // the bytes of the lines already compared
      for (std::size_t shift = 0;; ++shift) {
        // The bytes up to and with the next lone LF are compared `shift` bytes on.
        const std::uint64_t next = feeds & -feeds;
        const std::uint64_t upTo = next | (next - 1);
        wrong |= upTo & ~done & ~EqualBits(expected, LoadBlock(content + to + shift));
        if (feeds == 0) break;
        done |= upTo;
        feeds &= feeds - 1;
      }
    }
    if (wrong != 0) break;
    at += 64;
    to += 64 + count;
  }
  k = at;
  m = to;
}

// Passes the 64-byte blocks of raw[k, n) that are already normal (every CR followed by an LF
// within the block, every LF preceded by a CR, no zero byte), writing the output offset after
// each of their LFs to `starts`; raw[p] goes to output offset `base` + p. Returns the offset of
// the first block that is not normal, or of the last bytes too few for a block.
[[gnu::target("avx2")]] std::size_t IndexNormalBlocks(const char* raw, std::size_t n, std::size_t k,
                                                      std::size_t base,
                                                      std::vector<std::uint32_t>& starts) {
  for (; k + 64 <= n; k += 64) {
    const Block block = LoadBlock(raw + k);
    const std::uint64_t returns = EqualBits(block, kCR);
    std::uint64_t feeds = EqualBits(block, kLF);
    if (feeds != returns << 1 || (returns >> 63) != 0 || EqualBits(block, '\0') != 0) break;
    for (; feeds != 0; feeds &= feeds - 1) {
      starts.push_back(static_cast<std::uint32_t>(
          base + k + static_cast<std::size_t>(std::countr_zero(feeds)) + 1));
    }
  }
  return k;
}

#endif

// The offset of the first CR, LF or zero byte in p[0, n), or n when there is none.
std::size_t FindSpecial(const char* p, std::size_t n) {
#if defined(__x86_64__) || defined(__i386__)
  return HasAvx2() ? FindSpecialAvx2(p, n) : FindSpecialWords(p, n);
#else
  return FindSpecialWords(p, n);
#endif
}

// The length of the longest common start of a[0, n) and b[0, n). Equal bytes are passed 64
// at a time, so the difference at every line of a file whose breaks are not CR LF is found
// within a step or two, and a long equal run goes at the speed of memory.
std::size_t CommonPrefix(const char* a, const char* b, std::size_t n) {
#if defined(__x86_64__) || defined(__i386__)
  return HasAvx2() ? CommonPrefixAvx2(a, b, n) : CommonPrefixWords(a, b, n);
#else
  return CommonPrefixWords(a, b, n);
#endif
}

// The offset of the first zero byte of p[0, n), or n.
std::size_t FindZero(const char* p, std::size_t n) {
  const void* zero = std::memchr(p, '\0', n);
  return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - p) : n;
}

// The offset of the first zero 16-bit unit of p[0, n), or n; the units start at p.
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

// Whether some byte of p[0, n) is not ASCII.
bool HasNonAscii(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    if ((Load64(p + i) & 0x8080808080808080ULL) != 0) return true;
  }
  for (; i < n; ++i) {
    if ((static_cast<unsigned char>(p[i]) & 0x80) != 0) return true;
  }
  return false;
}

// The number of LF bytes in text[0, size).
std::size_t CountBreaks(const char* text, std::size_t size) {
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  // Each compare gives -1 in a byte lane per LF; the lanes are summed into bytes for up to
  // 255 blocks, then into two 64-bit totals, so no bit count instruction is needed.
  const __m128i lf = _mm_set1_epi8(kLF);
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= size) {
    const std::size_t blocks = std::min<std::size_t>((size - i) / 16, 255);
    __m128i lanes = zero;
    for (std::size_t b = 0; b < blocks; ++b, i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, lf));
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; i < size; ++i) count += text[i] == kLF ? 1 : 0;
  return count;
}

// Writes the offset after every LF of text[0, size) to `out`, in order; returns the end.
std::uint32_t* WriteLineStarts(const char* text, std::size_t size, std::uint32_t* out) {
  std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  const __m128i lf = _mm_set1_epi8(kLF);
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    while (bits != 0) {
      *out++ = static_cast<std::uint32_t>(i + static_cast<std::size_t>(std::countr_zero(bits)) + 1);
      bits &= bits - 1;
    }
  }
#endif
  for (; i < size; ++i) {
    if (text[i] == kLF) *out++ = static_cast<std::uint32_t>(i + 1);
  }
  return out;
}

}  // namespace velmora::store
