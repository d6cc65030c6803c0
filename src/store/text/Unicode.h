// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8 and UTF-16 as the text store meets them: telling a UTF-8 text from an 8-bit one,
// mending ill-formed UTF-8, cutting by characters, and turning UTF-16 into UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::store {

// How the bytes of a text become characters: by the font's character set (an 8-bit code
// page), or as UTF-8 whatever the font.
enum class TextKind : std::uint8_t { kEightBit, kUtf8 };

// What a run of bytes is as UTF-8.
struct Utf8Scan {
  bool valid = true;       // every sequence is well formed
  bool multiByte = false;  // some byte is not ASCII
  bool operator==(const Utf8Scan&) const = default;
};

// Whether `b` continues a UTF-8 sequence rather than starting one (0x80-0xBF).
inline bool IsContinuationByte(char b) {
  return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
}

// Scans the whole of `bytes`: 64 bytes a step while they are ASCII or two-byte
// sequences, which is nearly all of a Cyrillic or Latin text, and sequence by sequence
// elsewhere.
Utf8Scan ScanUtf8(std::string_view bytes);

// Telling UTF-8 from 8-bit text whose bytes happen to be well formed as UTF-8. In Windows-1251
// the capital letters В to Я are lead bytes of two-byte sequences, а to ф of longer ones, and
// most punctuation marks and the Ukrainian and Belarusian letters are continuation bytes, so
// short texts such as "НІ" (CD B2), "ТІ ЗІ" or "В«" (C2 AB) are well formed. They read as
// characters standing alone, from odd corners of Unicode (Ͳ, Ҳ, ǲ, «). A real UTF-8 text
// gives itself away by a character that reads as a piece of text:
//
// - a letter beside another letter of its script, as within a word: two different letters
//   of one script, ASCII letters counting as Latin. Pairs of the basic Cyrillic letters
//   U+0400-U+045F always count. Letters of the other Latin blocks count only beside an ASCII
//   letter, extended Cyrillic letters only beside a basic one (and not a capital after a small
//   basic letter), Greek only in its modern letters; historic Cyrillic letters, Coptic and
//   archaic Greek, and Hebrew and Arabic points are no letters here. A Windows-1251 text can
//   only make a pair of alternating capitals and such continuation bytes ("ТІНІ"), which
//   lands on those blocks;
// - a sign of two bytes (Latin-1 punctuation, spacing modifiers, combining marks) right
//   beside an ASCII letter or digit, as in "10°C" or "«Hello»": in Windows-1251 that would
//   be a capital glued to a Latin letter;
// - punctuation, a symbol or an emoji of three or four bytes (general punctuation, arrows,
//   shapes, CJK and full-width punctuation, the replacement character, the emoji planes): in
//   Windows-1251 these are a small letter followed by two or three punctuation marks.
//
// Whether `c`, between `before` and `after` (each 0 where there is none), is such a
// character.
bool TellsUtf8(char32_t before, char32_t c, char32_t after);

// No character tells that a text is UTF-8.
inline constexpr std::size_t kNoUtf8Sign = static_cast<std::size_t>(-1);

// Where well-formed UTF-8 `bytes` first tell that they are UTF-8, looking from `from` on (the
// start of a character; the one before it is still its neighbour): the end of the character
// after the first that tells, or of that character when it is the last. kNoUtf8Sign when none
// does. Runs of ASCII are passed 64 bytes at a time, and a text in any script that is written
// in words tells within its first word.
std::size_t FindUtf8Sign(std::string_view bytes, std::size_t from = 0);

// `bytes` with every ill-formed part (each maximal subpart, as Unicode counts them) replaced
// by U+FFFD, the replacement character.
std::string MendUtf8(std::string_view bytes);

// The number of bytes of the first `characters` characters of UTF-8 `bytes`: never in the
// middle of a sequence, and the whole of `bytes` when it has no more characters than that.
std::size_t Utf8Prefix(std::string_view bytes, std::size_t characters);

// Turns UTF-16 fed in pieces of any size into UTF-8. A zero code unit ends the text; a lone
// surrogate, and a last byte without its pair, each become U+FFFD.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

  // The most bytes that Feed of `n` bytes, or Finish, can write.
  static constexpr std::size_t MaxOutput(std::size_t n) { return 3 * (n / 2 + 1) + 3; }

  // Decodes raw[0, n) into out, which has room for MaxOutput(n) bytes, and sets `written`.
  // Returns false once a zero code unit has ended the text; nothing more is to be fed then.
  bool Feed(const char* raw, std::size_t n, char* out, std::size_t& written);
  // Writes what the end of the input leaves owed; at most MaxOutput(0) bytes.
  std::size_t Finish(char* out);

 private:
  char* Put(char32_t c, char* out);

  bool bigEndian_;
  bool haveByte_ = false;  // the first byte of a code unit came at the end of the last piece
  unsigned char byte_ = 0;
  char16_t high_ = 0;  // a high surrogate waiting for its low one, or 0
};

}  // namespace velmora::store
