#include "store/Unicode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::store {

namespace {

// The length of the well-formed sequence at p[0, n), or minus the length of the maximal
// subpart of one that is ill formed there (at least one byte), after the Unicode table of
// well-formed byte sequences.
int SequenceAt(const unsigned char* p, std::size_t n) {
  const unsigned lead = p[0];
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    if (static_cast<std::size_t>(k) >= n || p[k] < low || p[k] > high) return -k;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

}  // namespace

Utf8Scan ScanUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;  // always at the start of a sequence
  bool multiByte = false;
#if defined(__SSE2__)
  // Signed byte compares: continuation bytes 0x80-0xBF are below -64, two-byte leads
  // 0xC2-0xDF lie between -63 and -32, both excluded.
  const __m128i continuationEnd = _mm_set1_epi8(-64);
  const __m128i leadAbove = _mm_set1_epi8(-63);
  const __m128i leadBelow = _mm_set1_epi8(-32);
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (high == 0) {
      i += 16;
      continue;
    }
    multiByte = true;
    const unsigned continuation =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, continuationEnd)));
    const unsigned lead = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(v, leadAbove), _mm_cmplt_epi8(v, leadBelow))));
    // Only ASCII and two-byte sequences, each lead followed by one continuation byte: a
    // lead in the last place has its continuation in the next block, which starts there.
    if ((continuation | lead) == high && continuation == ((lead << 1) & 0xFFFF)) {
      i += (lead & 0x8000) != 0 ? 15 : 16;
      continue;
    }
    // Longer sequences, or an ill-formed block: sequence by sequence past its end.
    for (const std::size_t end = i + 16; i < end;) {
      const int length = SequenceAt(p + i, n - i);
      if (length < 0) return {false, true};
      i += static_cast<std::size_t>(length);
    }
  }
#endif
  while (i < n) {
    const int length = SequenceAt(p + i, n - i);
    if (length < 0) return {false, true};
    multiByte = multiByte || length > 1;
    i += static_cast<std::size_t>(length);
  }
  return {true, multiByte};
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
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80 && seen++ == characters) return i;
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
