// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The byte scans on AVX2, 64 bytes a step; this file alone is compiled for AVX2, and its table
// is handed out only once the processor has been asked (ByteKernels.cpp).
//
// Nothing here may be code that other files share: an inline function or a template of the
// standard library compiled here would be compiled for AVX2, and the linker may keep this copy
// for every file. So the scans use the compiler's builtins and the intrinsics (which are always
// inlined), keep their helpers in an unnamed namespace, and add line starts to the index
// through AppendStarts, which is plain code.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "store/text/ByteKernels.h"
#include "store/text/LineFeedBlocks.h"
#include "store/text/Utf8Steps.h"

namespace velmora::store {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

std::size_t LowestBit(std::uint64_t bits) {
  return static_cast<std::size_t>(__builtin_ctzll(bits));
}

std::size_t BitCount(std::uint64_t bits) {
  return static_cast<std::size_t>(__builtin_popcountll(bits));
}

std::uint64_t Bits(__m256i low, __m256i high) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

std::size_t FindSpecial(const char* p, std::size_t n) {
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
    if (!_mm256_testz_si256(hits, hits)) return i + LowestBit(Bits(lowHits, highHits));
  }
  return i + PlainKernels().findSpecial(p + i, n - i);
}

// How far ahead of a long compare both texts are fetched: a page, which keeps more of the
// memory's bandwidth busy than the processor's own guessing does, as that stops at the end of
// each page. A fetch is a hint only and never faults, even past the end of a text.
constexpr std::size_t kFetchAhead = 4096;

std::size_t CommonPrefix(const char* a, const char* b, std::size_t n) {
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
      return i + LowestBit(~Bits(low, high));
    }
  }
  return i + PlainKernels().commonPrefix(a + i, b + i, n - i);
}

// 64 bytes in two registers, and the bit mask of the bytes that equal another 64 or a value.
struct Block {
  __m256i low, high;
};

Block LoadBlock(const char* p) {
  return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))};
}

std::uint64_t EqualBits(const Block& a, const Block& b) {
  return Bits(_mm256_cmpeq_epi8(a.low, b.low), _mm256_cmpeq_epi8(a.high, b.high));
}

std::uint64_t EqualBits(const Block& a, char value) {
  const __m256i v = _mm256_set1_epi8(value);
  return EqualBits(a, Block{v, v});
}

// How a text saved with LF breaks is compared at the speed of memory: the bytes of a line that
// follows j lone LFs of the block equal the content j bytes on, and at each LF's place the
// content has its CR. The content's LF after that CR needs no looking at, as every CR of the
// content is followed by one. Neither do the block's other bytes need sorting out first: a
// zero byte never equals the content, and a CR of the file that equals one of the content is
// followed in the block by a byte that is compared with the content's LF, which no byte of the
// compared block equals. A CR can therefore pass only as the block's last byte, where the
// content's next byte is its LF, which is how the bytewise compare after the blocks takes it.
// Blocks of up to two breaks, which lines of ordinary length give, are compared without a
// branch; more go line by line.
void PassLoneLineFeedBlocks(const char* raw, std::size_t n, std::size_t& k, const char* content,
                            std::size_t size, std::size_t& m) {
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
    const std::uint64_t feeds = Bits(feedBytes.low, feedBytes.high);
    const std::size_t count = BitCount(feeds);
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
      wrong = WrongLines(feeds, [&](std::size_t shift) {
        return ~EqualBits(expected, LoadBlock(content + to + shift));
      });
    }
    if (wrong != 0) break;
    at += 64;
    to += 64 + count;
  }
  k = at;
  m = to;
}

std::size_t IndexNormalBlocks(const char* raw, std::size_t n, std::size_t k, std::size_t base,
                              std::vector<std::uint32_t>& starts) {
  // The starts are gathered here and added in batches; a normal block has at most 32 LFs.
  constexpr std::size_t kBatch = 512;
  std::uint32_t found[kBatch];
  std::size_t count = 0;
  for (; k + 64 <= n; k += 64) {
    const Block block = LoadBlock(raw + k);
    const std::uint64_t returns = EqualBits(block, kCR);
    std::uint64_t feeds = EqualBits(block, kLF);
    if (feeds != returns << 1 || (returns >> 63) != 0 || EqualBits(block, '\0') != 0) break;
    for (; feeds != 0; feeds &= feeds - 1) {
      found[count++] = static_cast<std::uint32_t>(base + k + LowestBit(feeds) + 1);
    }
    if (count > kBatch - 32) {
      AppendStarts(starts, found, count);
      count = 0;
    }
  }
  AppendStarts(starts, found, count);
  return k;
}

