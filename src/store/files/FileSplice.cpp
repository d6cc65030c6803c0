// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/files/FileSplice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "store/files/Io.h"

namespace velmora::store {

namespace {

// What is read or moved at a time; memory use stays at a few such blocks whatever the size.
constexpr std::uint64_t kBlock = std::uint64_t{256} * 1024;
// Zeros are left out, or punched, a page at a time: the smallest hole a file system keeps.
constexpr std::uint64_t kPage = 4096;

// Zeros to compare with, and to write where a file system punches no holes.
constexpr std::size_t kZerosSize = std::size_t{64} * 1024;
const std::array<char, kZerosSize> kZeros{};

// For at most a page of bytes.
bool AllZero(const char* data, std::size_t size) {
  return std::memcmp(data, kZeros.data(), size) == 0;
}

// The first byte at or after `at` (and before `to`) that the file holds as data, or `to` when
// only a hole lies between. A file system that keeps no holes answers `at`.
std::uint64_t NextData(int fd, std::uint64_t at, std::uint64_t to) {
  const off_t data = ::lseek(fd, static_cast<off_t>(at), SEEK_DATA);
  if (data < 0) return errno == ENXIO ? to : at;
  return std::min(static_cast<std::uint64_t>(data), to);
}

// The end of the data that begins at `at`: the next hole, or `to`.
std::uint64_t NextHole(int fd, std::uint64_t at, std::uint64_t to) {
  const off_t hole = ::lseek(fd, static_cast<off_t>(at), SEEK_HOLE);
  if (hole < 0) return to;
  return std::min(std::max(static_cast<std::uint64_t>(hole), at + 1), to);
}

// The length of the window of `bytes` from `i` that ends at the next page boundary of the file
// the bytes go to at `at`.
std::size_t WindowAt(std::string_view bytes, std::size_t i, std::uint64_t at) {
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(bytes.size() - i, kPage - (at + i) % kPage));
}

// Writes `bytes` at `at`, page by page of the file: runs of whole zero pages are handed to
// `zeros(at, count)` instead of being written.
template <typename Zeros>
bool WritePages(int fd, std::string_view bytes, std::uint64_t at, Zeros zeros) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t j = i;
    bool zero = false;
    while (j < bytes.size()) {
      const std::size_t window = WindowAt(bytes, j, at);
      const bool windowZero = AllZero(bytes.data() + j, window);
      if (j > i && windowZero != zero) break;
      zero = windowZero;
      j += window;
    }
    const bool done = zero ? zeros(at + i, j - i) : WriteFully(fd, bytes.substr(i, j - i), at + i);
    if (!done) return false;
    i = j;
  }
  return true;
}

// Writes a content into a file that holds nothing at the places it writes: zeros are not
// written, and read back as such from the holes they leave.
class FreshWriter final : public ByteSink {
 public:
  FreshWriter(int fd, std::uint64_t at) : fd_(fd), at_(at) {}
  void Bytes(std::string_view bytes) override {
    if (!failed_)
      failed_ = !WritePages(fd_, bytes, at_, [](std::uint64_t, std::uint64_t) { return true; });
    at_ += bytes.size();
  }
  void Zeros(std::uint64_t count) override { at_ += count; }
  bool Enough() const override { return failed_; }
  bool Failed() const { return failed_; }

 private:
  int fd_;
  std::uint64_t at_;
  bool failed_ = false;
};

// Makes [at, at + count) of the file read as zeros: a hole punched where the file system can,
// else zeros written.
bool PutZeros(int fd, std::uint64_t at, std::uint64_t count) {
  if (count == 0) return true;
  if (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(at),
                  static_cast<off_t>(count)) == 0) {
    return true;
  }
  while (count > 0) {
    const std::uint64_t n = std::min<std::uint64_t>(count, kZeros.size());
    if (!WriteFully(fd, std::string_view(kZeros.data(), n), at)) return false;
    at += n;
    count -= n;
  }
  return true;
}

bool PutBytes(int fd, std::string_view bytes, std::uint64_t at) {
  return WritePages(fd, bytes, at, [fd](std::uint64_t where, std::uint64_t count) {
    return PutZeros(fd, where, count);
  });
}

