// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/pictures/DecoderMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdio>

// jpeglib.h expects size_t and FILE to be declared before it.
#include <jpeglib.h>

namespace velmora::kit {

namespace {

// Zero means no bound has been set and the machine's is used; relaxed loads and stores are enough
// because the value guards no other data.
std::atomic<std::uint64_t> memoryBound{0};

std::uint64_t MachineMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // Physical pages times page size, e.g. 4,194,304 pages of 4096 bytes gives 16 GiB; if sysconf
  // reports either as unknown, 4 GiB is assumed.
  std::uint64_t bound = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) *
                                                        static_cast<std::uint64_t>(pageSize)
                                                  : std::uint64_t{1} << 32;
  // The process's soft address-space and data limits can only lower the bound; an unlimited limit
  // or a failed getrlimit leaves it as it is.
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
      bound = std::min<std::uint64_t>(bound, limit.rlim_cur);
    }
  }
  return bound;
}

}  // namespace

std::uint64_t DecoderMemoryBound() {
  // Worked out once, on the first call, so later changes to the process limits are not seen.
  static const std::uint64_t machine = MachineMemory();
  const std::uint64_t set = memoryBound.load(std::memory_order_relaxed);
  // libjpeg keeps the bound in a long.
  return std::min<std::uint64_t>(set != 0 ? set : machine, LONG_MAX);
}

void SetDecoderMemoryBound(std::uint64_t bytes) {
  memoryBound.store(bytes, std::memory_order_relaxed);
}

// Each block is 64 JCOEF values, e.g. 1,000,000 blocks of 128 bytes each (with a 16-bit JCOEF)
// need 128,000,000 bytes plus the 64 MiB of working memory.
std::uint64_t DecoderMemoryFor(std::uint64_t blocks) {
  return blocks * sizeof(JBLOCK) + kJpegWorkingMemory;
}

}  // namespace velmora::kit
