// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's keys, mouse and menu in the display window, on the manual
// clock: pause, steps, pace, full screen, the progress line, the list of keys.

#include <gtest/gtest.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "support/Harness.h"
#include "support/JpegFixtures.h"

namespace velmora {
namespace {

using Times = std::vector<std::uint64_t>;

// A key as the window gets it: the key code, the text it types, the modifiers.
struct Key {
  int code;
  const char* text = "";
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

const Key kSpace{Qt::Key_Space, " "};
const Key kRight{Qt::Key_Right};
const Key kDown{Qt::Key_Down};
const Key kLeft{Qt::Key_Left};
const Key kUp{Qt::Key_Up};
const Key kHome{Qt::Key_Home};
const Key kEnd{Qt::Key_End};
const Key kPlus{Qt::Key_Plus, "+", Qt::ShiftModifier};
const Key kEqual{Qt::Key_Equal, "="};
const Key kKeypadPlus{Qt::Key_Plus, "+", Qt::KeypadModifier};
const Key kMinus{Qt::Key_Minus, "-"};
const Key kKeypadMinus{Qt::Key_Minus, "-", Qt::KeypadModifier};
const Key kF11{Qt::Key_F11};
const Key kEscape{Qt::Key_Escape, "\x1b"};
const Key kI{Qt::Key_I, "i"};
const Key kF1{Qt::Key_F1};
const Key kQuestion{Qt::Key_Question, "?", Qt::ShiftModifier};

class ReaderControlsTest : public test::AppFixture {
 protected:
  void SetUp() override {
    // The Auto mode's text, listed as the windows are made.
    autoText = WriteText("a.txt", "a0\r\na1\r\na2\r\n");
    MakeWindows();
    Form1->Memo1->Lines().SetText("l0\r\nl1\r\nl2\r\nl3\r\nl4\r\n");
    Form1->CheckBox1->SetChecked(false);
    Start();
    ProcessEvents();
  }

  // Presses and releases a key in the display window.
  static void Press(const Key& key, QWidget* target = nullptr, bool repeat = false) {
    target = target ? target : Form2;
    const QString text = QString::fromUtf8(key.text);
    QKeyEvent press(QEvent::KeyPress, key.code, key.modifiers, text, repeat);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key.code, key.modifiers, text, repeat);
    QApplication::sendEvent(target, &release);
  }

  // The clock's times of the line ticks over the next `span` milliseconds.
  Times LineTicks(std::uint64_t span) {
    Times ticks;
    int last = Index();
    std::string caption = Form2->Label1->Caption();
    for (std::uint64_t i = 0; i < span; ++i) {
      clock->Advance(1);
      if (Index() != last || Form2->Label1->Caption() != caption) ticks.push_back(clock->Now());
      last = Index();
      caption = Form2->Label1->Caption();
    }
    return ticks;
  }

  static Times Every(std::uint64_t first, std::uint64_t step, int count) {
    Times times;
    for (int i = 0; i < count; ++i) times.push_back(first + step * std::uint64_t(i));
    return times;
  }

  // Restarts the run and lets two lines show (l0 at 100 ms, l1 at 200 ms).
  void Restart() {
    Form2->Close();
    Start();
    ProcessEvents();
    clock->Advance(200);
  }

  static std::string Caption() { return Form2->Label1->Caption(); }

