// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reading-folder listing: the names of the ordinary files in one folder.

#include <string>
#include <vector>

namespace velmora::store {

// One entry of a folder as a file chooser shows it: its name, in the folder's own bytes
// whatever their encoding, and whether it is a folder.
struct FolderEntry {
  std::string name;
  bool folder = false;
  bool operator==(const FolderEntry&) const = default;
};

// The sub-folders of `folder` and those of its ordinary files whose names match one of `masks`:
// folders first, then files, each sorted as the listing sorts. Hidden entries (names that start
// with ".") are left out, and a symbolic link counts as what it names. A folder that cannot be
// read has no entries. Unlike the listing, this leaves the current directory alone.
std::vector<FolderEntry> FolderEntries(const std::string& folder,
                                       const std::vector<std::string>& masks);

// Whether a name matches a mask of "*" (any run of bytes) and "?" (one byte), ASCII letters
// in either case; "*.*" matches every name, with or without an extension.
bool MatchesMask(const std::string& name, const std::string& mask);

// Lists the names of the ordinary files of one folder, sorted by name without regard to case.
//
// Every reading of the listing makes its folder the process's current directory, and the
// names are read only when the folder is set and once at construction, so files added or
// removed later are not seen until the folder is set again. Sub-folders are left out, and so
// are hidden files, which on this platform are the names that start with ".".
class FolderListing {
 public:
  // Starts on the current directory and reads it. A failure to read it leaves the listing
  // empty instead of throwing, as nothing could report it this early.
  FolderListing();

  // Reads the folder the listing has, then changes to `path` (relative paths are taken from
  // that folder) and reads it. A folder the listing has that cannot be read gives no names and
  // does not stop the change. A failed change raises "File not found" when the folder does
  // not exist, "File access denied" when it may not be entered, or "I/O error <code>", and
  // leaves the listing on its folder with the names just read from it. A folder that is
  // entered but cannot be read raises the same texts, and the listing is then on that folder
  // with no names.
  void SetDirectory(const std::string& path);

  // The folder's full path, ending with a separator.
  const std::string& Directory() const { return directory_; }
  // The pattern names are matched against; every name matches it.
  const std::string& Mask() const { return mask_; }

  int Count() const { return static_cast<int>(items_.size()); }
  // Name i; throws velmora::Error "List index out of bounds (<i>)" outside 0 .. Count() - 1.
  const std::string& Item(int i) const;
  const std::vector<std::string>& Items() const { return items_; }

 private:
  void Read();

  std::string directory_;
  std::string mask_ = "*.*";
  std::vector<std::string> items_;
};

}  // namespace velmora::store
