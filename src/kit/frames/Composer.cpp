// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/frames/Composer.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <optional>

namespace velmora::kit {
namespace {

bool Holds(const std::vector<const QWidget*>& widgets, const QWidget* widget) {
  return std::find(widgets.begin(), widgets.end(), widget) != widgets.end();
}

// Draws `widget` at `at` and then its children in their stacking order, bottom first. Qt's
// own rendering of the children would go by their visibility alone. Only the window paints
// its background unasked, as on the screen; a child paints its own where it fills it. With an
// `area` (in the window's coordinates), only what lies in it is drawn.
void Draw(QPainter& painter, QWidget& widget, QPoint at, const TFrameLook& look,
          const std::optional<QRegion>& area) {
  QRegion own;
  if (area) {
    own = area->translated(-at) & widget.rect();
    if (own.isEmpty()) return;
  }
  // Qt renders a part of a widget from the part's own top left.
  widget.render(&painter, at + own.boundingRect().topLeft(), own,
                widget.isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
  for (QObject* object : widget.children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isWindow()) continue;
    const bool shown =
        Holds(look.shown, child) || (!child->isHidden() && !Holds(look.hidden, child));
    if (shown) Draw(painter, *child, at + child->pos(), look, area);
  }
}

// Whatever no control paints is the window's background, as on the screen; the window paints
// it itself unless it says it paints every pixel.
bool FillsItsBackground(const QWidget& window) {
  return window.testAttribute(Qt::WA_OpaquePaintEvent) ||
         window.testAttribute(Qt::WA_NoSystemBackground);
}

}  // namespace

QImage ComposeFrame(const QWidget& window, qreal dpr, const TFrameLook& look) {
  const QSize size = window.size() * dpr;
  QImage frame(size, QImage::Format_RGB32);
  frame.setDevicePixelRatio(dpr);
  if (FillsItsBackground(window)) frame.fill(window.palette().color(window.backgroundRole()));
  QPainter painter(&frame);
  Draw(painter, const_cast<QWidget&>(window), QPoint(0, 0), look, std::nullopt);
  return frame;
}

void ComposeArea(QImage& frame, const QWidget& window, const QRegion& area,
                 const TFrameLook& look) {
  const QRegion clipped = area & window.rect();
  if (clipped.isEmpty()) return;
  QPainter painter(&frame);
  painter.setClipRegion(clipped);
  if (FillsItsBackground(window)) {
    for (const QRect& r : clipped)
      painter.fillRect(r, window.palette().color(window.backgroundRole()));
  }
  Draw(painter, const_cast<QWidget&>(window), QPoint(0, 0), look, clipped);
}

TRepaintLog::TRepaintLog(QWidget& window) : QObject(&window), window_(window) {
  window.installEventFilter(this);
  for (QWidget* control : window.findChildren<QWidget*>()) control->installEventFilter(this);
}

bool TRepaintLog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Paint || !on_ || composing_) return false;
  auto* widget = static_cast<QWidget*>(watched);
  area_ += static_cast<QPaintEvent*>(event)->region().translated(
      widget == &window_ ? QPoint() : widget->mapTo(&window_, QPoint()));
  return true;
}

}  // namespace velmora::kit
