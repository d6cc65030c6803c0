// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A context menu: items with a caption, the keys that do the same, a check
// mark and a click event, opened where the user right-clicked.

#include <QPoint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/forms/Component.h"

class QAction;
class QMenu;

namespace velmora::kit {

class TMenuItem : public TComponent {
 public:
  TMenuItem(std::string name, QAction& action);

  bool Checked() const { return checked_; }
  // Makes the item one with a check mark, shown or not; only the program
  // sets it, choosing the item leaves it as it was.
  void SetChecked(bool checked);
  // The caption and the keys, as the menu shows them.
  const std::string& Caption() const { return caption_; }
  const std::string& ShortCut() const { return shortCut_; }
  void SetCaption(std::u8string_view caption, std::u8string_view shortCut);
  // The same, from texts in UTF-8 held as chars (a translated text).
  void SetCaption(std::string_view caption, std::string_view shortCut);
  // Chooses the item, as a click on it does.
  void Click();

  TNotifyEvent OnClick;

 private:
  QAction& action_;
  std::string caption_;
  std::string shortCut_;
  bool checked_ = false;
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(std::string name);
  ~TPopupMenu() override;

  // Adds an item at the end; the menu owns it.
  TMenuItem* Add(std::string name, std::u8string_view caption, std::u8string_view shortCut);
  TMenuItem* Add(std::string name, std::string_view caption, std::string_view shortCut);
  const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }

  // Runs OnPopup, then opens the menu at a point of the screen and returns
  // at once; a chosen item's click event comes from the event loop.
  void Popup(QPoint screenPosition);
  bool IsOpen() const;
  // The menu on the screen.
  QMenu& Menu() const { return *menu_; }

  TNotifyEvent OnPopup;

 private:
  std::unique_ptr<QMenu> menu_;
  std::vector<std::unique_ptr<TMenuItem>> items_;
};

}  // namespace velmora::kit
