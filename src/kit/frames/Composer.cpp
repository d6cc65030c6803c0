// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/frames/Composer.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <optional>

namespace velmora::kit {
namespace {

bool Holds(const std::vector<const QWidget*>& widgets, const QWidget* widget) {
  return std::find(widgets.begin(), widgets.end(), widget) != widgets.end();
}

bool Shown(const QWidget& child, const TFrameLook& look) {
  return Holds(look.shown, &child) || (!child.isHidden() && !Holds(look.hidden, &child));
}

// Draws `widget` at `at` and then its children in their stacking order, bottom first. Qt's
// own rendering of the children would go by their visibility alone. Only the window paints
// its background unasked, as on the screen; a child paints its own where it fills it. With an
// `area` (in the window's coordinates), only what lies in it is drawn. A widget is not drawn
// where a child that paints every pixel of its own covers it, as Qt does not paint it there.
void Draw(QPainter& painter, QWidget& widget, QPoint at, const TFrameLook& look,
          const std::optional<QRegion>& area) {
  const QRegion own = area ? area->translated(-at) & widget.rect() : QRegion(widget.rect());
  if (own.isEmpty()) return;
  std::vector<QWidget*> children;
  QRegion seen = own;
  for (QObject* object : widget.children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isWindow() || !Shown(*child, look)) continue;
    children.push_back(child);
    if (child->testAttribute(Qt::WA_OpaquePaintEvent)) seen -= child->geometry();
  }
  // Qt renders a part of a widget from the part's own top left.
  if (!seen.isEmpty()) {
    widget.render(&painter, at + seen.boundingRect().topLeft(), seen,
                  widget.isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
  }
  for (QWidget* child : children)
    Draw(painter, *child, at + child->pos(), look, own.translated(at));
}

// Whatever no control paints is the window's background, as on the screen; the window paints
// it itself unless it says it paints every pixel.
bool FillsItsBackground(const QWidget& window) {
  return window.testAttribute(Qt::WA_OpaquePaintEvent) ||
         window.testAttribute(Qt::WA_NoSystemBackground);
}

}  // namespace

QImage ComposeFrame(const QWidget& window, qreal dpr, const TFrameLook& look) {
  QImage frame(window.size() * dpr, QImage::Format_RGB32);
  frame.setDevicePixelRatio(dpr);
  ComposeFrameOn(frame, window, look);
  return frame;
}

void ComposeFrameOn(QImage& frame, const QWidget& window, const TFrameLook& look) {
  if (FillsItsBackground(window)) frame.fill(window.palette().color(window.backgroundRole()));
  QPainter painter(&frame);
  Draw(painter, const_cast<QWidget&>(window), QPoint(0, 0), look, std::nullopt);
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

std::vector<TCanvasLook::Control> TCanvasLook::Controls(const QWidget& window,
                                                        const TFrameLook& look) {
  // As Draw goes: a control is drawn where it and every control it lies in are.
  std::vector<Control> controls;
  const auto visit = [&](const auto& self, const QWidget& parent, QPoint at, bool shown) -> void {
    for (const QObject* object : parent.children()) {
      const auto* child = qobject_cast<const QWidget*>(object);
      if (!child || child->isWindow()) continue;
      const bool own = Shown(*child, look);
      const QPoint place = at + child->pos();
      controls.push_back({child, shown && own, QRect(place, child->size()), int(controls.size())});
      self(self, *child, place, shown && own);
    }
  };
  visit(visit, window, QPoint(), true);
  return controls;
}

void TCanvasLook::Drawn(const QWidget& window, const TFrameLook& look) {
  drawn_ = Controls(window, look);
}

QRegion TCanvasLook::Changes(const QWidget& window, const TFrameLook& look) {
  std::vector<Control> now = Controls(window, look);
  QRegion changes;
  for (const Control& control : now) {
    const auto was = std::find_if(drawn_.begin(), drawn_.end(),
                                  [&](const Control& c) { return c.widget == control.widget; });
    if (was == drawn_.end()) {
      if (control.shown) changes += control.rect;
    } else if (!(*was == control) && (was->shown || control.shown)) {
      if (was->shown) changes += was->rect;
      if (control.shown) changes += control.rect;
    }
  }
  // A control gone leaves its place to what lies below.
  for (const Control& control : drawn_) {
    const bool gone = std::none_of(now.begin(), now.end(),
                                   [&](const Control& c) { return c.widget == control.widget; });
    if (gone && control.shown) changes += control.rect;
  }
  drawn_ = std::move(now);
  return changes;
}

TRepaintLog::TRepaintLog(QWidget& window) : QObject(&window), window_(window) {
  window.installEventFilter(this);
  for (QWidget* control : window.findChildren<QWidget*>()) control->installEventFilter(this);
}

void TRepaintLog::Note(QWidget& control, const QRect& area, bool throughout) {
  QWidget* window = control.window();
  TRepaintLog* log = nullptr;
  for (QObject* child : window ? window->children() : QObjectList()) {
    if ((log = dynamic_cast<TRepaintLog*>(child))) break;
  }
  if (!log || !log->on_ || log->composing_) {
    control.update(area);
    return;
  }
  // A hidden control's change is noted too, where Qt would drop it: a frame that shows the
  // control otherwise than it is (the one that ends a flash) draws it anew only there.
  const QRect own = area & control.rect();
  if (own.isEmpty()) return;
  const QRect noted =
      own.translated(&control == window ? QPoint() : control.mapTo(window, QPoint()));
  log->area_ += noted;
  if (throughout) log->throughout_ += noted;
  if (log->noted_) log->noted_();
}

void TRepaintLog::SetOn(bool on) {
  if (on == on_) return;
  on_ = on;
  // While on, Qt neither paints the window nor keeps a buffer of its size: the frames show
  // the window, drawn where its controls say they changed and where one is shown, hidden or
  // moved. Off, Qt paints the whole window again.
  window_.setUpdatesEnabled(!on);
  if (on) LetGoOfBuffer();
}

void TRepaintLog::LetGoOfBuffer() {
  // Qt makes its buffer the window's size again when it next paints it.
  if (QBackingStore* store = window_.backingStore(); on_ && store && store->size() != QSize(1, 1))
    store->resize(QSize(1, 1));
}

bool TRepaintLog::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
      // A control comes, goes or moves: the frame shows it so.
      if (on_ && watched != &window_ && noted_) noted_();
      return false;
    default:
      break;
  }
  if (event->type() != QEvent::Paint || !on_ || composing_) return false;
  auto* widget = static_cast<QWidget*>(watched);
  area_ += static_cast<QPaintEvent*>(event)->region().translated(
      widget == &window_ ? QPoint() : widget->mapTo(&window_, QPoint()));
  return true;
}

}  // namespace velmora::kit
