// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/files/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "store/AsciiCase.h"
#include "store/Error.h"
#include "store/files/FileSave.h"
#include "store/files/FileSplice.h"
#include "store/files/IniScan.h"
#include "store/files/UniqueFd.h"

namespace velmora::store {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v';
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

int DigitValue(char c, int base) {
  int digit = base;
  if (c >= '0' && c <= '9') {
    digit = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    digit = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    digit = c - 'A' + 10;
  }
  return digit < base ? digit : -1;
}

// `key`'s line as the writer puts it.
std::string KeyLine(std::string_view key, std::string_view value) {
  std::string text(key);
  text += '=';
  text += value;
  text += kLineBreak;
  return text;
}

// Makes one write of a save to the content, by the writing rules, reading the content's
// present bytes from `fd`. False when they cannot be read.
bool ApplyChange(SplicedContent& content, int fd, const IniChanges::Change& change) {
  KeyScan scan(change.section, change.key);
  if (!content.Read(fd, scan)) return false;
  scan.Finish();
  if (const auto& found = scan.Key()) {
    content.Replace(found->begin, found->next - found->begin,
                    KeyLine(found->spelling, change.value));
  } else if (scan.SectionFound()) {
    std::string lines(scan.InsertNeedsBreak() ? kLineBreak : "");
    lines += KeyLine(change.key, change.value);
    content.Replace(scan.InsertAt(), 0, lines);
  } else {
    std::string lines(scan.EndsWithoutBreak() ? kLineBreak : "");
    lines += '[';
    lines += change.section;
    lines += ']';
    lines += kLineBreak;
    lines += KeyLine(change.key, change.value);
    content.Replace(content.Size(), 0, lines);
  }
  return true;
}

// Makes the writes of `changes` to the file at `path` in one save (see SaveFile). Returns
// false, leaving the file as it was, when the system refuses the save.
bool StoreChanges(const std::string& path, const IniChanges& changes) {
  return SaveFile(path, [&changes](SplicedContent& content, int fd) {
    for (const IniChanges::Change& change : changes.List()) {
      if (!ApplyChange(content, fd, change)) return false;
    }
    return true;
  });
}

// The value of `key` in `section` of the file at `path`, or nothing when the file, the section
// or the key is missing, or the file cannot be read or is not a regular file. O_NONBLOCK keeps
// a FIFO in the file's place from stalling the read.
std::optional<std::string> FindInFile(const std::string& path, std::string_view section,
                                      std::string_view key) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  KeyScan scan(section, key);
  if (!ReadRange(fd.get(), 0, static_cast<std::uint64_t>(info.st_size), scan)) return {};
  scan.Finish();
  if (!scan.Key()) return {};
  return scan.Key()->value;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  text = TrimLeft(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;

  // Decimal numbers are bound by the signed range, hexadecimal ones by the 32-bit pattern.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  std::uint64_t magnitude = 0;
  for (const char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (magnitude > limit) return std::nullopt;
  }
  // Negation in unsigned 32-bit arithmetic, then the pattern taken as signed, serves both forms.
  std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

std::string FormatInteger(std::int32_t value) {
  std::array<char, 16> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

void IniChanges::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) {
  changes_.push_back({std::string(section), std::string(key), std::string(value)});
}

void IniChanges::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, FormatInteger(value));
}

void IniChanges::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

// A read that cannot be made, for want of memory as for any other reason, reads as missing.
std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  std::optional<std::string> value;
  try {
    value = FindInFile(path_, section, key);
  } catch (const std::exception&) {
  }
  return value ? *value : std::string(def);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t def) const {
  std::optional<std::string> value;
  try {
    value = FindInFile(path_, section, key);
  } catch (const std::exception&) {
  }
  if (!value) return def;
  return ParseInteger(*value).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  IniChanges changes;
  changes.WriteString(section, key, value);
  Save(changes);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, FormatInteger(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

// A save that cannot be made, for want of memory as for any other reason, is refused.
void IniFile::Save(const IniChanges& changes) {
  bool stored = false;
  try {
    stored = StoreChanges(path_, changes);
  } catch (const std::exception&) {
  }
  if (!stored) throw Error("Unable to write to " + path_);
}

}  // namespace velmora::store
