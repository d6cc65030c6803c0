// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The frames the presenter composes: each look of the display window, composed,
// equals the window's own painting of it, pixel for pixel.

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>

#include <functional>
#include <string>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "kit/frames/Composer.h"
#include "support/Harness.h"
#include "support/JpegFixtures.h"

namespace velmora {
namespace {

class FrameCompositionTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    folder.Write("mandals/1.jpg", testing::Flat(80, 40, {250, 0, 0, 0}));
    folder.Write("mandals/2.jpg", testing::Flat(40, 80, {0, 0, 250, 0}));
    MakeWindows();
    Form1->Memo1->Lines().SetText("text\r\n");
    Form1->Label2->SetColor(kit::clTeal);
    Start();
    ProcessEvents();
  }
  // What the window painted into its backing store, as the platform hands it to the screen.
  static QImage Painted() {
    Form2->repaint();
    ProcessEvents();
    return Form2->screen()
        ->grabWindow(Form2->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  static QImage Composed(const kit::TFrameLook& look = {}) {
    return kit::ComposeFrame(*Form2, Form2->devicePixelRatioF(), look);
  }
};

TEST_F(FrameCompositionTest, EveryLookComposesAsTheWindowPaintsIt) {
  const std::string wrapped = [] {
    std::string line;
    for (int i = 0; i < 120; ++i) line += "word" + std::to_string(i) + " ";
    return line;
  }();
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a line", [] { Form2->Label1->SetCaption("a short line"); }},
      {"a wrapped line", [&] { Form2->Label1->SetCaption(wrapped); }},
      {"tabs", [] { Form2->Label1->SetCaption("one\ttwo\t\tthree"); }},
      {"ampersands", [] { Form2->Label1->SetCaption("Save && &quit &"); }},
      {"8-bit Cyrillic", [] { Form2->Label1->SetCaption("\xc2\xe5\xeb\xec\xee\xf0\xe0"); }},
      {"UTF-8",
       [] {
         Form2->Label1->SetCaption(
             "\xd0\xa1\xd0\xb0\xd0\xb4 \xe2\x80\x94 \xe6\x97\xa5 \xe2\x9c\x93",
             store::TextKind::kUtf8);
       }},
      {"a picture", [] { Form2->ShowPicture(1); }},
      {"the other picture", [] { Form2->ShowPicture(2); }},
      {"the pace", [] { Form2->ChangePace(+1); }},
      {"the progress line", [] { Form2->ToggleProgress(); }},
      {"the keys", [] { Form2->ShowKeys(); }},
      {"full screen", [] { Form2->ToggleFullScreen(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    ProcessEvents();
    const QImage painted = Painted();
    ASSERT_FALSE(painted.isNull());
    EXPECT_EQ(Composed().size(), painted.size());
    EXPECT_TRUE(Composed() == painted);
  }
}

TEST_F(FrameCompositionTest, TheFrameThatEndsAFlashIsComposedAtItsStart) {
  Form2->Label1->SetCaption("the line that comes back");
  Form2->ToggleProgress();
  PictureTick(0);
  ASSERT_TRUE(Flashing());
  const QImage during = Painted();
  EXPECT_TRUE(Composed() == during);
  // The text, as the hide tick will show it, and not the picture.
  const QImage after = Composed(
      {{&Form2->Label1->Widget(), &Form2->Overlay2->Widget()}, {&Form2->Image1->Widget()}});
  EXPECT_FALSE(after == during);
  clock->Advance(100);
  ASSERT_FALSE(Flashing());
  EXPECT_TRUE(after == Painted());
}

TEST_F(FrameCompositionTest, AFrameLeavesOutTheControlItIsToldTo) {
  const QImage whole = Composed();
  // Left out, the panel leaves the window's own background.
  const QImage bare = kit::ComposeFrame(*Form2, 1, {}, &Form2->Panel1->Widget());
  EXPECT_FALSE(bare == whole);
  EXPECT_EQ(bare.pixel(500, 500), Form2->palette().color(QPalette::Window).rgb());
  // At twice the pixels, the frame is twice the size.
  EXPECT_EQ(kit::ComposeFrame(*Form2, 2).size(), whole.size() * 2);
}

TEST_F(FrameCompositionTest, OffTheXServerTheWindowPaintsItselfAsEver) {
  // The offscreen platform has no frames to present: no surface lies over the window.
  EXPECT_FALSE(Form2->Frames1->InFrames());
  EXPECT_EQ(Form2->findChild<QWidget*>(QStringLiteral("FrameSurface")), nullptr);
  EXPECT_EQ(Form2->Frames1->LateFrames(), 0);
  EXPECT_FALSE(Form2->Panel1->Widget().testAttribute(Qt::WA_NativeWindow));
}

TEST(ProgressLineTest, LateFramesAreCountedAtTheEndOnceThereAreAny) {
  struct Case {
    int late;
    const char* tail;
  };
  const Case cases[] = {
      {0, "left"}, {1, "left \u00b7 late frames: 1"}, {12, "left \u00b7 late frames: 12"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.late);
    EXPECT_EQ(
        TForm2::ProgressText(0, 10, 100, c.late),
        std::string("line 1 of 10 \u00b7 100 ms a line \u00b7 about 0:01 left") + (c.tail + 4));
  }
}

}  // namespace
}  // namespace velmora
