// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text store: the bytes of the text being presented, with CR LF breaks, and its lines.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/files/FileIdentity.h"
#include "store/files/Paths.h"
#include "store/text/MemoryPolicy.h"
#include "store/text/TextFile.h"
#include "store/text/Unicode.h"

struct stat;

namespace velmora::store {

class Normaliser;
struct PartScan;

// Holds one text as bytes whose every line break is CR LF, knows whether they are 8-bit
// characters or UTF-8, and hands out its lines. How a load goes is told in TextStore.cpp, and
// in the files of the parts it is made of: Normaliser.h (comparing and building), TextFile.h
// (reading and mapping the file), MemoryPolicy.h (the memory of a change) and ByteKernels.h
// (the byte scans).
class TextStore {
 public:
  // One gibibyte. That is far beyond any text a person reads a line at a time, and it keeps
  // a mistaken pick (a disc image in the reading folder) from taking the machine's memory
  // at every tick. It also keeps every offset of the line index within 32 bits and every
  // line number within an int.
  static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 30;
  // The largest capacity the 32-bit line index can address; larger requests are cut to it.
  static constexpr std::size_t kMaxCapacity = (std::size_t{1} << 31) - 1;
  // Bytes read from the file at a time. Small enough to stay in the processor's second-level
  // cache while it is compared; large enough that the system calls, which are dear on a
  // virtual machine, cost little beside the copying.
  static constexpr std::size_t kReadChunk = std::size_t{256} * 1024;
  // Files at least this large are compared in place through a mapping.
  static constexpr std::size_t kMapThreshold = std::size_t{1} << 20;
  // Lines longer than this are handed out cut to their first kMaxLineLength characters: bytes
  // of an 8-bit text, whole sequences of a UTF-8 one.
  static constexpr std::size_t kMaxLineLength = 4096;

  explicit TextStore(std::size_t capacity = kDefaultCapacity);

  // Reads the file, decides its kind (turning UTF-16 into UTF-8 and mending ill-formed UTF-8
  // behind a UTF-8 mark), normalises every break (CR LF, lone CR, lone LF) to CR LF and stops
  // at a zero byte (a zero code unit in UTF-16). Leaves the store untouched when the result,
  // kind and bytes, equals what it holds, and otherwise replaces the content. Throws velmora::Error
  // "Cannot open file "<full path>". <reason>" when the file cannot be opened or read (a folder
  // included), and "Text exceeds memo capacity" when the result is too long; on failure the store
  // keeps what it had.
  void LoadFromFile(const std::string& path);

  // Replaces the content with `bytes`, normalised as LoadFromFile does, keeping the kind (this
  // is how typing into the memo reaches the store). Equal content leaves the store untouched.
  void SetText(std::string bytes);

  // The number of lines; a last line that is empty is not counted.
  int Count() const { return count_; }
  // Line i without its break, cut to kMaxLineLength characters; empty when there is no line i.
  std::string_view Line(int i) const;
  // How the bytes of the content are to be drawn.
  TextKind Kind() const { return kind_; }
  // The whole content, every break CR LF.
  const std::string& Text() const { return content_; }
  // Grows by one at every change of the content or its kind, so callers can tell whether it
  // changed.
  std::uint64_t Version() const { return version_; }
  std::size_t Capacity() const { return capacity_; }
  // Bytes the store holds on the heap: the content, the line index and the read buffers. The
  // spare, whose pages the system may take back at any time, is not counted.
  std::size_t MemoryUsage() const;
  // Lets go of what is kept for reloads: the mapping, so that a file deleted since gives its
  // disc space back (the next load maps the file again where it needs to; a load lets go of
  // it by itself when it finds the mapped file without a name left), and the spare.
  void ReleaseFile();

 private:
  // Loads the file open as `fd` through its mapping: compared there, and built on from there
  // when it differs. False when the file is not to be mapped (`regular` is null unless it is a
  // regular file, as fstat told) or could not be read that way; it is then to be read.
  bool LoadInPlace(int fd, const struct stat* regular);
  // Reads the file open as `fd`, comparing it with the content, and takes what it holds.
  void ReadAndTake(int fd, const std::string& path);
  // Takes what `normaliser` made of a file written as `source`, once it has been fed it all.
  void TakeFrom(Normaliser& normaliser, TextSource source);
  char* DecodeBuffer();
  // The content stays; a file written as `source` gives it the kind that follows from that.
  void Keep(TextSource source);
  // A new content read from a file written as `source`, with its line index when the reading
  // built one, and its scan as UTF-8 when the reading took that.
  void Take(std::string content, TextSource source, std::vector<std::uint32_t>* starts = nullptr,
            const PartScan* scanned = nullptr);
  // What `content` is as UTF-8, from its scan in part where there is one.
  Utf8Scan ScanNew(const std::string& content, const PartScan* scanned) const;
  // Where `content`, which scans as `scan`, first tells that it is UTF-8 (FindUtf8Sign); its
  // first `shared` bytes are the current content's, which need not be looked through again.
  std::size_t SignOf(const std::string& content, const Utf8Scan& scan, std::size_t shared) const;
  // The index is built from the content unless `starts` brings it.
  void Replace(std::string content, TextKind kind, Utf8Scan scan, std::size_t sign,
               std::vector<std::uint32_t>* starts = nullptr);
  void RebuildIndex();

  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;   // kReadChunk bytes, allocated once so reloads allocate nothing
  std::unique_ptr<char[]> decoded_;  // UTF-16 read as UTF-8, allocated at the first such text
  std::string content_;
  TextKind kind_ = TextKind::kEightBit;
  Utf8Scan scan_;                   // the content as UTF-8
  std::size_t sign_ = kNoUtf8Sign;  // where the content tells that it is UTF-8 (FindUtf8Sign)
  // The start of every counted line followed by the end of the last counted line plus two,
  // so line i spans [starts_[i], starts_[i + 1] - 2). Empty when Count() is 0.
  std::vector<std::uint32_t> starts_;
  Spare spare_;
  // The file loaded last, whose text fits, and the file last refused for the capacity, as they
  // were then. A refused file that is as it was is refused again without being read.
  std::optional<FileIdentity> fitted_;
  std::optional<FileIdentity> refused_;
  int count_ = 0;
  std::uint64_t version_ = 0;
  FileMap map_;
};

}  // namespace velmora::store
