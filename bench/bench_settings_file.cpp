// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window over a huge settings file, under a private X server with a window
// manager: a Config.ini of 2 GiB, all of it a hole but for its first line ("[options]",
// "Delay=42"), beside a Config.ini of that line alone, the baseline. Measured for each: from the
// moment the process is forked to the settings window mapped; from the close (alt+F4 typed into
// the window) to the end of the process, which saves the seven keys on the way; and the most
// memory the process held resident in its life. Medians of starts of the two in turn, each
// with a fresh file.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr int kRuns = 5;
constexpr off_t kHugeSize = off_t{2048} * 1024 * 1024;
const std::string kHead = "[options]\r\nDelay=42\r\n";

struct Run {
  double shownMs = NAN;
  double closedMs = NAN;
  double peakBytes = NAN;
};

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One start and close of the program over a fresh settings file, huge or small; nothing when
// the program does not show its window, close, or keep Delay=42 at the head of the file.
std::optional<Run> Measure(const X11Session& session, const ProgramFolder& folder, bool huge) {
  const std::string config = folder.Path() + "/Config.ini";
  folder.WriteFile("Config.ini", kHead);
  if (huge && ::truncate(config.c_str(), kHugeSize) != 0) return std::nullopt;
  const std::string peakFile = folder.LogPath() + ".peak";
  ChildProcess child = session.Launch({VELMORA_PEAK_MEMORY, peakFile, folder.Executable()},
                                      folder.Path(), folder.LogPath());
  if (!child.Valid()) return std::nullopt;
  Run run;
  std::optional<WindowId> window;
  if (!WaitUntil(
          [&] {
            const auto found = session.FindWindows("^Velmora$");
            if (!found.empty()) window = found.front();
            return window.has_value();
          },
          milliseconds(600000), milliseconds(1))) {
    return std::nullopt;
  }
  run.shownMs = MillisSince(child.Started());
  if (!session.Activate(*window)) return std::nullopt;
  const Clock::time_point close = Clock::now();
  if (!session.Keys(*window, {"alt+F4"}) ||
      !WaitUntil([&] { return !child.Running(); }, milliseconds(600000), milliseconds(1))) {
    return std::nullopt;
  }
  run.closedMs = MillisSince(close);
  std::ifstream peak(peakFile);
  long kibibytes = 0;
  if (!(peak >> kibibytes)) return std::nullopt;
  run.peakBytes = static_cast<double>(kibibytes) * 1024.0;
  std::ifstream saved(config, std::ios::binary);
  std::string start(kHead.size(), '\0');
  if (!saved.read(start.data(), static_cast<std::streamsize>(start.size())) || start != kHead) {
    return std::nullopt;
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  using velmora::bench::AddRow;
  using velmora::bench::Mebibytes;
  using velmora::bench::Median;
  using velmora::bench::Millis;
  const std::string figure = "Settings window shown over a 2 GiB sparse Config.ini (median of " +
                             std::to_string(kRuns) + " starts; baseline a small file)";

  std::string problem;
  bool noServer = false;
  const auto session = X11Session::Start(problem, noServer);
  if (!session) {
    std::fprintf(stderr, "bench_settings_file: %s\n", problem.c_str());
    AddRow(figure, "skipped: " + problem, "", NAN, "<= 3 s");
    return noServer ? 0 : 1;
  }

  const ProgramFolder folder(VELMORA_PROGRAM_DIR "/Velmora");
  std::vector<Run> huge;
  std::vector<Run> small;
  // One start of each first, untimed, so that both find the program in the page cache; then
  // the two alternate, each going first in turn.
  for (int run = -1; run < kRuns; ++run) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool isHuge = (turn == 0) == (run % 2 == 0);
      const auto measured = Measure(*session, folder, isHuge);
      if (!measured) {
        std::fprintf(stderr, "bench_settings_file: the %s file's start or close failed\n",
                     isHuge ? "huge" : "small");
        return 1;
      }
      if (run < 0) continue;
      (isHuge ? huge : small).push_back(*measured);
      std::printf("run %d %-5s shown %7.1f ms  closed %7.1f ms  peak %6.1f MiB\n", run,
                  isHuge ? "huge" : "small", measured->shownMs, measured->closedMs,
                  measured->peakBytes / (1024.0 * 1024.0));
    }
  }

  const double shown = Median(huge, &Run::shownMs);
  const double shownSmall = Median(small, &Run::shownMs);
  const double closed = Median(huge, &Run::closedMs);
  const double closedSmall = Median(small, &Run::closedMs);
  const double peak = Median(huge, &Run::peakBytes);
  const double peakSmall = Median(small, &Run::peakBytes);
  AddRow(figure, Millis(shown), Millis(shownSmall), shown / shownSmall, "<= 3 s");
  AddRow("Settings window closed, the seven keys saved, over the 2 GiB sparse file (median)",
         Millis(closed), Millis(closedSmall), closed / closedSmall, "<= 3 s");
  AddRow("Peak resident memory of a start and close over the 2 GiB sparse file (median)",
         Mebibytes(peak), Mebibytes(peakSmall), peak / peakSmall, "<= small + 64 MiB");
  return 0;
}
