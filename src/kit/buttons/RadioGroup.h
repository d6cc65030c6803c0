// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A group box of radio buttons, one item checked, one tab stop, in an etched frame broken by its
// caption at the top left.

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <vector>

#include "kit/forms/Control.h"

namespace velmora::kit {

class TRadioGroup : public QGroupBox, public TControl {
 public:
  TRadioGroup(QWidget* parent, std::string name);

  void SetCaption(std::u8string_view caption);
  void SetItems(const std::vector<std::u8string_view>& items);
  int Count() const { return int(buttons_.size()); }
  QRadioButton* Button(int index) const { return buttons_.at(std::size_t(index)); }

  int ItemIndex() const;
  // Selecting an item from code runs no handler.
  void SetItemIndex(int index);

  // Runs when the user selects another item, by mouse or keyboard.
  TNotifyEvent OnClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void AppearanceChanged() override;

 private:
  void ArrangeButtons();
  void FixTabStop();

  QButtonGroup group_;
  std::vector<QRadioButton*> buttons_;
};

}  // namespace velmora::kit
