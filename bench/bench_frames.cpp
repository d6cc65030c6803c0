// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Frames on time, under a private X server at 1920 x 1080 and 60 Hz, with the
// display window full screen: flashes through the kit's frame presenter beside
// flashes repainted by the 50 ms hide timer and watched by polling the screen,
// on an idle machine and with every core busy; the cost of a new line's frame;
// the server's pixmap bytes for the window. The flashes to measure per kind
// and condition: VELMORA_BENCH_FLASHES (300 unless set; 0 measures the lines' cost alone);
// VELMORA_BENCH_FRAMES_LOG prints every completion of the presented flashes.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#ifdef VELMORA_HAS_XRES
#include <xcb/res.h>
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "e2e/PresentProbe.h"
#include "e2e/X11Session.h"
#include "jpeg/JpegEncoder.h"
#include "kit/forms/Application.h"
#include "kit/frames/XcbPresenter.h"
#include "support/Table.h"

namespace {

using namespace velmora;
using velmora::bench::AddRow;
using velmora::bench::Mebibytes;
using velmora::bench::Millis;
using velmora::jpeg::EncodeJpeg;
using velmora::jpeg::JpegSettings;
using velmora::jpeg::WriteBytes;

constexpr double kPeriodUs = 1e6 / 60;

std::uint64_t NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::uint64_t(now.tv_sec) * 1'000'000u + std::uint64_t(now.tv_nsec) / 1000u;
}

// Lets the event loop run for `ms`, or until `done` holds, waiting for events as the program's
// own loop does rather than spinning a core beside the X server.
void Spin(int ms, const std::function<bool()>& done = {}) {
  QElapsedTimer timer;
  timer.start();
  QTimer look;  // wakes the loop to look at the time and at `done`
  look.start(2);
  while (timer.elapsed() < ms && !(done && done())) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

// The picture is on: most of the band is not the panel's yellow.
bool ShowsPicture(const QImage& band) {
  int yellow = 0;
  for (int y = 0; y < band.height(); ++y) {
    for (int x = 0; x < band.width(); ++x) yellow += (band.pixel(x, y) & 0xffffff) == 0xffff00;
  }
  return yellow * 2 < band.width() * band.height();
}

// Busy loops on every core, ended with the object.
class Load {
 public:
  explicit Load(bool on) {
    if (!on) return;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile unsigned long n = 0;
        for (;;) n = static_cast<unsigned long>(n) + 1;
      }
      if (pid > 0) children_.push_back(pid);
    }
  }
  ~Load() {
    for (const pid_t pid : children_) kill(pid, SIGKILL);
    for (const pid_t pid : children_) waitpid(pid, nullptr, 0);
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  std::vector<pid_t> children_;
};

// Reads a band of the screen as fast as it can, noting when a picture appears and goes.
class ScreenPoller {
 public:
  ScreenPoller(const std::string& display, QRect band) : band_(band) {
    c_ = xcb_connect(display.c_str(), nullptr);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    thread_ = std::thread([this] { Run(); });
  }
  ~ScreenPoller() {
    stop_ = true;
    thread_.join();
    xcb_disconnect(c_);
  }
  ScreenPoller(const ScreenPoller&) = delete;
  ScreenPoller& operator=(const ScreenPoller&) = delete;
  // Each flash seen, as how long the picture was on the screen, in µs.
  std::vector<std::uint64_t> Flashes() const {
    const std::lock_guard lock(mutex_);
    return flashes_;
  }

 private:
  void Run() {
    bool on = false;
    std::uint64_t since = 0;
    while (!stop_) {
      xcb_get_image_reply_t* reply = xcb_get_image_reply(
          c_,
          xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, std::int16_t(band_.x()),
                        std::int16_t(band_.y()), std::uint16_t(band_.width()),
                        std::uint16_t(band_.height()), ~0u),
          nullptr);
      if (!reply) return;
      const QImage view(xcb_get_image_data(reply), band_.width(), band_.height(),
                        qsizetype(band_.width()) * 4, QImage::Format_RGB32);
      const bool picture = ShowsPicture(view);
      std::free(reply);
      const std::uint64_t now = NowUs();
      if (picture && !on) since = now;
      if (!picture && on) {
        const std::lock_guard lock(mutex_);
        flashes_.push_back(now - since);
      }
      on = picture;
    }
  }

  QRect band_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::uint64_t> flashes_;
  std::thread thread_;
};

