// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/text/Unicode.h"

#include <cstdint>

#include "store/text/ByteKernels.h"
#include "store/text/Utf8Steps.h"

namespace velmora::store {

Utf8Scan ScanUtf8(std::string_view bytes) {
  return Kernels().scanUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

namespace {

// What a character tells by itself and beside its neighbours.
enum class Tell : std::uint8_t {
  kNothing,      // nothing, wherever it stands
  kAlone,        // that the text is UTF-8, wherever it stands
  kBesideAlnum,  // that the text is UTF-8 when an ASCII letter or digit stands beside it
  kLetter,       // that the text is UTF-8 when it pairs with a letter beside it
};

// The scripts of letters. The blocks without a name of their own each count as one script.
enum Script : std::uint16_t {
  kNoScript,
  kLatin,
  kGreek,
  kCyrillic,
  kArmenian,
  kHebrew,
  kArabic,
  kSyriac,
  kThaana,
  kNko,
  kCjk,  // Han, kana, Hangul, bopomofo and Yi, which mix in one text
  kBlocks = 0x100,
};

struct CharTell {
  Tell tell;
  std::uint16_t script = kNoScript;
};

constexpr CharTell Letter(std::uint16_t script) {
  return {Tell::kLetter, script};
}

// The script of a block of 128 characters that has no name here.
constexpr std::uint16_t BlockScript(char32_t c) {
  return static_cast<std::uint16_t>(kBlocks + (c >> 7));
}

CharTell TellOf(char32_t c) {
  constexpr CharTell kNothing{Tell::kNothing};
  constexpr CharTell kAlone{Tell::kAlone};
  constexpr CharTell kBesideAlnum{Tell::kBesideAlnum};
  // Two bytes.
  if (c < 0xA0) return kNothing;  // ASCII, and the C1 controls that no text holds
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return kBesideAlnum;
  if (c < 0x2B0) return Letter(kLatin);  // Latin-1, Extended-A and -B, IPA
  if (c < 0x370) return kBesideAlnum;    // spacing modifiers, combining marks
  if (c < 0x400) return c == 0x386 || (c >= 0x388 && c <= 0x3CE) ? Letter(kGreek) : kNothing;
  if (c < 0x460) return Letter(kCyrillic);
  if (c < 0x48A) return kNothing;  // historic letters and their signs
  if (c < 0x530) return Letter(kCyrillic);
  if (c < 0x590) return Letter(kArmenian);
  if (c < 0x600) return c >= 0x591 && c <= 0x5C7 ? kNothing : Letter(kHebrew);
  if (c < 0x700) return c >= 0x64B && c <= 0x65F ? kNothing : Letter(kArabic);
  if (c < 0x750) return Letter(kSyriac);
  if (c < 0x780) return Letter(kArabic);
  if (c < 0x7C0) return Letter(kThaana);
  if (c < 0x800) return Letter(kNko);
  // Three bytes.
  if (c < 0x2000) {
    if (c >= 0x1100 && c < 0x1200) return Letter(kCjk);  // Hangul jamo
    if ((c >= 0x1AB0 && c < 0x1B00) || (c >= 0x1DC0 && c < 0x1E00)) return kBesideAlnum;
    if (c >= 0x1C80 && c < 0x1C90) return Letter(kCyrillic);
    if (c >= 0x1E00 && c < 0x1F00) return Letter(kLatin);
    if (c >= 0x1F00) return Letter(kGreek);
    return Letter(BlockScript(c));  // the scripts of India and South-East Asia, and more
  }
  if (c >= 0x2800 && c < 0x2900) return kBesideAlnum;  // Braille
  if (c < 0x2C00) return kAlone;  // punctuation, currency, arrows, mathematics, shapes, ...
  if (c < 0x2E00) {
    if (c >= 0x2C60 && c < 0x2C80) return Letter(kLatin);
    if (c >= 0x2DE0) return Letter(kCyrillic);
    return Letter(BlockScript(c));
  }
  if (c < 0x2E80) return kBesideAlnum;  // supplemental punctuation
  if (c < 0x3000) return Letter(kCjk);  // radicals
  if (c < 0x3040) return kAlone;        // CJK punctuation
  if (c < 0x3200) return Letter(kCjk);
  if (c < 0x3400) return kAlone;  // enclosed and compatibility forms
  if (c < 0x4DC0) return Letter(kCjk);
  if (c < 0x4E00) return kAlone;  // hexagrams
  if (c < 0xA000) return Letter(kCjk);
  if (c < 0xAC00) {
    if (c < 0xA4D0) return Letter(kCjk);  // Yi
    if (c >= 0xA640 && c < 0xA6A0) return Letter(kCyrillic);
    if (c >= 0xA720 && c < 0xA800) return Letter(kLatin);
    return Letter(BlockScript(c));
  }
  if (c < 0xD800) return Letter(kCjk);  // Hangul syllables
  if (c < 0xF900) return kNothing;      // surrogates, private use
  if (c < 0xFB00) return Letter(kCjk);
  if (c < 0xFB07) return Letter(kLatin);
  if (c < 0xFB1D) return Letter(kArmenian);
  if (c < 0xFB50) return Letter(kHebrew);
  if (c < 0xFE00) return c >= 0xFDD0 && c < 0xFDF0 ? kNothing : Letter(kArabic);
  if (c < 0xFE10) return kNothing;  // variation selectors
  if (c < 0xFE70) return kBesideAlnum;
  if (c < 0xFEFF) return Letter(kArabic);
  if (c == 0xFEFF) return kNothing;
  if (c < 0xFFF0) return kAlone;  // full-width and half-width forms
  if (c == 0xFFFD) return kAlone;
  if (c < 0x10000) return kNothing;
  // Four bytes.
  if (c >= 0x1F000 && c < 0x1FC00) return kAlone;  // emoji and other symbols
  if (c < 0x20000) return Letter(BlockScript(c));
  if (c < 0x40000) return Letter(kCjk);
  return kNothing;  // tags, private use, and planes without characters
}

bool IsAsciiLetter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiAlnum(char32_t c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9');
}

// The script of `c` when it is a letter, else kNoScript.
std::uint16_t ScriptOf(char32_t c) {
  if (c < 0x80) return IsAsciiLetter(c) ? kLatin : kNoScript;
  const CharTell tell = TellOf(c);
  return tell.tell == Tell::kLetter ? tell.script : std::uint16_t{kNoScript};
}

bool IsBasicCyrillic(char32_t c) {
  return c >= 0x400 && c < 0x460;
}

// Whether `c`, an extended Cyrillic letter, is a capital: the first of each pair, but in the
// block after the palochka, where the pairs start one later.
bool IsExtendedCyrillicCapital(char32_t c) {
  if (c == 0x4C0) return true;
  if (c > 0x4C0 && c < 0x4CF) return (c & 1) != 0;
  return (c & 1) == 0;
}

// Whether `a` followed by `b` read as two letters of a word.
bool Pair(char32_t a, char32_t b) {
  if (IsBasicCyrillic(a) && IsBasicCyrillic(b)) return true;
  if (a == b) return false;
  const std::uint16_t script = ScriptOf(a);
  if (script == kNoScript || script != ScriptOf(b)) return false;
  if (script == kLatin) return a < 0x80 || b < 0x80;
  if (script == kCyrillic) {
    if (!IsBasicCyrillic(a) && !IsBasicCyrillic(b)) return false;
    if (a >= 0x430 && IsBasicCyrillic(a) && IsExtendedCyrillicCapital(b)) return false;
  }
  return true;
}

// The character of well-formed UTF-8 that starts at p[0], of `length` bytes.
char32_t DecodeAt(const unsigned char* p, int& length) {
  const unsigned lead = p[0];
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t c = lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) c = (c << 6) | (p[k] & 0x3F);
  return c;
}

}  // namespace

bool TellsUtf8(char32_t before, char32_t c, char32_t after) {
  if (c < 0x80) return false;
  const CharTell tell = TellOf(c);
  switch (tell.tell) {
    case Tell::kNothing:
      return false;
    case Tell::kAlone:
      return true;
    case Tell::kBesideAlnum:
      return IsAsciiAlnum(before) || IsAsciiAlnum(after);
    case Tell::kLetter:
      return Pair(before, c) || Pair(c, after);
  }
  return false;
}

std::size_t FindUtf8Sign(std::string_view bytes, std::size_t from) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  char32_t before = 0;
  if (from > 0) {
    std::size_t start = from - 1;
    while (start > 0 && IsContinuationByte(bytes[start])) --start;
    int length = 0;
    before = DecodeAt(p + start, length);
  }
  const ByteKernels& kernels = Kernels();
  for (std::size_t i = from; i < n;) {
    const std::size_t j = kernels.skipAscii(p, i, n);
    if (j == n) break;
    if (j > i) before = p[j - 1];
    int length = 0;
    const char32_t c = DecodeAt(p + j, length);
    const std::size_t next = j + static_cast<std::size_t>(length);
    if (next > n) break;  // cut short: not well formed after all
    int afterLength = 0;
    char32_t after = 0;
    if (next < n) {
      after = DecodeAt(p + next, afterLength);
      if (next + static_cast<std::size_t>(afterLength) > n) {
        after = 0;
        afterLength = 0;
      }
    }
    if (TellsUtf8(before, c, after)) return next + static_cast<std::size_t>(afterLength);
    before = c;
    i = next;
  }
  return kNoUtf8Sign;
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
