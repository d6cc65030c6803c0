#include "kit/controls/Bevel.h"

#include <QPainter>

namespace velmora::kit {

TBevel::TBevel(QWidget* parent, std::string name)
    : QWidget(parent), TControl(*this, std::move(name)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::SetStyle(TBevelStyle style) {
  style_ = style;
  update();
}

void TBevel::paintEvent(QPaintEvent*) {
  // A frame is two rectangles one pixel apart: shadow and highlight, their
  // order giving a groove (lowered) or a ridge (raised).
  QPainter painter(this);
  const QColor shadow = ToQColor(clBtnShadow);
  const QColor light = ToQColor(clBtnHighlight);
  const QColor& first = style_ == TBevelStyle::bsLowered ? shadow : light;
  const QColor& second = style_ == TBevelStyle::bsLowered ? light : shadow;
  painter.setPen(first);
  painter.drawRect(0, 0, width() - 2, height() - 2);
  painter.setPen(second);
  painter.drawRect(1, 1, width() - 2, height() - 2);
}

}  // namespace velmora::kit
