// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/controls/Label.h"

#include <QPainter>

namespace velmora::kit {

TLabel::TLabel(QWidget* parent, std::string name)
    : QWidget(parent), TControl(*this, std::move(name)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  AppearanceChanged();
}

void TLabel::SetCaption(std::string_view bytes, store::TextKind kind) {
  // The line presenter sets a caption at every tick, most often the same; a new one reuses
  // the room of the last.
  const bool eightBit = kind == store::TextKind::kEightBit;
  if (captionIsBytes_ == eightBit && bytes == caption_) return;
  caption_.assign(bytes);
  captionIsBytes_ = eightBit;
  FitToCaption();
  update();
}

void TLabel::SetCaption(std::u8string_view text) {
  caption_.assign(Utf8Bytes(text));
  captionIsBytes_ = false;
  FitToCaption();
  update();
}

QString TLabel::CaptionText() const {
  return captionIsBytes_ ? Font().Decode(caption_)
                         : QString::fromUtf8(caption_.data(), qsizetype(caption_.size()));
}

void TLabel::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  update();
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  FitToCaption();
}

void TLabel::SetTransparent(bool transparent) {
  transparent_ = transparent;
  update();
}

void TLabel::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  FitToCaption();
  update();
}

LabelLayout TLabel::Layout() const {
  return LayOutLabel(CaptionText(), Font().ToQFont(), width(), alignment_, wordWrap_);
}

void TLabel::FitToCaption() {
  if (!autoSize_ || wordWrap_) return;
  const LabelLayout layout = LayOutLabel(CaptionText(), Font().ToQFont(), 0, alignment_, false);
  const QSize needed = layout.Extent();
  resize(needed.width(), std::max(needed.height(), layout.rowHeight));
}

void TLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!transparent_) painter.fillRect(rect(), ToQColor(Color(), clBtnFace));
  const QFont font = Font().ToQFont();
  painter.setFont(font);
  painter.setPen(ToQColor(Font().Color(), clWindowText));
  PaintLabel(painter, Layout(), font, height());
}

void TLabel::AppearanceChanged() {
  TControl::AppearanceChanged();
  FitToCaption();
}

}  // namespace velmora::kit
