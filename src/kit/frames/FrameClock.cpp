// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/frames/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace velmora::kit {

int FlashFrames(int ticks, std::int64_t tickUs, double periodUs) {
  if (periodUs <= 0) return 1;
  // Halves round up: 100 ms at 75 Hz is 8 frames. A measured period is off by a few parts in
  // a million, so a hundredth of a frame under a half counts as a half.
  const double frames = std::floor(double(ticks) * double(tickUs) / periodUs + 0.51);
  return std::max(1, int(frames));
}

void FrameClock::Add(FrameStamp stamp) {
  if (!stamps_.empty()) {
    const FrameStamp& last = stamps_.back();
    if (stamp.msc <= last.msc || stamp.ust <= last.ust) {
      // The counter went back or stood still: nothing before it can be trusted.
      if (stamp.msc == last.msc && stamp.ust == last.ust) return;
      stamps_.clear();
    } else if (const auto period = PeriodUs()) {
      // A frame half a frame or more from where the period puts it: another screen, another
      // rate. The server's frames come a few milliseconds early or late now and then (Xvfb's
      // by up to 3 ms at 60 Hz), which is no new rate.
      const double frames = double(stamp.ust - last.ust) / *period;
      if (std::llround(frames) != std::int64_t(stamp.msc - last.msc)) stamps_.clear();
    }
  }
  stamps_.push_back(stamp);
  while (stamps_.size() > 2 && stamp.ust - stamps_.front().ust > kKeepUs) stamps_.pop_front();
}

std::optional<double> FrameClock::PeriodUs() const {
  if (stamps_.size() < 2) return std::nullopt;
  const FrameStamp& first = stamps_.front();
  const FrameStamp& last = stamps_.back();
  if (last.msc - first.msc < kMinSpan) return std::nullopt;
  return double(last.ust - first.ust) / double(last.msc - first.msc);
}

std::optional<FrameStamp> FrameClock::Latest() const {
  if (stamps_.empty()) return std::nullopt;
  return stamps_.back();
}

std::uint64_t FrameClock::FirstFrameAfter(std::uint64_t nowUs, std::int64_t marginUs,
                                          std::optional<double> otherwiseUs) const {
  const auto latest = Latest();
  if (!latest) return 0;
  const auto period = PeriodUs() ? PeriodUs() : otherwiseUs;
  if (!period || *period <= 0) return latest->msc + 1;
  const double ahead = double(std::int64_t(nowUs - latest->ust) + marginUs) / *period;
  return latest->msc + std::uint64_t(std::max<std::int64_t>(1, std::int64_t(std::ceil(ahead))));
}

void FrameLedger::Queued(std::uint32_t serial, std::uint64_t target, bool picture) {
  queued_[serial] = Entry{target, picture};
}

bool FrameLedger::Completed(std::uint32_t serial, std::uint64_t msc, TFrameOutcome outcome) {
  const auto it = queued_.find(serial);
  if (it == queued_.end()) return false;
  const Entry entry = it->second;
  queued_.erase(it);
  const bool late =
      outcome == TFrameOutcome::Skipped ? entry.picture : entry.target != 0 && msc > entry.target;
  if (late) ++late_;
  return late;
}

}  // namespace velmora::kit
