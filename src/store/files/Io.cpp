// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/files/Io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velmora::store {

ssize_t ReadSome(int fd, void* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, into, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

ssize_t ReadSomeAt(int fd, void* into, std::size_t size, std::uint64_t at) {
  for (;;) {
    const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(at));
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool ReadFully(int fd, void* into, std::size_t size, std::uint64_t at) {
  char* data = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = ReadSomeAt(fd, data, size, at);
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
    at += static_cast<std::uint64_t>(got);
  }
  return true;
}

bool WriteFully(int fd, std::string_view bytes, std::uint64_t at) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    at += static_cast<std::uint64_t>(wrote);
  }
  return true;
}

int ReadWhole(int fd, std::size_t limit, std::vector<unsigned char>& bytes) {
  struct stat info {};
  const std::size_t guess =
      ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  // One byte beyond the guess lets the read meet the end of the file without growing the
  // buffer; a file that grew meanwhile is read whole all the same, up to the limit.
  bytes.resize(std::min(guess, limit) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled > limit) return EFBIG;
      bytes.resize(std::min(bytes.size() * 2, limit + 1));
    }
    const ssize_t got = ReadSome(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) return errno;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return 0;
}

}  // namespace velmora::store
