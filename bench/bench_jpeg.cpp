// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of a picture flash on a 1920 × 1080 panel for a 6000 × 4000
// baseline JPEG: a naive full-size decode, a file that changed since it was
// prepared (load, scaled decode, fit, paint) and a prepared picture (one stat()
// and a paint), each beside the naive decode measured in the same run.
// Then the time to prepare a camera's picture (turned by its EXIF orientation,
// converted from its Adobe RGB profile, fitted) for a 6000 × 4000 baseline, a
// 6000 × 4000 progressive and an 8000 × 6000 progressive file, each beside
// djpeg decoding the same file at the same scale in the same run.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColorSpace>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "jpeg/JpegEncoder.h"
#include "kit/pictures/Jpeg.h"
#include "kit/pictures/Placement.h"
#include "kit/pictures/PreparedPicture.h"
#include "support/Table.h"

namespace {

using velmora::kit::JpegPicture;
using velmora::kit::PreparedPicture;

constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
const QSize kPanel(1920, 1080);
// The image fills the panel inside its 1-pixel bevel.
const QSize kArea(kPanel.width() - 2, kPanel.height() - 2);

std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// Photograph-like content: broad colour fields, textures at several scales,
// hard-edged discs and fine grain, so that the entropy decoder has as much to
// do as in a real photograph (about 2 bits a pixel at quality 90).
void PaintRow(int y, unsigned char* row, const std::vector<float>& wave, int width) {
  const auto at = [&wave](long i) { return wave[static_cast<std::size_t>(i & 4095)]; };
  for (int x = 0; x < width; ++x) {
    const float broad = at(x / 3) * 0.5f + at(y / 2 + 900) * 0.5f;
    const float texture = at(x * 5 + y * 3) * at(x * 2 - y * 7 + 300);
    const float fine = at(x * 37 + y * 23) * 0.5f;
    const int cx = x % 500 - 250, cy = y % 500 - 250;
    const bool disc = cx * cx + cy * cy < 150 * 150 && ((x / 500 + y / 500) % 3 == 0);
    const float grain =
        static_cast<float>(Hash(static_cast<std::uint32_t>(y * width + x)) & 31) - 16;
    const float base =
        128 + 60 * broad + 30 * texture + 14 * fine + grain * 0.6f + (disc ? 40.0f : 0.0f);
    const float value[3] = {base + 40 * at(x / 7 + 200), base + 30 * at(y / 5 + 1200),
                            base - 50 * broad + 20 * at(x / 11 - y / 13)};
    for (int c = 0; c < 3; ++c) {
      row[x * 3 + c] =
          static_cast<unsigned char>(std::lround(std::fmin(255.f, std::fmax(0.f, value[c]))));
    }
  }
}

// A photograph of width × height, quality 90, with libjpeg's compressor.
std::vector<unsigned char> Photograph(int width, int height, bool progressive, bool fullChroma) {
  std::vector<float> wave(4096);
  for (std::size_t i = 0; i < wave.size(); ++i) {
    wave[i] = static_cast<float>(std::sin(static_cast<double>(i) * 2 * M_PI / 4096 * 7) *
                                 std::cos(static_cast<double>(i) * 2 * M_PI / 4096 * 3));
  }
  velmora::jpeg::JpegSettings settings;
  settings.width = width;
  settings.height = height;
  settings.quality = 90;
  settings.progressive = progressive;
  settings.fullChroma = fullChroma;
  const auto paint = [&wave, width](int y, unsigned char* row) { PaintRow(y, row, wave, width); };
  return velmora::jpeg::EncodeJpeg(settings, paint);
}

// Writes the 6000 × 4000 baseline JPEG.
void WritePicture(const std::string& path) {
  if (!velmora::jpeg::WriteBytes(path, Photograph(kPictureWidth, kPictureHeight, false, false))) {
    std::exit(1);
  }
}

// A marker segment put right after the start-of-image marker.
void Insert(std::vector<unsigned char>& jpeg, unsigned char marker,
            const std::vector<unsigned char>& payload) {
  const std::size_t length = payload.size() + 2;
  std::vector<unsigned char> segment = {0xFF, marker, static_cast<unsigned char>(length >> 8),
                                        static_cast<unsigned char>(length & 0xFF)};
  segment.insert(segment.end(), payload.begin(), payload.end());
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
}

// The same picture as a phone writes a portrait: EXIF orientation 6 (little-endian) and an
// Adobe RGB profile.
void Tag(std::vector<unsigned char>& jpeg) {
  const std::vector<unsigned char> exif = {'E', 'x', 'i', 'f', 0, 0,    'I',  'I', 42, 0, 8,
                                           0,   0,   0,   1,   0, 0x12, 0x01, 3,   0,  1, 0,
                                           0,   0,   6,   0,   0, 0,    0,    0,   0,  0};
  Insert(jpeg, 0xE1, exif);
  const QByteArray icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
  static constexpr char kName[] = "ICC_PROFILE";  // with its ending zero, then part 1 of 1
  std::vector<unsigned char> app2(sizeof kName + 2 + static_cast<std::size_t>(icc.size()));
  std::memcpy(app2.data(), kName, sizeof kName);
  app2[sizeof kName] = 1;
  app2[sizeof kName + 1] = 1;
  std::memcpy(app2.data() + sizeof kName + 2, icc.constData(),
              static_cast<std::size_t>(icc.size()));
  Insert(jpeg, 0xE2, app2);
}

// The wall-clock time of one run of djpeg over the file at scale eighths / 8, its
// output thrown away, in milliseconds; NAN when it cannot run.
double DjpegMillis(const std::string& path, int eighths) {
  const std::string scale = std::to_string(eighths) + "/8";
  const char* argv[] = {"djpeg",     "-scale",     scale.c_str(), "-outfile",
                        "/dev/null", path.c_str(), nullptr};
  QElapsedTimer timer;
  timer.start();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    return NAN;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return NAN;
  }
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double PrepareMillis(const std::string& path) {
  QElapsedTimer timer;
  timer.start();
  const PreparedPicture prepared = PreparedPicture::Prepare(path, kArea);
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  if (prepared.DecodeFailure() != 0 || prepared.Orientation() != 6 || !prepared.ColourConverted()) {
    std::fprintf(stderr, "%s was not prepared whole\n", path.c_str());
    std::exit(1);
  }
  return ms;
}

// Each camera picture prepared beside djpeg at the same scale, the two taking turns,
// the least of several runs of each.
void CameraPictureRows(const std::string& folder) {
  struct Picture {
    const char* figure;
    int width, height;
    bool progressive, fullChroma;
  };
  const Picture pictures[] = {
      {"Prepare 6000x4000 baseline (EXIF 6, Adobe RGB) for 1918x1078", 6000, 4000, false, false},
      {"Prepare 6000x4000 progressive (EXIF 6, Adobe RGB) for 1918x1078", 6000, 4000, true, false},
      {"Prepare 8000x6000 progressive 4:4:4 (EXIF 6, Adobe RGB) for 1918x1078", 8000, 6000, true,
       true},
  };
  for (const Picture& p : pictures) {
    std::vector<unsigned char> jpeg = Photograph(p.width, p.height, p.progressive, p.fullChroma);
    Tag(jpeg);
    const std::string path = folder + "/camera.jpg";
    if (!velmora::jpeg::WriteBytes(path, jpeg)) std::exit(1);
    // Upright the picture is height × width.
    const int eighths = velmora::kit::ChooseScale(p.height, p.width, kArea);
    double ours = INFINITY, djpeg = INFINITY;
    for (int run = 0; run < 7; ++run) {
      ours = std::min(ours, PrepareMillis(path));
      djpeg = std::min(djpeg, DjpegMillis(path, eighths));
    }
    const std::string baseline = "djpeg -scale " + std::to_string(eighths) + "/8: ";
    velmora::bench::AddRow(p.figure, velmora::bench::Millis(ours),
                           baseline + velmora::bench::Millis(djpeg), ours / djpeg,
                           "<= 1.2 x djpeg");
  }
}

// The flash as the panel paints it: its colour, then the picture in its place.
void Paint(QImage& panel, const PreparedPicture& prepared) {
  QPainter painter(&panel);
  painter.fillRect(panel.rect(), QColor(0x20, 0x30, 0x40));
  painter.drawImage(prepared.Placement().topLeft() + QPoint(1, 1), prepared.Image());
}

// The best of the repetitions: what the flash costs when nothing else
// competes for the processor.
double Least(const std::vector<double>& values) {
  return values.empty() ? NAN : *std::min_element(values.begin(), values.end());
}

// The least time of an iteration, in milliseconds: the processor time of the
// whole process (Qt scales with helper threads) and the wall-clock time.
struct Timing {
  double cpu = NAN;
  double wall = NAN;
};

// Keeps each benchmark's Timing by its name.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "least" &&
          !run.error_occurred) {
        timings_[run.run_name.function_name] = {run.GetAdjustedCPUTime(),
                                                run.GetAdjustedRealTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  Timing Of(const std::string& name) const {
    const auto found = timings_.find(name);
    return found == timings_.end() ? Timing{} : found->second;
  }

 private:
  std::map<std::string, Timing> timings_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  char folder[] = "/tmp/bench_jpeg.XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = std::string(folder) + "/6000x4000.jpg";
  WritePicture(path);
  std::printf("%s: %.1f MiB, decoded for %dx%d at %d/8\n", path.c_str(),
              static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0),
              kArea.width(), kArea.height(),
              velmora::kit::ChooseScale(kPictureWidth, kPictureHeight, kArea));

  QImage panel(kPanel, QImage::Format_RGB32);
  const PreparedPicture prepared = PreparedPicture::Prepare(path, kArea);
  const auto measured = [](benchmark::internal::Benchmark* benchmark, double seconds) {
    benchmark->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->MinTime(seconds)
        ->Repetitions(5)
        ->ComputeStatistics("least", Least)
        ->ReportAggregatesOnly(true);
  };

  const auto naiveDecode = [&](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(JpegPicture::LoadFromFile(path).DecodeFull());
  };
  const auto scaledDecode = [&](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(JpegPicture::LoadFromFile(path).Decode(kArea));
  };
  const auto changedFlash = [&](benchmark::State& state) {
    for (auto _ : state) Paint(panel, PreparedPicture::Prepare(path, kArea));
  };
  const auto preparedFlash = [&](benchmark::State& state) {
    for (auto _ : state) {
      if (!prepared.StillCurrent()) state.SkipWithError("the picture changed");
      Paint(panel, prepared);
    }
  };
  measured(benchmark::RegisterBenchmark("naive", naiveDecode), 0.5);
  measured(benchmark::RegisterBenchmark("scaled", scaledDecode), 0.5);
  measured(benchmark::RegisterBenchmark("changed", changedFlash), 0.5);
  measured(benchmark::RegisterBenchmark("prepared", preparedFlash), 0.1);

  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);

  // The ratios compare processor time, which other programs running at the
  // same time disturb least; the wall-clock time stands beside it.
  using velmora::bench::AddRow;
  using velmora::bench::Millis;
  const Timing naive = recorder.Of("naive");
  const auto text = [](Timing t) { return Millis(t.cpu) + " (wall " + Millis(t.wall) + ")"; };
  const auto row = [&](const char* figure, const char* name, const char* target) {
    const Timing ours = recorder.Of(name);
    AddRow(figure, text(ours), text(naive), ours.cpu / naive.cpu, target);
  };
  row("JPEG 6000x4000: naive full-size load + decode", "naive", "baseline");
  row("JPEG 6000x4000: load + scaled decode for 1918x1078", "scaled", "");
  row("Flash of a changed picture (load, scaled decode, fit, paint 1920x1080)", "changed",
      "<= 0.35 x naive");
  row("Flash of a prepared picture (stat, paint 1920x1080)", "prepared", "<= 5 ms");

  char cameraFolder[] = "/tmp/bench_jpeg.XXXXXX";
  if (!mkdtemp(cameraFolder)) {
    std::perror("mkdtemp");
    return 1;
  }
  CameraPictureRows(cameraFolder);
  std::filesystem::remove_all(cameraFolder);
  return 0;
}
