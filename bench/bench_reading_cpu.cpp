// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What an hour of reading costs the machine: the real program under Xvfb with openbox, in the
// Auto mode at 100 ms a line over a text of 2,000 lines, pictures on, its CPU time and the X
// server's over a minute, scaled to an hour; beside a bare Qt reader (helpers/bare_reader)
// measured the same way in the same run.

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/X11Session.h"
#include "jpeg/JpegEncoder.h"
#include "support/Table.h"

namespace {

using namespace velmora::e2e;

constexpr int kSeconds = 60;

// The CPU seconds a process has used so far.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return NAN;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
  }
  return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The X server of the display ":N": the Xvfb whose arguments name it.
std::optional<pid_t> ServerOf(const std::string& display) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream cmdline(entry.path() / "cmdline");
    std::string text((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::string arg;
    std::istringstream split(text);
    while (std::getline(split, arg, '\0')) args.push_back(arg);
    if (args.size() >= 2 && args[0].find("Xvfb") != std::string::npos && args[1] == display) {
      return pid_t(std::stoi(name));
    }
  }
  return std::nullopt;
}

struct Cost {
  double program = NAN;
  double server = NAN;
};

// The CPU time of `pid` and of the X server over the minute, once it has run for a while.
Cost Measure(pid_t pid, pid_t server) {
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const double p0 = CpuSeconds(pid), s0 = CpuSeconds(server);
  std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
  return {CpuSeconds(pid) - p0, CpuSeconds(server) - s0};
}

}  // namespace

int main() {
  using velmora::bench::AddRow;
  const std::string figure =
      "CPU seconds per hour of reading, program + X server (100 ms a line, pictures on)";
  std::string problem;
  bool noServer = false;
  Desktop desktop;
  desktop.screens = {QSize(1920, 1080)};
  const auto session = X11Session::Start(problem, noServer, desktop);
  const auto server = session ? ServerOf(session->Display()) : std::nullopt;
  if (!session || !server) {
    AddRow(figure, "skipped: " + (session ? std::string("no X server found") : problem), "", NAN,
           "<= 1.0 x");
    return 0;
  }
  const ProgramFolder folder(VELMORA_PROGRAM_DIR "/Velmora");
  folder.WriteFile("Config.ini",
                   "[options]\r\nfonecolor=65535\r\nmanShowing=1\r\nDelay=10\r\n"
                   "[font]\r\ncolor=8421504\r\n");
  std::filesystem::create_directories(folder.Path() + "/mandals");
  for (int n : {1, 2}) {
    velmora::jpeg::JpegSettings settings;
    settings.width = 800;
    settings.height = 800;
    velmora::jpeg::WriteBytes(folder.Path() + "/mandals/" + std::to_string(n) + ".jpg",
                              velmora::jpeg::EncodeJpeg(settings, [n](int y, unsigned char* row) {
                                for (int x = 0; x < 800; ++x) {
                                  unsigned char* rgb = row + 3 * static_cast<std::ptrdiff_t>(x);
                                  rgb[0] = static_cast<unsigned char>((x * n + y) & 0xff);
                                  rgb[1] = static_cast<unsigned char>((x ^ y) & 0xff);
                                  rgb[2] = static_cast<unsigned char>(y & 0xff);
                                }
                              }));
  }
  std::string text;
  for (int i = 1; i <= 2000; ++i) {
    text += "Line " + std::to_string(i) + " of the text, a sentence of a book read aloud\r\n";
  }
  const std::string path = folder.WriteText("book.txt", text);

  Cost ours;
  {
    ChildProcess program = session->StartProgram(folder);
    const auto settings = session->FindWindow("^Velmora$");
    if (!settings) {
      AddRow(figure, "skipped: the settings window never showed", "", NAN, "<= 1.0 x");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Auto, then "Старт", from the keyboard, as the end-to-end tests do.
    std::vector<std::string> keys(8, "Tab");
    keys.insert(keys.end(), {"Up", "space"});
    session->Keys(*settings, keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    keys.assign(5, "shift+Tab");
    keys.emplace_back("Return");
    session->Keys(*settings, keys);
    if (!session->FindWindow(path)) {
      AddRow(figure, "skipped: the display window never showed", "", NAN, "<= 1.0 x");
      return 1;
    }
    ours = Measure(program.Pid(), *server);
  }
  Cost bare;
  {
    ChildProcess reader =
        session->Launch({VELMORA_BARE_READER, path}, "/", folder.LogPath() + ".bare");
    if (!session->FindWindow("^bare reader$")) {
      AddRow(figure, "skipped: the bare reader never showed", "", NAN, "<= 1.0 x");
      return 1;
    }
    bare = Measure(reader.Pid(), *server);
  }
  const double scale = 3600.0 / kSeconds;
  const auto seconds = [&](const Cost& c) {
    char out[96];
    std::snprintf(out, sizeof out, "%.0f s (%.0f + %.0f)", (c.program + c.server) * scale,
                  c.program * scale, c.server * scale);
    return std::string(out);
  };
  AddRow(figure, seconds(ours), seconds(bare),
         (ours.program + ours.server) / (bare.program + bare.server), "<= 1.0 x");
  return 0;
}
