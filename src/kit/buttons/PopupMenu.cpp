// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/buttons/PopupMenu.h"

#include <QAction>
#include <QMenu>

#include "kit/forms/Application.h"
#include "kit/forms/Control.h"

namespace velmora::kit {

TMenuItem::TMenuItem(std::string name, QAction& action)
    : TComponent(std::move(name)), action_(action) {
  QObject::connect(&action_, &QAction::triggered, [this] {
    // Choosing a checkable action toggles its mark; the mark is the program's.
    action_.setChecked(checked_);
    Click();
  });
}

void TMenuItem::SetChecked(bool checked) {
  checked_ = checked;
  action_.setCheckable(true);
  action_.setChecked(checked);
}

void TMenuItem::SetCaption(std::u8string_view caption, std::u8string_view shortCut) {
  SetCaption(Utf8Bytes(caption), Utf8Bytes(shortCut));
}

void TMenuItem::SetCaption(std::string_view caption, std::string_view shortCut) {
  caption_.assign(caption);
  shortCut_.assign(shortCut);
  // The text after a tab is shown in the menu's column of keys; it is no
  // shortcut of its own, so the keys reach the window's key handler.
  action_.setText(QString::fromUtf8(caption.data(), qsizetype(caption.size())) + QLatin1Char('\t') +
                  QString::fromUtf8(shortCut.data(), qsizetype(shortCut.size())));
}

void TMenuItem::Click() {
  if (OnClick) Application->Dispatch([this] { OnClick(this); });
}

TPopupMenu::TPopupMenu(std::string name)
    : TComponent(std::move(name)), menu_(std::make_unique<QMenu>()) {}

TPopupMenu::~TPopupMenu() = default;

TMenuItem* TPopupMenu::Add(std::string name, std::u8string_view caption,
                           std::u8string_view shortCut) {
  return Add(std::move(name), Utf8Bytes(caption), Utf8Bytes(shortCut));
}

TMenuItem* TPopupMenu::Add(std::string name, std::string_view caption, std::string_view shortCut) {
  QAction* action = menu_->addAction(QString());
  items_.push_back(std::make_unique<TMenuItem>(std::move(name), *action));
  items_.back()->SetCaption(caption, shortCut);
  return items_.back().get();
}

void TPopupMenu::Popup(QPoint screenPosition) {
  if (OnPopup && !Application->Dispatch([this] { OnPopup(this); })) return;
  menu_->popup(screenPosition);
}

bool TPopupMenu::IsOpen() const {
  return menu_->isVisible();
}

}  // namespace velmora::kit
