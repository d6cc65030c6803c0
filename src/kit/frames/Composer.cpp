// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/frames/Composer.h"

#include <QPainter>
#include <algorithm>

namespace velmora::kit {
namespace {

bool Holds(const std::vector<const QWidget*>& widgets, const QWidget* widget) {
  return std::find(widgets.begin(), widgets.end(), widget) != widgets.end();
}

// Draws `widget` at `at` and then its children in their stacking order, bottom first. Qt's
// own rendering of the children would go by their visibility alone. Only the window paints
// its background unasked, as on the screen; a child paints its own where it fills it.
void Draw(QPainter& painter, QWidget& widget, QPoint at, const TFrameLook& look,
          const QWidget* skip) {
  widget.render(&painter, at, QRegion(),
                widget.isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
  for (QObject* object : widget.children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child == skip || child->isWindow()) continue;
    const bool shown =
        Holds(look.shown, child) || (!child->isHidden() && !Holds(look.hidden, child));
    if (shown) Draw(painter, *child, at + child->pos(), look, skip);
  }
}

}  // namespace

QImage ComposeFrame(const QWidget& window, qreal dpr, const TFrameLook& look, const QWidget* skip) {
  const QSize size = window.size() * dpr;
  QImage frame(size, QImage::Format_RGB32);
  frame.setDevicePixelRatio(dpr);
  // Whatever no control paints is the window's background, as on the screen; the window paints
  // it itself unless it says it paints every pixel.
  if (window.testAttribute(Qt::WA_OpaquePaintEvent) ||
      window.testAttribute(Qt::WA_NoSystemBackground)) {
    frame.fill(window.palette().color(window.backgroundRole()));
  }
  QPainter painter(&frame);
  Draw(painter, const_cast<QWidget&>(window), QPoint(0, 0), look, skip);
  return frame;
}

}  // namespace velmora::kit
