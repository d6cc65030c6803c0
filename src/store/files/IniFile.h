// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Access to one INI file: sections in square brackets, each followed by key=value lines.
//
// Reading rules. Section and key names match without regard to ASCII case. Blanks (space, tab,
// vertical tab) around names, around "=" and around the value are trimmed, and one outer pair of
// matching quotes ('…' or "…") is removed from the value, keeping the blanks inside it. A line
// whose first non-blank is ";" is a comment; "#" is an ordinary character, and there are no
// inline comments. A line whose first non-blank is "[" is a section line: its name ends at the
// first "]" (or at the end of the line when there is none) and the rest of the line is ignored.
// Only the first of duplicate sections is consulted, and the first of duplicate keys wins. Lines
// before the first section, lines without "=", and comments hold no keys. A key line splits at
// its first "="; "key=" reads as empty text. CR, LF and CR LF all end lines, and the file is
// taken as bytes. A string read gives at most kMaxValueLength characters.
//
// Writing rules. A missing file becomes "[section]\r\nkey=value\r\n". A missing section is
// appended at the end of the file, after a CR LF when the file lacks a final line break. A
// missing key is inserted right after the section's last key line, so that comments and blank
// lines closing the section stay after it. A present key's line is replaced where it stands,
// keeping the file's spelling of the key. Written lines end with CR LF, values are written as
// given, and every other byte of the file stays as it was. Names and values are expected to be
// single-line text; a "]" in a section name or an "=" in a key would not read back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::store {

// The longest string a read gives; longer values are cut to this many characters.
inline constexpr std::size_t kMaxValueLength = 2047;

// An integer value: after leading blanks, an optional sign, then decimal digits in the 32-bit
// signed range, or hexadecimal digits after "$", "x", "X", "0x" or "0X" whose value does not
// exceed FFFFFFFF and is taken as a 32-bit pattern. A sign before a hexadecimal number negates
// that pattern in 32-bit arithmetic, so "-$10" is -16 and "-$FFFFFFFF" is 1. Anything else, an
// empty text or trailing characters included, is no integer.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// The signed decimal form an integer is written in, with an ASCII "-" when negative.
std::string FormatInteger(std::int32_t value);

// The writes of one save, in the order they are to be made.
class IniChanges {
 public:
  struct Change {
    std::string section;
    std::string key;
    std::string value;
  };

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  const std::vector<Change>& List() const { return changes_; }

 private:
  std::vector<Change> changes_;
};

// An INI file bound to its path, opened for each single read or write and holding no values.
//
// Reads never fail: a missing or unreadable file reads as the defaults. A read goes through the
// file a block at a time and stops where the rest cannot change what it found, so a file of any
// size (a sparse one's holes passed over as they stand) is read in the memory of the value.
//
// A save makes a list of writes in one: the file passes at once from its old content to the
// content the writes give one after another, never to one in between. It streams the file a
// block at a time, so that memory does not grow with the file, and keeps the holes of a sparse
// file as holes. The save is SaveFile's (FileSave.h): it keeps the file's links, owner, group,
// mode and extended attributes, and replaces the file atomically where a rename keeps all that.
// A save that SaveFile refuses, or that runs out of memory, is refused with a velmora::Error
// "Unable to write to <path>", and leaves the file as it was, but for an in-place one that the
// system stops after the file has grown to its new length.
class IniFile {
 public:
  explicit IniFile(std::string path);

  const std::string& FileName() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
  // Reads the value as an integer with 1 or 0 as the default; any integer other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  // Each a save of one write.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  void Save(const IniChanges& changes);

 private:
  std::string path_;
};

}  // namespace velmora::store
