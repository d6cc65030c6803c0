// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bevel: a lowered or raised frame drawn on the window, beneath its
// windowed components.

#include <QPainter>
#include <QRect>
#include <QWidget>

#include "kit/forms/Control.h"

namespace velmora::kit {

enum class TBevelStyle { bsLowered, bsRaised };

// Draws a bevel's frame round `area`: two rectangles one pixel apart, shadow and highlight, their
// order giving a groove (lowered) or a ridge (raised). Other frames of the classic look (the
// radio group's) are drawn with it too.
void PaintBevel(QPainter& painter, const QRect& area, TBevelStyle style);

class TBevel : public QWidget, public TControl {
 public:
  TBevel(QWidget* parent, std::string name);

  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle style);
  bool IsWindowed() const override { return false; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TBevelStyle style_ = TBevelStyle::bsLowered;
};

}  // namespace velmora::kit
