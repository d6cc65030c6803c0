// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The pace box: whole numbers without limits; any other text reads as 0.

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>

#include "kit/controls/Panel.h"
#include "kit/fields/SpinEdit.h"

namespace velmora::kit {
namespace {

TEST(SpinEdit, TextReadsAsAWholeNumberOrZero) {
  const std::pair<const char*, int> cases[] = {
      {"10", 10},
      {"+7", 7},
      {"-3", -3},
      {"", 0},
      {"1.5", 0},
      {"-", 0},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", -2147483647 - 1},
      {"  12 ", 12},
      {"1-2", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TSpinEdit::ParseValue(text), value) << text;
}

TEST(SpinEdit, TypingAcceptsDigitsSignsAndTheSeparatorOnly) {
  TSpinEdit box(nullptr, "SpinEdit1");
  int pos = 0;
  const std::pair<const char*, QValidator::State> cases[] = {
      {"123", QValidator::Acceptable}, {"-+1", QValidator::Acceptable},
      {"1.5", QValidator::Acceptable}, {"", QValidator::Acceptable},
      {"12a", QValidator::Invalid},    {"$1F", QValidator::Invalid},
  };
  for (const auto& [text, state] : cases) {
    QString input = QString::fromUtf8(text);
    EXPECT_EQ(box.validate(input, pos), state) << text;
  }
}

TEST(SpinEdit, ArrowsStepByOneWithoutLimits) {
  TSpinEdit box(nullptr, "SpinEdit1");
  box.SetLimits(0, 0);
  box.SetValue(0);
  box.stepBy(-1);
  EXPECT_EQ(box.Value(), -1);
  box.stepBy(3);
  EXPECT_EQ(box.Value(), 2);
  box.lineEdit()->setText("1.5");
  EXPECT_EQ(box.Value(), 0);
  box.stepBy(1);
  EXPECT_EQ(box.Value(), 1);
}

// Built in a window, the box and its edit take the window's font, and the application's
// font, which dialogs and message boxes use, is what it was.
TEST(SpinEdit, TakesItsWindowsFontAndLeavesTheApplicationsAlone) {
  const QFont application = QApplication::font();
  TPanel window(nullptr, "Panel1");
  window.SetFont(TFont("Times New Roman", -23, clBlack));
  auto* box = new TSpinEdit(&window, "SpinEdit1");
  EXPECT_EQ(QApplication::font(), application);
  EXPECT_EQ(QGuiApplication::font(), application);
  EXPECT_EQ(box->lineEdit()->font().family(), window.Font().ToQFont().family());
  EXPECT_EQ(box->lineEdit()->font().pixelSize(), 23);
  QWidget later;
  EXPECT_EQ(later.font(), application);
}

}  // namespace
}  // namespace velmora::kit
