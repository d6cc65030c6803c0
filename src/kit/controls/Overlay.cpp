#include "kit/controls/Overlay.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace velmora::kit {
namespace {

// Room between the overlay and its parent's edges, and round the text.
constexpr int kMargin = 12;
constexpr int kPadding = 8;
constexpr int kColumnGap = 24;

struct Row {
  QString first;
  QString second;  // empty for a line without a tab
};

std::vector<Row> RowsOf(const std::string& utf8) {
  std::vector<Row> rows;
  const QStringList lines =
      QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    rows.push_back(tab < 0 ? Row{line, {}} : Row{line.left(tab), line.mid(tab + 1)});
  }
  return rows;
}

// The width of the first column: the widest first part of a row that has two.
int FirstColumnWidth(const std::vector<Row>& rows, const QFontMetrics& metrics) {
  int width = 0;
  for (const Row& row : rows) {
    if (!row.second.isEmpty()) width = std::max(width, metrics.horizontalAdvance(row.first));
  }
  return width;
}

}  // namespace

TOverlay::TOverlay(QWidget* parent, std::string name)
    : QWidget(parent), TControl(*this, std::move(name)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (parent) parent->installEventFilter(this);
  AppearanceChanged();
}

void TOverlay::SetText(std::string_view utf8) {
  if (utf8 == text_) return;
  text_.assign(utf8);
  Place();
  update();
}

void TOverlay::SetText(std::u8string_view text) {
  SetText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

void TOverlay::SetPlace(TOverlayPlace place) {
  place_ = place;
  Place();
}

void TOverlay::SetFontHeight(int height) {
  fontHeight_ = height;
  Place();
  update();
}

void TOverlay::SetOpacity(double opacity) {
  opacity_ = std::clamp(opacity, 0.0, 1.0);
  update();
}

void TOverlay::SetBoxed(bool boxed) {
  boxed_ = boxed;
  update();
}

QFont TOverlay::TextFont() const {
  TFont font = Font();
  font.SetHeight(fontHeight_);
  return font.ToQFont();
}

void TOverlay::Place() {
  unplaced_ = !isVisible() && text_.empty();
  if (!unplaced_) PlaceNow();
}

void TOverlay::PlaceNow() {
  unplaced_ = false;
  const QFontMetrics metrics(TextFont());
  const std::vector<Row> rows = RowsOf(text_);
  const int first = FirstColumnWidth(rows, metrics);
  int width = 0;
  for (const Row& row : rows) {
    const int w = row.second.isEmpty() ? metrics.horizontalAdvance(row.first)
                                       : first + kColumnGap + metrics.horizontalAdvance(row.second);
    width = std::max(width, w);
  }
  const QSize size(width + 2 * kPadding, int(rows.size()) * metrics.lineSpacing() + 2 * kPadding);
  const QRect area = parentWidget() ? parentWidget()->rect() : QRect(QPoint(0, 0), size);
  QPoint at;
  switch (place_) {
    case TOverlayPlace::opTopRight:
      at = QPoint(area.right() + 1 - kMargin - size.width(), kMargin);
      break;
    case TOverlayPlace::opTopCenter:
      at = QPoint((area.width() - size.width()) / 2, kMargin);
      break;
    case TOverlayPlace::opCenter:
      at = QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
      break;
  }
  setGeometry(QRect(at, size));
}

bool TOverlay::event(QEvent* event) {
  // Sent as the overlay is shown, before it is first painted.
  if (event->type() == QEvent::Show && unplaced_) PlaceNow();
  return QWidget::event(event);
}

bool TOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) Place();
  return QWidget::eventFilter(watched, event);
}

void TOverlay::AppearanceChanged() {
  TControl::AppearanceChanged();
  Place();
  update();
}

void TOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor ink = ToQColor(Font().Color(), clWindowText);
  if (boxed_) {
    QColor box = ToQColor(Color(), clBtnFace);
    box.setAlphaF(0.9f);
    QColor frame = ink;
    frame.setAlphaF(0.5f);
    painter.setPen(frame);
    painter.setBrush(box);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
  ink.setAlphaF(float(opacity_));
  painter.setPen(ink);
  painter.setFont(TextFont());
  const QFontMetrics metrics(painter.font());
  const std::vector<Row> rows = RowsOf(text_);
  const int first = FirstColumnWidth(rows, metrics);
  int y = kPadding + metrics.ascent();
  for (const Row& row : rows) {
    painter.drawText(kPadding, y, row.first);
    if (!row.second.isEmpty()) painter.drawText(kPadding + first + kColumnGap, y, row.second);
    y += metrics.lineSpacing();
  }
}

}  // namespace velmora::kit
