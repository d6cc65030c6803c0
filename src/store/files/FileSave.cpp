// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/files/FileSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "store/files/UniqueFd.h"

namespace velmora::store {

namespace {

// Temporary files are named ".<file name>.<tag>.tmp": hidden, and never taken for the file.
constexpr std::size_t kTagLength = 8;
constexpr std::string_view kTempSuffix = ".tmp";

std::string TempPrefix(const std::string& base) {
  return "." + base + ".";
}

std::string RandomTag() {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  // A fresh device each time, so that a forked child and its parent do not share a sequence.
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string tag;
  for (std::size_t i = 0; i < kTagLength; ++i) tag += kAlphabet[pick(device)];
  return tag;
}

// Removes the temporary files that writers killed before their rename left behind. A live
// writer holds an exclusive lock on its temporary file from creation to rename, so a file whose
// lock can be taken has no writer any more; it is unlinked under that lock, and only while its
// name still refers to the locked file.
void RemoveStaleTemps(int dirFd, const std::string& base) {
  const int scanFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scanFd < 0) return;  // a folder that may only be passed through is not listed
  DIR* dir = ::fdopendir(scanFd);
  if (dir == nullptr) {
    ::close(scanFd);
    return;
  }
  const std::string prefix = TempPrefix(base);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kTagLength + kTempSuffix.size() ||
        !name.starts_with(prefix) || !name.ends_with(kTempSuffix)) {
      continue;
    }
    UniqueFd fd(::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat held {};
    struct stat named {};
    if (::fstat(fd.get(), &held) == 0 &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(held.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      ::unlinkat(dirFd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

// A locked temporary file in the file's folder, unlinked on destruction unless it was renamed.
class TempFile {
 public:
  TempFile(int dirFd, const std::string& base) : dirFd_(dirFd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TempPrefix(base) + RandomTag() + std::string(kTempSuffix);
      const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return;
      }
      // A cleaner may have taken the lock between the creation and this point and unlinked the
      // file; a file that lost its name is dropped and another one made. Where the file system
      // has no locks, cleaners cannot lock either, so going on unlocked is safe.
      ::flock(fd, LOCK_EX);
      struct stat info {};
      if (::fstat(fd, &info) != 0 || info.st_nlink == 0) {
        ::close(fd);
        continue;
      }
      fd_ = fd;
      name_ = std::move(name);
      return;
    }
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ < 0) return;
    if (!renamed_) ::unlinkat(dirFd_, name_.c_str(), 0);
    ::close(fd_);
  }

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  bool RenameOver(const std::string& base) {
    renamed_ = ::renameat(dirFd_, name_.c_str(), dirFd_, base.c_str()) == 0;
    return renamed_;
  }

 private:
  int dirFd_;
  int fd_ = -1;
  std::string name_;
  bool renamed_ = false;
};

// A path split into its folder and its last name.
struct PathParts {
  std::string folder;
  std::string name;
};

PathParts Split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The file a write changes: symbolic links are followed, so that a link stays a link and the
// file it names takes the content, or is created when it is missing. Empty when the links go
// round in a loop.
std::string WriteTarget(const std::string& path) {
  constexpr int kMaxLinks = 40;  // as the system's own path walk allows
  std::string current = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<std::size_t>(length) == link.size()) return current;
    link.resize(static_cast<std::size_t>(length));
    if (link.front() != '/') link.insert(0, Split(current).folder + '/');
    current = std::move(link);
  }
  return {};
}

// The names of the extended attributes of the file open as `fd` (POSIX ACLs among them); an
// empty list where the file system keeps none, nothing when they cannot be listed.
std::optional<std::vector<std::string>> AttributeNames(int fd) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return std::vector<std::string>{};
      return std::nullopt;
    }
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // attributes were added meanwhile
    if (got < 0) return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t pos = 0; pos < static_cast<std::size_t>(got);) {
      const std::size_t end = list.find('\0', pos);
      if (end == std::string::npos) break;
      if (end > pos) names.push_back(list.substr(pos, end - pos));
      pos = end + 1;
    }
    return names;
  }
}

std::optional<std::string> AttributeValue(int fd, const std::string& name) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(got));
    return value;
  }
}

