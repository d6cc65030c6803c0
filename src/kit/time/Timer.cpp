// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/time/Timer.h"

#include "kit/forms/Application.h"

namespace velmora::kit {

// The slot's tick checks OnTimer afresh each time and hands the call to the application's
// Dispatch. Each setter returns early on an unchanged value and otherwise calls Restart. Restart
// starts the slot only when the timer is enabled and its interval is nonzero, and stops it in
// every other case.
TTimer::TTimer(std::string name) : TComponent(std::move(name)) {
  slot_ = Application->Clock().CreateSlot([this] {
    if (OnTimer) Application->Dispatch([this] { OnTimer(this); });
  });
  Restart();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

void TTimer::SetInterval(std::uint32_t intervalMs) {
  if (intervalMs == interval_) return;
  interval_ = intervalMs;
  Restart();
}

void TTimer::Restart() {
  if (enabled_ && interval_ != 0) {
    slot_->Start(interval_);
  } else {
    slot_->Stop();
  }
}

}  // namespace velmora::kit
