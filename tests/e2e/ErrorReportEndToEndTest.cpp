// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The real error box under a window manager: shown above the program's windows, even when it
// comes before the settings window does; closed to nothing but its own buttons while it is up;
// and the way out of a close that can never save.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/X11Session.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// The pictures are off, so that no flash can come between a click and what it should do.
const char kSettings[] = "[options]\r\nmanShowing=0\r\n";
// In the settings window's client coordinates: the check box "Показывать мандалы", the
// reading mode "Auto" and "Старт".
const QPoint kCheckBox(100, 74);
const QPoint kAutoItem(20, 206);
const QPoint kStartButton(144, 228);

class ErrorReportEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    std::string problem;
    bool noServer = false;
    session_ = X11Session::Start(problem, noServer);
    if (!session_ && noServer) GTEST_SKIP() << problem;
    ASSERT_TRUE(session_) << problem;
    folder_ = std::make_unique<ProgramFolder>(VELMORA_PROGRAM_DIR "/Velmora");
    folder_->WriteFile("Config.ini", kSettings);
  }

  void TearDown() override {
    if (!HasFailure() || !session_) return;
    std::cerr << "windows, bottom first:";
    for (const WindowId window : session_->Stacking()) {
      std::cerr << " " << window << " \"" << session_->WindowName(window) << "\"";
    }
    std::cerr << "\n";
  }

  // The program's windows that the window manager shows now.
  std::vector<WindowId> ProgramWindows() const {
    std::vector<WindowId> windows;
    for (const WindowId window : session_->Stacking()) {
      if (session_->WindowPid(window) == program_.Pid()) windows.push_back(window);
    }
    return windows;
  }

  // Waits for a shown window of the program, the error box (transient for another) or not.
  WindowId WaitForProgramWindow(bool box) const {
    const auto found = session_->WaitForWindow([&](WindowId window) {
      return session_->WindowPid(window) == program_.Pid() &&
             session_->TransientFor(window).has_value() == box;
    });
    EXPECT_TRUE(found) << (box ? "no error box showed" : "no window of the program showed");
    return found.value_or(0);
  }

  void WaitForBox() {
    box_ = WaitForProgramWindow(true);
    ASSERT_NE(box_, 0u);
  }

  // Whether the box is the active window, at the top of the stack.
  bool BoxOnTop() const {
    const auto stack = session_->Stacking();
    return !stack.empty() && stack.back() == box_ && session_->ActiveWindow() == box_;
  }

  // Clicks the left button at a point of the settings window as it lies on the screen now,
  // with no window activated first: what a user's click there does with the box up.
  bool ClickThrough(QPoint at) const {
    const QPoint screen = session_->Geometry(settings_).topLeft() + at;
    return session_
        ->Run({"xdotool", "mousemove", std::to_string(screen.x()), std::to_string(screen.y()),
               "click", "1"})
        .Ok();
  }

  std::unique_ptr<X11Session> session_;
  std::unique_ptr<ProgramFolder> folder_;
  ChildProcess program_;
  WindowId settings_ = 0;
  WindowId box_ = 0;
};

// Without the reading folder the listing fails while the settings window is created, before it
// shows: the box comes first, and must stay above the settings window when that appears.
TEST_F(ErrorReportEndToEnd, AReportAtStartStaysAboveTheSettingsWindowAndBlocksIt) {
  fs::remove_all(folder_->Path() + "/To_read");
  program_ = session_->StartProgram(*folder_);
  ASSERT_TRUE(program_.Valid());
  settings_ = WaitForProgramWindow(false);
  ASSERT_NE(settings_, 0u);
  ASSERT_NO_FATAL_FAILURE(WaitForBox());
  EXPECT_TRUE(WaitUntil([&] { return BoxOnTop(); })) << "the box is not above the settings window";

  // A click on the check box does nothing while the box is up, wherever the box lies; the
  // box stays on top.
  const QRect checkBox(session_->Geometry(settings_).topLeft() + kCheckBox, QSize(1, 1));
  if (session_->Geometry(box_).intersects(checkBox.adjusted(-40, -40, 40, 40))) {
    ASSERT_TRUE(session_->Run({"xdotool", "windowmove", std::to_string(box_), "700", "520"}).Ok());
    ASSERT_TRUE(WaitUntil([&] { return !session_->Geometry(box_).intersects(checkBox); }));
  }
  ASSERT_TRUE(ClickThrough(kCheckBox));
  EXPECT_TRUE(WaitUntil([&] { return BoxOnTop(); })) << "the click put the box behind";

  // Enter closes the box; the same click then checks the box, once.
  ASSERT_TRUE(session_->Keys(box_, {"Return"}));
  ASSERT_TRUE(session_->WaitGone(box_));
  ASSERT_TRUE(session_->Click(settings_, kCheckBox));
  ASSERT_TRUE(session_->Keys(settings_, {"alt+F4"}));
  EXPECT_EQ(program_.WaitExit(), 0);
  EXPECT_THAT(folder_->ReadFile("Config.ini").value_or(""), HasSubstr("manShowing=1"));
}

