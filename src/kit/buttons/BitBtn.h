// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A push button with a glyph; its kind gives it a glyph and a role.

#include <QPushButton>

#include "kit/forms/Control.h"

namespace velmora::kit {

enum class TBitBtnKind { bkCustom, bkOK, bkClose };

class TBitBtn : public QPushButton, public TControl {
 public:
  TBitBtn(QWidget* parent, std::string name);

  void SetCaption(std::u8string_view caption);
  TBitBtnKind Kind() const { return kind_; }
  // bkOK: check-mark glyph, the window's default button. bkClose: close
  // glyph; a click closes the window instead of running OnClick.
  void SetKind(TBitBtnKind kind);

  TNotifyEvent OnClick;

 private:
  void Clicked();

  TBitBtnKind kind_ = TBitBtnKind::bkCustom;
};

}  // namespace velmora::kit
