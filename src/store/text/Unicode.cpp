#include "store/text/Unicode.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#endif

#include "store/text/Utf8Steps.h"

namespace velmora::store {

#if defined(__x86_64__) || defined(__i386__)
// The step on AVX2, in a file of its own that alone is compiled for it.
Utf8Scan ScanUtf8Avx2(const unsigned char* p, std::size_t n);

namespace {

Utf8Scan ScanSse2(const unsigned char* p, std::size_t n) {
  return ScanSteps(p, n, [](const unsigned char* at) {
    const __m128i continuationEnd = _mm_set1_epi8(-64);
    const __m128i leadAbove = _mm_set1_epi8(-63);
    const __m128i leadBelow = _mm_set1_epi8(-32);
    StepMasks m{};
    for (int quarter = 0; quarter < 4; ++quarter) {
      const __m128i v =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + std::ptrdiff_t{16} * quarter));
      const int shift = 16 * quarter;
      m.high |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(v))} << shift;
      m.continuation |= std::uint64_t{static_cast<std::uint32_t>(
                            _mm_movemask_epi8(_mm_cmplt_epi8(v, continuationEnd)))}
                        << shift;
      m.lead |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(
                    _mm_and_si128(_mm_cmpgt_epi8(v, leadAbove), _mm_cmplt_epi8(v, leadBelow))))}
                << shift;
    }
    return m;
  });
}
}  // namespace
#endif

Utf8Scan ScanUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
#if defined(__x86_64__) || defined(__i386__)
  // Whether the processor has AVX2 is asked once; SSE2 is always there on x86-64.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? ScanUtf8Avx2(p, bytes.size()) : ScanSse2(p, bytes.size());
#else
  return ScanRest(p, bytes.size(), 0, false);
#endif
}

std::string MendUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::string out;
  out.reserve(n + n / 2);
  std::size_t run = 0;  // start of the well-formed bytes not yet copied
  for (std::size_t i = 0; i < n;) {
    const int length = SequenceAt(p + i, n - i);
    if (length > 0) {
      i += static_cast<std::size_t>(length);
      continue;
    }
    out.append(bytes, run, i - run);
    out += "\xEF\xBF\xBD";
    i += static_cast<std::size_t>(-length);
    run = i;
  }
  out.append(bytes, run, n - run);
  return out;
}

std::size_t Utf8Prefix(std::string_view bytes, std::size_t characters) {
  if (bytes.size() <= characters) return bytes.size();
  // Every byte but a continuation byte starts a character.
  std::size_t seen = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!IsContinuationByte(bytes[i]) && seen++ == characters) return i;
  }
  return bytes.size();
}

char* Utf16Decoder::Put(char32_t c, char* out) {
  auto put = [&out](unsigned value) { *out++ = static_cast<char>(value); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return out;
}

bool Utf16Decoder::Feed(const char* raw, std::size_t n, char* out, std::size_t& written) {
  const auto* p = reinterpret_cast<const unsigned char*>(raw);
  char* const begin = out;
  std::size_t i = 0;
  bool ended = false;
  while (!ended) {
    unsigned char first;
    if (haveByte_) {
      if (i == n) break;
      first = byte_;
      haveByte_ = false;
    } else {
      if (i + 1 > n) break;
      first = p[i++];
      if (i == n) {
        byte_ = first;
        haveByte_ = true;
        break;
      }
    }
    const unsigned second = p[i++];
    const char16_t unit =
        static_cast<char16_t>(bigEndian_ ? (first << 8) | second : (second << 8) | first);
    if (high_ != 0) {
      const char16_t high = high_;
      high_ = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        out = Put(0x10000 + ((char32_t{high} - 0xD800) << 10) + (unit - 0xDC00), out);
        continue;
      }
      out = Put(0xFFFD, out);
    }
    if (unit == 0) {
      ended = true;
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out = Put(0xFFFD, out);
    } else {
      out = Put(unit, out);
    }
  }
  written = static_cast<std::size_t>(out - begin);
  return !ended;
}

std::size_t Utf16Decoder::Finish(char* out) {
  char* const begin = out;
  if (high_ != 0) out = Put(0xFFFD, out);
  if (haveByte_) out = Put(0xFFFD, out);
  high_ = 0;
  haveByte_ = false;
  return static_cast<std::size_t>(out - begin);
}

}  // namespace velmora::store
