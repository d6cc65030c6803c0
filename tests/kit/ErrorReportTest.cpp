// The error report: its title and text, one box at a time, repeats counted.

#include <gtest/gtest.h>

#include "kit/dialogs/ErrorReport.h"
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

class ErrorReportTest : public testing::AppFixture {};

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

}  // namespace
}  // namespace velmora
