// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who a file is on disk: enough to notice, with one stat(), that it was
// rewritten, touched, replaced or removed since it was read.

#include <cstdint>
#include <optional>
#include <string>

struct stat;

namespace velmora::store {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  // Nanoseconds since the epoch. The change time is kept beside the
  // modification time because a rewrite can restore the latter, never the former.
  std::int64_t modified = 0;
  std::int64_t changed = 0;

  // The identity of the file at `path` now; nothing when it cannot be stat()ed.
  static std::optional<FileIdentity> Of(const std::string& path);
  // The identity of the file open as `fd`; nothing when fstat() fails.
  static std::optional<FileIdentity> OfOpenFile(int fd);
  // The identity a stat() or fstat() gave.
  static FileIdentity OfStat(const struct stat& info);

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace velmora::store