// Gives `to` exactly the extended attributes of `from`, each with its value; removes those
// `to` has of its own (a default ACL of the folder, say). False when any of it is not
// permitted: some attributes only a privileged user may set.
bool CopyAttributes(int from, int to) {
  const auto wanted = AttributeNames(from);
  const auto present = AttributeNames(to);
  if (!wanted || !present) return false;
  for (const std::string& name : *wanted) {
    const auto value = AttributeValue(from, name);
    if (!value || ::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) {
      return false;
    }
  }
  for (const std::string& name : *present) {
    if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() &&
        ::fremovexattr(to, name.c_str()) != 0) {
      return false;
    }
  }
  return true;
}

// Gives the new file `fd` what the present file (open as `oldFd`, described by `info`) has
// besides its bytes: owner and group, mode, extended attributes. The owner and group are kept
// together where the system lets us (the superuser may); otherwise the group alone, which a
// member of it may give, so that the others who share it keep their access. False when
// neither can be kept, or the attributes cannot, as the file would then be taken over.
bool KeepIdentity(int fd, int oldFd, const struct stat& info) {
  if (::fchown(fd, info.st_uid, info.st_gid) != 0 &&
      ::fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
    return false;
  }
  // The mode is set after the owner, since a change of owner clears the set-user-ID bits, and
  // before the attributes, which an access ACL ties to the mode.
  return ::fchmod(fd, info.st_mode & 07777) == 0 && CopyAttributes(oldFd, fd);
}

// Replaces the file `name` in the folder `dirFd` at once with `content`: a temporary file in
// the same folder is written, flushed and renamed over it, so the file is always either the
// old or the new one. `old` (with `oldFd`, which the content's present bytes are read from)
// describes the present file, whose owner, group, mode and attributes the new one takes;
// nullptr when there is none. False, leaving the folder as it was, when any step is refused.
bool ReplaceFile(int dirFd, const std::string& name, const SplicedContent& content,
                 const struct stat* old, int oldFd) {
  RemoveStaleTemps(dirFd, name);
  TempFile temp(dirFd, name);
  if (!temp.valid()) return false;
  if (old != nullptr && !KeepIdentity(temp.fd(), oldFd, *old)) return false;
  if (!content.WriteTo(oldFd, temp.fd()) || ::fsync(temp.fd()) != 0 || !temp.RenameOver(name)) {
    return false;
  }
  // The rename is in place at this point; flushing the folder makes it outlast a power cut, and
  // some file systems cannot flush folders, so a failure here does not undo the write.
  const UniqueFd folder(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
  return true;
}

// Writes `content` over the present file `name` (open as `oldFd`, described by `old`) in place:
// the same inode, so every name of a hard link, the owner, group, mode and attributes all stay
// (see SplicedContent::WriteInPlace), flushed before the write counts as done. False when the
// system refuses any of it.
bool WriteInPlace(int dirFd, const std::string& name, const SplicedContent& content, int oldFd,
                  const struct stat& old) {
  const UniqueFd fd(::openat(dirFd, name.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_dev != old.st_dev || info.st_ino != old.st_ino) {
    return false;
  }
  return content.WriteInPlace(oldFd, fd.get()) && ::fsync(fd.get()) == 0;
}

}  // namespace

bool SaveFile(const std::string& path, const ContentEdit& edit) {
  const std::string target = WriteTarget(path);
  const PathParts parts = Split(target);
  if (target.empty() || parts.name.empty()) return false;
  // Only passing through the folder is needed to write the file in place, not listing it.
  const UniqueFd dirFd(::open(parts.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd.valid()) return false;
  const std::string& base = parts.name;

  // The present file must be a writable regular file that can be read: writing on top of a
  // file that could not be read would lose everything else in it. The permission bits are
  // checked apart from access(), which grants everything to the superuser.
  struct stat info {};
  const UniqueFd oldFd(::openat(dirFd.get(), base.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  const bool exists = oldFd.valid();
  if (!exists && errno != ENOENT) return false;
  if (exists && (::fstat(oldFd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
                 (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                 ::faccessat(dirFd.get(), base.c_str(), W_OK, AT_EACCESS) != 0)) {
    return false;
  }
  SplicedContent content(exists ? static_cast<std::uint64_t>(info.st_size) : 0);
  if (!edit(content, oldFd.get())) return false;

  if (!exists) return ReplaceFile(dirFd.get(), base, content, nullptr, -1);
  if (info.st_nlink == 1 && ReplaceFile(dirFd.get(), base, content, &info, oldFd.get())) {
    return true;
  }
  return WriteInPlace(dirFd.get(), base, content, oldFd.get(), info);
}

}  // namespace velmora::store
