// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The real error box, as the program shows it: the error icon, modal to the whole program,
// above the settings window also when it came first, and the way out of a close that cannot
// save. Clicks come through the window system's path, where modality stops them.

#include <gtest/gtest.h>

// Mouse events through the window, as the platform delivers them, not straight to the widget;
// key events to a window go that way anyway.
#define QTEST_QPA_MOUSE_HANDLING
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <memory>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "kit/forms/Application.h"
#include "kit/time/ManualClock.h"
#include "store/Error.h"
#include "support/Harness.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::AppFixture;

// The windows of the program on the manual clock with scripted dialogs, and the real report.
class ErrorBoxTest : public testing::Test {
 protected:
  ErrorBoxTest() {
    folder.MakeFolder("To_read");
    kit::Seams seams;
    seams.scheduler = std::make_unique<kit::ManualClock>();
    seams.random = std::make_unique<test::ScriptedRandom>();
    seams.dialogs = std::make_unique<test::ScriptedDialogs>();
    seams.screen = std::make_unique<test::FixedScreen>(96);
    seams.programFolder = folder.Path();
    app = std::make_unique<kit::TApplication>(std::move(seams));
  }

  ~ErrorBoxTest() override {
    AppFixture::DeleteWindows();
    // A box left open, should it not have gone with the main window.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() == "ErrorReport") delete window;
    }
    app.reset();
  }

  void MakeWindows() {
    app->CreateForm(Form1);
    app->CreateForm(Form2);
    Form1->Show();
    Settle();
  }

  static void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }

  // The error box on show, or none.
  static QMessageBox* Box() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() == "ErrorReport" && window->isVisible()) {
        return qobject_cast<QMessageBox*>(window);
      }
    }
    return nullptr;
  }

  // A click on the check box as the user's mouse makes it.
  static void ClickCheckBox() {
    QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton, {},
                      QPoint(Form1->CheckBox1->width() - 8, Form1->CheckBox1->height() / 2));
    Settle();
  }

  // Space typed into the display window, as the keyboard delivers it.
  static void PressSpaceInDisplay() {
    QTest::keyClick(Form2->windowHandle(), Qt::Key_Space);
    Settle();
  }

  test::KeepCurrentDirectory keepCwd;
  test::TempFolder folder;
  std::unique_ptr<kit::TApplication> app;
};

TEST_F(ErrorBoxTest, AReportIsAnErrorBoxModalToTheWholeProgram) {
  MakeWindows();
  Form1->Memo1->Lines().SetText("one\r\ntwo\r\n");
  Form1->BitBtn4->click();  // a Manual run: the display window shows the memo's lines
  Settle();
  ASSERT_TRUE(Form2->isVisible());
  ASSERT_FALSE(Form2->Paused());
  const bool checked = Form1->CheckBox1->Checked();
  app->Dispatch([] { throw Error("broken"); });
  Settle();

  QMessageBox* box = Box();
  ASSERT_NE(box, nullptr) << "no error box on show";
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->windowTitle(), app->Title());
  EXPECT_EQ(box->text(), "broken.");
  EXPECT_EQ(box->buttons().size(), 1);
  EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(QApplication::activeModalWidget(), box);
  EXPECT_EQ(QApplication::activeWindow(), box);

  // Neither window takes input while the box is up: the settings window no click, the
  // display window no Space, which would pause it.
  ClickCheckBox();
  EXPECT_EQ(Form1->CheckBox1->Checked(), checked);
  PressSpaceInDisplay();
  EXPECT_FALSE(Form2->Paused());
  EXPECT_EQ(QGuiApplication::modalWindow(), box->windowHandle());

  // OK closes it, and the same click then reaches the check box.
  box->button(QMessageBox::Ok)->click();
  Settle();
  EXPECT_EQ(Box(), nullptr);
  EXPECT_FALSE(app->Report().IsOpen());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ClickCheckBox();
  EXPECT_NE(Form1->CheckBox1->Checked(), checked);
  PressSpaceInDisplay();
  EXPECT_TRUE(Form2->Paused());
}

// Without the reading folder the listing fails while the settings window is created, so the
// box comes before the window it belongs to.
TEST_F(ErrorBoxTest, AReportOfTheCreationStaysAboveTheSettingsWindowThatShowsAfterIt) {
  fs::remove_all(folder.Path() + "To_read");
  app->CreateForm(Form1);
  Settle();
  QMessageBox* box = Box();
  ASSERT_NE(box, nullptr) << "no error box on show";
  EXPECT_EQ(box->text(), "File not found.");
  EXPECT_FALSE(Form1->isVisible());

  app->CreateForm(Form2);
  Form1->Show();
  Settle();
  ASSERT_EQ(Box(), box);
  EXPECT_EQ(QApplication::activeModalWidget(), box);
  EXPECT_EQ(QApplication::activeWindow(), box);
  // The window manager keeps a window above the one it is transient for.
  ASSERT_NE(Form1->windowHandle(), nullptr);
  EXPECT_EQ(box->windowHandle()->transientParent(), Form1->windowHandle());
  ClickCheckBox();
  EXPECT_TRUE(Form1->CheckBox1->Checked());  // the default, and the click did not get through
}

// A settings file that is a folder can never be written: the close is refused, and its report
// offers to end the program without saving.
TEST_F(ErrorBoxTest, ARefusedCloseOffersToEndTheProgramWithoutSaving) {
  const std::string config = folder.MakeFolder("Config.ini");
  MakeWindows();
  Form1->Close();
  Settle();
  QMessageBox* box = Box();
  ASSERT_NE(box, nullptr) << "no error box on show";
  EXPECT_EQ(box->text().toStdString(), "Unable to write to " + config + ".");
  ASSERT_EQ(box->buttons().size(), 2);
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(box->defaultButton(), ok);
  EXPECT_EQ(box->escapeButton(), ok);
  QAbstractButton* leave = box->buttons()[0] == ok ? box->buttons()[1] : box->buttons()[0];
  EXPECT_EQ(leave->text(), "Close without saving");

  // OK: the window stays, and the program runs on.
  ok->click();
  Settle();
  EXPECT_EQ(Box(), nullptr);
  EXPECT_TRUE(Form1->isVisible());
  EXPECT_FALSE(app->Terminating());

  // The other button ends the program, and nothing is written.
  Form1->Close();
  Settle();
  box = Box();
  ASSERT_NE(box, nullptr) << "no error box on show at the second close";
  ASSERT_EQ(box->buttons().size(), 2);
  (box->buttons()[0] == box->button(QMessageBox::Ok) ? box->buttons()[1] : box->buttons()[0])
      ->click();
  Settle();
  EXPECT_EQ(Box(), nullptr);
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_TRUE(app->Terminating());
  EXPECT_TRUE(fs::is_directory(config));
  EXPECT_TRUE(fs::is_empty(config));
}

}  // namespace
}  // namespace velmora
