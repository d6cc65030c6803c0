// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/buttons/CheckBox.h"

#include <QSignalBlocker>

namespace velmora::kit {

TCheckBox::TCheckBox(QWidget* parent, std::string name)
    : QCheckBox(parent), TControl(*this, std::move(name)) {
  AppearanceChanged();
}

void TCheckBox::SetCaption(std::u8string_view caption) {
  setText(FromU8(caption));
}

void TCheckBox::SetChecked(bool checked) {
  // While the blocker lives, this box sends no signals, so handlers connected to its toggles do
  // not run for changes made from code.
  const QSignalBlocker quiet(this);
  setChecked(checked);
}

void TCheckBox::SetCaptionLeft(bool left) {
  // Mirroring the layout puts the box on the right, and so the caption on its left.
  setLayoutDirection(left ? Qt::RightToLeft : Qt::LeftToRight);
}

}  // namespace velmora::kit
