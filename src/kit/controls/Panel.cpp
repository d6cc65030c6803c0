// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/controls/Panel.h"

#include <QPainter>

namespace velmora::kit {

// The panel's own colour and bevel are drawn in paintEvent; the components it aligns are laid out
// inside ClientArea.
TPanel::TPanel(QWidget* parent, std::string name)
    : QWidget(parent), TControl(*this, std::move(name)) {
  // paintEvent fills the whole rectangle, so Qt need not clear the background before each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TPanel::ClientArea() const {
  // For a 100 by 50 panel the area is QRect(1, 1, 98, 48), one bevel width in from every edge.
  return rect().adjusted(kBevelWidth, kBevelWidth, -kBevelWidth, -kBevelWidth);
}

void TPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(Color(), clBtnFace));
  // r and b are the last pixel column and row.
  const int r = width() - 1;
  const int b = height() - 1;
  painter.setPen(ToQColor(clBtnHighlight));
  painter.drawLine(0, 0, r, 0);
  painter.drawLine(0, 0, 0, b);
  // The shadow lines come after the highlight, so the corners (r, 0) and (0, b) end in the shadow
  // colour.
  painter.setPen(ToQColor(clBtnShadow));
  painter.drawLine(r, 0, r, b);
  painter.drawLine(0, b, r, b);
}

void TPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Called after the base handler, so the aligned components are laid out against the new size.
  Realign();
}

}  // namespace velmora::kit
