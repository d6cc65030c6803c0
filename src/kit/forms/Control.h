// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every visible component shares: bounds, visibility, colour and font,
// each either its own or taken from the component it sits in.

#include <QRect>
#include <QWidget>
#include <string_view>

#include "kit/forms/Component.h"
#include "kit/text/Color.h"
#include "kit/text/Font.h"

namespace velmora::kit {

enum class TAlign { alNone, alClient };

// The bytes of window text given in the program's source, as the components keep them.
inline std::string_view Utf8Bytes(std::u8string_view text) {
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// Window text given in the program's source, as Qt takes it.
inline QString FromU8(std::u8string_view text) {
  const std::string_view bytes = Utf8Bytes(text);
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// A value the program sets (a check mark, a selection) runs no handler: each setter holds back
// the signals its handlers listen to with a QSignalBlocker, so that only the user's changes
// reach them.
class TControl : public TComponent {
 public:
  TControl(QWidget& widget, std::string name);

  QWidget& Widget() const { return widget_; }

  int Left() const { return widget_.x(); }
  int Top() const { return widget_.y(); }
  int Width() const { return widget_.width(); }
  int Height() const { return widget_.height(); }
  void SetBounds(int left, int top, int width, int height);

  bool Visible() const { return !widget_.isHidden(); }
  void SetVisible(bool visible) { widget_.setVisible(visible); }

  // The colour, the parent's while ParentColor holds.
  TColor Color() const;
  void SetColor(TColor color);
  bool ParentColor() const { return parentColor_; }

  // The font, a copy of the parent's while ParentFont holds.
  const TFont& Font() const;
  void SetFont(const TFont& font);
  bool ParentFont() const { return parentFont_; }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);

  // Windowed components (buttons, boxes, lists) lie above graphic ones
  // (labels, bevels) of the same window, whatever their order of creation.
  virtual bool IsWindowed() const { return true; }

  // The kit component behind a widget, if it is one.
  static TControl* Of(QWidget* widget);

 protected:
  // The colour or the font in effect changed.
  virtual void AppearanceChanged();
  // The area that children aligned to the client area fill.
  virtual QRect ClientArea() const { return widget_.rect(); }
  // Lays the children aligned to the client area into it; containers call
  // this when they are resized.
  void Realign();

 private:
  void PropagateToChildren();

  QWidget& widget_;
  TColor color_ = clBtnFace;
  bool parentColor_ = true;
  TFont font_;
  bool parentFont_ = true;
  TAlign align_ = TAlign::alNone;
};

}  // namespace velmora::kit
