// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A short text laid over a window's contents: in a corner, at the top or in
// the middle of the control it sits in, in that control's face at a size of
// its own, faded or on a box. It is drawn to be read on any background: in
// the text colour where that stands out from the control's colour, else in
// black or white, and outlined in the colour opposite. Clicks go through it
// to what lies below.

#include <QWidget>
#include <string>
#include <string_view>

#include "kit/forms/Control.h"

namespace velmora::kit {

enum class TOverlayPlace { opTopRight, opTopCenter, opCenter };

class TOverlay : public QWidget, public TControl {
 public:
  TOverlay(QWidget* parent, std::string name);

  // Window text in UTF-8. A line holding a tab is a row of two columns, the
  // part before the tab in the first.
  const std::string& Text() const { return text_; }
  void SetText(std::string_view utf8);
  void SetText(std::u8string_view text);

  void SetPlace(TOverlayPlace place);
  // The font's height in pixels (negative, as font heights are).
  void SetFontHeight(int height);
  // How opaque the text is, from 0 to 1.
  void SetOpacity(double opacity);
  // A box behind the text, in the colour opposite the text's, framed in the text's.
  void SetBoxed(bool boxed);

  bool IsWindowed() const override { return false; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void AppearanceChanged() override;

 private:
  QFont TextFont() const;
  // Sizes the control to its text and puts it in its place in the parent. An overlay off the
  // screen and without text only notes that it has to, and does it when it is given text or
  // shown: most are never used, and measuring them would load their fonts at start.
  void Place();
  void PlaceNow();

  std::string text_;
  TOverlayPlace place_ = TOverlayPlace::opTopRight;
  int fontHeight_ = -14;
  double opacity_ = 1.0;
  bool boxed_ = false;
  bool unplaced_ = false;
};

}  // namespace velmora::kit