  std::string autoText;
  static QRect ScreenArea() { return QGuiApplication::primaryScreen()->geometry(); }
};

TEST_F(ReaderControlsTest, SpaceStopsBothTimersAndResumesAFullIntervalLaterWithoutDrift) {
  Form1->CheckBox1->SetChecked(true);
  Start();
  EXPECT_EQ(LineTicks(250), (Times{100, 200}));
  Press(kSpace);
  EXPECT_FALSE(Form2->Timer1->Enabled());
  EXPECT_FALSE(Form2->Timer2->Enabled());
  // Paused: the line stays, no line tick and no picture draw come.
  EXPECT_TRUE(LineTicks(20000).empty());
  EXPECT_EQ(Caption(), "l1");
  EXPECT_EQ(Index(), 2);
  EXPECT_TRUE(random->asked.empty());

  // Resumed at 20250: the next line one full interval later, then every
  // interval from there; the picture timer counts 7.5 s afresh.
  Press(kSpace);
  EXPECT_TRUE(Form2->Timer1->Enabled());
  EXPECT_TRUE(Form2->Timer2->Enabled());
  EXPECT_EQ(LineTicks(7499), Every(20350, 100, 74));
  EXPECT_TRUE(random->asked.empty());
  clock->Advance(1);
  EXPECT_EQ(random->asked.size(), 1u);
  EXPECT_EQ(LineTicks(1000), Every(27850, 100, 10));
}

TEST_F(ReaderControlsTest, APauseLetsAFlashFinishAndResumesOnlyThePicturesItStopped) {
  folder.Write("mandals/1.jpg", test::Flat(8, 8));
  Form1->CheckBox1->SetChecked(true);
  Start();
  PictureTick(0);
  ASSERT_TRUE(Flashing());
  Press(kSpace);
  clock->Advance(100);
  EXPECT_FALSE(Flashing());
  EXPECT_TRUE(Form2->Label1->Visible());
  EXPECT_FALSE(Form2->Timer3->Enabled());
  Press(kSpace);
  EXPECT_TRUE(Form2->Timer2->Enabled());

  // A run without pictures resumes without them.
  Form1->CheckBox1->SetChecked(false);
  Start();
  Press(kSpace);
  Press(kSpace);
  EXPECT_TRUE(Form2->Timer1->Enabled());
  EXPECT_FALSE(Form2->Timer2->Enabled());
}

TEST_F(ReaderControlsTest, StepKeysShowTheirLineAtOnceAndRestartTheCountdown) {
  struct Case {
    std::vector<Key> keys;
    std::string shown;
    int index;
  };
  // From l1 on show (index 2) in a text of five lines.
  const Case cases[] = {
      {{kRight}, "l2", 3},
      {{kDown}, "l2", 3},
      {{kRight, kRight, kRight}, "l4", 0},
      {{kEnd, kRight}, "l0", 1},
      {{kLeft}, "l0", 1},
      {{kUp}, "l0", 1},
      {{kLeft, kLeft}, "l4", 0},
      {{kLeft, kLeft, kUp}, "l3", 4},
      {{kHome}, "l0", 1},
      {{kEnd}, "l4", 0},
      {{kEnd, kHome, kRight}, "l1", 2},
  };
  for (const bool paused : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << (paused ? "paused, " : "running, ") << c.shown << " " << c.index);
      Restart();
      ASSERT_EQ(Caption(), "l1");
      if (paused) Press(kSpace);
      clock->Advance(30);
      const std::uint64_t pressed = clock->Now();
      for (const Key& key : c.keys) Press(key);
      EXPECT_EQ(Caption(), c.shown);
      EXPECT_EQ(Index(), c.index);
      EXPECT_EQ(Form2->Timer1->Enabled(), !paused);
      // Running, the next tick comes one full interval after the keys, and
      // the schedule runs on from there; paused, none comes.
      EXPECT_EQ(LineTicks(350), paused ? Times{} : Every(pressed + 100, 100, 3));
    }
  }
}

TEST_F(ReaderControlsTest, StepKeysGoFromTheLineOnShowWhateverTheIndexSays) {
  // Before the first tick of the program's first run the label shows its own caption, no line
  // of the text: Left shows the last line, as from the first.
  ASSERT_EQ(Caption(), "Label1");
  ASSERT_EQ(Index(), 0);
  Press(kLeft);
  EXPECT_EQ(Caption(), "l4");
  EXPECT_EQ(Index(), 0);

  // Closed with l1 on show and shown again: the index is back at 0, the label still shows l1,
  // and the keys step from l1.
  struct Case {
    Key key;
    std::string shown;
    int index;
  };
  const Case cases[] = {{kLeft, "l0", 1}, {kUp, "l0", 1}, {kRight, "l2", 3}, {kDown, "l2", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown + " " + std::to_string(c.index));
    Restart();
    Form2->Close();
    Start();
    ASSERT_EQ(Caption(), "l1");
    ASSERT_EQ(Index(), 0);
    Press(c.key);
    EXPECT_EQ(Caption(), c.shown);
    EXPECT_EQ(Index(), c.index);
  }
  // The progress line counts from the line on show too.
  Restart();
  Form2->Close();
  Start();
  Press(kI);
  EXPECT_EQ(Form2->Overlay2->Text(), "line 2 of 5 \u00b7 100 ms a line \u00b7 about 0:00 left");
}

