/*
 * Builds an image widget that lets the mouse through and whose paint handler draws nothing.
 */
#include "kit/Image.h"

#include <QPainter>

namespace velmora::kit {

TImage::TImage(QWidget* parent, std::string name) : QWidget(parent), TControl(*this, std::move(name)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TImage::paintEvent(QPaintEvent*) {}

}  // namespace velmora::kit
