// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clock that moves only when told: tests and long runs drive every timer
// through it, deterministically and without waiting.

#include <cstdint>
#include <list>

#include "kit/time/Scheduler.h"

namespace velmora::kit {

class ManualClock final : public Scheduler {
 public:
  std::unique_ptr<TimerSlot> CreateSlot(std::function<void()> onTick) override;

  // Moves time forward by `ms`, firing every tick that falls due on the way,
  // in time order (ties in the order the timers were started), each handler
  // to its end before the next.
  void Advance(std::uint64_t ms);
  std::uint64_t Now() const { return now_; }
  // Number of timers that would tick at some point.
  int RunningCount() const;

 private:
  class Slot;
  struct Entry {
    Slot* slot;
    std::uint64_t due = 0;
    std::uint32_t interval = 0;
    std::uint64_t startOrder = 0;
    bool running = false;
  };
  friend class Slot;

  std::list<Entry> entries_;
  std::uint64_t now_ = 0;
  std::uint64_t starts_ = 0;
};

}  // namespace velmora::kit
