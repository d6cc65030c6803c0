// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the text store treats its large buffers: huge pages for a new one, and the one a change
// replaces kept as a spare whose pages the system may take back.
//
// A changed text is built in fresh memory, so that a failed load leaves the content as it
// was; filling fresh memory is the dearest part of a large change. The large content and
// index a change replaces are therefore kept as a spare whose pages are given back to the
// system lazily: the system takes them whenever it needs memory, and until it does, the next
// change is built in them without a page fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmora::store {

// The memory of a content and a line index replaced before, empty, its pages given back.
struct Spare {
  std::string text;
  std::vector<std::uint32_t> starts;
};

// Asks the system to back a large new buffer with huge pages. Filling fresh memory costs a
// page fault every 4 KiB, which on some virtual machines makes building a large text take
// many times longer than reading it; with 2 MiB pages the faults all but vanish.
void AdviseHugePages(const void* data, std::size_t bytes);

// Tells the system that the pages wholly inside a large buffer no longer hold anything: it
// may take them whenever it needs memory, and until it does, writing to them again costs no
// page fault and no zeroing.
void GiveBackLazily(const void* data, std::size_t bytes);

// Gives the memory of `buffer` back. Assigning an empty string would not: a string keeps its
// memory when it is given one short enough to hold in place, and only its length changes.
template <typename Buffer>
void FreeBuffer(Buffer& buffer) {
  Buffer().swap(buffer);
}

// Buffers at least this large are kept as spares once they are replaced.
constexpr std::size_t kSpareThreshold = std::size_t{1} << 20;

// Makes `buffer`, a content or line index just replaced, the spare for the next change when
// it is large, its pages given back lazily (what they held is not to be read again); a small
// one is freed.
template <typename Buffer>
void KeepAsSpare(Buffer& spare, Buffer buffer) {
  FreeBuffer(spare);
  if (buffer.capacity() * sizeof(buffer[0]) < kSpareThreshold) return;
  GiveBackLazily(buffer.data(), buffer.capacity() * sizeof(buffer[0]));
  spare = std::move(buffer);
}

// Makes `out`, empty, hold room for `wanted` elements: in the spare when it has the room, and
// otherwise in a fresh buffer advised as every new large one is, the spare freed first.
template <typename Buffer>
void ReserveFromSpare(Buffer& out, Buffer& spare, std::size_t wanted) {
  if (spare.capacity() >= wanted) {
    out.swap(spare);
    out.clear();
  } else {
    FreeBuffer(spare);  // before the new buffer is taken, not beside it
    out.reserve(wanted);
    AdviseHugePages(out.data(), out.capacity() * sizeof(out[0]));
  }
  FreeBuffer(spare);
}

}  // namespace velmora::store
