// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of presenting in whole frames: flash lengths at the common
// refresh rates, the period and the target frame from completions, late frames.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kit/frames/FrameClock.h"

namespace velmora {
namespace {

using kit::FlashFrames;
using kit::FrameClock;
using kit::FrameLedger;
using kit::FrameStamp;
using kit::TFrameOutcome;

// Completions of `count` frames from frame `msc` at `hz`, as a server reports them.
FrameClock Measured(double hz, std::uint64_t msc, int count, std::uint64_t ust = 1'000'000) {
  FrameClock clock;
  const double period = 1e6 / hz;
  for (int i = 0; i < count; ++i) {
    clock.Add({msc + std::uint64_t(i), ust + std::uint64_t(std::llround(i * period))});
  }
  return clock;
}

TEST(FrameClockTest, AFlashLastsItsHideTicksInWholeFramesOfTheMeasuredPeriod) {
  struct Case {
    double hz;
    int first;  // two hide ticks, 100 ms
    int later;  // one hide tick, 50 ms
  };
  const Case cases[] = {
      {50, 5, 3},  // 2.5 frames round up
      {59.94, 6, 3}, {60, 6, 3}, {75, 8, 4}, {120, 12, 6}, {144, 14, 7}, {165, 17, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    // Measured from completions, as the presenter does.
    const auto period = Measured(c.hz, 1000, 30).PeriodUs();
    ASSERT_TRUE(period);
    EXPECT_NEAR(*period, 1e6 / c.hz, 0.05);
    EXPECT_EQ(FlashFrames(2, 50'000, *period), c.first);
    EXPECT_EQ(FlashFrames(1, 50'000, *period), c.later);
  }
  // However slow the screen, a flash shows for a frame.
  EXPECT_EQ(FlashFrames(1, 50'000, 1e6 / 5), 1);
  EXPECT_EQ(FlashFrames(1, 50'000, 0), 1);
}

TEST(FrameClockTest, ThePeriodComesFromCompletionsSomeFramesApart) {
  FrameClock clock;
  EXPECT_FALSE(clock.PeriodUs());
  clock.Add({100, 1'000'000});
  clock.Add({101, 1'016'667});
  EXPECT_FALSE(clock.PeriodUs()) << "one frame apart is too little to go by";
  clock.Add({110, 1'166'670});
  ASSERT_TRUE(clock.PeriodUs());
  EXPECT_NEAR(*clock.PeriodUs(), 16'667, 1);
  // A completion late to the program but stamped by the server changes nothing.
  clock.Add({110, 1'166'670});
  EXPECT_NEAR(*clock.PeriodUs(), 16'667, 1);
}

TEST(FrameClockTest, AnotherRateOrACounterThatWentBackStartsAfresh) {
  struct Case {
    const char* what;
    FrameStamp next;
  };
  // 60 Hz from frame 1000 for 20 frames; the last at 1'316'667.
  const Case cases[] = {
      {"the window moved to a 144 Hz screen", {1025, 1'316'667 + 6 * 6'944}},
      {"the counter went back", {900, 1'400'000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FrameClock clock = Measured(60, 1000, 20);
    ASSERT_TRUE(clock.PeriodUs());
    clock.Add(c.next);
    EXPECT_FALSE(clock.PeriodUs());
    EXPECT_EQ(clock.Latest()->msc, c.next.msc);
  }
  // Frames a few milliseconds early or late, as Xvfb's are, are no other rate: a millisecond at
  // 120 Hz, 3 ms at 60 Hz (seen).
  for (const auto& [hz, offUs] : {std::pair{120, 1'000}, std::pair{60, 3'000}}) {
    SCOPED_TRACE(hz);
    FrameClock jittery;
    for (int i = 0; i < 40; ++i) {
      const double at = 1e6 + i * 1e6 / hz + (i % 3 == 0 ? offUs : i % 3 == 1 ? -offUs * 0.9 : 0);
      jittery.Add({std::uint64_t(500 + i), std::uint64_t(at)});
      // Known from the fifth frame on, and never lost.
      if (i >= 4) {
        ASSERT_TRUE(jittery.PeriodUs()) << i;
      }
    }
    EXPECT_NEAR(*jittery.PeriodUs(), 1e6 / hz, 120);
  }
  // Frames the server did not report (the window was hidden) are no other rate.
  FrameClock clock = Measured(60, 1000, 20);
  clock.Add({1100, 1'316'667 + 81 * 16'667});
  ASSERT_TRUE(clock.PeriodUs());
  EXPECT_NEAR(*clock.PeriodUs(), 16'667, 1);
}

TEST(FrameClockTest, OldCompletionsAreLetGo) {
  FrameClock clock = Measured(60, 0, 600);  // ten seconds
  // The newest four seconds tell a rate that drifted from 60 to 59.94 Hz.
  const FrameStamp last = *clock.Latest();
  for (int i = 1; i <= 300; ++i)
    clock.Add(
        {last.msc + std::uint64_t(i), last.ust + std::uint64_t(std::llround(i * 1e6 / 59.94))});
  EXPECT_NEAR(*clock.PeriodUs(), 1e6 / 59.94, 3);
}

TEST(FrameClockTest, TheTargetIsTheFirstFrameThatStartsAMarginFromNow) {
  // Frame 1000 began at 1 s; 60 Hz.
  const FrameClock clock = Measured(60, 991, 10, 1'000'000 - 9 * 16'667);
  struct Case {
    std::int64_t sinceUs;  // now, after the start of frame 1000
    std::uint64_t target;
  };
  const Case cases[] = {
      {0, 1001},       // frame 1001 starts 16.7 ms later: room enough
      {10'000, 1001},  // 6.7 ms before 1001
      {13'000, 1002},  // 3.7 ms before 1001: too close, the next
      {16'000, 1002},  // 1001 has as good as begun
      {40'000, 1003},  // completions are late to come: the clock goes on
      {-5'000, 1001},  // the completion came before the time was taken
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sinceUs);
    EXPECT_EQ(clock.FirstFrameAfter(std::uint64_t(1'000'000 + c.sinceUs), 4'000), c.target);
  }
  // Without a period the frame after the last known; without any, the next one (0). With the
  // screen's own period in its place, the frames since the last known count all the same.
  FrameClock once;
  once.Add({50, 1'000'000});
  EXPECT_EQ(once.FirstFrameAfter(1'100'000, 4'000), 51u);
  EXPECT_EQ(once.FirstFrameAfter(1'100'000, 4'000, 16'667.0), 57u);
  EXPECT_EQ(FrameClock().FirstFrameAfter(1'100'000, 4'000), 0u);
}

TEST(FrameClockTest, LateFramesAreThoseShownAfterTheirTargetAndSkippedPictures) {
  struct Case {
    const char* what;
    bool picture;
    std::uint64_t target;
    std::uint64_t msc;
    TFrameOutcome outcome;
    bool late;
  };
  const Case cases[] = {
      {"text on time", false, 100, 100, TFrameOutcome::Shown, false},
      {"picture on time", true, 100, 100, TFrameOutcome::Shown, false},
      {"text a frame late", false, 100, 101, TFrameOutcome::Shown, true},
      {"picture two frames late", true, 100, 102, TFrameOutcome::Shown, true},
      {"picture skipped", true, 100, 100, TFrameOutcome::Skipped, true},
      {"text replaced by a later present", false, 100, 100, TFrameOutcome::Skipped, false},
      {"as soon as it can, before the frame clock is known", false, 0, 57, TFrameOutcome::Shown,
       false},
  };
  FrameLedger ledger;
  int late = 0;
  std::uint32_t serial = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ledger.Queued(++serial, c.target, c.picture);
    EXPECT_TRUE(ledger.Pending(serial));
    EXPECT_EQ(ledger.Completed(serial, c.msc, c.outcome), c.late);
    EXPECT_FALSE(ledger.Pending(serial));
    late += c.late ? 1 : 0;
    EXPECT_EQ(ledger.Late(), late);
  }
  // Completions of presents the ledger never saw (another client's) count nothing.
  EXPECT_FALSE(ledger.Completed(999, 1000, TFrameOutcome::Skipped));
  EXPECT_EQ(ledger.Late(), late);
}

}  // namespace
}  // namespace velmora
