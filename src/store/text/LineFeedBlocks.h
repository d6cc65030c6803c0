// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The piece of the lone-LF block compare that each table's form is built from. Included only by
// the files that build a table, each of which gets its own copy (an unnamed namespace), so that
// code compiled for one instruction set is never taken for another's.

#include <cstddef>
#include <cstdint>

namespace velmora::store {
namespace {

// The bytes of a block of 64 that differ from the content, line by line: the bytes up to and
// with the j-th LF of the block (`feeds` marks the LFs) are compared with the content j bytes
// on, of which `unequal(j)` gives the bit mask of the bytes that differ.
template <typename Unequal>
std::uint64_t WrongLines(std::uint64_t feeds, Unequal unequal) {
  std::uint64_t wrong = 0;
  std::uint64_t done = 0;  // the bytes of the lines already compared
  for (std::size_t shift = 0;; ++shift) {
    const std::uint64_t next = feeds & -feeds;
    const std::uint64_t upTo = next | (next - 1);
    wrong |= upTo & ~done & unequal(shift);
    if (feeds == 0) break;
    done |= upTo;
    feeds &= feeds - 1;
  }
  return wrong;
}

}  // namespace
}  // namespace velmora::store
