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

// Scans the whole of `bytes`: sixteen bytes at a time while they are ASCII or two-byte
// sequences, which is nearly all of a Cyrillic or Latin text, and sequence by sequence
// elsewhere.
Utf8Scan ScanUtf8(std::string_view bytes);

// Whether an 8-bit text is really UTF-8: well formed, and with at least one sequence of more
// than one byte (pure ASCII reads the same either way and stays 8-bit).
inline bool LooksLikeUtf8(const Utf8Scan& scan) {
  return scan.valid && scan.multiByte;
}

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