TEST_F(ReaderControlsTest, StepsInTheAutoModeReadTheTextAndReportWhatCannotBeRead) {
  const std::string path = autoText;
  SetMode(0);
  random->next = {0};
  Start();
  clock->Advance(100);
  ASSERT_EQ(Caption(), "a0");
  Press(kSpace);
  Press(kEnd);
  EXPECT_EQ(Caption(), "a2");
  // Paused, the Auto mode does not tick, so it does not read the file.
  std::filesystem::remove(path);
  clock->Advance(5000);
  EXPECT_TRUE(ReportTexts().empty());
  Press(kRight);
  ASSERT_EQ(ReportTexts().size(), 1u);
  EXPECT_EQ(ReportTexts()[0].rfind("Cannot open file \"" + path + "\"", 0), 0u) << ReportTexts()[0];
  EXPECT_EQ(Caption(), "a2");
}

TEST_F(ReaderControlsTest, PaceKeysStepTheRunningIntervalIntoThePaceBox) {
  struct Case {
    int delay;  // in the pace box at the run start
    Key key;
    int expected;
  };
  const Case cases[] = {
      {10, kPlus, 9},
      {10, kEqual, 9},
      {10, kKeypadPlus, 9},
      {10, kMinus, 11},
      {10, kKeypadMinus, 11},
      {1, kPlus, 1},  // 10 ms is the shortest pace
      {2, kPlus, 1},
      {0, kPlus, 1},  // a pace of 0 never ticks; either key starts it at 10 ms
      {0, kMinus, 1},
      // The longest pace whose interval fits 32 bits: 4294967290 ms.
      {429496728, kMinus, 429496729},
      {429496729, kMinus, 429496729},
      {429496729, kPlus, 429496728},
      // Values past it wrap round to some interval at the run start; the keys
      // step from that interval, the one on show.
      {-1, kPlus, 429496727},        // 4294967286 ms
      {500000000, kPlus, 70503269},  // 705032704 ms
      {429496730, kMinus, 1},        // 4 ms
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delay << " " << c.key.text);
    Form1->SpinEdit1->SetValue(c.delay);
    Start();
    Press(c.key);
    EXPECT_EQ(Form1->SpinEdit1->Value(), c.expected);
    const std::uint32_t interval = static_cast<std::uint32_t>(c.expected) * 10u;
    EXPECT_EQ(Form2->Timer1->Interval(), interval);
    EXPECT_TRUE(Form2->Overlay1->Visible());
    EXPECT_EQ(Form2->Overlay1->Text(), std::to_string(interval) + " ms a line");
  }
}

TEST_F(ReaderControlsTest, APaceKeyChangesTheLinesAtOnceAndThePaceBoxOnlyAtTheNextRunStart) {
  clock->Advance(250);
  Press(kMinus);
  EXPECT_EQ(LineTicks(400), (Times{360, 470, 580}));
  // The pace on show goes away after a moment.
  clock->Advance(1500 - 400 - 1);
  EXPECT_TRUE(Form2->Overlay1->Visible());
  clock->Advance(1);
  EXPECT_FALSE(Form2->Overlay1->Visible());
  EXPECT_FALSE(Form2->Timer4->Enabled());

  // Paused, the pace changes too, and the resume takes it.
  Press(kSpace);
  Press(kPlus);
  Press(kPlus);
  EXPECT_EQ(Form2->Timer1->Interval(), 90u);
  const std::uint64_t resumed = clock->Now();
  Press(kSpace);
  EXPECT_EQ(LineTicks(200), Every(resumed + 90, 90, 2));

  // A pace typed into the box waits for the next run start.
  Form1->SpinEdit1->SetValue(30);
  clock->Advance(1000);
  EXPECT_EQ(Form2->Timer1->Interval(), 90u);
  // A key steps from the pace on show, not from the box.
  Press(kPlus);
  EXPECT_EQ(Form1->SpinEdit1->Value(), 8);
  EXPECT_EQ(Form2->Timer1->Interval(), 80u);
  Form1->SpinEdit1->SetValue(30);
  Start();
  EXPECT_EQ(Form2->Timer1->Interval(), 300u);

  // What the keys set is what the settings window saves.
  Press(kPlus);
  Form1->Close();
  EXPECT_NE(test::ReadFile(folder.Path() + "Config.ini").find("Delay=29\r\n"), std::string::npos);
}

