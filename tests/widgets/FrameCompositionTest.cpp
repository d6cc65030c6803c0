// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The frames the presenter composes: each look of the display window, composed,
// equals the window's own painting of it, pixel for pixel.

#include <gtest/gtest.h>
#include <QBackingStore>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <functional>
#include <string>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "kit/controls/Label.h"
#include "kit/controls/Panel.h"
#include "kit/frames/Composer.h"
#include "support/Harness.h"
#include "support/JpegFixtures.h"

namespace velmora {
namespace {

// The pixels of `area` (at one device pixel a pixel) in which two frames differ by more than
// `levels` in a colour.
int Differing(const QImage& a, const QImage& b, const QRegion& area, int levels) {
  int count = 0;
  for (const QRect& r : area) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = a.pixel(x, y);
        const QRgb q = b.pixel(x, y);
        count += std::abs(qRed(p) - qRed(q)) > levels || std::abs(qGreen(p) - qGreen(q)) > levels ||
                 std::abs(qBlue(p) - qBlue(q)) > levels;
      }
    }
  }
  return count;
}

class FrameCompositionTest : public test::AppFixture {
 protected:
  void SetUp() override {
    folder.Write("mandals/1.jpg", test::Flat(80, 40, {250, 0, 0, 0}));
    folder.Write("mandals/2.jpg", test::Flat(40, 80, {0, 0, 250, 0}));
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

TEST_F(FrameCompositionTest, AFrameDrawnAgainWhereSomethingChangedEqualsTheWholeFrame) {
  // What a presented window does at every change: Qt paints nothing, and the frame of the
  // change is drawn again only where a control noted a change, or came, went or moved.
  {
    const qreal dpr = Form2->devicePixelRatioF();
    ASSERT_EQ(dpr, 1.0);
    QImage canvas = kit::ComposeFrame(*Form2, dpr);
    EXPECT_EQ(canvas.size(), Form2->size() * dpr);
    kit::TCanvasLook drawn;
    drawn.Drawn(*Form2, {});
    kit::TRepaintLog log(*Form2);
    log.SetOn(true);
    log.Forget();
    const std::function<void()> changes[] = {
        [] { Form2->Label1->SetCaption("a line of its own"); },
        [] { Form2->ToggleProgress(); },
        [] { Form2->Label1->SetCaption("one\ttwo\t\tthree and a longer line after the tabs"); },
        [] {
          std::string wrapped;
          for (int i = 0; i < 150; ++i) wrapped += "word" + std::to_string(i) + " ";
          Form2->Label1->SetCaption(wrapped);
        },
        [] { Form2->Label1->SetCaption("one row"); },
        [] { Form2->ShowPicture(1); },
        // Another picture in its place: where the old one lay and where the new one lies.
        [] { Form2->Image1->LoadPicture(TForm2::PicturePath(2)); },
        [] { Form2->Timer3Timer(nullptr), Form2->Timer3Timer(nullptr); },
        [] { Form2->ChangePace(+1); },
        [] { Form2->Label1->SetCaption("short"); },
        [] { Form2->ToggleProgress(); },
    };
    int step = 0;
    for (const auto& change : changes) {
      SCOPED_TRACE(step++);
      change();
      ProcessEvents();
      // Qt outlines a text's letters a shade apart the first time it draws them: drawn once
      // before, they are drawn alike on the canvas and in the whole frame.
      {
        const kit::TRepaintLog::Composing warming(log);
        (void)kit::ComposeFrame(*Form2, dpr);
      }
      const QRegion area = log.Take() + drawn.Changes(*Form2, {});
      EXPECT_NE(area.boundingRect(), Form2->rect());
      EXPECT_FALSE(area.isEmpty());
      const kit::TRepaintLog::Composing composing(log);
      kit::ComposeArea(canvas, *Form2, area);

      // Drawn again, the area is as the whole frame has it; elsewhere nothing changed but the
      // shade of letters Qt outlines anew after drawing others (it leaves those on the screen
      // as they are too).
      const QImage whole = kit::ComposeFrame(*Form2, dpr);
      EXPECT_EQ(Differing(canvas, whole, area, 0), 0);
      EXPECT_EQ(Differing(canvas, whole, QRegion(Form2->rect()) - area, 16), 0);
    }
  }
}

TEST_F(FrameCompositionTest, AFlashDrawsAgainOnlyWhatItsFramesShowOtherwiseThanTheCanvas) {
  // As the presenter draws its canvas: where something was noted, and where a control is drawn
  // otherwise than the canvas has it.
  Form2->ToggleProgress();
  ProcessEvents();
  kit::TRepaintLog log(*Form2);
  log.SetOn(true);
  // The frame as a whole, composed as the presenter composes: with Qt's paints its own.
  const auto whole = [&](const kit::TFrameLook& look = {}) {
    const kit::TRepaintLog::Composing composing(log);
    return Composed(look);
  };
  kit::TCanvasLook drawn;
  QImage canvas = whole();
  drawn.Drawn(*Form2, {});
  const QRect label(Form2->Label1->Widget().mapTo(Form2, QPoint()), Form2->Label1->Widget().size());
  const auto draw = [&](const kit::TFrameLook& look, bool own) {
    const kit::TRepaintLog::Composing composing(log);
    QRegion dirty = own ? log.Take() : log.Pending();
    dirty += drawn.Changes(*Form2, look);
    kit::ComposeArea(canvas, *Form2, dirty, look);
    return dirty;
  };
  const kit::TFrameLook after{{&Form2->Label1->Widget(), &Form2->Overlay2->Widget()},
                              {&Form2->Image1->Widget()}};
  const auto warm = [&](const kit::TFrameLook& look) { (void)whole(look); };

  // The picture tick: the frame that ends the flash, composed at once, is the canvas as it is
  // but for what the tick itself noted (the progress line's text).
  Form2->ShowPicture(1);
  ASSERT_TRUE(Flashing());
  warm(after);
  const QRegion start = draw(after, false);
  EXPECT_FALSE((QRegion(label) - start).isEmpty()) << "the text is on the canvas already";
  EXPECT_EQ(Differing(canvas, whole(after), QRegion(Form2->rect()), 0), 0);
  ProcessEvents();
  // A line during the flash, while the label is hidden, is drawn for the end of the flash;
  // elsewhere the overlays' letters may be a shade apart, as in the window's own painting.
  Form2->Label1->SetCaption("a line that comes during the flash");
  warm(after);
  const QRegion line = draw(after, false);
  EXPECT_TRUE(line.intersects(label));
  EXPECT_EQ(Differing(canvas, whole(after), line, 0), 0);
  EXPECT_EQ(Differing(canvas, whole(after), QRegion(Form2->rect()) - line, 16), 0);
  // The hide tick: the controls show what the canvas shows.
  clock->Advance(100);
  ASSERT_FALSE(Flashing());
  ProcessEvents();
  warm({});
  draw({}, true);
  EXPECT_EQ(Differing(canvas, whole(), QRegion(Form2->rect()), 0), 0);
  // Shown or hidden, a control is drawn again where it was and where it is, before Qt has
  // repainted anything.
  for (const auto& change : {std::function<void()>([] { Form2->ChangePace(+1); }),
                             std::function<void()>([] { Form2->ToggleProgress(); })}) {
    ProcessEvents();
    (void)log.Take();
    change();
    warm({});
    EXPECT_FALSE(draw({}, true).isEmpty());
    EXPECT_EQ(Differing(canvas, whole(), QRegion(Form2->rect()), 0), 0);
  }
}

TEST_F(FrameCompositionTest, WhileTheLogIsOnTextChangesAreNotedWithoutQtRepaintingAnything) {
  // A line of a presented window costs its frame only: Qt neither paints nor copies anything
  // to the screen for it.
  struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      paints += event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest;
      return false;
    }
  };
  kit::TRepaintLog log(*Form2);
  int asked = 0;
  log.OnNoted([&] { ++asked; });
  log.SetOn(true);
  ProcessEvents();
  log.Forget();
  // Seen before the log's own filter swallows what Qt paints.
  PaintCount count;
  Form2->installEventFilter(&count);
  for (QWidget* control : Form2->findChildren<QWidget*>()) control->installEventFilter(&count);
  Form2->Label1->SetCaption("a line of its own");
  Form2->ChangePace(+1);  // the pace comes up: Qt repaints where it comes
  ProcessEvents();
  EXPECT_GT(asked, 0);
  const QRect label(Form2->Label1->Widget().mapTo(Form2, QPoint()), Form2->Label1->Widget().size());
  const QRegion noted = log.Take();
  EXPECT_TRUE(noted.intersects(label));
  EXPECT_FALSE((QRegion(label) - noted).isEmpty()) << "only the rows of the captions";
  asked = 0;
  count.paints = 0;
  Form2->Label1->SetCaption("another line");
  Form2->ChangePace(+1);  // the pace shown changes
  ProcessEvents();
  EXPECT_EQ(count.paints, 0);
  EXPECT_EQ(asked, 2);
  QRegion throughout;
  const QRegion second = log.Take(&throughout);
  EXPECT_TRUE(second.intersects(label));
  // The caption's rows change throughout, and a frame need not compare them with what they
  // were; the pace's are compared.
  EXPECT_TRUE(throughout.intersects(label));
  EXPECT_TRUE((throughout - second).isEmpty());
  EXPECT_FALSE((second - throughout).isEmpty());
  // A control that comes or goes asks for the frame that shows it so; Qt paints nothing.
  asked = 0;
  Form2->Overlay1->SetVisible(false);
  ProcessEvents();
  EXPECT_GT(asked, 0);
  EXPECT_EQ(count.paints, 0);
  EXPECT_EQ(Form2->backingStore()->size(), QSize(1, 1)) << "Qt keeps no buffer of the window";
  // Hidden, a label's new caption is noted too: a frame that shows it again draws it.
  Form2->Label1->SetVisible(false);
  ProcessEvents();
  log.Forget();
  Form2->Label1->SetCaption("a line while hidden");
  EXPECT_TRUE(log.Take().intersects(label));
  // Off, Qt repaints as ever.
  log.SetOn(false);
  Form2->Label1->SetVisible(true);
  ProcessEvents();
  count.paints = 0;
  Form2->Label1->SetCaption("a line painted by Qt");
  ProcessEvents();
  EXPECT_GT(count.paints, 0);
  EXPECT_TRUE(log.Take().isEmpty());
}

