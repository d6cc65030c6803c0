// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A message-driven timer: an interval in milliseconds, an enabled flag and a
// tick handler, run through the application's scheduler.

#include <cstdint>
#include <memory>

#include "kit/forms/Component.h"
#include "kit/time/Scheduler.h"

namespace velmora::kit {

class TTimer : public TComponent {
 public:
  explicit TTimer(std::string name);

  bool Enabled() const { return enabled_; }
  // Enabling an enabled timer changes nothing; its countdown goes on.
  void SetEnabled(bool enabled);
  std::uint32_t Interval() const { return interval_; }
  // A different interval restarts the countdown; the same one changes
  // nothing; 0 keeps the timer from ticking.
  void SetInterval(std::uint32_t intervalMs);
  // Starts the countdown again from this moment: an enabled timer's next
  // tick comes one full interval from now, and the ticks after it keep that
  // schedule. A disabled timer stays still.
  void Restart();

  TNotifyEvent OnTimer;

 private:
  std::unique_ptr<TimerSlot> slot_;
  bool enabled_ = true;
  std::uint32_t interval_ = 1000;
};

}  // namespace velmora::kit
