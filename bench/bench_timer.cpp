// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The line timer's precision on a real event loop: how far its ticks stand
// from the ideal schedule, beside a coarse Qt timer measured in the same run;
// and the pace of the lines on the display window's screen after the reader
// paused and resumed, beside a run that was never paused.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "kit/forms/Application.h"
#include "kit/time/Scheduler.h"
#include "support/Table.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double meanPeriodErrorPercent;
  double p99DeviationMs;
  double worstDeviationMs;
};

Figures Analyse(const std::vector<Clock::time_point>& ticks, Clock::time_point start,
                int intervalMs) {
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

// The rows of one measurement beside its baseline, with the targets the
// line timer is held to.
void AddRows(const std::string& what, const std::string& at, const Figures& ours,
             const Figures& baseline, const std::string& baselineName, bool worst) {
  using velmora::bench::AddRow;
  using velmora::bench::Millis;
  const auto ratio = [](double a, double b) { return a / std::max(b, 1e-9); };
  AddRow(what + " mean period error" + at, Percent(ours.meanPeriodErrorPercent),
         Percent(baseline.meanPeriodErrorPercent) + baselineName,
         ratio(ours.meanPeriodErrorPercent, baseline.meanPeriodErrorPercent), "≤ 0.1 %");
  AddRow(what + " p99 deviation from schedule" + at, Millis(ours.p99DeviationMs),
         Millis(baseline.p99DeviationMs) + baselineName,
         ratio(ours.p99DeviationMs, baseline.p99DeviationMs), "≤ 3 ms");
  if (!worst) return;
  AddRow(what + " worst deviation from schedule" + at, Millis(ours.worstDeviationMs),
         Millis(baseline.worstDeviationMs) + baselineName,
         ratio(ours.worstDeviationMs, baseline.worstDeviationMs), "report");
}

void PressSpace() {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QApplication::sendEvent(velmora::Form2, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QApplication::sendEvent(velmora::Form2, &release);
}

// Notes the moment the text label paints a caption other than the last one
// it painted: when a line reaches the screen.
class PaintWatch final : public QObject {
 public:
  PaintWatch() : painted_(velmora::Form2->Label1->Caption()) {}
  std::function<void()> onNewLine;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && velmora::Form2->Label1->Caption() != painted_) {
      painted_ = velmora::Form2->Label1->Caption();
      if (onNewLine) onNewLine();
    }
    return false;
  }

 private:
  std::string painted_;
};

// Starts a run in the display window and measures the pace of `count` lines
// on the screen; with `pauseMs`, the reader pauses after a few lines for that
// long and the schedule is measured from the resume.
Figures MeasureOnScreen(int intervalMs, int count, int pauseMs) {
  using velmora::Form1;
  using velmora::Form2;
  PaintWatch watch;
  Form2->Label1->Widget().installEventFilter(&watch);
  std::vector<Clock::time_point> lines;
  bool measuring = pauseMs == 0;
  Clock::time_point begin = Clock::now();
  watch.onNewLine = [&] {
    if (!measuring) return;
    lines.push_back(Clock::now());
    if (int(lines.size()) == count) QCoreApplication::exit(0);
  };
  Form1->SpinEdit1->SetValue(intervalMs / 10);
  Form1->BitBtn4->click();
  // The line timer starts early in the run start, after the window shows;
  // what follows it there takes no measurable time.
  begin = Clock::now();
  if (pauseMs > 0) {
    QTimer::singleShot(3 * intervalMs + intervalMs / 2, [] { PressSpace(); });
    QTimer::singleShot(3 * intervalMs + intervalMs / 2 + pauseMs, [&] {
      measuring = true;
      begin = Clock::now();
      PressSpace();
    });
  }
  QCoreApplication::exec();
  Form2->Close();
  Form2->Label1->Widget().removeEventFilter(&watch);
  return Analyse(lines, begin, intervalMs);
}

// The program's windows on the event loop's timers, in a program folder of
// their own, reading a text of distinct lines in the Manual mode.
struct Program {
  Program() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data()) ? pattern + "/" : std::string();
    std::filesystem::create_directories(folder + "To_read");
    velmora::kit::Seams seams;
    seams.programFolder = folder;
    app = std::make_unique<velmora::kit::TApplication>(std::move(seams));
    app->CreateForm(velmora::Form1);
    app->CreateForm(velmora::Form2);
    velmora::Form1->Show();
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\r\n";
    velmora::Form1->Memo1->Lines().SetText(text);
    velmora::Form1->CheckBox1->SetChecked(false);
  }
  ~Program() {
    delete velmora::Form2;
    velmora::Form2 = nullptr;
    delete velmora::Form1;
    velmora::Form1 = nullptr;
    app.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
  std::unique_ptr<velmora::kit::TApplication> app;
};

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
    const std::string at =
        " (" + std::to_string(ticks) + " ticks at " + std::to_string(interval) + " ms)";
    AddRows("line timer", at, ours, coarse, " coarse", true);
  }

  Program program;
  const int lines = 50;
  const int interval = 100;
  MeasureOnScreen(interval, 5, 0);  // the window's first showing, not measured
  const Figures steady = MeasureOnScreen(interval, lines, 0);
  const Figures resumed = MeasureOnScreen(interval, lines, 700);
  const std::string at =
      " (" + std::to_string(lines) + " lines at " + std::to_string(interval) + " ms)";
  AddRows("on-screen pace after a resume,", at, resumed, steady, " never paused", false);
  return 0;
}
