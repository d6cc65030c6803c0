// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The longest stall of the window's thread during a run start with two
// 48 MP progressive pictures (8000 × 6000, 4:4:4): from the press of "Старт"
// until both pictures are prepared, the event loop's precise 1 ms timer marks
// every moment the thread is free, and the longest gap between two marks, or
// the press itself, is the stall. The baseline is the same run start with the
// pictures off, measured in the same run; the windows are on Qt's offscreen
// platform.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "jpeg/JpegEncoder.h"
#include "kit/forms/Application.h"
#include "support/Table.h"

namespace {

using velmora::Form1;
using velmora::Form2;

// Mostly flat, with a square in one corner: small to write, as large to prepare as any
// progressive picture of its size (its coefficients are kept whole either way).
std::vector<unsigned char> Large() {
  velmora::jpeg::JpegSettings settings;
  settings.width = 8000;
  settings.height = 6000;
  settings.progressive = true;
  settings.fullChroma = true;
  return velmora::jpeg::EncodeJpeg(settings, [](int y, unsigned char* row) {
    for (int x = 0; x < 8000; ++x) {
      const bool square = x < 750 && y < 750;
      unsigned char* rgb = row + 3 * static_cast<std::ptrdiff_t>(x);
      rgb[0] = square ? 250 : static_cast<unsigned char>(x / 40);
      rgb[1] = 90;
      rgb[2] = static_cast<unsigned char>(y / 30);
    }
  });
}

struct Stall {
  double press = 0;    // the press of "Старт" itself
  double longest = 0;  // the longest gap of the thread afterwards
  double watched = 0;  // how long the thread was watched
  double Worst() const { return std::max(press, longest); }
};

// One run start; with pictures on, the windows are watched until both are prepared,
// otherwise for `spinMs`, with a thread spinning all that time when `spin` is set.
Stall RunStart(const std::string& programFolder, bool pictures, bool spin = false,
               double spinMs = 1000) {
  velmora::kit::Seams seams;
  seams.programFolder = programFolder;
  velmora::kit::TApplication app(std::move(seams));
  app.CreateForm(Form1);
  app.CreateForm(Form2);
  Form1->Show();
  QApplication::processEvents();
  Form1->CheckBox1->SetChecked(pictures);

  Stall stall;
  QElapsedTimer clock;
  clock.start();
  Form1->BitBtn4->click();
  stall.press = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  // No flash: one that comes before its picture is ready waits for it, by design; this
  // measures the run start and the preparations alone.
  Form2->Timer2->SetEnabled(false);

  // Watched for as long as the pictures take, and at least a second.
  QEventLoop loop;
  QTimer mark;
  mark.setTimerType(Qt::PreciseTimer);
  mark.setInterval(1);
  std::atomic<bool> spinning{spin};
  std::thread spinner([&spinning] {
    volatile unsigned long turns = 0;
    while (spinning.load(std::memory_order_relaxed)) turns = turns + 1;
  });
  double last = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  QObject::connect(&mark, &QTimer::timeout, [&] {
    const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    stall.longest = std::max(stall.longest, now - last - 1);
    last = now;
    if (!Form2->Image1->Preparing() && now > std::max(1000.0, pictures ? 0 : spinMs)) loop.quit();
  });
  QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
  mark.start();
  loop.exec();
  stall.watched = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  spinning = false;
  spinner.join();
  if (Form2->Image1->Preparing()) {
    std::fprintf(stderr, "the pictures were not prepared in two minutes\n");
    std::exit(1);
  }
  Form2->Timer2->SetEnabled(false);
  delete Form2;
  Form2 = nullptr;
  delete Form1;
  Form1 = nullptr;
  return stall;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  char folder[] = "/tmp/bench_picture_stall.XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  std::filesystem::create_directories(std::string(folder) + "/mandals");
  std::filesystem::create_directories(std::string(folder) + "/To_read");
  const std::vector<unsigned char> picture = Large();
  for (const char* name : {"/mandals/1.jpg", "/mandals/2.jpg"}) {
    if (!velmora::jpeg::WriteBytes(folder + std::string(name), picture)) return 1;
  }
  const std::string programFolder = std::string(folder) + "/";

  // The worst of the runs: a stall is what the user meets once.
  Stall with, without, spun;
  for (int run = 0; run < 3; ++run) {
    const Stall on = RunStart(programFolder, true);
    const Stall off = RunStart(programFolder, false);
    const Stall spin = RunStart(programFolder, false, true, on.watched);
    std::printf(
        "run %d: pictures on: press %.1f ms, longest gap %.1f ms over %.0f ms; off: %.1f "
        "ms; off with a spinning thread: %.1f ms\n",
        run, on.press, on.longest, on.watched, off.Worst(), spin.Worst());
    if (on.Worst() > with.Worst()) with = on;
    if (off.Worst() > without.Worst()) without = off;
    if (spin.Worst() > spun.Worst()) spun = spin;
  }
  std::filesystem::remove_all(folder);
  velmora::bench::AddRow(
      "Longest stall of the window's thread, run start with two 48 MP progressive pictures",
      velmora::bench::Millis(with.Worst()),
      "pictures off: " + velmora::bench::Millis(without.Worst()) +
          "; off, a thread spinning as long: " + velmora::bench::Millis(spun.Worst()),
      with.Worst() / without.Worst(), "<= 50 ms");
  return 0;
}
