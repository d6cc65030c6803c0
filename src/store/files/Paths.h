// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paths as the program builds them: made full, joined, and ending a folder with a separator.
// Only the text of a path is looked at, never the disc.

#include <string>

namespace velmora::store {

// `path` made absolute against the current directory and cleaned of ".", ".." and repeated
// or trailing separators, without looking at the disc: the full path the system would name
// the file by, whether the file exists or not. An empty path stays empty.
std::string FullPath(const std::string& path);

// Joins a folder and a name with exactly one separator between them.
std::string JoinPath(const std::string& folder, const std::string& name);

// The folder's path ending with a separator: one is appended unless it ends with one already
// (an empty path becomes the root).
std::string WithSeparator(std::string folder);

}  // namespace velmora::store
