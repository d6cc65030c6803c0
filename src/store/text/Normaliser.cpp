// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/text/Normaliser.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "store/text/ByteKernels.h"

namespace velmora::store {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

}  // namespace

bool Normaliser::Feed(const char* raw, std::size_t n) {
  std::size_t k = 0;
  if (!building_) {
    const Step step = Compare(raw, n, k);
    if (step == Step::kChunkDone) {
      fed_ += n;
      return true;
    }
    if (step == Step::kEnded) {
      EndWhileComparing();
      return false;
    }
    // The rest of the input usually normalises to as many bytes as it has.
    const std::size_t size = InputSize();
    const std::size_t used = fed_ + k;
    StartBuilding(matched_ + (size > used ? size - used : 0));
  }
  const bool ended = Build(raw, n, k);
  fed_ += n;
  CheckCapacity();
  ScanBuilt(false);
  return !ended;
}

void Normaliser::Finish() {
  if (!building_) {
    EndWhileComparing();
    return;
  }
  if (owedLF_) PutLF();
  owedLF_ = false;
  CheckCapacity();
}

std::vector<std::uint32_t> Normaliser::TakeStarts(const std::string& content) {
  if (content.empty()) return {};
  if (content.back() != kLF) starts_.push_back(static_cast<std::uint32_t>(content.size() + 2));
  // An estimate far above the count is given back; up to twice the need stays within the
  // memory a line may use.
  if (starts_.capacity() - starts_.size() > starts_.size() / 8 + 1024) starts_.shrink_to_fit();
  return std::move(starts_);
}

PartScan Normaliser::TakeScan() {
  ScanBuilt(true);
  return {scanFrom_, scan_};
}

std::string Normaliser::TakeResult() {
  // A text whose breaks were lone LFs outgrows the reservation made from the file size;
  // give the excess back, as the store is to hold its content once.
  if (out_.capacity() - out_.size() > out_.size() / 32 + 4096) Reallocate(out_.size());
  return std::move(out_);
}

Normaliser::Step Normaliser::Compare(const char* raw, std::size_t n, std::size_t& k) {
  const char* content = current_.data();
  const std::size_t size = current_.size();
  std::size_t m = matched_;
  Step step = Step::kChunkDone;
  while (k < n) {
    kernels_.passLoneLineFeedBlocks(raw, n, k, content, size, m);
    const std::size_t same = kernels_.commonPrefix(raw + k, content + m, std::min(n - k, size - m));
    k += same;
    m += same;
    if (k == n) break;
    if (m > 0 && content[m - 1] == kCR && m < size) {
      // The content's CR is followed by its LF, and raw[k] is not an LF (or it would have
      // matched): the LF inserted after a lone CR equals the content's.
      ++m;
      continue;
    }
    const char b = raw[k];
    if (b == kLF && size - m >= 2 && content[m] == kCR && content[m + 1] == kLF) {
      m += 2;
      ++k;
      continue;
    }
    step = b == '\0' ? Step::kEnded : Step::kDiverged;
    break;
  }
  matched_ = m;
  return step;
}

bool Normaliser::OwesLineFeed() const {
  return matched_ > 0 && current_[matched_ - 1] == kCR;
}

void Normaliser::EndWhileComparing() {
  if (OwesLineFeed()) {
    if (matched_ < current_.size()) {
      ++matched_;  // the content's LF after the matched CR
    } else {
      StartBuilding(matched_ + 1);
      PutLF();
      return;
    }
  }
  if (matched_ != current_.size()) StartBuilding(matched_);
}

std::size_t Normaliser::InputSize() const {
  struct stat info;
  if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
    return static_cast<std::size_t>(info.st_size);
  }
  return sizeHint_;
}

