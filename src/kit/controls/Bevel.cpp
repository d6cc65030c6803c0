// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/controls/Bevel.h"

#include <QPainter>

#include "kit/frames/Composer.h"

namespace velmora::kit {

TBevel::TBevel(QWidget* parent, std::string name)
    : QWidget(parent), TControl(*this, std::move(name)) {
  // Mouse events pass through to whatever lies beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::SetStyle(TBevelStyle style) {
  style_ = style;
  // The repaint goes through the repaint log rather than a bare update.
  TRepaintLog::Update(*this);
}

void PaintBevel(QPainter& painter, const QRect& area, TBevelStyle style) {
  const QColor shadow = ToQColor(clBtnShadow);
  const QColor light = ToQColor(clBtnHighlight);
  // Lowered draws shadow as the outer rectangle and highlight one pixel in, which reads as a
  // groove; raised swaps them.
  const QColor& first = style == TBevelStyle::bsLowered ? shadow : light;
  const QColor& second = style == TBevelStyle::bsLowered ? light : shadow;
  painter.setPen(first);
  // Both rectangles stay inside the area: for a width of 100, the first covers columns 0 to 98 and
  // the second 1 to 99.
  painter.drawRect(area.x(), area.y(), area.width() - 2, area.height() - 2);
  painter.setPen(second);
  painter.drawRect(area.x() + 1, area.y() + 1, area.width() - 2, area.height() - 2);
}

void TBevel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintBevel(painter, rect(), style_);
}

}  // namespace velmora::kit
