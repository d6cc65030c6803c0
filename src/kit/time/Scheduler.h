// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where timers get their time from: the event loop's precise timers in the
// program, a manual clock in tests and benchmarks.

#include <cstdint>
#include <functional>
#include <memory>

namespace velmora::kit {

// One repeating countdown. Start restarts it; an interval of 0 never ticks.
class TimerSlot {
 public:
  virtual ~TimerSlot() = default;
  virtual void Start(std::uint32_t intervalMs) = 0;
  virtual void Stop() = 0;
};

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual std::unique_ptr<TimerSlot> CreateSlot(std::function<void()> onTick) = 0;
};

// Precise timers of the Qt event loop; intervals past what Qt's timer takes
// are waited out in pieces, so every 32-bit interval is a real wait.
std::unique_ptr<Scheduler> MakeEventLoopScheduler();

}  // namespace velmora::kit
