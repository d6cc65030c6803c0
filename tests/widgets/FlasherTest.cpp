// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The picture flasher: the draw, the flash and its hide ticks, the pictures'
// failures, and where a picture is drawn in the panel.

#include <gtest/gtest.h>
#include <QEventLoop>
#include <QTimer>

#include <filesystem>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "kit/pictures/Jpeg.h"
#include "support/Harness.h"
#include "support/JpegFixtures.h"

#include <jerror.h>

namespace velmora {
namespace {

using test::Bytes;

// Before each test, writes two pictures of opposite shape (picture 1 is 80×40 and wider than tall,
// picture 2 is 40×80 and taller than wide) and a text file to read, then makes both windows. The
// tests can then tell which file was drawn from the shape of its placement alone.
class FlasherTest : public test::AppFixture {
 protected:
  // The draw picks one of these files by its number, so each test rewrites only the numbered file
  // it needs to break or resize.
  void WritePicture(int number, const Bytes& bytes) {
    folder.Write("mandals/" + std::to_string(number) + ".jpg", bytes);
  }
  void SetUp() override {
    WritePicture(1, test::Flat(80, 40, {250, 0, 0, 0}));
    WritePicture(2, test::Flat(40, 80, {0, 0, 250, 0}));
    WriteText("a.txt", "line\r\n");
    MakeWindows();
    // This runs after MakeWindows because Form1 and its memo exist only once the windows are made.
    Form1->Memo1->Lines().SetText("text\r\n");
  }
  // What the panel shows, rendered.
  QImage Panel() const { return Form2->Panel1->Widget().grab().toImage(); }
};

TEST_F(FlasherTest, TheDrawDecidesWhetherAndWhichPictureFlashes) {
  Start();
  struct Case {
    int r;
    bool flashes;
    QSize picture;  // drawn proportions tell which file it was
  };
  // 0 to 3 show picture 1, 4 to 6 picture 2, 7 to 14 nothing.
  const Case cases[] = {{0, true, {2, 1}}, {1, true, {2, 1}}, {2, true, {2, 1}}, {3, true, {2, 1}},
                        {4, true, {1, 2}}, {5, true, {1, 2}}, {6, true, {1, 2}}, {7, false, {}},
                        {8, false, {}},    {9, false, {}},    {10, false, {}},   {11, false, {}},
                        {12, false, {}},   {13, false, {}},   {14, false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    PictureTick(c.r);
    // Every tick asks the random source for a value out of 15, the range the fifteen cases cover
    // one by one.
    EXPECT_EQ(random->asked.back(), 15);
    EXPECT_EQ(Flashing(), c.flashes);
    if (c.flashes) {
      const QRect at = Form2->Image1->PicturePlacement();
      // Only the orientation is compared, because the placement is stretched to fit the panel. A
      // 2:1 file still gives a placement wider than tall, and a 1:2 file one taller than wide.
      EXPECT_EQ(at.width() > at.height(), c.picture.width() > c.picture.height());
      // 100 ms covers two 50 ms hide ticks, enough for a first flash to end, so the next case
      // starts with nothing showing.
      clock->Advance(100);
      EXPECT_FALSE(Flashing());
    }
  }
}

TEST_F(FlasherTest, TheFirstFlashLastsTwoHideTicksAndLaterOnesOne) {
  Start();
  PictureTick(0);
  ASSERT_TRUE(Flashing());
  clock->Advance(50);
  EXPECT_TRUE(Flashing());
  EXPECT_EQ(Form2->Timer3->Tag(), 1);
  clock->Advance(50);
  EXPECT_FALSE(Flashing());
  // When a flash ends, the text label shows again and the hide timer stops until the next flash.
  EXPECT_TRUE(Form2->Label1->Visible());
  EXPECT_FALSE(Form2->Timer3->Enabled());

  PictureTick(5);
  ASSERT_TRUE(Flashing());
  clock->Advance(50);
  EXPECT_FALSE(Flashing());
  EXPECT_EQ(Form2->Timer3->Tag(), 1);
}

// Timer2 drives the picture ticks; whether it runs is read from CheckBox1 at each Start, not when
// the box changes.
TEST_F(FlasherTest, TheCheckBoxDecidesAtEachRunStartAndClosingStopsThePictures) {
  Form1->CheckBox1->SetChecked(false);
  Start();
  EXPECT_FALSE(Form2->Timer2->Enabled());
  Form1->CheckBox1->SetChecked(true);
  Start();
  EXPECT_TRUE(Form2->Timer2->Enabled());
  Form1->CheckBox1->SetChecked(false);
  Start();
  EXPECT_FALSE(Form2->Timer2->Enabled());
  Form1->CheckBox1->SetChecked(true);
  Start();
  Form2->Close();
  EXPECT_FALSE(Form2->Timer2->Enabled());
  // After closing, a stray tick returns before drawing: the random source is never asked, and no
  // earlier tick ran either.
  PictureTick(0);
  EXPECT_TRUE(random->asked.empty());
}

TEST_F(FlasherTest, APictureThatFailsToLoadIsReportedAndTheTextComesBack) {
  struct Case {
    const char* name;
    std::string bytes;  // empty name of bytes: the file is removed
    std::string message;
  };
  // folder.Path() ends with a separator, so this is the full path that the missing-file message
  // quotes.
  const std::string path = folder.Path() + "mandals/1.jpg";
  const Case cases[] = {
      {"missing", "", "Cannot open file \"" + path + "\". No such file or directory."},
      {"not a JPEG", "plain text, no picture", "JPEG error #" + std::to_string(JERR_NO_SOI) + "."},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty bytes field removes the file rather than writing an empty one; an empty file is a
    // different failure, reached only when the picture is drawn.
    if (c.bytes.empty()) {
      std::filesystem::remove(path);
    } else {
      folder.Write("mandals/1.jpg", c.bytes);
    }
    // Clearing the boxes first leaves ReportTexts holding only this case's message.
    report->boxes.clear();
    PictureTick(0);
    EXPECT_EQ(ReportTexts(), std::vector<std::string>{c.message});
    report->CloseBox();
    EXPECT_TRUE(Form2->Label1->Visible());
    EXPECT_FALSE(Form2->Timer3->Enabled());
    EXPECT_EQ(Form2->Timer3->Tag(), 0);  // a failed flash does not count
  }
}

// An empty file passes the tick, so the flash starts without a report. It fails only when the
// panel is first painted, with JERR_INPUT_EMPTY.
TEST_F(FlasherTest, AnEmptyPictureFailsWhenDrawnAndTheFlashGoesOn) {
  folder.Write("mandals/2.jpg", "");
  Start();
  PictureTick(4);
  EXPECT_TRUE(Flashing());
  EXPECT_TRUE(ReportTexts().empty());
  Panel();  // the first drawing
  EXPECT_EQ(ReportTexts(),
            std::vector<std::string>{"JPEG error #" + std::to_string(JERR_INPUT_EMPTY) + "."});
  report->CloseBox();
  Panel();  // later drawings say nothing more
  // One box in all: the second grab repainted without reporting again.
  EXPECT_EQ(report->boxes.size(), 1u);
  // The flash still ends on schedule even though its picture never decoded.
  clock->Advance(100);
  EXPECT_FALSE(Flashing());
}

TEST_F(FlasherTest, APictureThatFailsToDecodeIsReportedAgainAtEachFlash) {
  folder.Write("mandals/2.jpg", "");
  Start();  // reads the pictures ahead, the failing one too
  const std::string message = "JPEG error #" + std::to_string(JERR_INPUT_EMPTY) + ".";
  // The boxes are never cleared here, so ReportTexts accumulates: after flash 3 it holds three
  // identical messages, one decode failure per flash.
  for (int flash = 1; flash <= 3; ++flash) {
    SCOPED_TRACE(flash);
    PictureTick(4);
    ASSERT_TRUE(Flashing());
    Panel();
    EXPECT_EQ(ReportTexts(), std::vector<std::string>(std::size_t(flash), message));
    report->CloseBox();
    clock->Advance(100);
    EXPECT_FALSE(Flashing());
  }
}

TEST_F(FlasherTest, ATruncatedPictureIsDrawnAndABombIsRefused) {
  // Green above, blue below; cut through the blue half.
  const Bytes whole = test::Encode(64, 64, [](int x, int y) {
    return y < 32 ? test::Components{0, 200, 0, 0}
                  : test::Components{0, 0, static_cast<unsigned char>(100 + (x * y) % 150), 0};
  });
  // The cut falls inside the scan data, past all headers, three quarters of the way from the scan
  // start to the end. For example, a 2000-byte file whose scan starts at byte 400 is cut at 400 +
  // 1200 = 1600.
  const std::size_t scan = test::FirstScan(whole);
  WritePicture(1, test::CutAt(whole, scan + (whole.size() - scan) * 3 / 4));
  // A header that claims 65000 × 65000 pixels.
  WritePicture(2, test::WithClaimedSize(test::Flat(16, 16), 65000, 65000));
  Start();
  PictureTick(0);
  EXPECT_TRUE(Flashing());
  const QImage shown = Panel();
  const QPoint centre = Form2->Image1->Widget().geometry().center();
  // The sample is taken just below the top of the drawn picture, at the image's centre column,
  // which lies in the green half that survived the cut.
  EXPECT_GT(qGreen(shown.pixel(centre.x(), 2 + Form2->Image1->PicturePlacement().top())), 150);
  // A truncated picture is drawn without any report.
  EXPECT_TRUE(ReportTexts().empty());
  clock->Advance(100);

  // The 65000×65000 header is refused at the tick itself, before any flash, with
  // JERR_IMAGE_TOO_BIG.
  PictureTick(4);
  EXPECT_EQ(ReportTexts(),
            std::vector<std::string>{"JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG) + "."});
  EXPECT_FALSE(Flashing());
}

// Label2's colour is set to white before Start, and the pixels around the drawn picture are
// compared against white.
TEST_F(FlasherTest, PicturesFitTheAreaInsideThePanelsBevelCentredOnThePanelsColour) {
  Form1->Label2->SetColor(kit::clWhite);
  WritePicture(1, test::Flat(800, 400, {250, 0, 0, 0}));
  WritePicture(2, test::Flat(400, 800, {0, 0, 250, 0}));
  Start();
  // Events are processed so the first, maximised showing settles before the window is set to
  // normal and resized.
  ProcessEvents();
  Form2->SetWindowState(kit::TWindowState::wsNormal);
  Form2->resize(1002, 602);  // a 1000 × 600 area inside the bevel
  ProcessEvents();
  ASSERT_EQ(Form2->Image1->Widget().geometry(), QRect(1, 1, 1000, 600));
  struct Case {
    int r;
    QRect drawn;  // in the image's area
    QRgb colour;
  };
  // In the 1000×600 area, the 2:1 picture scales to 1000×500 and is centred down at (600 − 500) /
  // 2 = 50. The 1:2 picture scales to 300×600 and is centred across at (1000 − 300) / 2 = 350.
  const Case cases[] = {{0, {0, 50, 1000, 500}, qRgb(250, 0, 0)},
                        {4, {350, 0, 300, 600}, qRgb(0, 0, 250)}};
  for (const auto& c : cases) {
    PictureTick(c.r);
    EXPECT_EQ(Form2->Image1->PicturePlacement(), c.drawn);
    const QImage shown = Panel();
    // The grab is of the panel, so image coordinates shift by the 1-pixel bevel.
    const QRect drawn = c.drawn.translated(1, 1);
    // A per-channel tolerance of 24 allows for JPEG colour error and scaling blur.
    auto near = [](QRgb a, QRgb b) {
      return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 &&
             std::abs(qBlue(a) - qBlue(b)) < 24;
    };
    // These points are set 2 pixels in from the corners to stay clear of the blended edge.
    for (QPoint inside :
         {drawn.topLeft() + QPoint(2, 2), drawn.bottomRight() - QPoint(2, 2), drawn.center()}) {
      EXPECT_TRUE(near(shown.pixel(inside), c.colour)) << inside.x() << "," << inside.y();
    }
    for (QPoint outside : {drawn.topLeft() - QPoint(1, 1), drawn.bottomRight() + QPoint(1, 1)}) {
      if (!QRect(1, 1, 1000, 600).contains(outside)) continue;
      EXPECT_EQ(shown.pixel(outside), qRgb(255, 255, 255)) << outside.x() << "," << outside.y();
    }
    clock->Advance(100);
  }
}

// The real event loop with the event loop's own timers: a flash is painted
// in the panel and the text returns after the hide tick.
class FlasherOnTheEventLoop : public testing::Test {
 protected:
  // The program changes the current directory at start-up, so keepCwd puts it back after the test.
  test::TempFolder folder;
  test::KeepCurrentDirectory keepCwd;
};

TEST_F(FlasherOnTheEventLoop, AFlashIsPaintedAndTheTextComesBack) {
  folder.MakeFolder("To_read");
  folder.Write("To_read/a.txt", "some text\r\n");
  const Bytes picture = test::Flat(64, 64, {250, 0, 0, 0});
  folder.Write("mandals/1.jpg", picture);
  kit::Seams seams;
  auto random = std::make_unique<test::ScriptedRandom>();
  // A scripted draw of 0 picks picture 1.
  random->next = {0};
  seams.random = std::move(random);
  seams.report = std::make_unique<test::RecordingPresenter>();
  seams.programFolder = folder.Path();
  kit::TApplication app(std::move(seams));
  app.CreateForm(Form1);
  app.CreateForm(Form2);
  Form1->Show();
  // BitBtn4 is the start button.
  Form1->BitBtn4->click();
  // A quicker picture tick than the program's, so the test runs in moments.
  Form2->Timer2->SetInterval(20);

  QImage during;
  bool textBack = false;
  QEventLoop loop;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // In the first phase, the panel is captured once while a picture is showing. In the second
    // phase, the test waits for the label to show again and then leaves the loop.
    if (during.isNull() && Form2->Image1->HasPicture() && Form2->Image1->Visible()) {
      during = Form2->Panel1->Widget().grab().toImage();
    } else if (!during.isNull() && Form2->Label1->Visible()) {
      textBack = true;
      loop.quit();
    }
  });
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // a deadline, should the flash never come
  watch.start();
  loop.exec();
  // Stopping the picture timer keeps further ticks from running during the checks and teardown.
  Form2->Timer2->SetEnabled(false);

  ASSERT_FALSE(during.isNull());
  const QPoint centre = Form2->Image1->Widget().geometry().center();
  // A red centre with little green shows the flat red picture was painted.
  EXPECT_GT(qRed(during.pixel(centre)), 200);
  EXPECT_LT(qGreen(during.pixel(centre)), 60);
  EXPECT_TRUE(textBack);
  // This fixture is not an AppFixture, so the windows made here are removed with its static helper
  // while app still exists.
  test::AppFixture::DeleteWindows();
}

}  // namespace
}  // namespace velmora