// Reads the file's bytes [from, to) into `block`, its holes as zeros.
bool FillBlock(int fd, std::uint64_t from, std::uint64_t to, char* block) {
  for (std::uint64_t at = from; at < to;) {
    const std::uint64_t data = NextData(fd, at, to);
    std::memset(block + (at - from), 0, data - at);
    if (data == to) break;
    const std::uint64_t hole = NextHole(fd, data, to);
    if (!ReadFully(fd, block + (data - from), hole - data, data)) return false;
    at = hole;
  }
  return true;
}

// Moves the file's bytes [from, from + length) to `to`, an earlier place: front to back, each
// block read before it is written, so that no byte is written over before it is read.
bool MoveBack(int fd, int out, std::uint64_t from, std::uint64_t length, std::uint64_t to,
              char* block) {
  const std::uint64_t shift = from - to;
  const std::uint64_t end = from + length;
  for (std::uint64_t at = from; at < end;) {
    const std::uint64_t data = NextData(fd, at, end);
    if (data > at) {
      if (!PutZeros(out, at - shift, data - at)) return false;
      at = data;
      continue;
    }
    const std::uint64_t stop = std::min(NextHole(fd, at, end), at + kBlock);
    if (!ReadFully(fd, block, stop - at, at) ||
        !PutBytes(out, std::string_view(block, stop - at), at - shift)) {
      return false;
    }
    at = stop;
  }
  return true;
}

// Moves the file's bytes [from, from + length) to `to`, a later place: back to front, each
// block read before it is written. A hole ending a block is followed back to its beginning
// (the file can only be asked for data ahead), so that a long hole moves in one step.
bool MoveOn(int fd, int out, std::uint64_t from, std::uint64_t length, std::uint64_t to,
            char* block) {
  const std::uint64_t shift = to - from;
  for (std::uint64_t end = from + length; end > from;) {
    const std::uint64_t start = end - std::min(kBlock, end - from);
    if (NextData(fd, start, end) >= end) {
      std::uint64_t low = from;
      std::uint64_t high = start;  // [high, end) is known to be a hole
      while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (NextData(fd, middle, end) >= end) {
          high = middle;
        } else {
          low = middle + 1;
        }
      }
      if (!PutZeros(out, high + shift, end - high)) return false;
      end = high;
      continue;
    }
    if (!FillBlock(fd, start, end, block) ||
        !PutBytes(out, std::string_view(block, end - start), start + shift)) {
      return false;
    }
    end = start;
  }
  return true;
}

}  // namespace

bool ReadRange(int fd, std::uint64_t from, std::uint64_t to, ByteSink& sink) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) < to) return false;
  // A block at most the size of the range: a small file costs a small buffer.
  const std::uint64_t blockSize = std::min(kBlock, to - std::min(from, to));
  const auto block = std::make_unique_for_overwrite<char[]>(blockSize);
  for (std::uint64_t at = from; at < to && !sink.Enough();) {
    const std::uint64_t data = NextData(fd, at, to);
    if (data > at) {
      sink.Zeros(data - at);
      at = data;
      continue;
    }
    const std::uint64_t hole = NextHole(fd, at, to);
    while (at < hole && !sink.Enough()) {
      const std::uint64_t size = std::min(blockSize, hole - at);
      if (!ReadFully(fd, block.get(), size, at)) return false;
      sink.Bytes(std::string_view(block.get(), size));
      at += size;
    }
  }
  return true;
}

SplicedContent::SplicedContent(std::uint64_t size) : size_(size), presentSize_(size) {
  if (size > 0) pieces_.push_back({true, 0, size, {}});
}