// The bytes of the pixmaps the X server holds for the program's connection, by the server's
// own count (X-Resource), else by the presenter's.
// The most bytes the presenter's own frames held.
std::int64_t mostFrameBytes = 0;

std::int64_t ServerPixmapBytes() {
#ifdef VELMORA_HAS_XRES
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11->connection();
  xcb_res_query_client_pixmap_bytes_reply_t* reply = xcb_res_query_client_pixmap_bytes_reply(
      c, xcb_res_query_client_pixmap_bytes(c, std::uint32_t(Form2->winId())), nullptr);
  if (reply) {
    const std::int64_t bytes =
        std::int64_t(reply->bytes) + (std::int64_t(reply->bytes_overflow) << 32);
    std::free(reply);
    return bytes;
  }
#endif
  auto* presenter = dynamic_cast<kit::XcbPresenter*>(Form2->Frames1.get());
  return presenter ? presenter->PixmapBytes() : 0;
}

struct FlashFigures {
  int flashes = 0;
  int exact = 0;
  int late = 0;
  double Share() const { return flashes ? 100.0 * exact / flashes : NAN; }
};

// Flashes the pictures `count` times, each at a random moment, and waits each out.
void Flash(int count, std::mt19937& random) {
  std::uniform_int_distribution<int> pause(150, 350);
  for (int i = 0; i < count; ++i) {
    Spin(pause(random));
    Form2->ShowPicture(1 + i % 2);
    Spin(1000, [] { return !Form2->Timer3->Enabled(); });
  }
  Spin(200);
}

FlashFigures Presented(const std::string& display, QRect band, int count, bool busy,
                       std::mt19937& random, std::int64_t& mostPixmapBytes) {
  std::string problem;
  auto probe = e2e::PresentProbe::Watch(display, Form2->winId(), band, problem);
  FlashFigures figures;
  if (!probe) return figures;
  const int lateBefore = Form2->Frames1->LateFrames();
  {
    const Load load(busy);
    Flash(count, random);
  }
  mostPixmapBytes = std::max(mostPixmapBytes, ServerPixmapBytes());
  if (auto* presenter = dynamic_cast<kit::XcbPresenter*>(Form2->Frames1.get())) {
    mostFrameBytes = std::max(mostFrameBytes, presenter->PixmapBytes());
  }
  const std::vector<int> lengths = e2e::FlashLengths(probe->Completions(), ShowsPicture);
  if (std::getenv("VELMORA_BENCH_FRAMES_LOG")) {
    for (const auto& c : probe->Completions()) {
      std::fprintf(stderr, "%u %llu %llu%s%s\n", c.serial, static_cast<unsigned long long>(c.msc),
                   static_cast<unsigned long long>(c.ust), c.skipped ? " skipped" : "",
                   !c.pixmap ? " counter"
                             : (c.skipped ? "" : (ShowsPicture(c.patch) ? " picture" : " text")));
    }
  }
  // A flash whose picture never showed (the server ran both its frames at once) is inexact.
  figures.flashes = count;
  figures.exact = int(std::count(lengths.begin(), lengths.end(), 3));
  figures.late = Form2->Frames1->LateFrames() - lateBefore;
  return figures;
}

FlashFigures Repainted(const std::string& display, QRect band, int count, bool busy,
                       std::mt19937& random) {
  FlashFigures figures;
  ScreenPoller poller(display, band);
  {
    const Load load(busy);
    Flash(count, random);
  }
  figures.flashes = count;
  for (const std::uint64_t us : poller.Flashes()) {
    figures.exact += std::lround(double(us) / kPeriodUs) == 3 ? 1 : 0;
  }
  return figures;
}

