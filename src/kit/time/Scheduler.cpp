// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/time/Scheduler.h"

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace velmora::kit {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Longest piece a single Qt timer is asked to wait.
constexpr std::chrono::milliseconds kLongestPiece{1 << 30};
// A timer woken this close before its tick counts as on time.
constexpr std::chrono::microseconds kEarlyTolerance{500};

// Ticks on a fixed schedule: the n-th tick is due n intervals after the
// start, however late the ticks before it ran, so lines never drift. A tick
// missed altogether (the program was busy for longer than an interval) is
// skipped, not made up in a burst.
class EventLoopSlot final : public TimerSlot {
 public:
  explicit EventLoopSlot(std::function<void()> onTick) : onTick_(std::move(onTick)) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Timeout(); });
  }

  void Start(std::uint32_t intervalMs) override {
    timer_.stop();
    interval_ = std::chrono::milliseconds(intervalMs);
    if (intervalMs == 0) return;
    due_ = SteadyClock::now() + interval_;
    Arm();
  }

  void Stop() override { timer_.stop(); }

 private:
  void Arm() {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due_ - SteadyClock::now());
    timer_.start(std::clamp(wait, std::chrono::milliseconds(0), kLongestPiece));
  }

  void Timeout() {
    const auto now = SteadyClock::now();
    if (now + kEarlyTolerance < due_) {
      Arm();  // woken early, or one piece of a very long wait
      return;
    }
    due_ += interval_;
    if (due_ <= now) due_ += interval_ * ((now - due_) / interval_ + 1);
    Arm();
    onTick_();
  }

  std::function<void()> onTick_;
  QTimer timer_;
  std::chrono::milliseconds interval_{0};
  SteadyClock::time_point due_;
};

class EventLoopScheduler final : public Scheduler {
 public:
  std::unique_ptr<TimerSlot> CreateSlot(std::function<void()> onTick) override {
    return std::make_unique<EventLoopSlot>(std::move(onTick));
  }
};

}  // namespace

std::unique_ptr<Scheduler> MakeEventLoopScheduler() {
  return std::make_unique<EventLoopScheduler>();
}

}  // namespace velmora::kit
