// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up under a private X server with a window manager: from the moment
// the process is forked to the settings window mapped, and to its sample
// label's text on the screen; then the resident memory once the process is
// idle. The baseline is a bare Qt Widgets window of the same size painting
// one label, measured the same way in the same run, the two alternating.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "e2e/X11Session.h"
#include "support/Table.h"

namespace {

using namespace velmora::e2e;

constexpr int kRuns = 15;
// Where both windows paint their label, in client coordinates.
const QRect kLabel(8, 112, 273, 57);
const QRgb kGrey = qRgb(128, 128, 128);
const char kSettings[] =
    "[options]\r\nfonecolor=65535\r\nmanShowing=0\r\n[font]\r\ncolor=8421504\r\n";

struct Start {
  double mappedMs = NAN;
  double paintedMs = NAN;
  double residentBytes = NAN;
};

// What one program to start is: its command, folder and window caption.
struct Subject {
  std::vector<std::string> argv;
  std::string cwd;
  std::string log;
  std::string caption;
  std::vector<Start> starts;
};

double ResidentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
  }
  return NAN;
}

bool LabelPainted(const QImage& shot) {
  int grey = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x)
      grey += (shot.pixel(x, y) & 0xffffff) == (kGrey & 0xffffff);
  }
  return grey >= 20;
}

// Starts the subject and watches, every millisecond, for its window and then
// for the label's text in it.
std::optional<Start> Measure(const X11Session& session, const Subject& subject) {
  ChildProcess child = session.Launch(subject.argv, subject.cwd, subject.log);
  if (!child.Valid()) return std::nullopt;
  const auto since = [&child] {
    return std::chrono::duration<double, std::milli>(Clock::now() - child.Started()).count();
  };
  Start start;
  std::optional<WindowId> window;
  const bool painted = WaitUntil(
      [&] {
        if (!window) {
          const auto found = session.FindWindows(subject.caption);
          if (found.empty()) return false;
          window = found.front();
          start.mappedMs = since();
        }
        const QRect client = session.Geometry(*window);
        return LabelPainted(session.Grab(kLabel.translated(client.topLeft())));
      },
      milliseconds(20000), milliseconds(1));
  if (!painted) return std::nullopt;
  start.paintedMs = since();
  // Idle: the resident size has stopped moving for 100 ms.
  double last = ResidentBytes(child.Pid());
  int steady = 0;
  WaitUntil(
      [&] {
        const double now = ResidentBytes(child.Pid());
        steady = now == last ? steady + 1 : 0;
        last = now;
        return steady >= 5;
      },
      milliseconds(2000));
  start.residentBytes = last;
  return start;  // the child is ended here
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  using velmora::bench::AddRow;
  using velmora::bench::Mebibytes;
  using velmora::bench::Median;
  using velmora::bench::Millis;
  const std::string figure = "Start-up to the settings window painted (Xvfb + openbox, median of " +
                             std::to_string(kRuns) + " starts)";

  std::string problem;
  bool noServer = false;
  const auto session = X11Session::Start(problem, noServer);
  if (!session) {
    std::fprintf(stderr, "bench_startup: %s\n", problem.c_str());
    AddRow(figure, "skipped: " + problem, "", NAN, "<= 1.15 x");
    return noServer ? 0 : 1;
  }

  const ProgramFolder folder(VELMORA_PROGRAM_DIR "/Velmora");
  folder.WriteFile("Config.ini", kSettings);
  folder.WriteText("start.txt", "The first line\r\nThe second line\r\n");
  Subject ours{{folder.Executable()}, folder.Path(), folder.LogPath(), "^Velmora$", {}};
  Subject bare{{VELMORA_BARE_WINDOW}, "/", folder.LogPath() + ".bare", "^bare window$", {}};

  // One start of each first, untimed, so that both find the files they read
  // in the page cache; then the two alternate, each going first in turn.
  for (int run = -1; run < kRuns; ++run) {
    Subject* order[2] = {&ours, &bare};
    if (run % 2) std::swap(order[0], order[1]);
    for (Subject* subject : order) {
      const auto start = Measure(*session, *subject);
      if (!start) {
        std::fprintf(stderr, "bench_startup: %s never painted its label\n",
                     subject->argv[0].c_str());
        return 1;
      }
      if (run < 0) continue;
      subject->starts.push_back(*start);
      std::printf("run %2d %-8s mapped %6.1f ms  painted %6.1f ms  resident %5.1f MiB\n", run,
                  subject == &ours ? "Velmora" : "bare", start->mappedMs, start->paintedMs,
                  start->residentBytes / (1024.0 * 1024.0));
    }
  }

  const double painted = Median(ours.starts, &Start::paintedMs);
  const double paintedBare = Median(bare.starts, &Start::paintedMs);
  const double mapped = Median(ours.starts, &Start::mappedMs);
  const double mappedBare = Median(bare.starts, &Start::mappedMs);
  const double resident = Median(ours.starts, &Start::residentBytes);
  const double residentBare = Median(bare.starts, &Start::residentBytes);
  AddRow(figure, Millis(painted), Millis(paintedBare), painted / paintedBare, "<= 1.15 x");
  AddRow("Start-up to the settings window mapped (median)", Millis(mapped), Millis(mappedBare),
         mapped / mappedBare, "report");
  AddRow("Resident memory once idle (VmRSS, median)", Mebibytes(resident), Mebibytes(residentBare),
         resident / residentBare, "report");
  return 0;
}
