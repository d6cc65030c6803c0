// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/text/MemoryPolicy.h"

#include <sys/mman.h>
#include <unistd.h>

namespace velmora::store {

// Asks the system to back a large new buffer with huge pages. Filling fresh memory costs a
// page fault every 4 KiB, which on some virtual machines makes building a large text take
// many times longer than reading it; with 2 MiB pages the faults all but vanish.
void AdviseHugePages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (bytes < 2 * kHuge) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
  if (last > first) {
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // only a hint
  }
#else
  (void)data;
  (void)bytes;
#endif
}

// Tells the system that the pages wholly inside a large buffer no longer hold anything: it
// may take them whenever it needs memory, and until it does, writing to them again costs no
// page fault and no zeroing.
void GiveBackLazily(const void* data, std::size_t bytes) {
#ifdef MADV_FREE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_FREE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace velmora::store
