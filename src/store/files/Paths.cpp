// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/files/Paths.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace velmora::store {

std::string FullPath(const std::string& path) {
  if (path.empty()) return path;
  std::string joined;
  if (path.front() != '/') {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return path;  // the folder is gone: no better name
    joined = cwd;
    joined.push_back('/');
  }
  joined += path;

  std::string result;
  std::size_t i = 0;
  while (i < joined.size()) {
    while (i < joined.size() && joined[i] == '/') ++i;
    // find gives npos when no separator follows, and min clamps that to the size so the last part
    // runs to the end.
    const std::size_t end = std::min(joined.find('/', i), joined.size());
    const std::string_view part(joined.data() + i, end - i);
    if (part == "..") {
      // A ".." part cuts the result back to its last separator; at the root the result is already
      // empty and stays so, e.g. "/a/../.." gives "", then "/" at the end.
      result.resize(result.empty() ? 0 : result.rfind('/'));
    } else if (!part.empty() && part != ".") {
      result.push_back('/');
      result.append(part);
    }
    i = end;
  }
  // Each kept part is preceded by its own separator, so an empty result means only the root
  // remained.
  return result.empty() ? "/" : result;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string left = folder;
  while (!left.empty() && left.back() == '/') left.pop_back();
  std::size_t start = 0;
  while (start < name.size() && name[start] == '/') ++start;
  // Separators are trimmed from both sides before one is put between them, e.g. "a/" and "/b" give
  // "a/b", and an empty folder gives "/b".
  return left + '/' + name.substr(start);
}

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace velmora::store