TEST_F(ReaderControlsTest, FullScreenCoversTheScreenAndEscapeOrF11ReturnsToMaximised) {
  ASSERT_TRUE(Form2->isMaximized());
  const QSize maximised = Form2->size();
  struct Case {
    std::vector<Key> keys;
    bool doubleClick;
    bool fullScreen;
  };
  const Case cases[] = {
      {{kF11}, false, true},
      {{kF11, kF11}, false, false},
      {{kF11, kEscape}, false, false},
      {{kEscape}, false, false},
      {{}, true, true},
      {{kF11}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, double click " << c.doubleClick);
    for (const Key& key : c.keys) Press(key);
    if (c.doubleClick) {
      const QPointF at(40, 40);
      QMouseEvent click(QEvent::MouseButtonDblClick, at, Form2->Panel1->Widget().mapToGlobal(at),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&Form2->Panel1->Widget(), &click);
    }
    ProcessEvents();
    EXPECT_EQ(Form2->FullScreen(), c.fullScreen);
    EXPECT_EQ(Form2->isMaximized(), !c.fullScreen);
    EXPECT_EQ(Form2->geometry(),
              c.fullScreen ? ScreenArea() : QRect(Form2->geometry().topLeft(), maximised));
    EXPECT_EQ(Form2->Panel1->Widget().size(), Form2->size());
    EXPECT_TRUE(Form2->isVisible());
    Form2->SetFullScreen(false);
    ProcessEvents();
  }

  // Closing in full screen ends it: the next run opens maximised, as ever.
  Press(kF11);
  ProcessEvents();
  ASSERT_TRUE(Form2->FullScreen());
  Form2->Close();
  Start();
  ProcessEvents();
  EXPECT_FALSE(Form2->FullScreen());
  EXPECT_TRUE(Form2->isMaximized());
}

TEST_F(ReaderControlsTest, TheProgressLineCountsTheLinesAndTimeLeftAboveTheText) {
  EXPECT_FALSE(Form2->Overlay2->Visible());
  clock->Advance(200);
  Press(kI);
  EXPECT_TRUE(Form2->Overlay2->Visible());
  EXPECT_EQ(Form2->Overlay2->Text(), "line 2 of 5 \u00b7 100 ms a line \u00b7 about 0:00 left");
  const QRect progress = Form2->Overlay2->Widget().geometry();
  EXPECT_FALSE(progress.intersects(Form2->Label1->Widget().geometry()));
  // In the top right corner of the panel.
  EXPECT_GT(progress.left(), Form2->Panel1->Width() / 2);
  EXPECT_LT(progress.bottom(), Form2->Panel1->Height() * 2 / 5);

  // Updated at every tick and step; the time left rounds to whole seconds.
  Form1->Memo1->Lines().SetText(std::string(200, '\n'));
  struct Case {
    std::vector<Key> keys;
    std::uint64_t advance;
    const char* text;
  };
  const Case cases[] = {
      {{}, 100, "line 3 of 200 \u00b7 100 ms a line \u00b7 about 0:20 left"},
      {{kHome}, 0, "line 1 of 200 \u00b7 100 ms a line \u00b7 about 0:20 left"},
      {{kEnd}, 0, "line 200 of 200 \u00b7 100 ms a line \u00b7 about 0:00 left"},
      {{kHome, kMinus}, 0, "line 1 of 200 \u00b7 110 ms a line \u00b7 about 0:22 left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (const Key& key : c.keys) Press(key);
    clock->Advance(c.advance);
    EXPECT_EQ(Form2->Overlay2->Text(), c.text);
  }
  Form1->SpinEdit1->SetValue(100);
  Start();
  Press(kHome);
  EXPECT_EQ(Form2->Overlay2->Text(), "line 1 of 200 \u00b7 1000 ms a line \u00b7 about 3:19 left");

  // I again takes it away.
  Press(kI);
  EXPECT_FALSE(Form2->Overlay2->Visible());
}

TEST_F(ReaderControlsTest, TheProgressLineCountsTheAutoTextAtEachTickAndHidesDuringAFlash) {
  folder.Write("mandals/1.jpg", test::Flat(8, 8));
  SetMode(0);
  Form1->CheckBox1->SetChecked(true);
  random->next = {0};
  // At 70 ms a line no line tick falls on the picture's 7.5 s.
  Form1->SpinEdit1->SetValue(7);
  Form2->Close();
  Start();
  Press(kI);
  clock->Advance(70);
  EXPECT_EQ(Form2->Overlay2->Text(), "line 1 of 3 \u00b7 70 ms a line \u00b7 about 0:00 left");
  WriteText("a.txt", "a0\r\na1\r\na2\r\na3\r\n");
  clock->Advance(70);
  EXPECT_EQ(Form2->Overlay2->Text(), "line 2 of 4 \u00b7 70 ms a line \u00b7 about 0:00 left");

  PictureTick(0);
  ASSERT_TRUE(Flashing());
  EXPECT_FALSE(Form2->Overlay2->Visible());
  clock->Advance(100);
  ASSERT_FALSE(Flashing());
  EXPECT_TRUE(Form2->Overlay2->Visible());
}

TEST_F(ReaderControlsTest, APictureHidesEveryOverlayAndTheTextBringsThemBack) {
  folder.Write("mandals/1.jpg", test::Flat(8, 8));
  Form1->CheckBox1->SetChecked(true);
  Start();
  // The pace shows for a moment from 7400 ms, past the flash at 7500 ms.
  clock->Advance(7400);
  Press(kI);
  Press(kMinus);
  Press(kF1);
  const std::pair<const char*, kit::TOverlay*> overlays[] = {
      {"pace", Form2->Overlay1}, {"progress", Form2->Overlay2}, {"keys", Form2->Overlay3}};
  for (const auto& [name, overlay] : overlays) ASSERT_TRUE(overlay->Visible()) << name;
  PictureTick(0);
  ASSERT_TRUE(Flashing());
  for (const auto& [name, overlay] : overlays) EXPECT_FALSE(overlay->Visible()) << name;
  clock->Advance(100);
  ASSERT_FALSE(Flashing());
  for (const auto& [name, overlay] : overlays) EXPECT_TRUE(overlay->Visible()) << name;
  // The list of keys was up all along: the next key takes it away and does nothing else.
  Press(kSpace);
  EXPECT_FALSE(Form2->Overlay3->Visible());
  EXPECT_FALSE(Form2->Paused());
}

TEST_F(ReaderControlsTest, TheProgressLineStaysOffATextLabelWithNoRoomAboveIt) {
  Form2->Close();
  Form2->SetWindowState(kit::TWindowState::wsNormal);
  Form2->resize(400, 60);
  Start();
  ProcessEvents();
  ASSERT_LT(Form2->Label1->Top(), 30);
  Press(kI);
  EXPECT_FALSE(Form2->Overlay2->Visible());
  EXPECT_TRUE(Form2->MenuItem9->Checked());
}

TEST_F(ReaderControlsTest, F1OrQuestionMarkListsTheKeysUntilTheNextKey) {
  for (const Key& show : {kF1, kQuestion}) {
    Press(show);
    ASSERT_TRUE(Form2->Overlay3->Visible());
    const std::string& text = Form2->Overlay3->Text();
    for (const char* line : {"Space\tPause\n", "Right, Down\tNext line\n",
                             "Left, Up\tPrevious line\n", "Home\tFirst line\n", "End\tLast line\n",
                             "+\tFaster\n", "\u2212\tSlower\n", "F11\tFull screen\n",
                             "I\tProgress line\n", "F1, ?\tKeys\n", "Escape\tLeave full screen"}) {
      EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // The key held down repeats; the list stays.
    for (int i = 0; i < 3; ++i) Press(show, nullptr, true);
    EXPECT_TRUE(Form2->Overlay3->Visible());
    // A modifier alone is no key; the next key only takes the list away.
    Press({Qt::Key_Shift, "", Qt::ShiftModifier});
    EXPECT_TRUE(Form2->Overlay3->Visible());
    Press(kSpace);
    EXPECT_FALSE(Form2->Overlay3->Visible());
    EXPECT_TRUE(Form2->Timer1->Enabled());
  }
}

TEST_F(ReaderControlsTest, HeldTogglesActOncePerPress) {
  Press(kSpace, nullptr, true);
  Press(kI, nullptr, true);
  Press(kF11, nullptr, true);
  EXPECT_TRUE(Form2->Timer1->Enabled());
  EXPECT_FALSE(Form2->Overlay2->Visible());
  EXPECT_FALSE(Form2->FullScreen());
  // Held steps and pace keys repeat.
  Press(kRight, nullptr, true);
  Press(kMinus, nullptr, true);
  EXPECT_EQ(Caption(), "l0");
  EXPECT_EQ(Form2->Timer1->Interval(), 110u);
}

TEST_F(ReaderControlsTest, ARightClickOpensAMenuOfTheSameActionsWithTheirKeys) {
  const auto open = [] {
    const QPoint at(30, 30);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Form2->Panel1->Widget().mapToGlobal(at));
    QApplication::sendEvent(&Form2->Panel1->Widget(), &event);
    ProcessEvents();
  };
  open();
  ASSERT_TRUE(Form2->PopupMenu1->IsOpen());
  const QList<QAction*> actions = Form2->PopupMenu1->Menu().actions();
  ASSERT_EQ(actions.size(), 10);
  EXPECT_EQ(actions[0]->text(), "Pause\tSpace");
  EXPECT_FALSE(actions[0]->isChecked());
  actions[0]->trigger();
  EXPECT_TRUE(Form2->Paused());
  // The mark is the program's: choosing the item leaves it as it was.
  EXPECT_FALSE(actions[0]->isChecked());
  EXPECT_FALSE(Form2->MenuItem1->Checked());
  Form2->PopupMenu1->Menu().close();

  // The check marks show the state as the menu opens.
  open();
  EXPECT_TRUE(actions[0]->isChecked());
  EXPECT_FALSE(actions[7]->isChecked());
  struct Case {
    int item;
    std::string shown;
  };
  for (const auto& [item, shown] :
       {Case{1, "l0"}, Case{1, "l1"}, Case{2, "l0"}, Case{4, "l4"}, Case{3, "l0"}}) {
    actions[item]->trigger();
    EXPECT_EQ(Caption(), shown) << item;
  }
  actions[6]->trigger();
  EXPECT_EQ(Form1->SpinEdit1->Value(), 11);
  actions[5]->trigger();
  EXPECT_EQ(Form1->SpinEdit1->Value(), 10);
  actions[8]->trigger();
  EXPECT_TRUE(Form2->Overlay2->Visible());
  EXPECT_TRUE(actions[8]->isChecked());
  actions[9]->trigger();
  EXPECT_TRUE(Form2->Overlay3->Visible());
  actions[7]->trigger();
  ProcessEvents();
  EXPECT_TRUE(Form2->FullScreen());
  Form2->PopupMenu1->Menu().close();
  open();
  EXPECT_TRUE(actions[7]->isChecked());
  actions[0]->trigger();
  EXPECT_FALSE(Form2->Paused());
  Form2->PopupMenu1->Menu().close();
}

TEST_F(ReaderControlsTest, ClosingEndsThePauseAndTheNextRunStartsAsEver) {
  Form1->CheckBox1->SetChecked(true);
  Start();
  clock->Advance(200);
  Press(kSpace);
  Press(kMinus);
  Press(kF1);
  Form2->Close();
  EXPECT_FALSE(Form2->Timer1->Enabled());
  EXPECT_FALSE(Form2->Timer2->Enabled());
  EXPECT_EQ(Index(), 0);
  EXPECT_FALSE(Form2->Overlay1->Visible());
  EXPECT_FALSE(Form2->Overlay3->Visible());

  const std::uint64_t started = clock->Now();
  Start();
  EXPECT_TRUE(Form2->Timer1->Enabled());
  EXPECT_TRUE(Form2->Timer2->Enabled());
  EXPECT_EQ(Form2->Timer1->Interval(), 110u);
  EXPECT_EQ(LineTicks(350), Every(started + 110, 110, 3));
  EXPECT_EQ(Caption(), "l2");
}

TEST_F(ReaderControlsTest, TheSettingsWindowKeepsItsKeys) {
  for (const Key& key : {kSpace, kRight, kEnd, kF11, kI, kF1})
    Press(key, Form1->SpinEdit1->lineEdit());
  Press(kSpace, Form1);
  EXPECT_TRUE(Form2->Timer1->Enabled());
  EXPECT_FALSE(Form2->FullScreen());
  EXPECT_FALSE(Form2->Overlay2->Visible());
  EXPECT_FALSE(Form2->Overlay3->Visible());
  EXPECT_EQ(Caption(), "Label1");
  EXPECT_TRUE(ReportTexts().empty());
}

}  // namespace
}  // namespace velmora
