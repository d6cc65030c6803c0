// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/fields/SpinEdit.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <climits>

namespace velmora::kit {

namespace detail {

// The application font is replaced by the parent's only when the two differ; swapped_ records
// whether Restore has anything to put back.
ParentFontAsDefault::ParentFontAsDefault(QWidget* parent) : saved_(QGuiApplication::font()) {
  if (!parent || parent->font() == saved_) return;
  QGuiApplication::setFont(parent->font());
  swapped_ = true;
}

void ParentFontAsDefault::Restore() {
  if (swapped_) QGuiApplication::setFont(saved_);
  swapped_ = false;
}

}  // namespace detail

TSpinEdit::TSpinEdit(QWidget* parent, std::string name)
    : ParentFontAsDefault(parent), QAbstractSpinBox(parent), TControl(*this, std::move(name)) {
  // ParentFontAsDefault is the first base, so its swap is in place while QAbstractSpinBox builds
  // its edit; the application font is restored as soon as that is done.
  Restore();
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setAccelerated(false);
  SetValue(0);
  AppearanceChanged();
}

int TSpinEdit::ParseValue(const QString& text) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  // Text that is blank, not a whole number, or outside the int range reads as 0: "12.5" and "abc"
  // give 0, and " 42 " gives 42.
  if (!ok || text.trimmed().isEmpty() || value < INT_MIN || value > INT_MAX) return 0;
  return int(value);
}

int TSpinEdit::Value() const {
  return Clamp(ParseValue(lineEdit()->text()));
}

void TSpinEdit::SetValue(int value) {
  lineEdit()->setText(QString::number(Clamp(value)));
}

void TSpinEdit::SetLimits(int minValue, int maxValue) {
  min_ = minValue;
  max_ = maxValue;
}

int TSpinEdit::Clamp(long long value) const {
  // With limits 1 and 10, a value of 15 becomes 10; with equal limits only the int range bounds
  // it.
  if (min_ != max_) value = std::clamp<long long>(value, min_, max_);
  return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void TSpinEdit::stepBy(int steps) {
  // The sum is taken in long long, so stepping up from INT_MAX stays at INT_MAX.
  SetValue(Clamp(static_cast<long long>(Value()) + steps));
  lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
  // Both arrows are always enabled; Clamp holds the value at a limit instead.
  return StepUpEnabled | StepDownEnabled;
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
  // Digits, signs and the decimal separator may be typed; the value decides
  // later what the text means.
  const QChar separator = QLocale().decimalPoint().at(0);
  for (QChar c : input) {
    // Characters are checked one by one, so "1-2" passes here and ParseValue then reads it as 0.
    if (!c.isDigit() && c != '+' && c != '-' && c != separator) return QValidator::Invalid;
  }
  return QValidator::Acceptable;
}

}  // namespace velmora::kit
