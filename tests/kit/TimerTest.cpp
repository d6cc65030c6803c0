// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Timers on the manual clock; the event loop's timers where a wrong interval
// would tick at once and where a tick runs long; the real random draw.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "kit/time/Timer.h"
#include "store/Error.h"
#include "support/Harness.h"

namespace velmora {
namespace {

using kit::TTimer;

class TimerTest : public test::AppFixture {
 protected:
  // A timer that records the clock's time at every tick.
  std::unique_ptr<TTimer> Recording(std::uint32_t interval, std::vector<std::uint64_t>& ticks) {
    auto timer = std::make_unique<TTimer>("Timer");
    timer->SetEnabled(false);
    timer->SetInterval(interval);
    timer->OnTimer = [this, &ticks](kit::TObject*) { ticks.push_back(clock->Now()); };
    return timer;
  }
};

TEST_F(TimerTest, TicksEveryIntervalOnlyWhileEnabled) {
  std::vector<std::uint64_t> ticks;
  auto timer = Recording(100, ticks);
  clock->Advance(500);
  EXPECT_TRUE(ticks.empty());
  timer->SetEnabled(true);
  clock->Advance(350);
  EXPECT_EQ(ticks, (std::vector<std::uint64_t>{600, 700, 800}));
  timer->SetEnabled(false);
  clock->Advance(1000);
  EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(TimerTest, EnablingAgainOrSettingTheSameIntervalKeepsTheCountdown) {
  std::vector<std::uint64_t> ticks;
  auto timer = Recording(100, ticks);
  timer->SetEnabled(true);
  clock->Advance(60);
  timer->SetEnabled(true);
  timer->SetInterval(100);
  clock->Advance(40);
  EXPECT_EQ(ticks, (std::vector<std::uint64_t>{100}));
}

TEST_F(TimerTest, ADifferentIntervalRestartsTheCountdown) {
  std::vector<std::uint64_t> ticks;
  auto timer = Recording(100, ticks);
  timer->SetEnabled(true);
  clock->Advance(60);
  timer->SetInterval(50);
  clock->Advance(120);
  EXPECT_EQ(ticks, (std::vector<std::uint64_t>{110, 160}));
}

TEST_F(TimerTest, RestartPutsTheNextTickAFullIntervalAwayAndKeepsThatSchedule) {
  std::vector<std::uint64_t> ticks;
  auto timer = Recording(100, ticks);
  timer->SetEnabled(true);
  clock->Advance(250);
  timer->Restart();
  clock->Advance(300);
  EXPECT_EQ(ticks, (std::vector<std::uint64_t>{100, 200, 350, 450, 550}));
  // A disabled timer stays still.
  timer->SetEnabled(false);
  timer->Restart();
  clock->Advance(1000);
  EXPECT_EQ(ticks.size(), 5u);
  EXPECT_FALSE(timer->Enabled());
}

TEST_F(TimerTest, IntervalZeroNeverTicksAndTheLongestIntervalIsARealWait) {
  std::vector<std::uint64_t> ticks;
  auto timer = Recording(0, ticks);
  timer->SetEnabled(true);
  clock->Advance(100000);
  EXPECT_TRUE(ticks.empty());
  EXPECT_TRUE(timer->Enabled());
  timer->SetInterval(0xFFFFFFFFu);
  clock->Advance(0xFFFFFFFEull);
  EXPECT_TRUE(ticks.empty());
  clock->Advance(1);
  EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(TimerTest, AFailingTickIsReportedAndTheTimerGoesOn) {
  TTimer timer("Timer");
  timer.SetInterval(100);
  int calls = 0;
  timer.OnTimer = [&](kit::TObject*) {
    ++calls;
    throw Error("tick failed");
  };
  clock->Advance(300);
  EXPECT_EQ(calls, 3);
  ASSERT_EQ(report->boxes.size(), 1u);
  EXPECT_EQ(report->boxes[0].text, "tick failed.");
  EXPECT_EQ(report->boxes[0].repeats, 2);
}

TEST_F(TimerTest, TicksDueTogetherFireInTheOrderTheTimersStarted) {
  std::vector<std::string> order;
  TTimer a("A"), b("B");
  a.SetEnabled(false);
  b.SetEnabled(false);
  a.SetInterval(50);
  b.SetInterval(100);
  a.OnTimer = [&](kit::TObject*) { order.emplace_back("a"); };
  // B's handler stops A: A's tick due at the same moment must not come.
  b.OnTimer = [&](kit::TObject*) {
    order.emplace_back("b");
    a.SetEnabled(false);
  };
  b.SetEnabled(true);
  a.SetEnabled(true);
  clock->Advance(150);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
}

// The event loop's own timers: an interval of 0 or one beyond what Qt's
// timers take must not turn into a timer that fires at once.
TEST(EventLoopTimer, ZeroAndHugeIntervalsDoNotTickAtOnce) {
  auto scheduler = kit::MakeEventLoopScheduler();
  int ticks = 0;
  auto zero = scheduler->CreateSlot([&] { ++ticks; });
  auto huge = scheduler->CreateSlot([&] { ++ticks; });
  zero->Start(0);
  huge->Start(0xFFFFFFFFu);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(ticks, 0);
}

// A tick handler that runs for ten intervals: the ticks it missed are skipped,
// not made up in a burst when it returns, and the timer then goes on at its
// pace. A burst would put ten ticks in the moment after the handler; the
// count of ticks in the first half interval tells, however loaded the machine.
TEST(EventLoopTimer, TicksMissedWhileAHandlerOverrunsAreSkipped) {
  constexpr qint64 kInterval = 20;
  constexpr qint64 kOverrun = 10 * kInterval;
  auto scheduler = kit::MakeEventLoopScheduler();
  QElapsedTimer clock;
  qint64 handlerReturned = -1;
  std::vector<qint64> after;  // times of the ticks after the long one
  QEventLoop loop;
  auto slot = scheduler->CreateSlot([&] {
    if (handlerReturned < 0) {
      // The handler under test: it holds the event loop, as a slow tick does.
      QElapsedTimer busy;
      busy.start();
      while (busy.elapsed() < kOverrun) {
      }
      handlerReturned = clock.elapsed();
      return;
    }
    after.push_back(clock.elapsed());
    if (after.back() >= handlerReturned + 4 * kInterval) loop.quit();
  });
  QTimer::singleShot(10'000, &loop, &QEventLoop::quit);  // should the ticks stop coming
  clock.start();
  slot->Start(std::uint32_t(kInterval));
  loop.exec();
  slot->Stop();

  ASSERT_GE(handlerReturned, kOverrun);
  const auto within = [&](qint64 span) {
    return std::count_if(after.begin(), after.end(),
                         [&](qint64 t) { return t < handlerReturned + span; });
  };
  EXPECT_LE(within(kInterval / 2), 2) << "the missed ticks came in a burst";
  // And then one tick an interval: at most one a due time passed, plus the late one.
  ASSERT_FALSE(after.empty()) << "no tick after the long one";
  const qint64 span = after.back() - handlerReturned;
  EXPECT_LE(qint64(after.size()), span / kInterval + 2);
  EXPECT_GE(after.size(), 2u);
}

// The real random source: every value of 0 … n − 1 comes up, none outside,
// about as often as the others.
TEST(ClockSeededRandom, DrawsEveryValueOfTheRangeAndNoOther) {
  auto random = kit::MakeClockSeededRandom();
  for (int n : {1, 2, 15, 100}) {
    SCOPED_TRACE(n);
    const int draws = 400 * n;
    std::vector<int> seen(std::size_t(n), 0);
    for (int i = 0; i < draws; ++i) {
      const int value = random->Draw(n);
      ASSERT_GE(value, 0);
      ASSERT_LT(value, n);
      ++seen[std::size_t(value)];
    }
    for (int value = 0; value < n; ++value) {
      EXPECT_GT(seen[std::size_t(value)], 200) << value;
      EXPECT_LT(seen[std::size_t(value)], 600) << value;
    }
  }
  EXPECT_EQ(random->Draw(0), 0);
  EXPECT_EQ(random->Draw(-5), 0);
}

}  // namespace
}  // namespace velmora
