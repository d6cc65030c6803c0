/*
 * A label keeps its caption as raw bytes, with a flag saying whether they are eight-bit text
 * decoded through the font or UTF-8. CaptionText turns those bytes into the text that is measured
 * and drawn. Setters that change the text or how it wraps call FitToCaption, which resizes the
 * label to its text only while AutoSize is on and word wrap is off.
 */
#include "kit/Label.h"

#include <QPainter>

namespace velmora::kit {

TLabel::TLabel(QWidget* parent, std::string name) : QWidget(parent), TControl(*this, std::move(name)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Fits the size to the font from the start.
  AppearanceChanged();
}

void TLabel::SetCaption(std::string_view bytes, store::TextKind kind) {
  // The line presenter sets a caption at every tick, most often the same; a new one reuses
  // the room of the last.
  const bool eightBit = kind == store::TextKind::kEightBit;
  // Both the kind and the bytes must match for the call to change nothing, so no resize or repaint
  // follows.
  if (captionIsBytes_ == eightBit && bytes == caption_) return;
  caption_.assign(bytes);
  captionIsBytes_ = eightBit;
  FitToCaption();
  update();
}

void TLabel::SetCaption(std::u8string_view text) {
  caption_.assign(reinterpret_cast<const char*>(text.data()), text.size());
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

int TLabel::TextFlags() const {
  // TextShowMnemonic underlines the character after '&' and hides the '&'.
  int flags = Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextExpandTabs;
  switch (alignment_) {
    case TAlignment::taLeftJustify: flags |= Qt::AlignLeft; break;
    case TAlignment::taCenter: flags |= Qt::AlignHCenter; break;
    case TAlignment::taRightJustify: flags |= Qt::AlignRight; break;
  }
  if (wordWrap_) flags |= Qt::TextWordWrap;
  return flags;
}

void TLabel::FitToCaption() {
  // A wrapping label keeps the width it was given, since wrapping needs a fixed width.
  if (!autoSize_ || wordWrap_) return;
  const QFontMetrics metrics(Font().ToQFont());
  // The huge box lets the text lay out unbounded, so the result is its natural size.
  const QRect needed = metrics.boundingRect(QRect(0, 0, 100000, 100000), TextFlags(), CaptionText());
  // An empty caption still keeps the height of one font row.
  resize(needed.width(), std::max(needed.height(), metrics.height()));
}

void TLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!transparent_) painter.fillRect(rect(), ToQColor(Color(), clBtnFace));
  painter.setFont(Font().ToQFont());
  painter.setPen(ToQColor(Font().Color(), clWindowText));
  // Rows that run past the bottom edge are cut off by the widget's own clip.
  painter.drawText(rect(), TextFlags(), CaptionText());
}

void TLabel::AppearanceChanged() {
  TControl::AppearanceChanged();
  FitToCaption();
}

}  // namespace velmora::kit
