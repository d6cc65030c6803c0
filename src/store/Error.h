// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one kind of failure the program raises: an exception carrying the exact
// message the user is shown.

#include <stdexcept>
#include <string>

namespace velmora {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The system's description of errno code `code`, without trailing blanks,
// line breaks and full stops, ready to be put inside a longer message.
std::string SystemMessage(int code);

// "Cannot open file "<path>". <system message>", as every failed open reads.
Error CannotOpenFile(const std::string& absolutePath, int code);

// Raises "List index out of bounds (<index>)" unless 0 <= index < count: the failure of every
// list asked for an item it does not have.
void CheckListIndex(int index, int count);

}  // namespace velmora