// The median and the 99th percentile of a new line's cost, in ms: the label given line i of
// 120 (`line(i)`), and `present` showing it.
std::pair<double, double> LineCost(const std::function<std::string(int)>& line,
                                   const std::function<void()>& present) {
  std::vector<double> ms;
  for (int i = 0; i < 120; ++i) {
    const std::string caption = line(i);
    QElapsedTimer timer;
    timer.start();
    Form2->Label1->SetCaption(caption);
    present();
    ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    Spin(20);
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

// Lines of a text, every one different from the one before, as the lines of a text are:
// laying each out is part of its cost, and each changes every row it fills.
std::string ShortLine(int i) {
  return std::to_string(i) + " A short line of a text";
}

// A line of words, cut as the program cuts lines: at 4096 characters.
std::string LongLine(int i) {
  std::string line;
  for (int k = 0; line.size() < 4096; ++k) {
    line += std::string(std::size_t(2 + (k * 5) % 9), char('a' + (k + i) % 26)) + " ";
  }
  line.resize(4096);
  return line;
}

void WriteRows(const std::string& condition, const FlashFigures& ours, const FlashFigures& base,
               const std::string& target) {
  const auto share = [](const FlashFigures& f) {
    return std::to_string(int(std::lround(f.Share()))) + " % of " + std::to_string(f.flashes);
  };
  AddRow("Flashes exactly 3 frames, " + condition + " (presented / repainted)", share(ours),
         share(base), ours.Share() / base.Share(), target);
  const double inexactOurs = ours.flashes - ours.exact;
  const double inexactBase = base.flashes - base.exact;
  AddRow("Inexact flashes, " + condition + " (presented / repainted)",
         std::to_string(int(inexactOurs)), std::to_string(int(inexactBase)),
         inexactBase > 0 ? inexactOurs / inexactBase : NAN, "<= 0.33 x");
  AddRow("Late frames, " + condition + " (presented)", std::to_string(ours.late), "", NAN,
         condition == "idle" ? "0" : "");
}

}  // namespace

int main(int argc, char** argv) {
  std::string problem;
  bool noServer = false;
  e2e::Desktop desktop;
  desktop.screens = {QSize(1920, 1080)};
  desktop.fps = 60;
  auto session = e2e::X11Session::Start(problem, noServer, desktop);
  if (!session) {
    AddRow("Flashes exactly 3 frames", "skipped: " + problem, "", NAN, "100 %");
    return 0;
  }
  setenv("DISPLAY", session->Display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication qt(argc, argv);
  const char* asked = std::getenv("VELMORA_BENCH_FLASHES");
  // 0 measures the lines' cost alone.
  const int count = asked ? (std::atoi(asked) == 0 ? 0 : std::max(10, std::atoi(asked))) : 300;

  // A program of its own: pictures the flashes can be told by, a yellow panel, many lines.
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-frames-XXXXXX").string();
  const std::string folder = mkdtemp(pattern.data()) ? pattern + "/" : std::string();
  std::filesystem::create_directories(folder + "mandals");
  std::filesystem::create_directories(folder + "To_read");
  for (int n : {1, 2}) {
    JpegSettings settings;
    settings.width = 800;
    settings.height = 800;
    const auto jpeg = EncodeJpeg(settings, [n](int y, unsigned char* row) {
      for (int x = 0; x < 800; ++x) {
        unsigned char* rgb = row + 3 * static_cast<std::ptrdiff_t>(x);
        rgb[0] = static_cast<unsigned char>(n == 1 ? 200 : (x ^ y) & 0xff);
        rgb[1] = static_cast<unsigned char>(n == 1 ? (x + y) & 0x7f : 40);
        rgb[2] = static_cast<unsigned char>(n == 1 ? 60 : 200);
      }
    });
    WriteBytes(folder + "mandals/" + std::to_string(n) + ".jpg", jpeg);
  }
  kit::Seams seams;
  seams.programFolder = folder;
  auto app = std::make_unique<kit::TApplication>(std::move(seams));
  app->CreateForm(Form1);
  app->CreateForm(Form2);
  Form1->Show();
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "Line number " + std::to_string(i) + "\r\n";
  Form1->Memo1->Lines().SetText(text);
  Form1->RadioGroup1->SetItemIndex(1);
  Form1->CheckBox1->SetChecked(false);  // the benchmark flashes the pictures itself
  Form1->Label2->SetColor(kit::clYellow);
  Form1->SpinEdit1->SetValue(20);  // a line every 200 ms
  Form1->BitBtn4Click(nullptr);
  Form2->SetFullScreen(true);
  Spin(5000, [] { return Form2->size() == QSize(1920, 1080); });
  Form1->BitBtn4Click(nullptr);  // the label laid out for the full screen
  Spin(500);
  Form2->PreparePictures();
  const QRect band(660, 520, 600, 40);
  std::mt19937 random(std::random_device{}());

  const bool inFrames = Form2->Frames1->InFrames();
  std::pair<double, double> ours[2];
  std::int64_t pixmapBytes = 0;
  FlashFigures presented[2];
  if (inFrames) {
    auto* presenter = dynamic_cast<kit::XcbPresenter*>(Form2->Frames1.get());
    Form2->ShowPicture(1);  // the program's first flash, of two hide ticks: not measured
    Spin(500);
    Form2->Timer1->SetEnabled(false);
    ours[0] = LineCost(ShortLine, [&] { presenter->PresentNow(); });
    ours[1] = LineCost(LongLine, [&] { presenter->PresentNow(); });
    Form2->Timer1->SetEnabled(true);
    if (count > 0) {
      presented[0] = Presented(session->Display(), band, count, false, random, pixmapBytes);
      presented[1] = Presented(session->Display(), band, count, true, random, pixmapBytes);
    }
  }
  // The same window painting itself, as where the server has no Present.
  Form2->Frames1 = std::make_unique<kit::TFramePresenter>();
  Spin(300);
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11->connection();
  const auto repaint = [&] {
    Form2->repaint();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  };
  Form2->Timer1->SetEnabled(false);
  const auto base0 = LineCost(ShortLine, repaint);
  const auto base1 = LineCost(LongLine, repaint);
  Form2->Timer1->SetEnabled(true);
  FlashFigures repainted[2];
  if (count > 0) {
    repainted[0] = Repainted(session->Display(), band, count, false, random);
    repainted[1] = Repainted(session->Display(), band, count, true, random);
  }

  if (!inFrames) {
    AddRow("Flashes exactly 3 frames", "skipped: the server has no Present", "", NAN, "100 %");
  } else {
    if (count > 0) {
      WriteRows("idle", presented[0], repainted[0], "100 %");
      WriteRows("every core busy", presented[1], repainted[1], ">= 90 %");
    }
    AddRow("A short line's frame at 1920 x 1080 (median / p99; repainted beside)",
           Millis(ours[0].first) + " / " + Millis(ours[0].second),
           Millis(base0.first) + " / " + Millis(base0.second), ours[0].first / base0.first,
           "<= 3 ms median");
    AddRow("A 4096-character line's frame at 1920 x 1080 (median / p99; repainted beside)",
           Millis(ours[1].first) + " / " + Millis(ours[1].second),
           Millis(base1.first) + " / " + Millis(base1.second), ours[1].first / base1.first,
           "<= 3 ms median");
    AddRow("Server pixmap bytes of the program, X-Resource, at 1920 x 1080 (most; 4 frames beside)",
           Mebibytes(double(pixmapBytes)), Mebibytes(4.0 * 1920 * 1080 * 4),
           double(pixmapBytes) / (4.0 * 1920 * 1080 * 4), "<= 1.0 x (32 MiB)");
    AddRow("  of which the presenter's frames", Mebibytes(double(mostFrameBytes)),
           Mebibytes(4.0 * 1920 * 1080 * 4), double(mostFrameBytes) / (4.0 * 1920 * 1080 * 4),
           "<= 1.0 x (32 MiB)");
  }
  delete Form2;
  Form2 = nullptr;
  delete Form1;
  Form1 = nullptr;
  app.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
