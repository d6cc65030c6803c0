// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A set of the flags of an enumeration whose values are distinct bits, as a
// font's styles or a colour list's groups.

#include <cstdint>
#include <initializer_list>

namespace velmora::kit {

template <class Flag>
class FlagSet {
 public:
  constexpr FlagSet() = default;
  constexpr FlagSet(std::initializer_list<Flag> flags) {
    for (auto f : flags) bits_ |= std::uint8_t(f);
  }
  constexpr bool Contains(Flag f) const { return (bits_ & std::uint8_t(f)) != 0; }
  constexpr void Include(Flag f) { bits_ |= std::uint8_t(f); }
  constexpr void Exclude(Flag f) { bits_ &= std::uint8_t(~std::uint8_t(f)); }
  constexpr void Set(Flag f, bool on) { on ? Include(f) : Exclude(f); }
  constexpr bool operator==(const FlagSet&) const = default;

 private:
  std::uint8_t bits_ = 0;
};

}  // namespace velmora::kit
