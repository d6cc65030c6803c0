// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Error.h"

#include <cstring>

namespace velmora {

// Builds the messages Error carries: the errno text trimmed so it can sit inside a longer message,
// the failed-open message that appends it, and the list-index failure.
std::string SystemMessage(int code) {
  std::string text = std::strerror(code);
  // Trimming stops at the first other byte, so "No such file or directory." becomes "No such file
  // or directory".
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

Error CannotOpenFile(const std::string& absolutePath, int code) {
  return Error("Cannot open file \"" + absolutePath + "\". " + SystemMessage(code));
}

void CheckListIndex(int index, int count) {
  if (index < 0 || index >= count) {
    throw Error("List index out of bounds (" + std::to_string(index) + ")");
  }
}

}  // namespace velmora
