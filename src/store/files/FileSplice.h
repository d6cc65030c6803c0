// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The content a file is to take, made of ranges of its present bytes with new bytes between
// them, and the reading and writing of such content a block at a time: a change of a few lines
// to a file of any size is held in the memory of those lines, and the holes of a sparse file
// stay holes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::store {

// Takes the bytes of a content in order; a run of zeros that the file keeps as a hole comes as a
// count. Reading stops once the sink has had enough.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Bytes(std::string_view bytes) = 0;
  virtual void Zeros(std::uint64_t count) = 0;
  virtual bool Enough() const { return false; }
};

// Gives `sink` the bytes [from, to) of the file open as `fd`, a block at a time and the holes
// as runs of zeros, until it has enough. False when the file cannot be read or is shorter.
bool ReadRange(int fd, std::uint64_t from, std::uint64_t to, ByteSink& sink);

// The content a file is to take: ranges of its present bytes, in their order, and new bytes.
class SplicedContent {
 public:
  // The present content of a file of `size` bytes, unchanged (0 for a file yet to be made).
  explicit SplicedContent(std::uint64_t size);

  std::uint64_t Size() const { return size_; }
  // Replaces the `length` bytes at `at` by `bytes`.
  void Replace(std::uint64_t at, std::uint64_t length, std::string_view bytes);

  // Gives `sink` the content, the present bytes read from `fd`. False as ReadRange.
  bool Read(int fd, ByteSink& sink) const;
  // Writes the content into `out`, a new empty file, the present bytes read from `fd`; zeros
  // that fill whole blocks of the file system are left as holes.
  bool WriteTo(int fd, int out) const;
  // Writes the content over the present file itself, read through `fd` and written through
  // `out`. What lies beyond the present end is written first: where that is refused (no room,
  // a limit on the size of files), the file is cut back to its present end, whole. Then only
  // what moves or changes is written, the ranges in an order that reads each before it is
  // written over, and holes are punched where zeros go. False when any step is refused; the
  // caller flushes the file.
  bool WriteInPlace(int fd, int out) const;

 private:
  struct Piece {
    bool fromFile;
    std::uint64_t from;  // where a range of the present file begins in it
    std::uint64_t length;
    std::string bytes;  // new bytes, for a piece not from the file
  };

  // Gives `sink` the content's bytes [from, to).
  bool Emit(int fd, std::uint64_t from, std::uint64_t to, ByteSink& sink) const;

  std::vector<Piece> pieces_;
  std::uint64_t size_;
  std::uint64_t presentSize_;
};

}  // namespace velmora::store
