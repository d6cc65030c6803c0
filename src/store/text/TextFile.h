// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text store's access to a text file: opening and locking it, reading it, telling how it
// is written, whether its text can fit, and the mapping a large one is compared through.
//
// A large file is compared in place, through a read-only mapping of it that is kept from one
// reload to the next while the path names the same file, so an unchanged reload costs no copy
// at all, and a changed one is built on from the mapping where it parts from the content. A
// file shortened while it is mapped is met by the bus-error guard (BusGuard.h).

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::store {

// How a file's bytes are written, told by its first bytes.
enum class TextSource : std::uint8_t { kPlain, kUtf8Mark, kUtf16LE, kUtf16BE };
TextSource SourceOf(const char* bytes, std::size_t n);
std::size_t MarkLength(TextSource source);

[[noreturn]] void ThrowCannotOpen(const std::string& path, int code);

// Opens `path` to be read; -1, with errno set, when it cannot be opened.
int OpenText(const std::string& path);

// Takes a shared lock on the file open as `fd`; throws "Cannot open file" while a writer holds
// it locked.
void LockShared(int fd, const std::string& path);

// Reads up to n bytes, again after an interruption; 0 at the end of the file.
std::size_t ReadSome(int fd, const std::string& path, char* into, std::size_t n);

// Reads up to n bytes at `offset`, again after an interruption; 0 at the end of the file or
// when the file cannot be read, which the load itself then meets and reports.
std::size_t ReadAt(int fd, char* into, std::size_t n, std::uint64_t offset);

// Throws CapacityExceeded when the text of the regular file of `size` bytes open as `fd`
// cannot fit `capacity`: as soon as its bytes show that, without building it. Reads by
// position, through `buffer` of `chunk` bytes, so that the file is still to be read from its
// start.
//
// A text that cannot fit the capacity is refused without being built: a file whose text may
// pass it is first looked through for the zero byte that would end it, as far as the
// capacity, or measured.
void CheckFits(int fd, std::uint64_t size, std::size_t capacity, char* buffer, std::size_t chunk);

// A read-only view of a whole file, kept while the file keeps its identity and size. The
// view shares the system's cache of the file, so it sees every later write to it.
class FileMap {
 public:
  FileMap() = default;
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;
  ~FileMap() { Release(); }

  // The bytes of the regular file open as `fd`, mapped anew unless the last mapping is of
  // the same file at the same size; nullptr when the file cannot be mapped.
  const char* View(int fd, std::uint64_t device, std::uint64_t inode, std::size_t size);
  void Release();

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};

}  // namespace velmora::store
