/*
 * A multi-line text box edited only at the end of its text. Each key takes the whole text from
 * lines_, changes its tail and sets it back. Painting decodes each line through the font and draws
 * it as one row.
 */
#include "kit/Memo.h"

#include <QKeyEvent>
#include <QPainter>

namespace velmora::kit {

TMemo::TMemo(QWidget* parent, std::string name) : QWidget(parent), TControl(*this, std::move(name)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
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
      // A line break is removed as a whole pair, so "ab\r\n" becomes "ab" rather than "ab\r".
      if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
        text.resize(text.size() - 2);
      } else if (!text.empty()) {
        text.pop_back();
      }
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
      // Ignored keys go on to the parent, so Tab still moves the focus and Escape still reaches
      // the window.
      event->ignore();
      return;
    default:
      if (event->text().isEmpty() || !event->text().at(0).isPrint()) {
        QWidget::keyPressEvent(event);
        return;
      }
      // Typed text is stored in the font's charset, so the font's decoding in paintEvent gives it
      // back.
      text += EncodeCharset(event->text(), Font().Charset());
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
  // Stops at the first row whose top lies below the widget's bottom.
  for (int i = 0; i < lines_.Count() && i * rowHeight < height(); ++i) {
    painter.drawText(2, (i + 1) * rowHeight, Font().Decode(lines_.Line(i)));
  }
}

}  // namespace velmora::kit
