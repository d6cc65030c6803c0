// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The byte scans every load of the text store passes its bytes through: breaks, zero bytes,
// common starts, the blocks of a text that need no normalising, and the UTF-8 scan.
//
// Each scan comes in a table for each instruction set: a plain one in portable C++, word by
// word (ByteKernels.cpp), which every processor runs, and one for AVX2, 64 bytes a step
// (ByteKernelsAvx2.cpp, the one file compiled for AVX2). Which table runs is decided once, in
// Kernels(): AVX2 where the processor has it, unless VELMORA_KERNELS=plain was set at the
// start, which the tests use to run the plain table too. The words assume the usual
// little-endian order, where the first byte in memory is the lowest.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/text/Unicode.h"

namespace velmora::store {

// The CRs, the LFs and the CR LF pairs of a run of bytes; `lastCR` tells, before a count,
// whether the byte before the run was a CR, and after it, whether the run's last byte is.
struct BreakCounts {
  std::uint64_t returns = 0;
  std::uint64_t feeds = 0;
  std::uint64_t pairs = 0;
  bool lastCR = false;
};

struct ByteKernels {
  const char* name;  // "plain", "avx2"

  // The offset of the first CR, LF or zero byte in p[0, n), or n when there is none.
  std::size_t (*findSpecial)(const char* p, std::size_t n);

  // The length of the longest common start of a[0, n) and b[0, n). Equal bytes are passed
  // many at a time, so the difference at every line of a file whose breaks are not CR LF is
  // found within a step or two, and a long equal run goes at the speed of memory.
  std::size_t (*commonPrefix)(const char* a, const char* b, std::size_t n);

  // Passes the 64-byte blocks of raw[k, n) that normalise to exactly the normal `content`
  // from m on and whose breaks are lone LFs, advancing k and m past them; stops at the first
  // block that does not, or that the content is too short for (fewer than 66 bytes past the
  // block's own, one more for each LF of it, are left from m on).
  void (*passLoneLineFeedBlocks)(const char* raw, std::size_t n, std::size_t& k,
                                 const char* content, std::size_t size, std::size_t& m);

  // Passes the 64-byte blocks of raw[k, n) that are already normal (every CR followed by an
  // LF within the block, every LF preceded by a CR, no zero byte), writing the output offset
  // after each of their LFs to `starts`; raw[p] goes to output offset `base` + p. Returns the
  // offset of the first block that is not normal, or of the last bytes too few for a block.
  std::size_t (*indexNormalBlocks)(const char* raw, std::size_t n, std::size_t k, std::size_t base,
                                   std::vector<std::uint32_t>& starts);

  // Adds the CRs, LFs and CR LF pairs of p[0, n) to `counts`.
  void (*countBreaks)(const char* p, std::size_t n, BreakCounts& counts);

  // The number of LF bytes in text[0, size).
  std::size_t (*countLineFeeds)(const char* text, std::size_t size);

  // Writes the offset after every LF of text[0, size) to `out`, in order; returns the end.
  std::uint32_t* (*writeLineStarts)(const char* text, std::size_t size, std::uint32_t* out);

  // What p[0, n) is as UTF-8 (ScanUtf8).
  Utf8Scan (*scanUtf8)(const unsigned char* p, std::size_t n);

  // The offset of the first byte of p[i, n) that is not ASCII, or n.
  std::size_t (*skipAscii)(const unsigned char* p, std::size_t i, std::size_t n);
};

// The table the text store runs, chosen once.
const ByteKernels& Kernels();
// The plain table, and the AVX2 one where the program has it and the processor runs it (else
// null): for the tests, which check each table.
const ByteKernels& PlainKernels();
const ByteKernels* Avx2Kernels();

// Adds from[0, count) to the end of `starts`: plain code, through which the AVX2 table adds
// to the index (see ByteKernelsAvx2.cpp).
void AppendStarts(std::vector<std::uint32_t>& starts, const std::uint32_t* from, std::size_t count);

// The offset of the first zero byte of p[0, n), or n.
std::size_t FindZero(const char* p, std::size_t n);

// The offset of the first zero 16-bit unit of p[0, n), or n; the units start at p.
std::size_t FindZeroUnit(const char* p, std::size_t n);

// Whether some byte of p[0, n) is not ASCII.
bool HasNonAscii(const char* p, std::size_t n);

}  // namespace velmora::store
