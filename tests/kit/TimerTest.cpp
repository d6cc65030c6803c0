// Timers on the manual clock, and the event loop's timers where a wrong
// interval would tick at once.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <vector>

#include "kit/Timer.h"
#include "store/Error.h"
#include "support/Harness.h"

namespace velmora {
namespace {

using kit::TTimer;

class TimerTest : public testing::AppFixture {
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
  a.OnTimer = [&](kit::TObject*) { order.push_back("a"); };
  // B's handler stops A: A's tick due at the same moment must not come.
  b.OnTimer = [&](kit::TObject*) {
    order.push_back("b");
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

}  // namespace
}  // namespace velmora
