// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/files/FileIdentity.h"

#include <sys/stat.h>

namespace velmora::store {

namespace {

// Fills a FileIdentity from stat() or fstat(); Of and OfOpenFile give nothing when the call fails,
// and both go through OfStat, which folds each timestamp into one nanosecond count.
std::int64_t Nanoseconds(const timespec& time) {
  // One second plus 500 nanoseconds gives 1'000'000'500; a 64-bit count spans about 292 years
  // either side of the epoch.
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

FileIdentity FileIdentity::OfStat(const struct stat& info) {
  FileIdentity identity;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  identity.size = info.st_size;
  identity.modified = Nanoseconds(info.st_mtim);
  identity.changed = Nanoseconds(info.st_ctim);
  return identity;
}

std::optional<FileIdentity> FileIdentity::Of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return OfStat(info);
}

std::optional<FileIdentity> FileIdentity::OfOpenFile(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return OfStat(info);
}

}  // namespace velmora::store
