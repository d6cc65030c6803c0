// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/time/ManualClock.h"

namespace velmora::kit {

// Each Slot adds an entry to the clock's list when made and erases it when destroyed, and Start
// fills in that entry's interval, due time and start order. Advance keeps picking the running
// entry due soonest within the target, ties going to the lower start order; it sets now_ to that
// due time, moves the entry one interval on and runs its handler. An interval of 100 started at 0
// and advanced by 250 ticks at 100 and 200, and then stands at 250.
class ManualClock::Slot final : public TimerSlot {
 public:
  Slot(ManualClock& clock, std::function<void()> onTick)
      : clock_(clock), onTick_(std::move(onTick)) {
    clock_.entries_.push_back(Entry{this});
    entry_ = std::prev(clock_.entries_.end());
  }
  ~Slot() override { clock_.entries_.erase(entry_); }

  void Start(std::uint32_t intervalMs) override {
    entry_->interval = intervalMs;
    entry_->running = intervalMs != 0;
    entry_->due = clock_.now_ + intervalMs;
    entry_->startOrder = ++clock_.starts_;
  }
  void Stop() override { entry_->running = false; }
  void Tick() { onTick_(); }

 private:
  ManualClock& clock_;
  std::function<void()> onTick_;
  std::list<Entry>::iterator entry_;
};

std::unique_ptr<TimerSlot> ManualClock::CreateSlot(std::function<void()> onTick) {
  return std::make_unique<Slot>(*this, std::move(onTick));
}

void ManualClock::Advance(std::uint64_t ms) {
  const std::uint64_t target = now_ + ms;
  while (true) {
    Entry* next = nullptr;
    for (auto& e : entries_) {
      if (!e.running || e.due > target) continue;
      if (!next || e.due < next->due || (e.due == next->due && e.startOrder < next->startOrder))
        next = &e;
    }
    if (!next) break;
    now_ = next->due;
    next->due += next->interval;
    // A fresh start order puts a rescheduled timer behind the others due at the same moment.
    next->startOrder = ++starts_;
    next->slot->Tick();
  }
  now_ = target;
}

int ManualClock::RunningCount() const {
  int n = 0;
  for (const auto& e : entries_) n += e.running ? 1 : 0;
  return n;
}

}  // namespace velmora::kit
