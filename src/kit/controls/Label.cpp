// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/controls/Label.h"

#include <QPaintEvent>
#include <QPainter>

#include "kit/frames/Composer.h"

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
  const QRect before = Inked();
  caption_.assign(bytes);
  captionIsBytes_ = eightBit;
  FitToCaption();
  UpdateCaption(before);
}

void TLabel::SetCaption(std::u8string_view text) {
  const QRect before = Inked();
  caption_.assign(Utf8Bytes(text));
  captionIsBytes_ = false;
  FitToCaption();
  UpdateCaption(before);
}

QRect TLabel::Inked() const {
  if (!layout_ || layoutSize_ != size()) return rect();
  int bottom = 0;
  for (const LabelRow& row : layout_->rows) {
    if (row.y >= height()) break;
    bottom = row.y + layout_->rowHeight;
  }
  // Letters may reach a little past their row.
  if (bottom > 0) bottom += layout_->InkReach();
  return QRect(0, 0, width(), std::min(height(), bottom));
}

void TLabel::UpdateCaption(QRect before) {
  // A new caption repaints the rows of the old one and of the new, not the rest of the label:
  // a line of a text changes a few rows of a label the width of the screen.
  if (autoSize_ && !wordWrap_) {
    TRepaintLog::Update(*this);
    return;
  }
  (void)Layout();
  TRepaintLog::UpdateThroughout(*this, before | Inked());
}

QString TLabel::CaptionText() const {
  return captionIsBytes_ ? Font().Decode(caption_)
                         : QString::fromUtf8(caption_.data(), qsizetype(caption_.size()));
}

void TLabel::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  layout_.reset();
  TRepaintLog::Update(*this);
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  FitToCaption();
}

void TLabel::SetTransparent(bool transparent) {
  transparent_ = transparent;
  TRepaintLog::Update(*this);
}

void TLabel::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  FitToCaption();
  TRepaintLog::Update(*this);
}

const LabelLayout& TLabel::Layout() const {
  if (!layout_ || layoutSize_ != size()) {
    // Rows below the label are never seen: a line of thousands of characters is laid out as
    // far as the label reaches.
    layout_ =
        LayOutLabel(CaptionText(), Font().ToQFont(), width(), alignment_, wordWrap_, height());
    layoutSize_ = size();
  }
  return *layout_;
}

void TLabel::FitToCaption() {
  layout_.reset();
  if (!autoSize_ || wordWrap_) return;
  const LabelLayout layout = LayOutLabel(CaptionText(), Font().ToQFont(), 0, alignment_, false);
  const QSize needed = layout.Extent();
  resize(needed.width(), std::max(needed.height(), layout.rowHeight));
}

void TLabel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (!transparent_) painter.fillRect(rect(), ToQColor(Color(), clBtnFace));
  const QFont font = Font().ToQFont();
  painter.setFont(font);
  painter.setPen(ToQColor(Font().Color(), clWindowText));
  PaintLabel(painter, Layout(), font, height(), event->rect());
}

void TLabel::AppearanceChanged() {
  TControl::AppearanceChanged();
  FitToCaption();
}

}  // namespace velmora::kit
