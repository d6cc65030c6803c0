// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The error report: its title and text, one box at a time, repeats counted, and the second
// button a failed close of the main window offers.

#include <gtest/gtest.h>

#include <memory>

#include "kit/dialogs/ErrorReport.h"
#include "kit/forms/Form.h"
#include "store/Error.h"
#include "support/Harness.h"

namespace velmora {
namespace {

TEST(ErrorReportText, TitleComesFromTheExecutableName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Velmora", "Velmora"},
      {"VELMORA.EXE", "Velmora"},
      {"velmora", "velmora"},
      {"Two.Dots.exe", "Two"},
      {"V", "V"},
      {"", ""},
  };
  for (const auto& [name, title] : cases) {
    EXPECT_EQ(kit::ApplicationTitle(QString::fromUtf8(name)), QString::fromUtf8(title)) << name;
  }
}

TEST(ErrorReportText, AFullStopFollowsALastCharacterThatSortsAfterIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"File not found", "File not found."},
      {"Done.", "Done."},
      {"List index out of bounds (3)", "List index out of bounds (3)"},
      {"Cannot open file \"a\"", "Cannot open file \"a\""},
      {"I/O error 5", "I/O error 5."},
      {"ends with a colon:", "ends with a colon:."},
      {"ends with a comma,", "ends with a comma,"},
      {"Ошибка", "Ошибка."},
      {"", ""},
  };
  for (const auto& [message, text] : cases) {
    EXPECT_EQ(kit::ReportText(message), QString::fromUtf8(text)) << message;
  }
}

class ErrorReportTest : public test::AppFixture {};

TEST_F(ErrorReportTest, RepeatsAreCountedInTheOpenBoxAndOthersWaitTheirTurn) {
  auto& errors = app->Report();
  errors.Report("first");
  errors.Report("first");
  errors.Report("second");
  errors.Report("first");
  errors.Report("second");  // already waiting: not queued twice
  ASSERT_EQ(report->boxes.size(), 1u);
  EXPECT_EQ(report->boxes[0].text, "first.");
  EXPECT_EQ(report->boxes[0].repeats, 2);
  EXPECT_EQ(report->boxes[0].title, app->Title());

  report->CloseBox();
  ASSERT_EQ(report->boxes.size(), 2u);
  EXPECT_EQ(report->boxes[1].text, "second.");
  EXPECT_EQ(report->boxes[1].repeats, 0);

  report->CloseBox();
  EXPECT_FALSE(errors.IsOpen());
  errors.Report("first");
  EXPECT_EQ(report->boxes.size(), 3u);
}

TEST_F(ErrorReportTest, DispatchReportsAFailureAndEndsOnlyThatHandler) {
  int after = 0;
  const bool ran = app->Dispatch([&] {
    throw Error("broken");
    ++after;
  });
  EXPECT_FALSE(ran);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(ReportTexts(), std::vector<std::string>{"broken."});
  EXPECT_TRUE(app->Dispatch([&] { ++after; }));
  EXPECT_EQ(after, 1);
}

TEST_F(ErrorReportTest, AnAlternativeWaitsWithItsReportAndChoosingItDropsTheWaitingOnes) {
  auto& errors = app->Report();
  int chosen = 0;
  errors.Report("tick");
  errors.Report("closing", {"Leave", [&] { ++chosen; }});
  errors.Report("later");
  ASSERT_EQ(report->boxes.size(), 1u);
  EXPECT_TRUE(report->boxes[0].alternative.isEmpty());
  report->CloseBox();
  ASSERT_EQ(report->boxes.size(), 2u);
  EXPECT_EQ(report->boxes[1].text, "closing.");
  EXPECT_EQ(report->boxes[1].alternative, "Leave");

  report->ChooseAlternative();
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(errors.IsOpen());
  EXPECT_EQ(report->boxes.size(), 2u);  // "later" is not shown
}

// A window of the kit's own, made through the application as the program's are.
struct Window : kit::TForm {
  Window() : TForm("Window") {}
};

// Only a failed close of the main window offers to end the program without its close
// handler; OK leaves the window open, and the alternative closes it without the handler.
TEST_F(ErrorReportTest, AFailedCloseOfTheMainWindowOffersToEndWithoutItsHandler) {
  Window* main = nullptr;
  Window* other = nullptr;
  app->CreateForm(main);
  app->CreateForm(other);
  const std::unique_ptr<Window> ownMain(main), ownOther(other);
  int closes = 0;
  const auto refuse = [&](kit::TObject*, kit::TCloseAction&) {
    ++closes;
    throw Error("Unable to write to /x/Config.ini");
  };
  main->OnClose = refuse;
  other->OnClose = refuse;
  main->Show();
  other->Show();

  other->Close();
  ASSERT_EQ(report->boxes.size(), 1u);
  EXPECT_TRUE(report->boxes[0].alternative.isEmpty());
  report->CloseBox();
  app->Dispatch([] { throw Error("elsewhere"); });
  ASSERT_EQ(report->boxes.size(), 2u);
  EXPECT_TRUE(report->boxes[1].alternative.isEmpty());
  report->CloseBox();

  main->Close();
  ASSERT_EQ(report->boxes.size(), 3u);
  EXPECT_EQ(report->boxes[2].text, "Unable to write to /x/Config.ini.");
  EXPECT_EQ(report->boxes[2].alternative, "Close without saving");
  report->CloseBox();
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(app->Terminating());

  main->Close();
  ASSERT_EQ(report->boxes.size(), 4u);
  report->ChooseAlternative();
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(app->Terminating());
  EXPECT_EQ(closes, 3);  // the handler did not run again
  EXPECT_FALSE(app->Report().IsOpen());
}

}  // namespace
}  // namespace velmora
