// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: a file in memory rewritten at every run, and the failed check.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace velmora::fuzz {

// Stops the run as a crash, which libFuzzer reports with the input that caused it.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz property violated: %s\n", what);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// A memory file the loaders open by a path of its own, as they would open a file on disc. It
// costs no disc writes, and one file serves every run, so the runs leave nothing behind.
class MemFile {
 public:
  MemFile() : fd_(::memfd_create("velmora-fuzz", MFD_CLOEXEC)) {
    Require(fd_ >= 0, "memfd_create");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemFile() { ::close(fd_); }
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;

  // Makes the file hold exactly these bytes.
  void Write(const void* data, std::size_t size) {
    Require(::ftruncate(fd_, 0) == 0, "ftruncate");
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t wrote = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(done));
      Require(wrote > 0, "pwrite");
      done += static_cast<std::size_t>(wrote);
    }
  }
  void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }

  const std::string& Path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

}  // namespace velmora::fuzz
