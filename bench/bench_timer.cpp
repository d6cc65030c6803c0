// The line timer's precision on a real event loop: how far its ticks stand
// from the ideal schedule, beside a coarse Qt timer measured in the same run.

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "kit/Scheduler.h"
#include "support/Table.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double meanPeriodErrorPercent;
  double p99DeviationMs;
  double worstDeviationMs;
};

Figures Analyse(const std::vector<Clock::time_point>& ticks, Clock::time_point start, int intervalMs) {
  std::vector<double> deviations;
  for (std::size_t n = 0; n < ticks.size(); ++n) {
    const double ideal = double(n + 1) * intervalMs;
    const double actual = std::chrono::duration<double, std::milli>(ticks[n] - start).count();
    deviations.push_back(std::abs(actual - ideal));
  }
  const double span = std::chrono::duration<double, std::milli>(ticks.back() - start).count();
  const double meanPeriod = span / double(ticks.size());
  std::vector<double> sorted = deviations;
  std::sort(sorted.begin(), sorted.end());
  const double p99 = sorted[std::size_t(std::ceil(0.99 * double(sorted.size()))) - 1];
  return {100.0 * std::abs(meanPeriod - intervalMs) / intervalMs, p99, sorted.back()};
}

// Runs the event loop until `count` ticks of the timer started by `start` came.
template <class StartTimer>
Figures Measure(int intervalMs, int count, StartTimer start) {
  std::vector<Clock::time_point> ticks;
  ticks.reserve(std::size_t(count));
  const auto begin = Clock::now();
  auto keep = start([&] {
    ticks.push_back(Clock::now());
    if (int(ticks.size()) == count) QCoreApplication::exit(0);
  });
  QCoreApplication::exec();
  return Analyse(ticks, begin, intervalMs);
}

std::string Percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f %%", value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int ticks = 200;
  auto scheduler = velmora::kit::MakeEventLoopScheduler();
  for (int interval : {100, 50}) {
    const Figures ours = Measure(interval, ticks, [&](auto onTick) {
      auto slot = scheduler->CreateSlot(onTick);
      slot->Start(std::uint32_t(interval));
      return slot;
    });
    const Figures coarse = Measure(interval, ticks, [&](auto onTick) {
      auto timer = std::make_unique<QTimer>();
      timer->setTimerType(Qt::CoarseTimer);
      QObject::connect(timer.get(), &QTimer::timeout, onTick);
      timer->start(interval);
      return timer;
    });
    const std::string at = " (" + std::to_string(ticks) + " ticks at " + std::to_string(interval) + " ms)";
    using velmora::bench::AddRow;
    using velmora::bench::Millis;
    AddRow("line timer mean period error" + at, Percent(ours.meanPeriodErrorPercent),
           Percent(coarse.meanPeriodErrorPercent) + " coarse",
           ours.meanPeriodErrorPercent / std::max(coarse.meanPeriodErrorPercent, 1e-9), "≤ 0.1 %");
    AddRow("line timer p99 deviation from schedule" + at, Millis(ours.p99DeviationMs),
           Millis(coarse.p99DeviationMs) + " coarse", ours.p99DeviationMs / std::max(coarse.p99DeviationMs, 1e-9),
           "≤ 3 ms");
    AddRow("line timer worst deviation from schedule" + at, Millis(ours.worstDeviationMs),
           Millis(coarse.worstDeviationMs) + " coarse",
           ours.worstDeviationMs / std::max(coarse.worstDeviationMs, 1e-9), "report");
  }
  return 0;
}