void CountBreaks(const char* p, std::size_t n, BreakCounts& counts) {
  std::uint64_t carry = counts.lastCR ? 1 : 0;
  std::size_t i = 0;
  // 64 bytes a step, as bit masks of their CRs and LFs.
  const __m256i cr = _mm256_set1_epi8(kCR);
  const __m256i lf = _mm256_set1_epi8(kLF);
  for (; i + 64 <= n; i += 64) {
    const Block block = LoadBlock(p + i);
    const std::uint64_t r =
        Bits(_mm256_cmpeq_epi8(block.low, cr), _mm256_cmpeq_epi8(block.high, cr));
    const std::uint64_t f =
        Bits(_mm256_cmpeq_epi8(block.low, lf), _mm256_cmpeq_epi8(block.high, lf));
    counts.returns += BitCount(r);
    counts.feeds += BitCount(f);
    counts.pairs += BitCount(f & ((r << 1) | carry));
    carry = r >> 63;
  }
  counts.lastCR = carry != 0;
  PlainKernels().countBreaks(p + i, n - i, counts);
}

std::size_t CountLineFeeds(const char* text, std::size_t size) {
  std::size_t count = 0;
  std::size_t i = 0;
  // Each compare gives -1 in a byte lane per LF; the lanes are summed into bytes for up to
  // 255 blocks, then into two totals, so no bit count instruction is needed.
  const __m256i lf = _mm256_set1_epi8(kLF);
  const __m256i zero = _mm256_setzero_si256();
  while (i + 32 <= size) {
    const std::size_t left = (size - i) / 32;
    const std::size_t blocks = left < 255 ? left : 255;
    __m256i lanes = zero;
    for (std::size_t b = 0; b < blocks; ++b, i += 32) {
      const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
      lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(block, lf));
    }
    const __m256i sums = _mm256_sad_epu8(lanes, zero);
    const __m128i both =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(both)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(both, 8)));
  }
  for (; i < size; ++i) count += text[i] == kLF ? 1 : 0;
  return count;
}

std::uint32_t* WriteLineStarts(const char* text, std::size_t size, std::uint32_t* out) {
  std::size_t i = 0;
  const __m256i lf = _mm256_set1_epi8(kLF);
  for (; i + 32 <= size; i += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
    auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, lf)));
    for (; bits != 0; bits &= bits - 1)
      *out++ = static_cast<std::uint32_t>(i + LowestBit(bits) + 1);
  }
  for (; i < size; ++i) {
    if (text[i] == kLF) *out++ = static_cast<std::uint32_t>(i + 1);
  }
  return out;
}

Utf8Scan ScanUtf8(const unsigned char* p, std::size_t n) {
  return ScanSteps(p, n, [](const unsigned char* at) {
    const __m256i continuationEnd = _mm256_set1_epi8(-64);
    const __m256i leadAbove = _mm256_set1_epi8(-63);
    const __m256i leadBelow = _mm256_set1_epi8(-32);
    StepMasks m{};
    for (int half = 0; half < 2; ++half) {
      const __m256i v =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + std::ptrdiff_t{32} * half));
      const int shift = 32 * half;
      m.high |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(v))} << shift;
      m.continuation |= std::uint64_t{static_cast<std::uint32_t>(
                            _mm256_movemask_epi8(_mm256_cmpgt_epi8(continuationEnd, v)))}
                        << shift;
      m.lead |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
                    _mm256_cmpgt_epi8(v, leadAbove), _mm256_cmpgt_epi8(leadBelow, v))))}
                << shift;
    }
    return m;
  });
}

std::size_t SkipAscii(const unsigned char* p, std::size_t i, std::size_t n) {
  for (; i + 64 <= n; i += 64) {
    const auto* at = reinterpret_cast<const __m256i*>(p + i);
    const __m256i any = _mm256_or_si256(_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1));
    if (_mm256_movemask_epi8(any) != 0) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

}  // namespace

// Constant data, filled in by the compiler: no code of this file runs before the table is
// handed out.
extern constinit const ByteKernels kAvx2Kernels;
constinit const ByteKernels kAvx2Kernels{
    "avx2",
    FindSpecial,
    CommonPrefix,
    PassLoneLineFeedBlocks,
    IndexNormalBlocks,
    CountBreaks,
    CountLineFeeds,
    WriteLineStarts,
    ScanUtf8,
    SkipAscii,
};

}  // namespace velmora::store
#endif
