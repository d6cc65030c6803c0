// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Ink.h"

#include <QPainter>

namespace velmora::test {

QImage Render(QWidget& widget, QColor background) {
  // The image starts uninitialised, so it is filled first; the widget paints over the fill.
  QImage image(widget.size(), QImage::Format_RGB32);
  image.fill(background);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

QRect InkBounds(const QImage& image, const QRect& area, QRgb background) {
  QRect bounds;
  // Clipped to the image, so an area reaching past it reads only pixels that exist.
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      // Only the RGB bits are compared, alpha ignored; each ink pixel grows the bounds by union.
      if ((image.pixel(x, y) & 0xffffff) != (background & 0xffffff)) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

int CountColour(const QImage& image, const QRect& area, QRgb colour) {
  int count = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      // Compared on RGB only, as in InkBounds.
      count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
    }
  }
  return count;
}

}  // namespace velmora::test
