// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A check box whose caption can stand to the left of the box.

#include <QCheckBox>

#include "kit/forms/Control.h"

namespace velmora::kit {

class TCheckBox : public QCheckBox, public TControl {
 public:
  TCheckBox(QWidget* parent, std::string name);

  void SetCaption(std::u8string_view caption);
  bool Checked() const { return isChecked(); }
  // Setting the check mark from code runs no handler.
  void SetChecked(bool checked);
  // Puts the caption to the left of the box.
  void SetCaptionLeft(bool left);
};

}  // namespace velmora::kit
