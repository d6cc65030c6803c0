// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file's rules over a whole INI text in memory, plainly: the reference that the
// settings file's block-by-block scan and streamed saves are checked against.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::store {

// The value of `key` in `section` of the INI text `fileBytes`, cut to kMaxValueLength
// characters, or nothing when the section or the key is missing.
std::optional<std::string> FindValue(std::string_view fileBytes, std::string_view section,
                                     std::string_view key);

// `fileBytes` with `key` in `section` set to `value` by the writing rules of IniFile.h.
std::string WithValue(std::string_view fileBytes, std::string_view section, std::string_view key,
                      std::string_view value);

}  // namespace velmora::store
