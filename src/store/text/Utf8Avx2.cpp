// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The UTF-8 scan's step on AVX2, for processors that have it; this file alone is compiled for
// AVX2, and it is called only once the processor has been asked.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "store/text/Utf8Steps.h"

namespace velmora::store {

Utf8Scan ScanUtf8Avx2(const unsigned char* p, std::size_t n) {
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

}  // namespace velmora::store
#endif