void Normaliser::StartBuilding(std::size_t expected) {
  building_ = true;
  // A text beyond the capacity is refused as it passes it: nothing is reserved past that,
  // for the text nor for its lines.
  expected = std::min(expected, capacity_ + 1);
  // The shared start needs no scan when the current content is well formed: up to where a
  // sequence of it begins, it is whole sequences.
  if (currentWellFormed_) {
    std::size_t cut = std::min(matched_, current_.size());
    while (cut > 0 && IsContinuationByte(current_[cut])) --cut;
    scanFrom_ = scanned_ = cut;
  }
  ReserveFromSpare(out_, spare_.text, expected);
  out_.append(current_, 0, matched_);
  // Lines as many as the current content has for its size, and some to spare.
  const std::size_t lines = currentStarts_.empty() ? 0 : currentStarts_.size() - 1;
  const std::size_t reserve =
      current_.empty()
          ? expected / 32
          : static_cast<std::size_t>(static_cast<double>(lines) * static_cast<double>(expected) /
                                     static_cast<double>(current_.size()) * 1.05);
  ReserveFromSpare(starts_, spare_.starts, reserve + 1024);
  starts_.push_back(0);
  // The entries of the current content's lines that end within the shared start: a line
  // start after an LF at most at matched_.
  const auto shared = std::upper_bound(currentStarts_.begin() + (currentStarts_.empty() ? 0 : 1),
                                       currentStarts_.end(), static_cast<std::uint32_t>(matched_));
  if (!currentStarts_.empty()) starts_.insert(starts_.end(), currentStarts_.begin() + 1, shared);
}

bool Normaliser::Build(const char* raw, std::size_t n, std::size_t k) {
  if (k < n && owedLF_) {
    PutLF();
    owedLF_ = false;
    if (raw[k] == kLF) ++k;
  }
  std::size_t run = k;  // start of the bytes that are copied as they are
  while (k < n) {
    k = kernels_.indexNormalBlocks(raw, n, k, out_.size() - run, starts_);
    k += kernels_.findSpecial(raw + k, n - k);
    if (k == n) break;
    const char b = raw[k];
    if (b == kCR) {
      if (k + 1 == n) {
        // The byte that decides about this CR comes with the next piece.
        Put(raw + run, n - run);
        owedLF_ = true;
        return false;
      }
      if (raw[k + 1] == kLF) {
        k += 2;  // a CR LF break is already normal
        starts_.push_back(static_cast<std::uint32_t>(out_.size() + (k - run)));
        continue;
      }
      Put(raw + run, k + 1 - run);
      PutLF();
      run = ++k;
    } else if (b == kLF) {
      Put(raw + run, k - run);
      Put("\r\n", 2);
      starts_.push_back(static_cast<std::uint32_t>(out_.size()));
      run = ++k;
    } else {
      Put(raw + run, k - run);
      return true;
    }
  }
  Put(raw + run, n - run);
  return false;
}

void Normaliser::Put(const char* bytes, std::size_t n) {
  if (out_.capacity() - out_.size() < n) {
    Reallocate(std::max(out_.size() + n, out_.capacity() + out_.capacity() / 4));
  }
  out_.append(bytes, n);
}

void Normaliser::PutLF() {
  const char lf = kLF;
  Put(&lf, 1);
  starts_.push_back(static_cast<std::uint32_t>(out_.size()));
}

void Normaliser::Reallocate(std::size_t capacity) {
  std::string moved;
  moved.reserve(capacity);
  AdviseHugePages(moved.data(), moved.capacity());
  moved.append(out_);
  out_.swap(moved);
}

void Normaliser::ScanBuilt(bool all) {
  if (!scan_.valid) return;  // nothing can make it well formed again
  const std::size_t size = out_.size();
  std::size_t end = size;
  if (!all) {
    for (std::size_t p = size; p > scanned_ && p + 4 > size; --p) {
      if (!IsContinuationByte(out_[p - 1])) {
        end = p - 1;
        break;
      }
    }
  }
  const Utf8Scan part = ScanUtf8(std::string_view(out_).substr(scanned_, end - scanned_));
  scan_.valid = part.valid;
  scan_.multiByte = scan_.multiByte || part.multiByte;
  scanned_ = end;
}

void Normaliser::CheckCapacity() {
  if (out_.size() > capacity_) {
    FreeBuffer(out_);  // before the report
    throw CapacityExceeded();
  }
}

bool NormalLength::Feed(const char* p, std::size_t n) {
  const std::size_t end = FindZero(p, n);
  BreakCounts counts;
  counts.lastCR = lastCR_;
  Kernels().countBreaks(p, end, counts);
  lastCR_ = counts.lastCR;
  length_ += end + counts.returns + counts.feeds - 2 * counts.pairs;
  return end == n;
}

}  // namespace velmora::store
