// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the INI reader and writer: any bytes as the file, with any section, key and value.
//
// Input: the bytes of the file, then one selector byte. The selector picks the section (bits
// 0-2), the key (bits 3-5) and the value to write (bits 6-7), each from a few fixed names or
// from names found in the file itself, so that reads meet real keys as well as missing ones.
// Every typed read must give the default or what the value rules make of the string read, and
// a simple value written must read back while every other line of the file stays as it was. A
// save of three writes (the one picked, then the next section's and the next key's) through a
// file must leave what the writes give one after another; it goes in place, through a hard
// link, when the file's length is odd.

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "store/files/IniFile.h"
#include "support/ReferenceIni.h"

namespace {

using velmora::fuzz::Require;
namespace store = velmora::store;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsBreak(char c) {
  return c == '\r' || c == '\n';
}

// The line around position `at`, without its break.
std::string_view LineAround(std::string_view file, std::size_t at) {
  std::size_t begin = at;
  while (begin > 0 && !IsBreak(file[begin - 1])) --begin;
  std::size_t end = at;
  while (end < file.size() && !IsBreak(file[end])) ++end;
  return file.substr(begin, end - begin);
}

// A section name written in the file: what follows the first or the last "[" up to "]" or the
// end of its line.
std::string SectionFromFile(std::string_view file, bool last) {
  const std::size_t open = last ? file.rfind('[') : file.find('[');
  if (open == std::string_view::npos) return "options";
  std::string_view rest = LineAround(file, open);
  rest = rest.substr(rest.find('[') + 1);
  return std::string(Trim(rest.substr(0, rest.find(']'))));
}

// A key written in the file: the start of the line of the first or the last "=" up to it.
std::string KeyFromFile(std::string_view file, bool last) {
  const std::size_t equals = last ? file.rfind('=') : file.find('=');
  if (equals == std::string_view::npos) return "Delay";
  std::string_view line = LineAround(file, equals);
  return std::string(Trim(line.substr(0, line.find('='))));
}

// The text after the last "=" of the file, up to the end of its line.
std::string ValueFromFile(std::string_view file) {
  const std::size_t equals = file.rfind('=');
  if (equals == std::string_view::npos) return "-$10";
  const std::string_view line = LineAround(file, equals);
  return std::string(line.substr(line.find('=') + 1));
}

bool IsDigit(char c, int base) {
  if (c >= '0' && c <= '9') return true;
  return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// The integer value rules, by another route than the reader's: the digits are checked, then
// converted by the standard library, then bound.
std::optional<std::int32_t> ReferenceInteger(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (!IsDigit(c, base)) return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (base == 16) {
    if (value > 0xFFFFFFFFu) return std::nullopt;
    const std::uint32_t pattern = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
  }
  if (value > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
  const std::int64_t signedValue =
      negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(signedValue);
}

void CheckInteger(std::string_view text) {
  const std::optional<std::int32_t> parsed = store::ParseInteger(text);
  Require(parsed == ReferenceInteger(text), "ParseInteger breaks the integer rules");
  if (parsed) {
    Require(store::ParseInteger(store::FormatInteger(*parsed)) == parsed,
            "FormatInteger does not read back");
  }
}

// Names and values the reader gives back unchanged: on one line, without the blanks it trims,
// and without the characters that end a name or make its line something else.
bool SimpleSection(std::string_view name) {
  return name.find_first_of("\r\n]") == std::string_view::npos && Trim(name) == name;
}
bool SimpleKey(std::string_view name) {
  return name.find_first_of("\r\n=") == std::string_view::npos && Trim(name) == name &&
         !name.starts_with(';') && !name.starts_with('[');
}
bool SimpleValue(std::string_view value) {
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                      value.back() == value.front();
  return value.find_first_of("\r\n") == std::string_view::npos && Trim(value) == value && !quoted &&
         value.size() <= store::kMaxValueLength;
}

// The file's lines, each with its break (CR LF, lone CR or lone LF).
std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  while (begin < bytes.size()) {
    std::size_t end = begin;
    while (end < bytes.size() && !IsBreak(bytes[end])) ++end;
    if (end < bytes.size()) {
      end += (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
    }
    lines.push_back(bytes.substr(begin, end - begin));
    begin = end;
  }
  return lines;
}

bool SameName(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The key's line as the writer puts it: the key, "=", the value and CR LF.
std::string KeyLine(std::string_view key, std::string_view value) {
  return std::string(key) + "=" + std::string(value) + "\r\n";
}

// Checks that `after` is `before` with at most this one change: the key's line replaced (keeping
// the file's spelling of the key), the key's line inserted, or the section and the key's line
// appended; an insertion after a last line without a break gives that line CR LF.
void CheckOnlyKeyLineChanged(std::string_view before, std::string_view after,
                             std::string_view section, std::string_view key,
                             std::string_view value) {
  const std::vector<std::string_view> old = Lines(before);
  const std::vector<std::string_view> now = Lines(after);
  std::size_t head = 0;
  while (head < old.size() && head < now.size() && old[head] == now[head]) ++head;
  std::size_t tail = 0;
  while (tail < old.size() - head && tail < now.size() - head &&
         old[old.size() - 1 - tail] == now[now.size() - 1 - tail]) {
    ++tail;
  }
  const auto first = static_cast<std::ptrdiff_t>(head);
  const auto last = static_cast<std::ptrdiff_t>(tail);
  std::vector<std::string_view> removed(old.begin() + first, old.end() - last);
  std::vector<std::string> added(now.begin() + first, now.end() - last);
  if (removed.empty() && added.empty()) return;  // the same value written over itself

  // A last line that was given a break before what follows it.
  if (removed.size() == 1 && !added.empty() &&
      removed[0].find_first_of("\r\n") == std::string_view::npos &&
      added[0] == std::string(removed[0]) + "\r\n") {
    removed.clear();
    added.erase(added.begin());
    if (added.empty()) return;  // the same key line written over itself, now with its break
  }
  const std::string header = "[" + std::string(section) + "]\r\n";
  if (removed.empty()) {
    const bool inserted = added.size() == 1 && added[0] == KeyLine(key, value);
    const bool appended =
        added.size() == 2 && tail == 0 && added[0] == header && added[1] == KeyLine(key, value);
    Require(inserted || appended, "writing a key changed more than its line");
    return;
  }
  Require(removed.size() == 1 && added.size() == 1, "writing a key changed other lines");
  const std::string_view text = Trim(removed[0].substr(0, removed[0].find_first_of("\r\n")));
  const std::string_view spelling = Trim(text.substr(0, text.find('=')));
  Require(text.find('=') != std::string_view::npos && SameName(spelling, key),
          "writing a key replaced another line");
  Require(added[0] == KeyLine(spelling, value), "a replaced key line is not key=value");
}

// A folder of the run's own in memory, holding the file that saves go to.
class SaveFolder {
 public:
  SaveFolder() {
    std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    pattern += "/velmora-fuzz-ini-XXXXXX";
    Require(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    path_ = pattern;
  }
  ~SaveFolder() {
    ::unlink(File().c_str());
    ::unlink(Link().c_str());
    ::rmdir(path_.c_str());
  }
  SaveFolder(const SaveFolder&) = delete;
  SaveFolder& operator=(const SaveFolder&) = delete;

  std::string File() const { return path_ + "/Config.ini"; }
  std::string Link() const { return path_ + "/other.ini"; }

  // Makes the file hold these bytes, as a fresh file, with a second name when asked.
  void Put(const std::string& bytes, bool linked) const {
    ::unlink(File().c_str());
    ::unlink(Link().c_str());
    const int fd = ::open(File().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    Require(fd >= 0, "open");
    Require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
    ::close(fd);
    if (linked) Require(::link(File().c_str(), Link().c_str()) == 0, "link");
  }

  std::string Get() const {
    std::string bytes;
    const int fd = ::open(File().c_str(), O_RDONLY | O_CLOEXEC);
    Require(fd >= 0, "open");
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
  }

 private:
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static velmora::fuzz::MemFile file;
  if (size == 0) return -1;
  const unsigned selector = data[size - 1];
  const std::string bytes(reinterpret_cast<const char*>(data), size - 1);

  static const char* const kSections[] = {"options", "font", "OPTIONS", "", " font", "a]b"};
  static const char* const kKeys[] = {"Delay", "fonecolor", "manShowing", "name", "", "k=v"};
  static const char* const kValues[] = {"", "0xFF00000F", "Times New Roman"};
  const unsigned s = selector & 7;
  const unsigned k = (selector >> 3) & 7;
  const unsigned v = selector >> 6;
  const std::string section = s < 6 ? kSections[s] : SectionFromFile(bytes, s == 7);
  const std::string key = k < 6 ? kKeys[k] : KeyFromFile(bytes, k == 7);
  const std::string value = v < 3 ? kValues[v] : ValueFromFile(bytes);

  // The pure reader and the reads of the file must agree, and each typed read keep the rules.
  const std::optional<std::string> found = store::FindValue(bytes, section, key);
  Require(!found || found->size() <= store::kMaxValueLength, "a value longer than the limit");
  file.Write(bytes);
  const store::IniFile ini(file.Path());
  const std::string def = "Times New Roman";
  Require(ini.ReadString(section, key, def) == found.value_or(def),
          "ReadString is not FindValue or the default");
  const std::optional<std::int32_t> number = found ? store::ParseInteger(*found) : std::nullopt;
  for (const std::int32_t fallback : {10, -27}) {
    Require(ini.ReadInteger(section, key, fallback) == number.value_or(fallback),
            "ReadInteger is not the integer read or the default");
  }
  Require(ini.ReadBool(section, key, true) == (number.value_or(1) != 0),
          "ReadBool (default true) breaks the boolean rule");
  Require(ini.ReadBool(section, key, false) == (number.value_or(0) != 0),
          "ReadBool (default false) breaks the boolean rule");
  if (found) CheckInteger(*found);
  if (bytes.size() <= 64) CheckInteger(bytes);  // the parser on raw bytes, quotes and blanks too

  // Writing never fails on bytes; a simple value must read back, with no other line changed.
  const std::string written = store::WithValue(bytes, section, key, value);
  if (SimpleSection(section) && SimpleKey(key) && SimpleValue(value)) {
    Require(store::FindValue(written, section, key) == value, "a written value does not read back");
    CheckOnlyKeyLineChanged(bytes, written, section, key, value);
  }

  // A save of three writes through the file is the three writes one after another.
  static const SaveFolder folder;
  store::IniChanges changes;
  changes.WriteString(section, key, value);
  changes.WriteString(kSections[(s + 1) % 6], key, value);
  changes.WriteString(section, kKeys[(k + 1) % 6], "x");
  std::string expected = bytes;
  for (const auto& change : changes.List()) {
    expected = store::WithValue(expected, change.section, change.key, change.value);
  }
  folder.Put(bytes, bytes.size() % 2 == 1);
  store::IniFile(folder.File()).Save(changes);
  Require(folder.Get() == expected, "a save is not its writes one after another");
  return 0;
}
