// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory a JPEG decode may take: what the picture needs, bounded by what the
// machine and the process can give.

#include <cstdint>

namespace velmora::kit {

// What a decode may allocate beside a multi-scan picture's coefficients: the
// decoder's row buffers and tables, a few megabytes even for the widest picture.
inline constexpr std::uint64_t kJpegWorkingMemory = 64ULL * 1024 * 1024;

// The memory one decode may take at most: the machine's physical memory, or the
// process's own limit (RLIMIT_AS, RLIMIT_DATA) where that is lower. A decode
// whose picture needs more fails with libjpeg's JERR_NO_BACKING_STORE before it
// allocates anything of that size.
std::uint64_t DecoderMemoryBound();
// Puts a lower bound in place of the machine's, for tests and fuzzing; 0 goes
// back to the machine's.
void SetDecoderMemoryBound(std::uint64_t bytes);
// What libjpeg is allowed for decoding this picture: its coefficient buffers when
// it has several scans (a progressive picture keeps every coefficient until its
// last scan), plus kJpegWorkingMemory. `blocks` is the sum over the components of
// their block grids; see JpegPicture::WholeImageBlocks.
std::uint64_t DecoderMemoryFor(std::uint64_t blocks);

}  // namespace velmora::kit
