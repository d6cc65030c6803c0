// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The run start and the line presenter, on the manual clock.

#include <gtest/gtest.h>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include <string>
#include <vector>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "support/Harness.h"

namespace velmora {
namespace {

class PresenterTest : public test::AppFixture {};

TEST_F(PresenterTest, ManualTextsCycleThroughTheirLines) {
  struct Case {
    const char* text;
    Lines shown;
  };
  const Case cases[] = {
      {"one\r\ntwo\r\nthree\r\n", {"one", "two", "three", "one", "two"}},
      {"only", {"only", "only", "only"}},
      {"", {"", "", ""}},
      {"a\r\n\r\nb", {"a", "", "b", "a"}},
  };
  MakeWindows();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Form1->Memo1->Lines().SetText(c.text);
    Start();
    EXPECT_EQ(Shown(int(c.shown.size())), c.shown);
    Form2->Close();
    EXPECT_EQ(Index(), 0);
  }
}

TEST_F(PresenterTest, RunStartShowsTheDisplayInTheSamplesColourAndFontAtThePace) {
  MakeWindows();
  Form1->Label2->SetColor(kit::clTeal);
  Form1->SpinEdit1->SetValue(25);
  Start();
  EXPECT_TRUE(Form2->isVisible());
  EXPECT_EQ(Form2->Panel1->Color(), kit::clTeal);
  EXPECT_EQ(Form2->Panel1->Font(), Form1->Label2->Font());
  EXPECT_EQ(Form2->Label1->Font(), Form1->Label2->Font());
  EXPECT_EQ(Form2->Timer1->Interval(), 250u);
  EXPECT_TRUE(Form2->Timer1->Enabled());
  EXPECT_EQ(Form2->Caption(), "");
  EXPECT_EQ(Form2->Label1->Caption(), "Label1");  // until the first tick
  // Maximised on the tests' 1920 × 1080 screen, the label spans the panel's
  // width from two fifths of its height (432) down to its bottom.
  ASSERT_EQ(Form2->Panel1->Widget().size(), QSize(1920, 1080));
  EXPECT_EQ(Form2->Label1->Widget().geometry(), QRect(0, 432, 1920, 648));
}

TEST_F(PresenterTest, APaceOutsideTheUsefulRangeBecomesTheUnsignedProductWithTen) {
  struct Case {
    int delay;
    std::uint32_t interval;
  };
  const Case cases[] = {
      {-7, 4294967226u},          // 2^32 − 70
      {2147483647, 4294967286u},  // 21474836470 − 5 × 2^32
      {-2147483647 - 1, 0u},      // 2^31 × 10 wraps to 0: no ticks at all
      {429496730, 4u},            // 4294967300 − 2^32
  };
  MakeWindows();
  Form1->Memo1->Lines().SetText("one\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    Form1->SpinEdit1->SetValue(c.delay);
    Start();
    EXPECT_EQ(Form2->Timer1->Interval(), c.interval);
    EXPECT_TRUE(Form2->Timer1->Enabled());
  }
  // Four milliseconds it is.
  clock->Advance(4);
  EXPECT_EQ(Form2->Label1->Caption(), "one");
}

TEST_F(PresenterTest, TheLabelIsLaidOutFromThePanelAsItIsAtTheRunStart) {
  MakeWindows();
  Start();
  ProcessEvents();
  Form2->SetWindowState(kit::TWindowState::wsNormal);
  // Two fifths in whole numbers, rounded down: 703 × 2 = 1406 and 704 × 2 = 1408 both give 281
  // (not 280, as 703 div 5 × 2 would, nor 282, as rounding 281.6 would), and 1079 gives 431.
  const std::pair<int, QRect> cases[] = {{700, QRect(0, 280, 500, 420)},
                                         {701, QRect(0, 280, 500, 421)},
                                         {703, QRect(0, 281, 500, 422)},
                                         {704, QRect(0, 281, 500, 423)},
                                         {1079, QRect(0, 431, 500, 648)}};
  for (const auto& [height, expected] : cases) {
    Form2->resize(500, height);
    ProcessEvents();
    ASSERT_EQ(Form2->Panel1->Height(), height);
    Start();
    EXPECT_EQ(Form2->Label1->Widget().geometry(), expected);
  }
  // Resizing without a run start leaves the label where it was.
  Form2->resize(400, 300);
  ProcessEvents();
  EXPECT_EQ(Form2->Label1->Widget().geometry(), (QRect(0, 431, 500, 648)));
}

// A window manager gives a shown window its size in its own time, before it maps the window: the
// maximised size at the first showing, and the maximised size again after the window was closed
// in full screen. The offscreen platform maximises at once; the test resizes the window after
// the run start and before the window is exposed, as a window manager does.
TEST_F(PresenterTest, TheLabelFollowsTheSizeTheShowingGivesAndNoLaterResize) {
  MakeWindows();
  const auto placedForPanel = [] {
    const int height = Form2->Panel1->Height();
    const int top = height * 2 / 5;
    return QRect(0, top, Form2->Panel1->Width(), height - top);
  };
  for (const bool fromFullScreen : {false, true}) {
    SCOPED_TRACE(fromFullScreen ? "shown again after a close in full screen" : "first showing");
    if (fromFullScreen) {
      Form2->SetFullScreen(true);
      ProcessEvents();
      Form2->Close();
    }
    Start();
    ASSERT_FALSE(Form2->windowHandle()->isExposed());
    Form2->resize(1280, 781);
    EXPECT_EQ(Form2->Label1->Widget().geometry(), QRect(0, 312, 1280, 469));
    ProcessEvents();
    ASSERT_TRUE(Form2->windowHandle()->isExposed());
    const QRect placed = Form2->Label1->Widget().geometry();
    EXPECT_EQ(placed, placedForPanel());
    // Exposed, the window is the user's: resizing it leaves the label where it is.
    Form2->SetWindowState(kit::TWindowState::wsNormal);
    Form2->resize(900, 500);
    ProcessEvents();
    ASSERT_EQ(Form2->Panel1->Height(), 500);
    EXPECT_EQ(Form2->Label1->Widget().geometry(), placed);
    Form2->SetWindowState(kit::TWindowState::wsMaximized);
    ProcessEvents();
  }
}

TEST_F(PresenterTest, AutoRunsPresentARandomTextOfTheReadingFolderReadAtEveryTick) {
  WriteText("a.txt", "a1\r\na2\r\na3\r\n");
  const std::string b = WriteText("b.txt", "b1\r\nb2\r\nb3\r\nb4\r\n");
  MakeWindows();
  SetMode(0);
  random->next = {1};
  Start();
  EXPECT_EQ(random->asked, std::vector<int>{2});
  EXPECT_EQ(Form2->Caption(), b);
  EXPECT_EQ(Shown(2), (Lines{"b1", "b2"}));

  // The file is read at every tick: a change shows at the next one.
  WriteText("b.txt", "B1\r\nB2\r\nB3\r\nB4\r\n");
  EXPECT_EQ(Shown(1), (Lines{"B3"}));

  // A second run start picks anew but does not rewind.
  random->next = {0};
  Start();
  EXPECT_EQ(Form2->Caption(), folder.Path() + "To_read/a.txt");
  // Index 3 is past a.txt's end: no line there, then back to the start.
  EXPECT_EQ(Shown(2), (Lines{"", "a1"}));
}

TEST_F(PresenterTest, ModeSwitchesDuringARunTakeEffectAtTheNextTick) {
  const std::string a = WriteText("a.txt", "a1\r\na2\r\na3\r\n");
  const std::string manual = folder.Write("manual.txt", "m1\r\nm2\r\nm3\r\n");
  MakeWindows();
  dialogs->open.emplace_back([&](kit::TOpenDialog& dialog) { return dialog.Confirm(manual); });
  Form1->BitBtn1->click();
  Start();
  EXPECT_EQ(Form2->Caption(), manual);
  EXPECT_EQ(Shown(1), (Lines{"m1"}));

  // To Auto: the tick reloads the file the caption names, the manual one.
  SetMode(0);
  WriteText("a.txt", "changed\r\n");
  EXPECT_EQ(Shown(1), (Lines{"m2"}));
  // A real Auto run start reads the reading folder's text.
  Start();
  EXPECT_EQ(Form2->Caption(), a);
  EXPECT_EQ(Shown(2), (Lines{"", "changed"}));
  // Back to Manual: the store as last loaded.
  SetMode(1);
  EXPECT_EQ(Shown(2), (Lines{"changed", "changed"}));
}

TEST_F(PresenterTest, ToAutoAfterAnotherFileWasConfirmedTheCaptionStillNamesTheRunsFile) {
  const std::string first = folder.Write("first.txt", "f1\r\nf2\r\nf3\r\nf4\r\n");
  const std::string second = folder.Write("second.txt", "s1\r\ns2\r\ns3\r\ns4\r\n");
  MakeWindows();
  dialogs->open.emplace_back([&](kit::TOpenDialog& dialog) { return dialog.Confirm(first); });
  Form1->BitBtn1->click();
  Start();
  EXPECT_EQ(Shown(1), (Lines{"f1"}));
  // Confirmed during the run: the store changes at once, the caption does not.
  dialogs->open.emplace_back([&](kit::TOpenDialog& dialog) { return dialog.Confirm(second); });
  Form1->BitBtn1->click();
  EXPECT_EQ(Form2->Caption(), first);
  EXPECT_EQ(Shown(1), (Lines{"s2"}));
  // To Auto: the ticks read the file the caption names, the run's first one.
  SetMode(0);
  EXPECT_EQ(Shown(2), (Lines{"f3", "f4"}));
  EXPECT_EQ(Form2->Caption(), first);
  EXPECT_EQ(Form1->Memo1->Lines().Line(0), "f1");
}

TEST_F(PresenterTest, AManualRunAfterAnAutoRunWithNoFileConfirmedShowsTheAutoText) {
  const std::string a = WriteText("a.txt", "a1\r\na2\r\na3\r\n");
  MakeWindows();
  SetMode(0);
  Start();
  EXPECT_EQ(Form2->Caption(), a);
  EXPECT_EQ(Shown(1), (Lines{"a1"}));
  Form2->Close();
  SetMode(1);
  Start();
  // The caption is the open dialog's file name, empty; the lines are the
  // Auto text, as the store last loaded it.
  EXPECT_EQ(Form2->Caption(), "");
  EXPECT_EQ(Shown(4), (Lines{"a1", "a2", "a3", "a1"}));
  EXPECT_TRUE(ReportTexts().empty());
}

TEST_F(PresenterTest, ChoicesChangedDuringARunWaitForTheNextRunStart) {
  MakeWindows();
  Form1->Memo1->Lines().SetText("one\r\ntwo\r\nthree\r\n");
  Form1->CheckBox1->SetChecked(false);
  Start();
  const kit::TFont fontBefore = Form2->Panel1->Font();
  const kit::TColor colourBefore = Form2->Panel1->Color();

  // The user picks a colour in the list, applies a font, sets the pace and checks the box.
  Form1->ColorBox1->setFocus();
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(Form1->ColorBox1, &down);
  ASSERT_EQ(Form1->Label2->Color(), kit::clMaroon);
  dialogs->font.emplace_back([](kit::TFontDialog& dialog) {
    kit::FontChoice choice;
    choice.face = "Liberation Serif";
    choice.height = -40;
    choice.color = kit::clYellow;
    dialog.Apply(choice);
    return true;
  });
  Form1->BitBtn2->click();
  ASSERT_EQ(Form1->Label2->Font().Name(), "Liberation Serif");
  Form1->SpinEdit1->SetValue(50);
  Form1->CheckBox1->SetChecked(true);

  // The display goes on as the run start set it.
  EXPECT_EQ(Form2->Panel1->Color(), colourBefore);
  EXPECT_EQ(Form2->Panel1->Font(), fontBefore);
  EXPECT_EQ(Form2->Label1->Font(), fontBefore);
  EXPECT_EQ(Form2->Timer1->Interval(), 100u);
  EXPECT_FALSE(Form2->Timer2->Enabled());
  EXPECT_EQ(Shown(2), (Lines{"one", "two"}));

  Start();
  EXPECT_EQ(Form2->Panel1->Color(), kit::clMaroon);
  EXPECT_EQ(Form2->Panel1->Font().Name(), "Liberation Serif");
  EXPECT_EQ(Form2->Label1->Font().Color(), kit::clYellow);
  EXPECT_EQ(Form2->Timer1->Interval(), 500u);
  EXPECT_TRUE(Form2->Timer2->Enabled());
}

TEST_F(PresenterTest, AShorterTextStartsAgainFromTheFirstLine) {
  MakeWindows();
  Form1->Memo1->Lines().SetText("1\r\n2\r\n3\r\n4\r\n5\r\n");
  Start();
  EXPECT_EQ(Shown(4), (Lines{"1", "2", "3", "4"}));
  Form1->Memo1->Lines().SetText("x\r\ny\r\n");
  // The index (4) lies past the new text's end: the next line shown is empty
  // (there is none at 4), and then the presentation starts over.
  EXPECT_EQ(Shown(4), (Lines{"", "x", "y", "x"}));
}

TEST_F(PresenterTest, PaceZeroNeverTicks) {
  MakeWindows();
  Form1->Memo1->Lines().SetText("one\r\n");
  Form1->SpinEdit1->SetValue(0);
  Start();
  EXPECT_TRUE(Form2->isVisible());
  clock->Advance(60'000);
  EXPECT_EQ(Form2->Label1->Caption(), "Label1");
}

TEST_F(PresenterTest, ARunStartThatChangesNothingLeavesTheCountdownRunning) {
  MakeWindows();
  Form1->Memo1->Lines().SetText("one\r\ntwo\r\n");
  Start();
  clock->Advance(60);
  Start();
  clock->Advance(40);
  EXPECT_EQ(Form2->Label1->Caption(), "one");
  // A new pace restarts the countdown from the run start.
  clock->Advance(60);
  Form1->SpinEdit1->SetValue(5);
  Start();
  clock->Advance(40);
  EXPECT_EQ(Form2->Label1->Caption(), "one");
  clock->Advance(10);
  EXPECT_EQ(Form2->Label1->Caption(), "two");
}

TEST_F(PresenterTest, ClosingTheDisplayStopsAndRewinds) {
  MakeWindows();
  Form1->Memo1->Lines().SetText("one\r\ntwo\r\nthree\r\n");
  Start();
  Shown(2);
  Form2->Close();
  EXPECT_FALSE(Form2->Timer1->Enabled());
  EXPECT_EQ(Index(), 0);
  clock->Advance(1000);
  EXPECT_EQ(Form2->Label1->Caption(), "two");
  Start();
  EXPECT_EQ(Shown(1), (Lines{"one"}));
}

TEST_F(PresenterTest, AFailingAutoLoadIsReportedAtEveryTickAndLeavesTheIndex) {
  const std::string a = WriteText("a.txt", "a1\r\na2\r\na3\r\n");
  MakeWindows();
  SetMode(0);
  Start();
  Shown(1);
  std::filesystem::remove(a);
  EXPECT_EQ(Shown(3), (Lines{"a1", "a1", "a1"}));
  EXPECT_EQ(Index(), 1);
  ASSERT_EQ(report->boxes.size(), 1u);
  EXPECT_EQ(report->boxes[0].text.toStdString(),
            "Cannot open file \"" + a + "\". No such file or directory.");
  EXPECT_EQ(report->boxes[0].repeats, 2);
  // The file comes back: the presentation goes on from where it stood.
  WriteText("a.txt", "a1\r\na2\r\na3\r\n");
  EXPECT_EQ(Shown(2), (Lines{"a2", "a3"}));
}

// An Auto run start whose draw fails has done every step before the draw: the display is shown
// with the open dialog's file name as its caption, in the sample's colour and font, its label
// laid out, the line timer at the pace and the picture timer enabled.
class FailingDrawTest : public PresenterTest {
 protected:
  void StartWithAFailingDraw() {
    SetMode(0);
    dialogs->open.emplace_back(
        [&](kit::TOpenDialog& dialog) { return dialog.Confirm("/nowhere/x.txt"); });
    Form1->BitBtn1->click();
    report->CloseBox();  // the load of the missing file failed
    report->boxes.clear();
    Form1->Label2->SetColor(kit::clTeal);
    Form1->SpinEdit1->SetValue(25);
    Form1->CheckBox1->SetChecked(true);
    Start();
  }
  void ExpectTheStepsBeforeTheDraw() {
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(Form2->Caption(), "/nowhere/x.txt");
    EXPECT_EQ(Form2->Panel1->Color(), kit::clTeal);
    EXPECT_EQ(Form2->Panel1->Font(), Form1->Label2->Font());
    EXPECT_EQ(Form2->Label1->Widget().geometry(), QRect(0, 432, 1920, 648));
    EXPECT_TRUE(Form2->Timer1->Enabled());
    EXPECT_EQ(Form2->Timer1->Interval(), 250u);
    EXPECT_TRUE(Form2->Timer2->Enabled());
  }
};

TEST_F(FailingDrawTest, AnEmptyReadingFolderIsReportedAfterTheStepsBeforeTheDraw) {
  MakeWindows();
  StartWithAFailingDraw();
  ASSERT_EQ(ReportTexts(), std::vector<std::string>{"The reading folder \"" + folder.Path() +
                                                    "To_read\" holds no text to read."});
  ExpectTheStepsBeforeTheDraw();
}

TEST_F(FailingDrawTest, ADrawOutsideTheListingIsReportedAfterTheStepsBeforeTheDraw) {
  WriteText("a.txt", "a1\r\n");
  MakeWindows();
  random->next = {5};
  StartWithAFailingDraw();
  ASSERT_EQ(ReportTexts(), std::vector<std::string>{"List index out of bounds (5)"});
  ExpectTheStepsBeforeTheDraw();
}

TEST_F(PresenterTest, OtherItemIndexesShowNothing) {
  MakeWindows();
  Form1->Memo1->Lines().SetText("one\r\n");
  Start();
  Form1->RadioGroup1->SetItemIndex(-1);
  clock->Advance(500);
  EXPECT_EQ(Form2->Label1->Caption(), "Label1");
  EXPECT_EQ(Index(), 0);
}

// The line timer on the event loop's own timers, at 20 ms a line: its ticks keep to the schedule
// that begins at the run start, one slot every interval, however late some of them run. A timer
// that counted each interval from the tick before would fall behind by every tick's lateness;
// over 150 ticks that adds up to several intervals.
//
// A busy machine may hold the event loop up for longer than an interval, and then the slots it
// slept through are skipped. So a probe notes every moment the loop ran; each hold-up of 15 ms or
// more excuses as many slots as it spans. Any other slot missed by the last tick is drift.
class LineTimerOnTheEventLoop : public testing::Test {
 protected:
  test::TempFolder folder;
  test::KeepCurrentDirectory keepCwd;
};

TEST_F(LineTimerOnTheEventLoop, OneHundredAndFiftyTicksAt20MsKeepToTheirSchedule) {
  using Clock = std::chrono::steady_clock;
  using Millis = std::chrono::duration<double, std::milli>;
  constexpr int kTicks = 150;
  constexpr double kInterval = 20;
  folder.MakeFolder("To_read");
  kit::Seams seams;
  seams.report = std::make_unique<test::RecordingPresenter>();
  seams.programFolder = folder.Path();
  kit::TApplication app(std::move(seams));
  app.CreateForm(Form1);
  app.CreateForm(Form2);
  Form1->Show();
  Form1->Memo1->Lines().SetText("one\r\ntwo\r\nthree\r\n");
  Form1->SpinEdit1->SetValue(2);
  Form1->CheckBox1->SetChecked(false);

  std::vector<Clock::time_point> ticks;
  std::vector<Clock::time_point> loopRan;
  QEventLoop loop;
  const auto lineTick = Form2->Timer1->OnTimer;
  Form2->Timer1->OnTimer = [&](kit::TObject* sender) {
    ticks.push_back(Clock::now());
    loopRan.push_back(ticks.back());
    lineTick(sender);
    if (ticks.size() == kTicks) loop.quit();
  };
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] { loopRan.push_back(Clock::now()); });
  probe.start();
  const Clock::time_point before = Clock::now();
  Form1->BitBtn4->click();  // the pace step starts the schedule
  const Clock::time_point started = Clock::now();
  QTimer::singleShot(60'000, &loop, &QEventLoop::quit);  // a deadline, should the ticks stop
  loop.exec();
  probe.stop();
  Form2->Timer1->SetEnabled(false);
  test::AppFixture::DeleteWindows();

  ASSERT_EQ(ticks.size(), std::size_t(kTicks));
  // No tick comes before its slot.
  EXPECT_GE(Millis(ticks.back() - before).count(), kTicks * kInterval - 1);
  // The slots due by the last tick, against those the ticks had.
  const auto slotsDue = int(Millis(ticks.back() - started).count() / kInterval);
  const int missed = slotsDue - kTicks;
  // A tick runs the first time the loop runs after its slot (its timer is set in whole
  // milliseconds, so up to one later); it misses the next slot only when the loop stood still for
  // about a whole interval. A hold-up of g ms excuses (g + 2) div 20 slots.
  int excused = 0;
  std::sort(loopRan.begin(), loopRan.end());
  Clock::time_point last = started;
  for (const Clock::time_point ran : loopRan) {
    if (ran <= last) continue;
    excused += int((Millis(ran - last).count() + 2) / kInterval);
    last = ran;
  }
  EXPECT_LE(missed, excused) << "the last tick came " << missed
                             << " slots behind its schedule; hold-ups of the event loop excuse "
                             << excused;
}

}  // namespace
}  // namespace velmora
