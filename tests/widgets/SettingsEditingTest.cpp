// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Editing the choices in the settings window, with the dialogs played by the
// test.

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>
#include <filesystem>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "support/Harness.h"

namespace velmora {
namespace {

using namespace kit;

// Fixture for the settings window: SetUp only makes the windows and starts no run, so a test that
// needs the display window calls Start itself.
class SettingsEditingTest : public test::AppFixture {
 protected:
  void SetUp() override { MakeWindows(); }

  // The user's choice in the font dialog: a face and size, in navy.
  static FontChoice Choice(const char* face, int height) {
    // Every field is set, so each choice has a face, a height in the font's negative height units
    // and clNavy marked as picked.
    FontChoice choice;
    choice.face = face;
    choice.height = height;
    choice.color = clNavy;
    choice.colorPicked = true;
    return choice;
  }
};

TEST_F(SettingsEditingTest, TheColourListColoursTheSampleAtOnce) {
  Form1->ColorBox1->setFocus();
  // A Down key sent straight to the colour list moves its selection one entry, from Black to
  // Maroon; the sample takes the new colour at once, with no OK and no close.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(Form1->ColorBox1, &down);
  EXPECT_EQ(Form1->ColorBox1->ItemName(Form1->ColorBox1->ItemIndex()), "Maroon");
  EXPECT_EQ(Form1->Label2->Color(), clMaroon);
}

TEST_F(SettingsEditingTest, ApplyChangesTheSampleAndOkAloneDoesNot) {
  // The script plays one showing of the dialog: Apply sets the sample to Serif at -40, then Accept
  // hands over Sans at -20; the checks show the sample keeping the applied font while the dialog
  // keeps the accepted one.
  dialogs->font.emplace_back([](TFontDialog& dialog) {
    dialog.Apply(Choice("Liberation Serif", -40));
    dialog.Accept(Choice("Liberation Sans", -20), "Liberation Serif");
    return true;
  });
  Form1->BitBtn2->click();
  EXPECT_EQ(Form1->Label2->Font().Name(), "Liberation Serif");
  EXPECT_EQ(Form1->Label2->Font().Height(), -40);
  EXPECT_EQ(Form1->Label2->Font().Color(), clNavy);
  // The next showing starts from what OK took.
  EXPECT_EQ(Form1->FontDialog1->Font().Name(), "Liberation Sans");
  EXPECT_EQ(Form1->FontDialog1->Font().Height(), -20);
  // And the next run shows the applied font.
  Start();
  EXPECT_EQ(Form2->Panel1->Font().Name(), "Liberation Serif");
}

TEST_F(SettingsEditingTest, ACancelledCustomColourLeavesTheSampleButTheListOnCustom) {
  Form1->ColorBox1->SetSelected(clRed);
  Form1->Label2->SetColor(clRed);
  // An empty entry in the colour queue plays a cancelled colour dialog; PickCustomColour opens it
  // once, as dialogs->opened counts.
  dialogs->color.emplace_back(std::nullopt);
  PickCustomColour();
  EXPECT_EQ(dialogs->opened, 1);
  EXPECT_EQ(Form1->ColorBox1->ItemIndex(), 0);
  EXPECT_EQ(Form1->Label2->Color(), clRed);
  // What the settings file would store is the Custom entry's colour.
  EXPECT_EQ(Form1->ColorBox1->Selected(), clBlack);
}

TEST_F(SettingsEditingTest, TheReadingModeShowsBrowseOnlyInManual) {
  EXPECT_TRUE(Form1->BitBtn1->isVisible());
  // Mode 0 is the Auto mode, which picks its own text, so there is nothing to browse for; mode 1
  // brings the button back.
  SetMode(0);
  EXPECT_FALSE(Form1->BitBtn1->isVisible());
  SetMode(1);
  EXPECT_TRUE(Form1->BitBtn1->isVisible());
}

TEST_F(SettingsEditingTest, AConfirmedFileIsLoadedBeforeTheDialogCloses) {
  const std::string path = folder.Write("story.txt", "first\nsecond\n");
  // Stays at -1 if the script never runs.
  int linesWhenConfirmed = -1;
  dialogs->open.emplace_back([&](TOpenDialog& dialog) {
    EXPECT_EQ(dialog.InitialDir(), folder.Path() + "To_read");
    // The line count is read right after Confirm, while the dialog is still open, so 2 proves the
    // file was loaded on confirm and not on close.
    const bool closes = dialog.Confirm(path);
    linesWhenConfirmed = Form1->Memo1->Lines().Count();
    return closes;
  });
  Form1->BitBtn1->click();
  EXPECT_EQ(linesWhenConfirmed, 2);
  EXPECT_EQ(Form1->OpenDialog1->FileName(), path);
  // The dialog opens the next time on the confirmed path.
  dialogs->open.emplace_back([&](TOpenDialog& dialog) {
    EXPECT_EQ(dialog.FileName(), path);
    return false;
  });
  Form1->BitBtn1->click();
  EXPECT_EQ(dialogs->opened, 2);
}

TEST_F(SettingsEditingTest, AMissingFileIsReportedTheStoreKeptAndTheDialogStillCloses) {
  Form1->Memo1->Lines().SetText("kept\r\n");
  const std::string missing = folder.Path() + "typed name.txt";
  bool closes = false;
  dialogs->open.emplace_back([&](TOpenDialog& dialog) {
    closes = dialog.Confirm(missing);
    return closes;
  });
  Form1->BitBtn1->click();
  EXPECT_TRUE(closes);
  // The report gives the quoted path and the system's reason; the memo keeps its text, yet the
  // dialog still takes the missing path as its file name.
  EXPECT_EQ(ReportTexts(), std::vector<std::string>{"Cannot open file \"" + missing +
                                                    "\". No such file or directory."});
  EXPECT_EQ(Form1->Memo1->Lines().Text(), "kept\r\n");
  EXPECT_EQ(Form1->OpenDialog1->FileName(), missing);
}

TEST_F(SettingsEditingTest, AManualFileThenAnAutoRunShowsTheRandomText) {
  const std::string manual = folder.Write("manual.txt", "manual\r\n");
  const std::string autoText = WriteText("auto.txt", "auto\r\n");
  DeleteWindows();
  MakeWindows();  // so the listing sees auto.txt
  dialogs->open.emplace_back([&](TOpenDialog& dialog) { return dialog.Confirm(manual); });
  Form1->BitBtn1->click();
  EXPECT_EQ(Form1->Memo1->Lines().Line(0), "manual");
  SetMode(0);
  Start();
  EXPECT_EQ(Form2->Caption(), autoText);
  // 100 ms is one line at the default pace of 10, ten milliseconds a step; the line shown is the
  // Auto text's, not the manual file's.
  clock->Advance(100);
  EXPECT_EQ(Form2->Label1->Caption(), "auto");
}

}  // namespace
}  // namespace velmora