TEST_F(FrameCompositionTest, OffTheXServerTheWindowPaintsItselfAsEver) {
  // The offscreen platform has no frames to present: the window paints itself.
  EXPECT_FALSE(Form2->Frames1->InFrames());
  EXPECT_EQ(Form2->Frames1->LateFrames(), 0);
  EXPECT_FALSE(Form2->Panel1->Widget().testAttribute(Qt::WA_NativeWindow));
}

TEST(ComposerTest, WhatAControlThatPaintsEveryPixelCoversIsAsQtPaintsIt) {
  // A panel covers a part of the window, and a see-through label lies across both; below the
  // panel nothing is drawn, and around it the window's background is.
  QWidget window;
  window.resize(240, 120);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, Qt::yellow);
  window.setPalette(palette);
  kit::TPanel panel(&window, "Panel");
  panel.SetBounds(30, 20, 120, 70);
  panel.SetColor(kit::clRed);
  kit::TLabel label(&window, "Label");
  label.SetAutoSize(false);
  label.SetTransparent(true);
  label.SetBounds(0, 40, 240, 40);
  label.SetCaption(u8"across the panel and the window");
  window.show();
  QCoreApplication::processEvents();
  const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(kit::ComposeFrame(window, 1.0) == painted);
  // Drawn again in a part that crosses the panel's edges, over a canvas of another colour.
  QImage canvas(window.size(), QImage::Format_RGB32);
  canvas.fill(Qt::black);
  const QRect area(10, 10, 170, 90);
  kit::ComposeArea(canvas, window, area);
  EXPECT_EQ(Differing(canvas, painted, area, 0), 0);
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
