// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The byte scans every load of the text store passes its bytes through: breaks, zero bytes,
// common starts, and the blocks of a text that need no normalising.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::store {

// The offset of the first CR, LF or zero byte in p[0, n), or n when there is none.
std::size_t FindSpecial(const char* p, std::size_t n);

// The length of the longest common start of a[0, n) and b[0, n). Equal bytes are passed 64
// at a time, so the difference at every line of a file whose breaks are not CR LF is found
// within a step or two, and a long equal run goes at the speed of memory.
std::size_t CommonPrefix(const char* a, const char* b, std::size_t n);

#if defined(__x86_64__) || defined(__i386__)
// Whether the processor has AVX2, asked once. The functions below are called only when it has.
bool HasAvx2();

// Passes the 64-byte blocks of raw[k, n) that normalise to exactly the content from m on and
// whose breaks are lone LFs, advancing k and m past them; stops at the first block that does
// not, or that the content is too short for.
void PassLoneLineFeedBlocks(const char* raw, std::size_t n, std::size_t& k, const char* content,
                            std::size_t size, std::size_t& m);

// Passes the 64-byte blocks of raw[k, n) that are already normal (every CR followed by an LF
// within the block, every LF preceded by a CR, no zero byte), writing the output offset after
// each of their LFs to `starts`; raw[p] goes to output offset `base` + p. Returns the offset of
// the first block that is not normal, or of the last bytes too few for a block.
std::size_t IndexNormalBlocks(const char* raw, std::size_t n, std::size_t k, std::size_t base,
                              std::vector<std::uint32_t>& starts);
#endif

// The offset of the first zero byte of p[0, n), or n.
std::size_t FindZero(const char* p, std::size_t n);

// The offset of the first zero 16-bit unit of p[0, n), or n; the units start at p.
std::size_t FindZeroUnit(const char* p, std::size_t n);

// Whether some byte of p[0, n) is not ASCII.
bool HasNonAscii(const char* p, std::size_t n);

// The number of LF bytes in text[0, size).
std::size_t CountBreaks(const char* text, std::size_t size);

// Writes the offset after every LF of text[0, size) to `out`, in order; returns the end.
std::uint32_t* WriteLineStarts(const char* text, std::size_t size, std::uint32_t* out);

}  // namespace velmora::store
