// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ReferenceIni.h"

#include <cstddef>

#include "store/AsciiCase.h"
#include "store/files/IniFile.h"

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

std::string_view Trim(std::string_view text) {
  text = TrimLeft(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// One line of the file: its text is [begin, end), its line break [end, next).
struct Line {
  std::size_t begin;
  std::size_t end;
  std::size_t next;

  bool HasBreak() const { return end != next; }
};

Line LineAt(std::string_view bytes, std::size_t pos) {
  const std::size_t end = bytes.find_first_of(kLineBreak, pos);
  if (end == std::string_view::npos) return {pos, bytes.size(), bytes.size()};
  std::size_t next = end + 1;
  if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
  return {pos, end, next};
}

enum class LineKind { kOther, kSection, kKey };

// What a line means: a section line with its name, a key line with its key and raw value, or
// neither (blank lines, comments, lines without "=").
struct Entry {
  LineKind kind = LineKind::kOther;
  std::string_view name;
  std::string_view value;
};

Entry Classify(std::string_view text) {
  text = TrimLeft(text);
  if (text.empty() || text.front() == ';') return {};
  if (text.front() == '[') {
    const std::string_view inside = text.substr(1);
    return {LineKind::kSection, Trim(inside.substr(0, inside.find(']'))), {}};
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  return {LineKind::kKey, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

// Walks the first section named `section` (in any case): calls `visit(line, entry)` on its
// header line and then on each of its key lines, in order, until `visit` returns true or the
// next section line ends the section. Later sections of the same name are never reached.
template <typename Visit>
void WalkSection(std::string_view bytes, std::string_view section, Visit visit) {
  bool inSection = false;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Line line = LineAt(bytes, pos);
    pos = line.next;
    const Entry entry = Classify(bytes.substr(line.begin, line.end - line.begin));
    if (entry.kind == LineKind::kSection) {
      if (inSection) return;
      inSection = SameIgnoringCase(entry.name, section);
    } else if (entry.kind != LineKind::kKey) {
      continue;
    }
    if (inSection && visit(line, entry)) return;
  }
}

}  // namespace

std::optional<std::string> FindValue(std::string_view fileBytes, std::string_view section,
                                     std::string_view key) {
  std::optional<std::string> value;
  WalkSection(fileBytes, section, [&](const Line&, const Entry& entry) {
    if (entry.kind != LineKind::kKey || !SameIgnoringCase(entry.name, key)) return false;
    value = std::string(Unquote(entry.value).substr(0, kMaxValueLength));
    return true;
  });
  return value;
}

std::string WithValue(std::string_view fileBytes, std::string_view section, std::string_view key,
                      std::string_view value) {
  const auto keyLine = [&](std::string_view spelling) {
    std::string text(spelling);
    text += '=';
    text += value;
    text += kLineBreak;
    return text;
  };

  // Find the first section of the name; within it, the key's line or the place after its last key
  // line (the header when it has none).
  std::optional<Line> found;
  std::string_view spelling;
  std::size_t insertAt = std::string_view::npos;
  bool insertNeedsBreak = false;
  WalkSection(fileBytes, section, [&](const Line& line, const Entry& entry) {
    if (entry.kind == LineKind::kKey && SameIgnoringCase(entry.name, key)) {
      found = line;
      spelling = entry.name;
      return true;
    }
    insertAt = line.next;
    insertNeedsBreak = !line.HasBreak();
    return false;
  });

  if (found) {
    std::string out(fileBytes.substr(0, found->begin));
    out += keyLine(spelling);
    out += fileBytes.substr(found->next);
    return out;
  }
  if (insertAt != std::string_view::npos) {
    std::string out(fileBytes.substr(0, insertAt));
    if (insertNeedsBreak) out += kLineBreak;
    out += keyLine(key);
    out += fileBytes.substr(insertAt);
    return out;
  }

  std::string out(fileBytes);
  if (!out.empty() && out.back() != '\r' && out.back() != '\n') out += kLineBreak;
  out += '[';
  out += section;
  out += ']';
  out += kLineBreak;
  out += keyLine(key);
  return out;
}

}  // namespace velmora::store
