// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What widget tests drive the program with: a manual clock, a scripted random
// draw, scripted dialogs, a screen of a fixed resolution and a report that
// records instead of showing, in a program folder of the test's own.

#include <gtest/gtest.h>

#include <QLocale>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/forms/Application.h"
#include "kit/forms/Seams.h"
#include "kit/time/ManualClock.h"

namespace velmora::test {

// Records every report; a test closes the open box when it likes.
class RecordingPresenter final : public kit::ReportPresenter {
 public:
  struct Box {
    QString title;
    QString text;
    int repeats = 0;
    QString alternative;  // the second button's caption; empty when OK is alone
  };
  void Open(const QString& title, const QString& text, const QString& alternative,
            std::function<void(kit::ReportButton)> closed) override;
  void SetRepeats(int repeats) override;
  // Dismisses the open box, as the user's OK does.
  void CloseBox() { Press(kit::ReportButton::Ok); }
  // Dismisses the open box with its second button.
  void ChooseAlternative() { Press(kit::ReportButton::Alternative); }
  bool IsOpen() const { return bool(closed_); }

  std::vector<Box> boxes;

 private:
  void Press(kit::ReportButton button);

  std::function<void(kit::ReportButton)> closed_;
};

// Hands out the numbers a test queued, then 0.
class ScriptedRandom final : public kit::RandomSource {
 public:
  int Draw(int n) override;
  std::deque<int> next;
  std::vector<int> asked;  // the n of every draw
};

// Plays the user in the dialogs with the answers a test queued; a dialog
// with no answer queued is cancelled.
class ScriptedDialogs final : public kit::DialogDriver {
 public:
  bool ExecuteOpen(kit::TOpenDialog& dialog) override;
  bool ExecuteFont(kit::TFontDialog& dialog) override;
  std::optional<kit::TColor> ExecuteColor(kit::TColor initial) override;

  std::deque<std::function<bool(kit::TOpenDialog&)>> open;
  std::deque<std::function<bool(kit::TFontDialog&)>> font;
  std::deque<std::optional<kit::TColor>> color;
  int opened = 0;
};

// A screen of the resolution a test sets.
class FixedScreen final : public kit::ScreenMetrics {
 public:
  explicit FixedScreen(int ppi) : ppi(ppi) {}
  int PixelsPerInch() const override { return ppi; }
  int ppi;
};

// A temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // The path, ending with a separator.
  const std::string& Path() const { return path_; }
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const;
  std::string MakeFolder(const std::string& name) const;

 private:
  std::string path_;
};

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Whether this process maps the file at `path`, as the system lists its mappings.
bool MapsFile(const std::string& path);

// Puts the process back in the directory it was in; the program's listing
// moves it into the reading folder.
class KeepCurrentDirectory {
 public:
  KeepCurrentDirectory();
  ~KeepCurrentDirectory();
  KeepCurrentDirectory(const KeepCurrentDirectory&) = delete;
  KeepCurrentDirectory& operator=(const KeepCurrentDirectory&) = delete;

 private:
  std::string saved_;
};

// An application on the manual clock with scripted seams. Windows are made by
// the test (MakeWindows) once it has put files into the program folder.
class AppFixture : public testing::Test {
 public:
  // Deletes both windows, the display first, and forgets them; open to tests
  // that make the windows without this fixture.
  static void DeleteWindows();

 protected:
  using Lines = std::vector<std::string>;

  AppFixture() : AppFixture(QLocale()) {}
  // An application that speaks the language of `locale`.
  explicit AppFixture(const QLocale& locale);
  ~AppFixture() override;

  // Makes both windows as the program entry does.
  void MakeWindows();
  // Clicks Start in the settings window.
  void Start();
  // Picks a reading mode: 0 Auto, 1 Manual.
  void SetMode(int index);
  // Picks "Custom..." in the dropped-down colour list, as the user does.
  void PickCustomColour();
  // The captions the text label shows over the next `ticks` line ticks.
  Lines Shown(int ticks);
  // The index of the line the presentation shows next.
  int Index() const;
  // Runs picture ticks until the next one draws `r`.
  void PictureTick(int r);
  // A picture on show in the place of the text.
  bool Flashing() const;
  // Writes a text into the program's reading folder; returns its full path.
  std::string WriteText(const std::string& name, const std::string& bytes);
  // Lets the event loop deliver what is pending (shows, resizes, paints).
  static void ProcessEvents();
  std::vector<std::string> ReportTexts() const;

  TempFolder folder;
  kit::ManualClock* clock = nullptr;
  ScriptedRandom* random = nullptr;
  RecordingPresenter* report = nullptr;
  ScriptedDialogs* dialogs = nullptr;
  FixedScreen* screen = nullptr;  // at 96 pixels per inch
  std::unique_ptr<kit::TApplication> app;

 private:
  KeepCurrentDirectory keepCwd_;
};

}  // namespace velmora::test
