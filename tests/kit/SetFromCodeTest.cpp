// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A value the program sets runs no handler; the same change made by the user does.

#include <gtest/gtest.h>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

#include "kit/buttons/CheckBox.h"
#include "kit/buttons/RadioGroup.h"
#include "kit/forms/Application.h"
#include "support/Harness.h"

namespace velmora::kit {
namespace {

std::unique_ptr<TApplication> MakeApplication() {
  Seams seams;
  seams.report = std::make_unique<test::RecordingPresenter>();
  seams.programFolder = "/tmp/velmora-set-from-code/";
  return std::make_unique<TApplication>(std::move(seams));
}

TEST(RadioGroupFromCode, SelectingAnItemRunsNoHandlerAndKeepsTheTabStopOnIt) {
  const auto app = MakeApplication();
  QWidget window;
  auto* group = new TRadioGroup(&window, "RadioGroup1");
  group->SetBounds(0, 0, 89, 57);
  group->SetItems({u8"Auto", u8"Manual", u8"Other"});
  std::vector<int> clicks;  // ItemIndex at every run of the handler
  group->OnClick = [&](TObject*) { clicks.push_back(group->ItemIndex()); };

  // Each index set, and the item that stands checked after it (-1: none).
  const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {-1, -1}, {0, 0}, {3, -1}, {2, 2}};
  for (const auto& [index, checked] : cases) {
    group->SetItemIndex(index);
    EXPECT_EQ(group->ItemIndex(), checked) << index;
    const int tabStop = std::max(checked, 0);
    for (int i = 0; i < group->Count(); ++i) {
      EXPECT_EQ(group->Button(i)->focusPolicy(), i == tabStop ? Qt::StrongFocus : Qt::ClickFocus)
          << index << ": item " << i;
    }
  }
  EXPECT_TRUE(clicks.empty());

  // The user's clicks: on other items, and on the item already checked, which changes nothing.
  window.show();
  group->Button(0)->click();
  group->Button(1)->click();
  group->Button(1)->click();
  EXPECT_EQ(clicks, (std::vector<int>{0, 1}));
  EXPECT_EQ(group->Button(1)->focusPolicy(), Qt::StrongFocus);
}

TEST(CheckBoxFromCode, SettingTheMarkSignalsNothing) {
  const auto app = MakeApplication();
  TCheckBox box(nullptr, "CheckBox1");
  int toggles = 0;
  QObject::connect(&box, &QCheckBox::toggled, [&] { ++toggles; });
  for (const bool checked : {true, false, false, true}) {
    box.SetChecked(checked);
    EXPECT_EQ(box.Checked(), checked);
  }
  EXPECT_EQ(toggles, 0);
  box.click();
  EXPECT_FALSE(box.Checked());
  EXPECT_EQ(toggles, 1);
}

}  // namespace
}  // namespace velmora::kit
