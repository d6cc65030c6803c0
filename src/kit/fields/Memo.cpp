// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/fields/Memo.h"

#include <QKeyEvent>
#include <QPainter>

#include "store/text/Unicode.h"

namespace velmora::kit {

TMemo::TMemo(QWidget* parent, std::string name)
    : QWidget(parent), TControl(*this, std::move(name)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
}

namespace {

// The length of the last character of `text`: a whole sequence of a UTF-8 text, which
// Backspace takes away at once, and one byte of an 8-bit one.
std::size_t LastCharacter(const std::string& text, store::TextKind kind) {
  std::size_t length = text.empty() ? 0 : 1;
  if (kind == store::TextKind::kUtf8) {
    while (length < text.size() && length < 4 &&
           store::IsContinuationByte(text[text.size() - length])) {
      ++length;
    }
  }
  return length;
}

}  // namespace

// The text of a key as the store's bytes: UTF-8 while a UTF-8 text is loaded, otherwise in
// the code page of the font's character set.
std::string TMemo::KeyBytes(const QString& text) const {
  if (lines_.Kind() == store::TextKind::kUtf8) return text.toUtf8().toStdString();
  return EncodeCharset(text, Font().Charset());
}

QString TMemo::LineText(int i) const {
  const std::string_view line = lines_.Line(i);
  if (lines_.Kind() == store::TextKind::kUtf8)
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
  return Font().Decode(line);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
  // Typing goes to the end of the text: the caret is never seen, so the end
  // is where a user would expect it.
  std::string text = lines_.Text();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      text += "\r\n";
      break;
    case Qt::Key_Backspace:
      if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
        text.resize(text.size() - 2);
      } else {
        text.resize(text.size() - LastCharacter(text, lines_.Kind()));
      }
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
      event->ignore();
      return;
    default:
      // By code point, so that a character beyond the first plane counts as one.
      if (event->text().isEmpty() || !QChar::isPrint(event->text().toUcs4().front())) {
        QWidget::keyPressEvent(event);
        return;
      }
      text += KeyBytes(event->text());
  }
  lines_.SetText(std::move(text));
  event->accept();
}

void TMemo::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(clWindow));
  painter.setPen(ToQColor(clWindowText));
  painter.setFont(Font().ToQFont());
  const int rowHeight = painter.fontMetrics().height();
  for (int i = 0; i < lines_.Count() && i * rowHeight < height(); ++i) {
    painter.drawText(2, (i + 1) * rowHeight, LineText(i));
  }
}

}  // namespace velmora::kit
