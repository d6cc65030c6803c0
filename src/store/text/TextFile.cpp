// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/text/TextFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "store/Error.h"
#include "store/files/Io.h"
#include "store/files/Paths.h"
#include "store/text/ByteKernels.h"
#include "store/text/Normaliser.h"
#include "store/text/Unicode.h"

namespace velmora::store {

[[noreturn]] void ThrowCannotOpen(const std::string& path, int code) {
  throw CannotOpenFile(FullPath(path), code);
}

int OpenText(const std::string& path) {
  // O_NONBLOCK keeps a FIFO without a writer from hanging the program; it changes nothing for
  // regular files.
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

void LockShared(int fd, const std::string& path) {
  // A shared lock is the closest Linux has to denying others write access: it fails while a
  // cooperating writer holds the file locked, and keeps such a writer out while we read. A
  // file system without locks is read all the same.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) ThrowCannotOpen(path, errno);
}

std::size_t ReadSome(int fd, const std::string& path, char* into, std::size_t n) {
  const ssize_t got = store::ReadSome(fd, into, n);
  // A folder opens like a file; reading it fails with EISDIR, reported as any failed read.
  if (got < 0) ThrowCannotOpen(path, errno);
  return static_cast<std::size_t>(got);
}

std::size_t ReadAt(int fd, char* into, std::size_t n, std::uint64_t offset) {
  const ssize_t got = store::ReadSomeAt(fd, into, n, offset);
  return got < 0 ? 0 : static_cast<std::size_t>(got);
}

TextSource SourceOf(const char* bytes, std::size_t n) {
  const std::string_view start(bytes, std::min<std::size_t>(n, 3));
  if (start == "\xEF\xBB\xBF") return TextSource::kUtf8Mark;
  if (start.starts_with("\xFF\xFE")) return TextSource::kUtf16LE;
  if (start.starts_with("\xFE\xFF")) return TextSource::kUtf16BE;
  return TextSource::kPlain;
}

std::size_t MarkLength(TextSource source) {
  switch (source) {
    case TextSource::kPlain:
      return 0;
    case TextSource::kUtf8Mark:
      return 3;
    case TextSource::kUtf16LE:
    case TextSource::kUtf16BE:
      return 2;
  }
  return 0;
}

void CheckFits(int fd, std::uint64_t size, std::size_t capacity, char* buffer, std::size_t chunk) {
  char start[3];
  const TextSource source = SourceOf(start, ReadAt(fd, start, sizeof start, 0));
  const bool utf16 = source == TextSource::kUtf16LE || source == TextSource::kUtf16BE;
  const std::uint64_t begin = MarkLength(source);
  // The first hole of a sparse file ends its text, as it reads as zero bytes. Asking moves
  // the file's offset, which the load reads on from.
  std::uint64_t end = size;
  const off_t hole = ::lseek(fd, static_cast<off_t>(begin), SEEK_HOLE);
  ::lseek(fd, 0, SEEK_SET);
  if (hole >= 0 && static_cast<std::uint64_t>(hole) < end) end = static_cast<std::uint64_t>(hole);
  if (end <= begin) return;
  // The longest text the bytes can make: every byte a lone break, every UTF-16 unit a
  // character of three bytes.
  const auto longest = [&] { return utf16 ? 3 * ((end - begin) / 2 + 1) : 2 * (end - begin); };
  if (longest() <= capacity) return;

  // Every byte, and every UTF-16 unit, ahead of the first zero makes at least one byte of the
  // text: without a zero among the first that pass the capacity, the text cannot fit. This
  // is how a file far beyond it is refused, at the speed of reading.
  const std::uint64_t unit = utf16 ? 2 : 1;
  if ((end - begin) / unit > capacity) {
    const std::uint64_t reach = begin + unit * (capacity + 1);
    for (std::uint64_t at = begin;;) {
      if (at >= reach) throw CapacityExceeded();
      const std::size_t got = ReadAt(
          fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(chunk, reach - at)), at);
      if (got == 0 || got % unit != 0) return;  // cut short since: the load tells
      const std::size_t zero = utf16 ? FindZeroUnit(buffer, got) : FindZero(buffer, got);
      if (zero < got) {
        end = at + zero;  // the text ends there
        break;
      }
      at += got;
    }
    if (longest() <= capacity) return;
  }

  // Otherwise the text may fit, or pass the capacity by its lone breaks: it is measured as it
  // would be built, without being built. UTF-16 goes through a decoder a small piece at a
  // time, into a buffer on the stack.
  NormalLength length;
  Utf16Decoder decoder(source == TextSource::kUtf16BE);
  constexpr std::size_t kPiece = 4096;
  char decoded[Utf16Decoder::MaxOutput(kPiece)];
  bool open = true;
  for (std::uint64_t at = begin; open && at < end && length.Length() <= capacity;) {
    const std::size_t got =
        ReadAt(fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(chunk, end - at)), at);
    if (got == 0) return;
    at += got;
    if (!utf16) {
      open = length.Feed(buffer, got);
      continue;
    }
    for (std::size_t k = 0; open && k < got; k += kPiece) {
      std::size_t written = 0;
      open = decoder.Feed(buffer + k, std::min(kPiece, got - k), decoded, written);
      length.Feed(decoded, written);
    }
  }
  if (open && utf16) length.Feed(decoded, decoder.Finish(decoded));
  if (length.Length() > capacity) throw CapacityExceeded();
}

const char* FileMap::View(int fd, std::uint64_t device, std::uint64_t inode, std::size_t size) {
  if (data_ != nullptr && device == device_ && inode == inode_ && size == size_) {
    return static_cast<const char*>(data_);
  }
  Release();
  // Shared, so that the view follows writes made to the file after it was mapped; filled in
  // at once, so that the compare meets no page faults.
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (data == MAP_FAILED) return nullptr;
  data_ = data;
  size_ = size;
  device_ = device;
  inode_ = inode;
  return static_cast<const char*>(data_);
}

void FileMap::Release() {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace velmora::store
