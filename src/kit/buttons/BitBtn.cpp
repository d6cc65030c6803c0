// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/buttons/BitBtn.h"

#include <QPainter>
#include <QPainterPath>

#include "kit/forms/Application.h"
#include "kit/forms/Form.h"

namespace velmora::kit {
namespace {

// Draws on an 18 by 18 transparent pixmap to match the icon size the button sets. Every kind other
// than bkOK gets the door.
QPixmap Glyph(TBitBtnKind kind) {
  QPixmap pixmap(18, 18);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (kind == TBitBtnKind::bkOK) {
    // A green check mark.
    QPainterPath tick;
    tick.moveTo(3, 9.5);
    tick.lineTo(7, 14);
    tick.lineTo(15, 4);
    p.setPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
  } else {
    // An open door with an arrow leaving through it.
    p.setPen(QPen(QColor(96, 64, 32), 1.2));
    p.setBrush(QColor(176, 120, 64));
    // The door frame; the lighter polygon below is the leaf swung open from its left edge.
    p.drawRect(QRectF(2.5, 2.5, 8, 13));
    p.setBrush(QColor(224, 184, 120));
    QPolygonF leaf;
    leaf << QPointF(2.5, 2.5) << QPointF(7, 4.5) << QPointF(7, 17.5) << QPointF(2.5, 15.5);
    p.drawPolygon(leaf);
    p.setPen(QPen(QColor(0, 128, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arrow's shaft, then its two head strokes meeting at the point (16, 9).
    p.drawLine(QPointF(10, 9), QPointF(16, 9));
    p.drawLine(QPointF(13.5, 6.5), QPointF(16, 9));
    p.drawLine(QPointF(13.5, 11.5), QPointF(16, 9));
  }
  return pixmap;
}

}  // namespace

TBitBtn::TBitBtn(QWidget* parent, std::string name)
    : QPushButton(parent), TControl(*this, std::move(name)) {
  // Enter presses a focused button, as Space does.
  setAutoDefault(true);
  // The icon size equals the glyph size, so the glyph is drawn unscaled.
  setIconSize(QSize(18, 18));
  // Clicks go through Clicked, so the button's kind decides what a click does.
  connect(this, &QPushButton::clicked, this, [this] { Clicked(); });
  AppearanceChanged();
}

void TBitBtn::SetCaption(std::u8string_view caption) {
  setText(FromU8(caption));
}

void TBitBtn::SetKind(TBitBtnKind kind) {
  kind_ = kind;
  if (kind == TBitBtnKind::bkCustom) {
    // A custom button shows no glyph.
    setIcon(QIcon());
  } else {
    setIcon(QIcon(Glyph(kind)));
  }
  if (kind == TBitBtnKind::bkOK) {
    setDefault(true);
    // The cast gives null when the button's top-level window is not a TForm; the form is then not
    // told.
    if (auto* form = dynamic_cast<TForm*>(window())) form->SetDefaultButton(this);
  }
}

void TBitBtn::Clicked() {
  if (kind_ == TBitBtnKind::bkClose) {
    // A close button closes its form and never runs OnClick.
    if (auto* form = dynamic_cast<TForm*>(window())) form->Close();
    return;
  }
  if (OnClick) Application->Dispatch([this] { OnClick(this); });
}

}  // namespace velmora::kit
