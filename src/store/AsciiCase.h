// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names compared without regard to case, where only the ASCII letters have a case: the
// names of files in a listing, and the section and key names of the settings file.

#include <algorithm>
#include <compare>
#include <string_view>

namespace velmora::store {

// `c` with an ASCII capital made small; every other byte as it is.
constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Orders `a` and `b` byte by byte with ASCII capitals taken as small letters (bytes compared
// as unsigned), a name before every longer name it begins; names that differ only in the
// case of ASCII letters are equivalent.
constexpr std::weak_ordering CompareIgnoringCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
    const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
    if (x != y) return x <=> y;
  }
  return a.size() <=> b.size();
}

// Whether `a` and `b` differ at most in the case of ASCII letters.
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::is_eq(CompareIgnoringCase(a, b));
}

}  // namespace velmora::store
