// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An integer box with up and down arrows, with or without limits. Its value is
// read from the text: anything that is not a whole number reads as 0.

#include <QAbstractSpinBox>
#include <QFont>

#include "kit/forms/Control.h"

namespace velmora::kit {

namespace detail {
// Makes the application's font, for as long as it lives, the font the spin box will have.
// The edit a spin box is built with lays its text out once in the application's font before
// it takes the box's own, which would load a font engine that nothing uses.
class ParentFontAsDefault {
 public:
  explicit ParentFontAsDefault(QWidget* parent);
  void Restore();

 private:
  QFont saved_;
  bool swapped_ = false;
};
}  // namespace detail

class TSpinEdit : private detail::ParentFontAsDefault, public QAbstractSpinBox, public TControl {
 public:
  TSpinEdit(QWidget* parent, std::string name);

  int Value() const;
  void SetValue(int value);
  // Equal limits (as 0 and 0) mean no limits.
  void SetLimits(int minValue, int maxValue);

  // The text as a whole number in the 32-bit range, or 0.
  static int ParseValue(const QString& text);

  // The edit inside, where the user types.
  using QAbstractSpinBox::lineEdit;

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;

 protected:
  StepEnabled stepEnabled() const override;

 private:
  int Clamp(long long value) const;

  int min_ = 0;
  int max_ = 0;
};

}  // namespace velmora::kit
