// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/buttons/RadioGroup.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>

#include "kit/controls/Bevel.h"
#include "kit/forms/Application.h"

namespace velmora::kit {

TRadioGroup::TRadioGroup(QWidget* parent, std::string name)
    : QGroupBox(parent), TControl(*this, std::move(name)) {
  group_.setExclusive(true);
  connect(&group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (!checked) return;
    FixTabStop();
    if (OnClick) Application->Dispatch([this] { OnClick(this); });
  });
  AppearanceChanged();
}

void TRadioGroup::SetCaption(std::u8string_view caption) {
  setTitle(FromU8(caption));
}

void TRadioGroup::SetItems(const std::vector<std::u8string_view>& items) {
  for (auto* button : buttons_) delete button;
  buttons_.clear();
  int id = 0;
  for (auto item : items) {
    auto* button = new QRadioButton(FromU8(item), this);
    group_.addButton(button, id++);
    button->show();
    buttons_.push_back(button);
  }
  ArrangeButtons();
  FixTabStop();
  AppearanceChanged();
}

int TRadioGroup::ItemIndex() const {
  return group_.checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
  const QSignalBlocker quiet(group_);
  if (index >= 0 && index < Count()) {
    buttons_[std::size_t(index)]->setChecked(true);
  } else if (auto* checked = group_.checkedButton()) {
    group_.setExclusive(false);
    checked->setChecked(false);
    group_.setExclusive(true);
  }
  FixTabStop();
}

void TRadioGroup::FixTabStop() {
  // The group is one tab stop: Tab enters it on the checked item (or the
  // first when none is), and the arrow keys move between the items.
  const int checked = std::max(0, ItemIndex());
  for (int i = 0; i < Count(); ++i) {
    buttons_[std::size_t(i)]->setFocusPolicy(i == checked ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

void TRadioGroup::paintEvent(QPaintEvent*) {
  // Drawn here rather than by the style, as the bevels are: some styles draw a group's frame
  // from a picture, and loading the first picture of a run looks through every image format
  // Qt has, which would weigh on the first paint of the settings window.
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  // The frame is a lowered bevel's groove, from halfway down the caption.
  const int top = metrics.height() / 2;
  PaintBevel(painter, QRect(0, top, width(), height() - top), TBevelStyle::bsLowered);
  if (title().isEmpty()) return;
  int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
  if (!style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this)) {
    flags |= Qt::TextHideMnemonic;
  }
  const QRect caption = style()->itemTextRect(metrics, QRect(8, 0, width() - 16, metrics.height()),
                                              flags, isEnabled(), title());
  // The caption breaks the frame, with a little room on either side.
  painter.fillRect(caption.adjusted(-2, 0, 2, 0), palette().brush(backgroundRole()));
  style()->drawItemText(&painter, caption, flags, palette(), isEnabled(), title(),
                        QPalette::WindowText);
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  ArrangeButtons();
}

void TRadioGroup::AppearanceChanged() {
  TControl::AppearanceChanged();
  for (auto* button : buttons_) {
    button->setFont(font());
    button->setPalette(palette());
  }
}

void TRadioGroup::ArrangeButtons() {
  // The items share the room below the caption in equal rows.
  if (buttons_.empty()) return;
  const int top = fontMetrics().height();
  const int rowHeight = std::max(1, (height() - top - 4) / Count());
  for (int i = 0; i < Count(); ++i) {
    buttons_[std::size_t(i)]->setGeometry(8, top + i * rowHeight, width() - 12, rowHeight);
  }
}

}  // namespace velmora::kit