void SplicedContent::Replace(std::uint64_t at, std::uint64_t length, std::string_view bytes) {
  std::vector<Piece> result;
  // Keeps the part [begin, end) of a piece, counted from the piece's own start.
  const auto keep = [&result](const Piece& piece, std::uint64_t begin, std::uint64_t end) {
    if (begin >= end) return;
    Piece part{piece.fromFile, piece.from + begin, end - begin, {}};
    if (!piece.fromFile) {
      part.from = 0;
      part.bytes = piece.bytes.substr(static_cast<std::size_t>(begin),
                                      static_cast<std::size_t>(end - begin));
    }
    result.push_back(std::move(part));
  };
  const std::uint64_t end = at + length;
  std::uint64_t start = 0;
  for (const Piece& piece : pieces_) {
    keep(piece, 0, std::min(piece.length, at > start ? at - start : 0));
    start += piece.length;
  }
  if (!bytes.empty()) result.push_back({false, 0, bytes.size(), std::string(bytes)});
  start = 0;
  for (const Piece& piece : pieces_) {
    keep(piece, std::min(piece.length, end > start ? end - start : 0), piece.length);
    start += piece.length;
  }
  pieces_ = std::move(result);
  size_ = size_ - length + bytes.size();
}

bool SplicedContent::Emit(int fd, std::uint64_t from, std::uint64_t to, ByteSink& sink) const {
  std::uint64_t start = 0;
  for (const Piece& piece : pieces_) {
    const std::uint64_t begin = std::max(start, from);
    const std::uint64_t end = std::min(start + piece.length, to);
    if (begin < end) {
      if (sink.Enough()) return true;
      if (!piece.fromFile) {
        sink.Bytes(std::string_view(piece.bytes)
                       .substr(static_cast<std::size_t>(begin - start),
                               static_cast<std::size_t>(end - begin)));
      } else if (!ReadRange(fd, piece.from + (begin - start), piece.from + (end - start), sink)) {
        return false;
      }
    }
    start += piece.length;
  }
  return true;
}

bool SplicedContent::Read(int fd, ByteSink& sink) const {
  return Emit(fd, 0, size_, sink);
}

bool SplicedContent::WriteTo(int fd, int out) const {
  FreshWriter writer(out, 0);
  return Emit(fd, 0, size_, writer) && !writer.Failed() &&
         ::ftruncate(out, static_cast<off_t>(size_)) == 0;
}

bool SplicedContent::WriteInPlace(int fd, int out) const {
  // New bytes that land on the same bytes need no writing; told apart before anything moves.
  std::vector<bool> unchanged(pieces_.size(), false);
  std::uint64_t start = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& piece = pieces_[i];
    if (!piece.fromFile && start + piece.length <= presentSize_) {
      std::string present(piece.bytes.size(), '\0');
      unchanged[i] = ReadFully(fd, present.data(), present.size(), start) && present == piece.bytes;
    }
    start += piece.length;
  }

  if (size_ > presentSize_) {
    FreshWriter writer(out, presentSize_);
    if (!Emit(fd, presentSize_, size_, writer) || writer.Failed() ||
        ::ftruncate(out, static_cast<off_t>(size_)) != 0) {
      if (::ftruncate(out, static_cast<off_t>(presentSize_)) != 0) {
        // Left longer than it was, with the present bytes all in place.
      }
      return false;
    }
  }

  // The ranges keep their order, so a range moving back can only land on the bytes of ranges
  // before it that move back too, and one moving on only on those of ranges after it that move
  // on too: the first go front to back, the others back to front, each read before it is
  // written over.
  const auto block = std::make_unique_for_overwrite<char[]>(std::min(kBlock, presentSize_));
  std::vector<std::uint64_t> places;
  start = 0;
  for (const Piece& piece : pieces_) {
    places.push_back(start);
    start += piece.length;
  }
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& piece = pieces_[i];
    if (piece.fromFile && places[i] < piece.from &&
        !MoveBack(fd, out, piece.from, piece.length, places[i], block.get())) {
      return false;
    }
  }
  for (std::size_t i = pieces_.size(); i-- > 0;) {
    const Piece& piece = pieces_[i];
    if (piece.fromFile && places[i] > piece.from &&
        !MoveOn(fd, out, piece.from, piece.length, places[i], block.get())) {
      return false;
    }
  }
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    if (!pieces_[i].fromFile && !unchanged[i] && !WriteFully(out, pieces_[i].bytes, places[i])) {
      return false;
    }
  }
  return size_ >= presentSize_ || ::ftruncate(out, static_cast<off_t>(size_)) == 0;
}

}  // namespace velmora::store