// An Auto run with no text in the reading folder shows the display window and then reports:
// the box must come above the display, which covers the settings window it belongs to, stay
// there when the display is clicked, and keep the display from closing.
TEST_F(ErrorReportEndToEnd, AReportOverTheDisplayWindowStaysInFrontAndKeepsItOpen) {
  // The line timer, which would report again at every tick, does not tick within the test.
  folder_->WriteFile("Config.ini", "[options]\r\nmanShowing=0\r\nDelay=60000\r\n");
  program_ = session_->StartProgram(*folder_);
  ASSERT_TRUE(program_.Valid());
  const auto settings = session_->FindWindow("^Velmora$");
  ASSERT_TRUE(settings) << "no settings window appeared";
  settings_ = *settings;
  ASSERT_TRUE(session_->Click(settings_, kAutoItem));
  ASSERT_TRUE(session_->Click(settings_, kStartButton));
  const auto display = session_->WaitForWindow([&](WindowId window) {
    return window != settings_ && session_->WindowPid(window) == program_.Pid() &&
           !session_->TransientFor(window);
  });
  ASSERT_TRUE(display) << "\"Старт\" opened no display window";
  ASSERT_NO_FATAL_FAILURE(WaitForBox());
  EXPECT_TRUE(WaitUntil([&] { return BoxOnTop(); })) << "the box is not above the display";

  // The window manager raises the display at a click; the box comes back above it.
  const QRect screen = session_->Geometry(*display);
  ASSERT_TRUE(session_
                  ->Run({"xdotool", "mousemove", std::to_string(screen.center().x()),
                         std::to_string(screen.top() + 40), "click", "1"})
                  .Ok());
  EXPECT_TRUE(WaitUntil([&] { return BoxOnTop(); })) << "the click left the box behind";

  // The display's close box does nothing while the box is up; once it is closed, it does.
  session_->RequestClose(*display);
  ASSERT_TRUE(session_->Keys(box_, {"Return"}));
  ASSERT_TRUE(session_->WaitGone(box_));
  EXPECT_TRUE(session_->IsShown(*display)) << "the display closed while the box was up";
  session_->RequestClose(*display);
  EXPECT_TRUE(session_->WaitGone(*display));
  EXPECT_TRUE(program_.Running());
}

// A settings file that is a folder can never be written: every close is refused and reported,
// and the report offers to end the program without saving.
TEST_F(ErrorReportEndToEnd, ARefusedCloseCanEndTheProgramWithoutSaving) {
  fs::remove(folder_->Path() + "/Config.ini");
  fs::create_directory(folder_->Path() + "/Config.ini");
  program_ = session_->StartProgram(*folder_);
  ASSERT_TRUE(program_.Valid());
  const auto settings = session_->FindWindow("^Velmora$");
  ASSERT_TRUE(settings) << "no settings window appeared";
  settings_ = *settings;

  // OK keeps the window open.
  ASSERT_TRUE(session_->Keys(settings_, {"alt+F4"}));
  ASSERT_NO_FATAL_FAILURE(WaitForBox());
  EXPECT_TRUE(WaitUntil([&] { return BoxOnTop(); })) << "the box is not above the settings window";
  ASSERT_TRUE(session_->Keys(box_, {"Return"}));
  ASSERT_TRUE(session_->WaitGone(box_));
  EXPECT_TRUE(program_.Running());
  EXPECT_EQ(ProgramWindows(), std::vector<WindowId>{settings_});

  // The other button ends the program, and the folder stays as it was.
  ASSERT_TRUE(session_->Keys(settings_, {"alt+F4"}));
  ASSERT_NO_FATAL_FAILURE(WaitForBox());
  ASSERT_TRUE(session_->Keys(box_, {"Tab", "space"}));
  EXPECT_EQ(program_.WaitExit(), 0);
  EXPECT_TRUE(fs::is_directory(folder_->Path() + "/Config.ini"));
  EXPECT_TRUE(fs::is_empty(folder_->Path() + "/Config.ini"));
}

}  // namespace
}  // namespace velmora::e2e
