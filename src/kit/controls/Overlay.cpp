// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/controls/Overlay.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "kit/frames/Composer.h"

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

// The relative luminance of a colour, from 0 for black to 1 for white.
double Luminance(const QColor& colour) {
  const auto linear = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
         0.0722 * linear(colour.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Black or white, whichever stands out more from the colour.
QColor Contrasting(const QColor& colour) {
  return ContrastRatio(colour, Qt::black) >= ContrastRatio(colour, Qt::white) ? QColor(Qt::black)
                                                                              : QColor(Qt::white);
}

// Below this contrast with the background, the text colour gives way to black or white.
constexpr double kLeastContrast = 3.0;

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
  TRepaintLog::Update(*this);
}

void TOverlay::SetText(std::u8string_view text) {
  SetText(Utf8Bytes(text));
}

void TOverlay::SetPlace(TOverlayPlace place) {
  place_ = place;
  Place();
}

void TOverlay::SetFontHeight(int height) {
  fontHeight_ = height;
  Place();
  TRepaintLog::Update(*this);
}

void TOverlay::SetOpacity(double opacity) {
  opacity_ = std::clamp(opacity, 0.0, 1.0);
  TRepaintLog::Update(*this);
}

void TOverlay::SetBoxed(bool boxed) {
  boxed_ = boxed;
  TRepaintLog::Update(*this);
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
  TRepaintLog::Update(*this);
}

// The text is drawn in the text colour when it stands out from the control's colour, else in
// black or white, whichever does; round every letter goes an outline in the colour opposite the
// ink, and a box, when there is one, is filled with that colour. So the text reads on any
// background, the text's own colour or a picture beneath it included.
void TOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor background = ToQColor(Color(), clBtnFace);
  QColor ink = ToQColor(Font().Color(), clWindowText);
  if (ContrastRatio(ink, background) < kLeastContrast) ink = Contrasting(background);
  QColor halo = Contrasting(ink);
  if (boxed_) {
    QColor box = halo;
    box.setAlphaF(0.85f);
    QColor frame = ink;
    frame.setAlphaF(0.5f);
    painter.setPen(frame);
    painter.setBrush(box);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
  const QFont font = TextFont();
  const QFontMetrics metrics(font);
  const std::vector<Row> rows = RowsOf(text_);
  const int first = FirstColumnWidth(rows, metrics);
  QPainterPath letters;
  int y = kPadding + metrics.ascent();
  for (const Row& row : rows) {
    letters.addText(kPadding, y, font, row.first);
    if (!row.second.isEmpty()) letters.addText(kPadding + first + kColumnGap, y, font, row.second);
    y += metrics.lineSpacing();
  }
  // The outline and the letters are laid down as one layer and faded together, so that a faded
  // overlay does not show the outline through the letters.
  const qreal ratio = devicePixelRatioF();
  QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    QPainter lettering(&layer);
    lettering.setRenderHint(QPainter::Antialiasing);
    halo.setAlphaF(boxed_ ? 0.6f : 0.8f);
    lettering.strokePath(letters, QPen(halo, std::max(2.0, -fontHeight_ / 6.0), Qt::SolidLine,
                                       Qt::RoundCap, Qt::RoundJoin));
    lettering.fillPath(letters, ink);
  }
  painter.setOpacity(opacity_);
  painter.drawImage(QPoint(0, 0), layer);
}

}  // namespace velmora::kit
