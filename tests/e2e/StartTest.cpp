// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The real program's start, under Xvfb: one program a program folder (a second start brings the
// first one's settings window to the front and ends; a crash leaves nothing in the way; another
// folder is another program's), and a copy whose installed program is gone saying so.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "e2e/X11Session.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;

class Start : public testing::Test {
 protected:
  void SetUp() override {
    std::string problem;
    bool noServer = false;
    session_ = X11Session::Start(problem, noServer);
    if (!session_ && noServer) GTEST_SKIP() << problem;
    ASSERT_TRUE(session_) << problem;
  }

  std::unique_ptr<ProgramFolder> NewFolder(const std::string& name) const {
    auto folder = std::make_unique<ProgramFolder>(VELMORA_PROGRAM_DIR "/Velmora", name);
    folder->WriteFile("Config.ini", "[options]\r\nfonecolor=65535\r\n");
    return folder;
  }

  // The settings windows showing now.
  std::vector<WindowId> SettingsWindows() const { return session_->FindWindows("^Velmora$"); }

  // Starts the program in the folder and waits for a new settings window; returns it.
  std::optional<WindowId> StartIn(const ProgramFolder& folder, ChildProcess& program) const {
    const std::vector<WindowId> before = SettingsWindows();
    program = session_->StartProgram(folder);
    return session_->WaitForWindow([&](WindowId window) {
      return session_->WindowName(window) == "Velmora" &&
             std::find(before.begin(), before.end(), window) == before.end();
    });
  }

  std::unique_ptr<X11Session> session_;
};

TEST_F(Start, ASecondStartOnTheFolderBringsTheFirstToTheFrontAndEnds) {
  const auto folder = NewFolder("program");
  const auto other = NewFolder("other");
  ChildProcess first, beside;
  const auto settings = StartIn(*folder, first);
  ASSERT_TRUE(settings);
  // A program on another folder is a program of its own; its window takes the focus.
  const auto otherSettings = StartIn(*other, beside);
  ASSERT_TRUE(otherSettings) << "a program on another folder did not start";
  ASSERT_TRUE(session_->Activate(*otherSettings));

  ChildProcess second = session_->StartProgram(*folder);
  EXPECT_EQ(second.WaitExit(), 0) << "the second start did not end";
  EXPECT_TRUE(WaitUntil([&] { return session_->ActiveWindow() == settings; }))
      << "the first program's settings window did not come to the front";
  EXPECT_EQ(SettingsWindows().size(), 2u);
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(beside.Running());
}

TEST_F(Start, AfterACrashTheNextStartRunsNormally) {
  const auto folder = NewFolder("program");
  ChildProcess first;
  const auto settings = StartIn(*folder, first);
  ASSERT_TRUE(settings);
  ::kill(first.Pid(), SIGKILL);
  ASSERT_TRUE(first.WaitExit());
  ASSERT_TRUE(session_->WaitGone(*settings));

  ChildProcess again;
  EXPECT_TRUE(StartIn(*folder, again)) << "no settings window after the crash";
  EXPECT_TRUE(again.Running());
}

TEST_F(Start, ACopyWhoseInstalledProgramIsGoneSaysSoAndEnds) {
  const auto folder = NewFolder("program");
  fs::remove_all(folder->Path() + "/mandals");
  fs::create_directory_symlink("/usr/lib/velmora-removed/mandals", folder->Path() + "/mandals");
  ChildProcess program = session_->StartProgram(*folder);
  const auto notice = session_->FindWindow("^Velmora$");
  ASSERT_TRUE(notice) << "no window told of the missing installation";
  // A message box, not the settings window.
  EXPECT_NE(session_->Geometry(*notice).size(), QSize(292, 242));
  ASSERT_TRUE(session_->Keys(*notice, {"Return"}));
  EXPECT_EQ(program.WaitExit(), 5);
  EXPECT_EQ(folder->ReadFile("Config.ini").value_or(""), "[options]\r\nfonecolor=65535\r\n");
}

}  // namespace
}  // namespace velmora::e2e
