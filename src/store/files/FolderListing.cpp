// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/files/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "store/AsciiCase.h"
#include "store/Error.h"
#include "store/files/Paths.h"

namespace velmora::store {

namespace {

// The run-time library's words for a failed change of folder.
Error FolderError(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return Error("File not found");
    case EACCES:
    case EPERM:
      return Error("File access denied");
    case EMFILE:
    case ENFILE:
      return Error("Too many open files");
    default:
      return Error("I/O error " + std::to_string(code));
  }
}

// Orders names as the listing shows them: by name regardless of ASCII case, and names that
// differ only in case by their bytes, so that the order never depends on the folder's.
bool NameBefore(const std::string& a, const std::string& b) {
  const std::weak_ordering order = CompareIgnoringCase(a, b);
  return std::is_neq(order) ? std::is_lt(order) : a < b;
}

// Whether the entry is an ordinary file, following a symbolic link to what it names.
bool IsOrdinaryFile(int folder, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info;
  return ::fstatat(folder, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Whether the entry is a folder, following a symbolic link to what it names.
bool IsFolder(int folder, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info;
  return ::fstatat(folder, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> ReadNames() {
  std::unique_ptr<DIR, DirCloser> dir(::opendir("."));
  if (!dir) throw FolderError(errno);
  std::vector<std::string> names;
  const int fd = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_name[0] == '.') continue;
    if (IsOrdinaryFile(fd, *entry)) names.emplace_back(entry->d_name);
  }
  std::sort(names.begin(), names.end(), NameBefore);
  return names;
}

}  // namespace

std::vector<FolderEntry> FolderEntries(const std::string& folder,
                                       const std::vector<std::string>& masks) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return {};
  std::vector<FolderEntry> entries;
  const int fd = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_name[0] == '.') continue;
    const std::string name = entry->d_name;
    if (IsFolder(fd, *entry)) {
      entries.push_back({name, true});
    } else if (IsOrdinaryFile(fd, *entry) &&
               std::any_of(masks.begin(), masks.end(),
                           [&](const std::string& mask) { return MatchesMask(name, mask); })) {
      entries.push_back({name, false});
    }
  }
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
    return a.folder != b.folder ? a.folder : NameBefore(a.name, b.name);
  });
  return entries;
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  if (mask == "*.*") return true;
  // Matches greedily, going back to the last "*" on a mismatch: linear in practice, and never
  // more than the product of the two lengths.
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || LowerAscii(mask[m]) == LowerAscii(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

FolderListing::FolderListing() {
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return;
  directory_ = WithSeparator(cwd);
  try {
    Read();
  } catch (const Error&) {
    // Left empty, as the constructor's comment says.
  }
}

void FolderListing::SetDirectory(const std::string& path) {
  // A folder the listing can no longer read (removed since, or one that may be entered but not
  // listed) gives an empty first reading; the change to the new folder goes on all the same.
  try {
    Read();
  } catch (const Error&) {
    items_.clear();
  }
  // Relative to the folder just read, which is now the current directory.
  const std::string target = FullPath(path);
  if (::chdir(target.c_str()) != 0) throw FolderError(errno);
  directory_ = WithSeparator(target);
  // The names read above belong to the folder just left: a new folder that may be entered but
  // not listed must leave none of them behind.
  items_.clear();
  items_ = ReadNames();
}

const std::string& FolderListing::Item(int i) const {
  CheckListIndex(i, Count());
  return items_[static_cast<std::size_t>(i)];
}

void FolderListing::Read() {
  if (::chdir(directory_.c_str()) != 0) throw FolderError(errno);
  items_ = ReadNames();
}

}  // namespace velmora::store
