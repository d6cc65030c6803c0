// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text store's normalisation of raw bytes to CR LF breaks, compared with the content as the
// bytes come and built into a new content from where they part; and its measure of how long a
// text would be, without building it.
//
// The Auto reading mode reloads the whole file at every tick of the line timer, usually from
// an unchanged file, so a load feeds the normalised bytes through a fixed buffer and compares
// them with the content as they arrive: an unchanged file costs one pass over the file and
// the content, with no allocation. Only at the first difference does it start building the
// new content.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/Error.h"
#include "store/text/ByteKernels.h"
#include "store/text/MemoryPolicy.h"
#include "store/text/Unicode.h"

namespace velmora::store {

// The refusal of a text beyond the capacity, told from the other failures of a load, so that
// a file refused stays refused, without being read again, while it is as it was.
class CapacityExceeded : public Error {
 public:
  CapacityExceeded() : Error("Text exceeds memo capacity") {}
};

// How a new content scans as UTF-8 from `from` on; ahead of that it has the current
// content's bytes, up to where a sequence of them begins.
struct PartScan {
  std::size_t from = 0;
  Utf8Scan scan;
};

// Normalises raw bytes fed in pieces and compares them with the current content as they
// come, switching to building a new content at the first difference.
//
// Normalisation is written so that it needs one bit of state between pieces: a CR gives CR
// at once and leaves an LF owed; the next byte pays it (an LF by being that LF, anything
// else by being preceded by an inserted LF), and so does the end of the text. A lone LF
// gives CR LF, and a zero byte ends the text.
//
// While comparing, a run of raw bytes that equals the content needs no normalising at all:
// the content has no zero byte, and every CR in it is followed by LF and every LF preceded
// by CR, so the run is already normal. Normalisation is only applied where the raw bytes
// and the content part, which for a file saved with CR LF breaks is nowhere.
class Normaliser {
 public:
  // `sizeHint` is the expected number of raw bytes; for a file, `fd` is asked for its size
  // instead, and only once a new content is to be built.
  //
  // `currentStarts` is the current content's line index: a new content takes the entries of
  // the lines it shares with the current one from it, and indexes the rest as it is built.
  //
  // `spare` holds the memory of a content and index replaced before, which a new content is
  // built in when it has the room. `currentWellFormed` tells whether the current content is
  // well-formed UTF-8, which lets a new content skip scanning the start it shares with it.
  Normaliser(const std::string& current, const std::vector<std::uint32_t>& currentStarts,
             bool currentWellFormed, Spare& spare, std::size_t capacity, std::size_t sizeHint,
             int fd = -1)
      : current_(current),
        currentStarts_(currentStarts),
        currentWellFormed_(currentWellFormed),
        spare_(spare),
        capacity_(capacity),
        sizeHint_(sizeHint),
        fd_(fd),
        kernels_(Kernels()) {}

  // Feeds the next raw bytes. Returns false once a zero byte has ended the text, after which
  // nothing more is to be fed.
  bool Feed(const char* raw, std::size_t n);

  // Called once after the last piece.
  void Finish();

  bool Changed() const { return building_; }

  // The line index of the new content, in the form TextStore keeps: the start of every line,
  // then the end of the last one plus two. Called after TakeResult.
  std::vector<std::uint32_t> TakeStarts(const std::string& content);

  // The new content as UTF-8 from where its scan began. Called after Finish, before
  // TakeResult.
  PartScan TakeScan();

  std::string TakeResult();

 private:
  enum class Step { kChunkDone, kEnded, kDiverged };

  // Compares raw[k, n) with the content from matched_ on, advancing both past what is
  // equal. kEnded means a zero byte at raw[k] ended the text; kDiverged that the output
  // first differs from the content at matched_, with raw[k] the first byte not yet used.
  //
  // The break rule is applied only where the bytes part: an LF of the file against the
  // content's CR LF is a lone LF, and a byte after a matched CR against the content's LF is
  // a lone CR's inserted LF. Nothing needs to be carried from one piece to the next, as the
  // content itself tells whether its last matched byte is a CR owed its LF. Lines that end
  // in lone LFs are passed a block at a time, the rule applied within the block.
  Step Compare(const char* raw, std::size_t n, std::size_t& k);

  // Whether the output so far ends with a CR whose LF is still owed: the content is normal,
  // so that is when its last matched byte is a CR.
  bool OwesLineFeed() const;

  // The text ended while the output still equalled the content up to matched_.
  void EndWhileComparing();

  std::size_t InputSize() const;

  // Starts the new content with the first matched_ bytes of the current one, which the
  // output has equalled so far, reserving room for `expected` bytes in all.
  void StartBuilding(std::size_t expected);

  // Appends the normalised raw[k, n) to out_. Returns true when a zero byte ended the text.
  bool Build(const char* raw, std::size_t n, std::size_t k);

  void Put(const char* bytes, std::size_t n);
  // Puts the LF that ends a line.
  void PutLF();

  // Moves out_ into a fresh buffer of `capacity` bytes, advised as every new one is.
  void Reallocate(std::size_t capacity);

  // Scans as UTF-8 what has been built since the last scan, while it is still in the cache:
  // all of it at the end, else up to the last byte that may start a sequence, which is
  // scanned with the next piece. A split before such a byte parts no well-formed sequence,
  // so the pieces' scans add up to the whole one's; and more than three continuation bytes
  // in a row are ill formed wherever the split falls.
  void ScanBuilt(bool all);

  void CheckCapacity();

  const std::string& current_;
  const std::vector<std::uint32_t>& currentStarts_;
  const bool currentWellFormed_;
  Spare& spare_;
  const std::size_t capacity_;
  const std::size_t sizeHint_;
  const int fd_;
  const ByteKernels& kernels_;
  std::size_t fed_ = 0;      // raw bytes fed so far
  std::size_t matched_ = 0;  // content bytes equal to the output so far, while comparing
  bool owedLF_ = false;
  bool building_ = false;
  std::string out_;
  std::vector<std::uint32_t> starts_;  // the line index of out_, without its closing entry
  std::size_t scanFrom_ = 0;           // where the scan of out_ as UTF-8 began
  std::size_t scanned_ = 0;            // and how far it has come
  Utf8Scan scan_{true, false};
};

// Counts the bytes that raw pieces normalise to: every byte up to the first zero, and one
// more for each lone CR and each lone LF, as each becomes CR LF.
class NormalLength {
 public:
  // Adds p[0, n); false once a zero byte has ended the text.
  bool Feed(const char* p, std::size_t n);

  std::uint64_t Length() const { return length_; }

 private:
  std::uint64_t length_ = 0;
  bool lastCR_ = false;  // the last byte fed was a CR
};

}  // namespace velmora::store
