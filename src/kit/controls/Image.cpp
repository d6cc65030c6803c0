#include "kit/controls/Image.h"

#include <QPainter>

#include "kit/forms/Application.h"
#include "kit/pictures/Jpeg.h"

namespace velmora::kit {

QRect FitPicture(QSize picture, QSize area, bool center, bool proportional, bool stretch) {
  QSize size = picture;
  const bool tooBig = picture.width() > area.width() || picture.height() > area.height();
  if (stretch && !proportional) {
    size = area;
  } else if (stretch || (proportional && tooBig)) {
    size = PlacePicture(picture.width(), picture.height(), area.width(), area.height()).size();
  }
  const QPoint at =
      center ? QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2)
             : QPoint(0, 0);
  return QRect(at, size);
}

TImage::TImage(QWidget* parent, std::string name)
    : QWidget(parent), TControl(*this, std::move(name)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

const PreparedPicture* TImage::Prepared(const std::string& path) const {
  for (const auto& picture : prepared_) {
    if (picture.Path() == path && picture.PreparedFor(size(), devicePixelRatioF())) {
      return &picture;
    }
  }
  return nullptr;
}

void TImage::LoadPicture(const std::string& path) {
  const PreparedPicture* ready = Prepared(path);
  if (ready && ready->StillCurrent()) {
    picture_ = *ready;
  } else {
    // Changed, gone or never prepared: read it now, with the load's errors.
    picture_ = PreparedPicture::Prepare(path, size(), devicePixelRatioF());
    Remember(*picture_);
  }
  failurePending_ = picture_->DecodeFailure() != 0;
  update();
}

void TImage::PreparePicture(const std::string& path) {
  if (const PreparedPicture* ready = Prepared(path); ready && ready->StillCurrent()) return;
  if (auto picture = PreparedPicture::TryPrepare(path, size(), devicePixelRatioF())) {
    Remember(std::move(*picture));
  } else {
    Forget(path);
  }
}

void TImage::Forget(const std::string& path) {
  std::erase_if(prepared_, [&](const PreparedPicture& p) { return p.Path() == path; });
}

void TImage::Remember(PreparedPicture picture) {
  Forget(picture.Path());
  prepared_.push_back(std::move(picture));
}

QRect TImage::PicturePlacement() const {
  return picture_ ? picture_->Placement() : QRect();
}

void TImage::paintEvent(QPaintEvent*) {
  if (!picture_) return;
  QPainter painter(this);
  // The area round the picture is left unpainted: the panel shows through.
  // A picture decoded for this size and screen is drawn pixel for pixel; one decoded for
  // another size or screen, or drawn otherwise than fitted, is scaled on the way.
  const bool fitted = center_ && proportional_ && stretch_;
  const bool fits = fitted && picture_->PreparedFor(size(), painter.device()->devicePixelRatioF());
  const QRectF target =
      fits ? picture_->Target()
           : QRectF(FitPicture(picture_->PictureSize(), size(), center_, proportional_, stretch_));
  if (!picture_->Image().isNull()) painter.drawImage(target, picture_->Image());
  if (failurePending_) {
    failurePending_ = false;
    Application->Dispatch([&] { picture_->RaiseDecodeFailure(); });
  }
}

}  // namespace velmora::kit
