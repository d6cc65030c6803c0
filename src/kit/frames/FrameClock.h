// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arithmetic of presenting in whole display frames: how many frames a
// flash lasts, the frame period measured from the server's completions, the
// first frame a present can still meet, and which completions came late.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>

namespace velmora::kit {

// The frames a flash of `ticks` hide ticks of `tickUs` lasts at a frame period of `periodUs`:
// the nearest whole number, halves up, at least one.
int FlashFrames(int ticks, std::int64_t tickUs, double periodUs);

// One completion of the server: the frame counter and the time it was reached (µs, on the
// monotonic clock).
struct FrameStamp {
  std::uint64_t msc = 0;
  std::uint64_t ust = 0;
};

// The frame period, from the completions the server reported. Completions over the last few
// seconds are kept; one that does not fit the rest (the window went to a screen of another
// rate, the counter went back) starts the history afresh.
class FrameClock {
 public:
  void Add(FrameStamp stamp);
  void Clear() { stamps_.clear(); }
  // The period in µs, once two completions at least `kMinSpan` frames apart are known.
  std::optional<double> PeriodUs() const;
  std::optional<FrameStamp> Latest() const;
  // The first frame whose start is at least `marginUs` after `nowUs`: the first a present sent
  // now can still meet. Until a period is measured, `otherwiseUs` stands for it; without
  // either, the frame after the latest (or 0, "the next one").
  std::uint64_t FirstFrameAfter(std::uint64_t nowUs, std::int64_t marginUs,
                                std::optional<double> otherwiseUs = std::nullopt) const;

  static constexpr std::uint64_t kMinSpan = 4;
  static constexpr std::uint64_t kKeepUs = 4'000'000;

 private:
  std::deque<FrameStamp> stamps_;
};

// What became of a present.
enum class TFrameOutcome { Shown, Skipped };

// The presents on their way to the screen, and the late frames of the run: a frame shown at a
// later frame than its target, or a picture frame skipped. A text frame skipped because a
// later present for its frame replaced it is not late, nor is a frame sent for the next frame
// (target 0) before the frame clock was known.
class FrameLedger {
 public:
  void Queued(std::uint32_t serial, std::uint64_t target, bool picture);
  // Counts the completion of `serial`; whether it was late. Unknown serials count nothing.
  bool Completed(std::uint32_t serial, std::uint64_t msc, TFrameOutcome outcome);
  bool Pending(std::uint32_t serial) const { return queued_.contains(serial); }
  int Late() const { return late_; }

 private:
  struct Entry {
    std::uint64_t target;
    bool picture;
  };
  std::map<std::uint32_t, Entry> queued_;
  int late_ = 0;
};

}  // namespace velmora::kit
