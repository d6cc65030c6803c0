// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The text store: a load from its start to the content it leaves, and the line index.
//
// The kind is decided once per load whose text differs from the content, on the whole text:
// a text led by the UTF-8 byte-order mark, or one that is well-formed UTF-8 and has a
// character that tells it from 8-bit text whose bytes happen to be well formed (TellsUtf8),
// is UTF-8; a text led by a UTF-16 byte-order mark (either order) is turned into UTF-8 as it
// is read; any other text is 8-bit. The mark is not kept. What is known of the content as
// UTF-8 is kept beside it, so that an unchanged reload tells its kind without looking at the
// content again, and a changed one looks only from where it parts from the content, unless
// what told lies before that.
//
// A file is read through a fixed buffer (Normaliser.h), or a large one compared in place
// through a mapping (TextFile.h). Memory is the content once, one 32-bit offset per line and
// the read buffer. A refused file is remembered by its identity, size and times of change, so
// that while it stays as it is the loads after refuse it without reading it.
#include "store/text/TextStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <utility>

#include "store/Error.h"
#include "store/files/UniqueFd.h"
#include "store/text/BusGuard.h"
#include "store/text/ByteKernels.h"
#include "store/text/Normaliser.h"

namespace velmora::store {

namespace {

constexpr char kLF = '\n';

}  // namespace

TextStore::TextStore(std::size_t capacity)
    : capacity_(std::min(capacity, kMaxCapacity)),
      buffer_(std::make_unique_for_overwrite<char[]>(kReadChunk)) {}

void TextStore::LoadFromFile(const std::string& path) {
  const int fd = OpenText(path);
  if (fd < 0) {
    const int code = errno;
    map_.Release();  // the file it showed is gone from this path
    ThrowCannotOpen(path, code);
  }
  const UniqueFd file(fd);
  LockShared(fd, path);

  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const FileIdentity stamp = FileIdentity::OfStat(info);
  if (regular && refused_ == stamp) throw CapacityExceeded();
  try {
    // A file loaded before as it is now is known to fit; the unchanged reloads of the Auto
    // mode look no further.
    if (regular && fitted_ != stamp)
      CheckFits(fd, static_cast<std::uint64_t>(info.st_size), capacity_, buffer_.get(), kReadChunk);
    if (!LoadInPlace(fd, regular ? &info : nullptr)) ReadAndTake(fd, path);
  } catch (const CapacityExceeded&) {
    if (regular) refused_ = stamp;
    throw;
  }
  if (regular) fitted_ = stamp;
}

void TextStore::ReadAndTake(int fd, const std::string& path) {
  char* buffer = buffer_.get();
  Normaliser normaliser(content_, starts_, scan_.valid, spare_, capacity_, 0, fd);
  // The first piece tells how the file is written; a mark is three bytes at most.
  std::size_t got = ReadSome(fd, path, buffer, kReadChunk);
  for (std::size_t more = got; more > 0 && got < 3;) {
    more = ReadSome(fd, path, buffer + got, kReadChunk - got);
    got += more;
  }
  const TextSource source = SourceOf(buffer, got);
  const std::size_t mark = MarkLength(source);

  const bool utf16 = source == TextSource::kUtf16LE || source == TextSource::kUtf16BE;
  Utf16Decoder decoder(source == TextSource::kUtf16BE);
  char* decoded = utf16 ? DecodeBuffer() : nullptr;
  // Feeds raw bytes, through the decoder for UTF-16; false once the text has ended.
  const auto feed = [&](const char* raw, std::size_t n) {
    if (!utf16) return normaliser.Feed(raw, n);
    std::size_t written = 0;
    const bool more = decoder.Feed(raw, n, decoded, written);
    return normaliser.Feed(decoded, written) && more;
  };
  bool open = got == 0 || feed(buffer + mark, got - mark);
  while (open) {
    got = ReadSome(fd, path, buffer, kReadChunk);
    if (got == 0) break;
    open = feed(buffer, got);
  }
  if (open && utf16) normaliser.Feed(decoded, decoder.Finish(decoded));
  TakeFrom(normaliser, source);
}

void TextStore::TakeFrom(Normaliser& normaliser, TextSource source) {
  normaliser.Finish();
  if (!normaliser.Changed()) {
    Keep(source);
    return;
  }
  const PartScan scanned = normaliser.TakeScan();
  std::string content = normaliser.TakeResult();
  std::vector<std::uint32_t> starts = normaliser.TakeStarts(content);
  Take(std::move(content), source, &starts, &scanned);
}

char* TextStore::DecodeBuffer() {
  if (!decoded_)
    decoded_ = std::make_unique_for_overwrite<char[]>(Utf16Decoder::MaxOutput(kReadChunk));
  return decoded_.get();
}

bool TextStore::LoadInPlace(int fd, const struct stat* regular) {
  // A file that has lost its last name keeps its disc space while it stays mapped.
  if (regular == nullptr || regular->st_nlink == 0) {
    map_.Release();
    return false;
  }
  const struct stat& info = *regular;
  // Normalising never shortens a text and at most doubles it (a lone break becomes two
  // bytes), so only a file of a size in that range, give or take a mark, can hold the content.
  const auto size = static_cast<std::size_t>(info.st_size);
  const std::size_t content = content_.size();
  if (size < kMapThreshold || size > content + 3 || 2 * size < content) {
    map_.Release();
    return false;
  }
  const char* bytes = map_.View(fd, info.st_dev, info.st_ino, size);
  if (bytes == nullptr) return false;
  Normaliser normaliser(content_, starts_, scan_.valid, spare_, capacity_, size);
  TextSource source = TextSource::kPlain;
  std::exception_ptr failure;
  // The mark is read within the guard too: the file may have been cut short since. A file
  // cut short while it is read is read again, from its start. The file goes through in pieces,
  // so that where it parts from the content, each piece of the new content is copied while it
  // is still in the cache from being looked through.
  const bool told = GuardedCompare([&] {
    source = SourceOf(bytes, size);
    // UTF-16 is compared as it is decoded, by reading.
    if (source == TextSource::kUtf16LE || source == TextSource::kUtf16BE) return false;
    try {
      for (std::size_t at = MarkLength(source); at < size; at += kReadChunk) {
        if (!normaliser.Feed(bytes + at, std::min(kReadChunk, size - at))) break;
      }
    } catch (...) {
      failure = std::current_exception();  // thrown on once the guard is undone
    }
    return true;
  });
  if (failure) std::rethrow_exception(failure);
  if (!told) return false;
  TakeFrom(normaliser, source);
  return true;
}

void TextStore::ReleaseFile() {
  map_.Release();
  FreeBuffer(spare_.text);
  FreeBuffer(spare_.starts);
}

void TextStore::SetText(std::string bytes) {
  Normaliser normaliser(content_, starts_, scan_.valid, spare_, capacity_, bytes.size());
  normaliser.Feed(bytes.data(), bytes.size());
  normaliser.Finish();
  if (!normaliser.Changed()) return;
  const PartScan scanned = normaliser.TakeScan();
  std::string content = normaliser.TakeResult();
  std::vector<std::uint32_t> starts = normaliser.TakeStarts(content);
  const Utf8Scan scan = ScanNew(content, &scanned);
  const std::size_t sign = SignOf(content, scan, scanned.from);
  Replace(std::move(content), kind_, scan, sign, &starts);
}

std::string_view TextStore::Line(int i) const {
  if (i < 0 || i >= count_) return {};
  const std::size_t start = starts_[static_cast<std::size_t>(i)];
  const std::size_t end = starts_[static_cast<std::size_t>(i) + 1] - 2;
  const std::string_view line = std::string_view(content_).substr(start, end - start);
  if (line.size() <= kMaxLineLength) return line;
  return line.substr(0,
                     kind_ == TextKind::kUtf8 ? Utf8Prefix(line, kMaxLineLength) : kMaxLineLength);
}

std::size_t TextStore::MemoryUsage() const {
  return content_.capacity() + starts_.capacity() * sizeof(std::uint32_t) + kReadChunk +
         (decoded_ ? Utf16Decoder::MaxOutput(kReadChunk) : 0);
}

void TextStore::Keep(TextSource source) {
  if (source == TextSource::kUtf8Mark && !scan_.valid) {
    // The same bytes, now behind a mark: they are UTF-8, mended.
    Take(content_, source);
    return;
  }
  const TextKind kind =
      source == TextSource::kPlain && sign_ == kNoUtf8Sign ? TextKind::kEightBit : TextKind::kUtf8;
  if (kind == kind_) return;
  kind_ = kind;
  ++version_;
}

Utf8Scan TextStore::ScanNew(const std::string& content, const PartScan* scanned) const {
  if (scanned == nullptr) return ScanUtf8(content);
  // The start ahead of the scanned part is the current content's, and well formed: it only
  // needs looking at for a byte that is not ASCII, which a text with any is likely to show at
  // once.
  const Utf8Scan& rest = scanned->scan;
  const std::size_t cut = scanned->from;
  return {rest.valid,
          rest.multiByte || (cut > 0 && scan_.multiByte && HasNonAscii(content.data(), cut))};
}

std::size_t TextStore::SignOf(const std::string& content, const Utf8Scan& scan,
                              std::size_t shared) const {
  if (!scan.valid || !scan.multiByte) return kNoUtf8Sign;
  // What tells lies within the start shared with the current content: it tells again.
  if (sign_ != kNoUtf8Sign && sign_ <= shared) return sign_;
  // Nothing told in the shared start but for its last characters, whose neighbours may have
  // changed: a character that starts four bytes before its end or earlier, and so its
  // neighbours too, lie wholly within it.
  std::size_t from = shared >= 4 ? shared - 4 : 0;
  while (from > 0 && IsContinuationByte(content[from])) --from;
  return FindUtf8Sign(content, from);
}

void TextStore::Take(std::string content, TextSource source, std::vector<std::uint32_t>* starts,
                     const PartScan* scanned) {
  Utf8Scan scan = ScanNew(content, scanned);
  if (source == TextSource::kPlain) {
    const std::size_t sign = SignOf(content, scan, scanned != nullptr ? scanned->from : 0);
    Replace(std::move(content), sign != kNoUtf8Sign ? TextKind::kUtf8 : TextKind::kEightBit, scan,
            sign, starts);
    return;
  }
  if (!scan.valid) {
    // Only ill-formed UTF-8 behind a mark: mending may give back what the store holds, as
    // the comparison while reading saw the unmended bytes.
    content = MendUtf8(content);
    starts = nullptr;  // mending changes the offsets
    scan = Utf8Scan{true, true};
    if (content.size() > capacity_) throw CapacityExceeded();
    if (kind_ == TextKind::kUtf8 && content == content_) return;
    scanned = nullptr;  // the mended text shares no start with the content that is known
  }
  // Behind a mark the text is UTF-8 whatever it tells; what it tells is kept for a reload of
  // the same bytes without the mark.
  const std::size_t sign = SignOf(content, scan, scanned != nullptr ? scanned->from : 0);
  Replace(std::move(content), TextKind::kUtf8, scan, sign, starts);
}

void TextStore::Replace(std::string content, TextKind kind, Utf8Scan scan, std::size_t sign,
                        std::vector<std::uint32_t>* starts) {
  content_.swap(content);
  KeepAsSpare(spare_.text, std::move(content));
  kind_ = kind;
  scan_ = scan;
  sign_ = sign;
  if (starts != nullptr) {
    starts_.swap(*starts);
    KeepAsSpare(spare_.starts, std::move(*starts));
    count_ = starts_.empty() ? 0 : static_cast<int>(starts_.size() - 1);
  } else {
    RebuildIndex();
  }
  ++version_;
}

void TextStore::RebuildIndex() {
  const char* text = content_.data();
  const std::size_t size = content_.size();
  // Every LF of the content ends a line; the text after the last LF is a line when it is
  // not empty. Counting first lets the index be allocated once, at its exact size.
  const ByteKernels& kernels = Kernels();
  const std::size_t breaks = kernels.countLineFeeds(text, size);
  const bool openLast = size > 0 && text[size - 1] != kLF;
  const std::size_t count = breaks + (openLast ? 1 : 0);

  std::vector<std::uint32_t> starts;
  if (count > 0) {
    // Sized without being filled first: every entry is written below.
    starts.reserve(count + 1);
    AdviseHugePages(starts.data(), starts.capacity() * sizeof(std::uint32_t));
    starts.resize(count + 1);
    starts[0] = 0;
    std::uint32_t* end = kernels.writeLineStarts(text, size, starts.data() + 1);
    // The entry after the last counted line is its end plus two, as if a break followed it.
    if (openLast) *end = static_cast<std::uint32_t>(size + 2);
  }
  starts_.swap(starts);
  KeepAsSpare(spare_.starts, std::move(starts));
  count_ = static_cast<int>(count);
}

}  // namespace velmora::store
