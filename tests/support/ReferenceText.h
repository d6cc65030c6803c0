// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text store's loading written the obvious way, to check the streaming one against.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/text/Unicode.h"

namespace velmora::test {

// Every break (CR LF, lone CR, lone LF) made CR LF, and the text ended at a zero byte.
inline std::string Normalised(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size() && raw[i] != '\0'; ++i) {
    if (raw[i] == '\r') {
      out += "\r\n";
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else if (raw[i] == '\n') {
      out += "\r\n";
    } else {
      out += raw[i];
    }
  }
  return out;
}

// The bytes of UTF-8 text.
inline std::string Utf8Bytes(std::u8string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// UTF-16 code units as bytes, after the byte-order mark of their order.
inline std::string Utf16WithMark(std::u16string_view units, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

// Writes the shortest UTF-8 form of code point c; returns its length.
inline std::size_t EncodeUtf8(char32_t c, char* out) {
  std::size_t n = 0;
  const auto put = [&](char32_t value) { out[n++] = static_cast<char>(value); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | c >> 6);
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | c >> 12);
    put(0x80 | (c >> 6 & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | c >> 18);
    put(0x80 | (c >> 12 & 0x3F));
    put(0x80 | (c >> 6 & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return n;
}

inline std::string EncodedUtf8(char32_t c) {
  char bytes[4];
  return std::string(bytes, EncodeUtf8(c, bytes));
}

// The length a UTF-8 lead byte announces by its bit pattern, or 0 for a continuation byte.
inline std::size_t AnnouncedLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  return 0;
}

// Whether `bytes` is exactly one well-formed sequence: decoded by its bit pattern, a scalar
// value whose shortest form it is.
inline bool OneSequence(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = AnnouncedLength(lead);
  if (length == 0 || length != bytes.size()) return false;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[k]);
    if ((next & 0xC0) != 0x80) return false;
    c = c << 6 | (next & 0x3F);
  }
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  char shortest[4];
  return std::string_view(shortest, EncodeUtf8(c, shortest)) == bytes;
}

// `bytes` with each ill-formed part replaced by U+FFFD; `valid` tells whether there was none.
// An ill-formed part is the longest start of a well-formed sequence (the later bytes of a
// sequence are free once its second byte fits), or else one byte.
inline std::string MendedUtf8(std::string_view bytes, bool* valid = nullptr) {
  std::string out;
  if (valid != nullptr) *valid = true;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = AnnouncedLength(static_cast<unsigned char>(bytes[i]));
    if (length > 0 && OneSequence(bytes.substr(i, length))) {
      out += bytes.substr(i, length);
      i += length;
      continue;
    }
    std::size_t part = 1;
    for (std::size_t k = 2; k < length && i + k <= bytes.size(); ++k) {
      if (OneSequence(std::string(bytes.substr(i, k)) + std::string(length - k, '\x80'))) part = k;
    }
    out += "\xEF\xBF\xBD";
    i += part;
    if (valid != nullptr) *valid = false;
  }
  return out;
}

// UTF-16 after its mark, as UTF-8, up to its first zero code unit.
inline std::string Utf16AsUtf8(std::string_view raw, bool bigEndian) {
  std::string out;
  const std::string replacement = "\xEF\xBF\xBD";
  char32_t high = 0;
  std::size_t i = 0;
  for (; i + 2 <= raw.size(); i += 2) {
    const auto a = static_cast<unsigned char>(raw[i]);
    const auto b = static_cast<unsigned char>(raw[i + 1]);
    const char32_t unit = bigEndian ? (a << 8 | b) : (b << 8 | a);
    if (high != 0 && unit >= 0xDC00 && unit <= 0xDFFF) {
      out += EncodedUtf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      high = 0;
      continue;
    }
    if (high != 0) out += replacement;
    high = 0;
    if (unit == 0) return out;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += replacement;
    } else {
      out += EncodedUtf8(unit);
    }
  }
  if (high != 0) out += replacement;
  if (i < raw.size()) out += replacement;
  return out;
}

// Whether well-formed UTF-8 `text` has a character that tells it from 8-bit text: each
// character decoded in turn and weighed beside its neighbours.
inline bool TellsItsUtf8(std::string_view text) {
  std::vector<char32_t> characters;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = AnnouncedLength(lead);
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
      c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    characters.push_back(c);
    i += length;
  }
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const char32_t before = i > 0 ? characters[i - 1] : 0;
    const char32_t after = i + 1 < characters.size() ? characters[i + 1] : 0;
    if (store::TellsUtf8(before, characters[i], after)) return true;
  }
  return false;
}

// What a load of `raw` gives: whether it is UTF-8, and the content.
struct LoadedText {
  bool utf8 = false;
  std::string content;
};

inline LoadedText Loaded(std::string_view raw) {
  if (raw.starts_with("\xFF\xFE") || raw.starts_with("\xFE\xFF")) {
    return {true, Normalised(Utf16AsUtf8(raw.substr(2), raw[0] == '\xFE'))};
  }
  if (raw.starts_with("\xEF\xBB\xBF")) {
    const std::string text = Normalised(raw.substr(3));
    return {true, MendedUtf8(text)};
  }
  std::string text = Normalised(raw);
  bool valid = false;
  MendedUtf8(text, &valid);
  return {valid && TellsItsUtf8(text), std::move(text)};
}

}  // namespace velmora::test
