// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures prepared away from the window's thread: a run start hands them to
// the worker and goes on; they come back through the event loop; a resize and
// a changed file have them prepared again; a flash that comes first waits for
// its picture; and failures are reported where the flash reports them.

#include <gtest/gtest.h>

#include <QElapsedTimer>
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

class PicturePreparationTest : public test::AppFixture {
 protected:
  void SetUp() override {
    WriteText("a.txt", "line\r\n");
    MakeWindows();
    Form1->Memo1->Lines().SetText("text\r\n");
  }
  void WritePicture(int number, const Bytes& bytes) {
    folder.Write("mandals/" + std::to_string(number) + ".jpg", bytes);
  }
  // Lets the event loop take the preparations back, for as long as they take.
  static bool WaitForPreparations() {
    QElapsedTimer waited;
    waited.start();
    while (Form2->Image1->Preparing()) {
      if (waited.elapsed() > 120'000) return false;
      ProcessEvents();
    }
    return true;
  }
  QImage Panel() const { return Form2->Panel1->Widget().grab().toImage(); }
};

// A large progressive picture, red in its top left corner, blue elsewhere: its
// decode takes long enough that no result can be back before the run start ends.
const Bytes& Large() {
  static const Bytes large = test::LargeFlat(6000, 4000, true, true);
  return large;
}

TEST_F(PicturePreparationTest,
       ARunStartLeavesThePicturesToTheWorkerAndTheyComeBackThroughTheEventLoop) {
  WritePicture(1, Large());
  WritePicture(2, test::Flat(40, 80, {0, 0, 250, 0}));
  Start();
  // Nothing is handed back outside the event loop.
  EXPECT_TRUE(Form2->Image1->Preparing());
  ASSERT_TRUE(WaitForPreparations());
  EXPECT_TRUE(ReportTexts().empty());
  PictureTick(0);
  ASSERT_TRUE(Flashing());
  EXPECT_EQ(Form2->Image1->LoadsDecodedAtOnce(), 0);
  const QRect at = Form2->Image1->PicturePlacement();
  EXPECT_EQ(at.width() * 2, at.height() * 3);
  const QImage shown = Panel();
  const QPoint inCorner = at.topLeft() + QPoint(1 + at.width() / 20, 1 + at.height() / 20);
  EXPECT_GT(qRed(shown.pixel(inCorner)), 200);
  EXPECT_GT(qBlue(shown.pixel(at.center() + QPoint(1, 1))), 150);
}

TEST_F(PicturePreparationTest, AFlashBeforeItsPictureIsReadyWaitsForItAndShowsIt) {
  WritePicture(1, Large());
  Start();
  ASSERT_TRUE(Form2->Image1->Preparing());
  PictureTick(0);  // the preparation cannot have come back: the flash takes it as it ends
  ASSERT_TRUE(Flashing());
  EXPECT_EQ(Form2->Image1->LoadsDecodedAtOnce(), 0);
  const QRect at = Form2->Image1->PicturePlacement();
  EXPECT_EQ(at.width() * 2, at.height() * 3);
  const QImage shown = Panel();
  EXPECT_GT(qRed(shown.pixel(at.topLeft() + QPoint(1 + at.width() / 20, 1 + at.height() / 20))),
            200);
  EXPECT_TRUE(ReportTexts().empty());
  // The delivery that follows is dropped; the picture stays as it was taken.
  ASSERT_TRUE(WaitForPreparations());
  EXPECT_EQ(Form2->Image1->PicturePlacement(), at);
}

TEST_F(PicturePreparationTest, AResizeHasThePicturesPreparedAgainForTheNewSize) {
  WritePicture(1, test::Flat(800, 400, {250, 0, 0, 0}));
  WritePicture(2, test::Flat(400, 800, {0, 0, 250, 0}));
  Start();
  ASSERT_TRUE(WaitForPreparations());
  Form2->SetWindowState(kit::TWindowState::wsNormal);
  Form2->resize(1002, 602);
  ProcessEvents();
  ASSERT_EQ(Form2->Image1->Widget().size(), QSize(1000, 600));
  // The resize started the preparations for the new size; the flash is drawn from them.
  ASSERT_TRUE(WaitForPreparations());
  PictureTick(0);
  EXPECT_EQ(Form2->Image1->PicturePlacement(), QRect(0, 50, 1000, 500));
  clock->Advance(100);
  PictureTick(4);
  EXPECT_EQ(Form2->Image1->PicturePlacement(), QRect(350, 0, 300, 600));
  EXPECT_EQ(Form2->Image1->LoadsDecodedAtOnce(), 0);
}

TEST_F(PicturePreparationTest, AChangedFileIsPreparedAgainAtTheNextLookAtTheFiles) {
  WritePicture(1, test::Flat(80, 40, {250, 0, 0, 0}));
  Start();
  ASSERT_TRUE(WaitForPreparations());
  clock->Advance(1000);
  EXPECT_FALSE(Form2->Image1->Preparing());  // nothing changed, nothing to do
  WritePicture(1, test::Flat(40, 80, {0, 0, 250, 0}));
  clock->Advance(1000);
  EXPECT_TRUE(Form2->Image1->Preparing());
  ASSERT_TRUE(WaitForPreparations());
  PictureTick(0);
  const QRect at = Form2->Image1->PicturePlacement();
  EXPECT_LT(at.width(), at.height());
  EXPECT_EQ(Form2->Image1->LoadsDecodedAtOnce(), 0);
}

TEST_F(PicturePreparationTest, FailuresAreReportedAtTheFlashNeverFromTheWorker) {
  // Picture 1 is missing, picture 2 is empty: neither can be prepared whole.
  WritePicture(2, {});
  Start();
  ASSERT_TRUE(WaitForPreparations());
  clock->Advance(1000);
  ASSERT_TRUE(WaitForPreparations());
  EXPECT_TRUE(ReportTexts().empty());

  PictureTick(0);
  EXPECT_EQ(ReportTexts(), std::vector<std::string>{"Cannot open file \"" + folder.Path() +
                                                    "mandals/1.jpg\". No such file or directory."});
  report->CloseBox();
  report->boxes.clear();
  PictureTick(4);
  ASSERT_TRUE(Flashing());
  EXPECT_TRUE(ReportTexts().empty());
  Panel();  // the first drawing
  EXPECT_EQ(ReportTexts(),
            std::vector<std::string>{"JPEG error #" + std::to_string(JERR_INPUT_EMPTY) + "."});
}

TEST_F(PicturePreparationTest, ClosingTheProgramWhilePicturesArePreparedLeavesNothingBehind) {
  WritePicture(1, Large());
  WritePicture(2, Large());
  Start();
  ASSERT_TRUE(Form2->Image1->Preparing());
  // The windows go with their preparations under way; what the worker hands back
  // afterwards is dropped, and the next windows start afresh.
  DeleteWindows();
  ProcessEvents();
  MakeWindows();
  Form1->Memo1->Lines().SetText("text\r\n");
  WritePicture(1, test::Flat(80, 40, {250, 0, 0, 0}));
  Start();
  ASSERT_TRUE(WaitForPreparations());
  PictureTick(0);
  EXPECT_TRUE(Flashing());
}

}  // namespace
}  // namespace velmora
