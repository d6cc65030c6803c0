#include "kit/pictures/PreparedPicture.h"

#include "kit/pictures/Jpeg.h"

namespace velmora::kit {

PreparedPicture PreparedPicture::Prepare(const std::string& path, QSize area, qreal ratio) {
  const JpegPicture picture = JpegPicture::LoadFromFile(path);
  PreparedPicture prepared;
  prepared.path_ = path;
  prepared.source_ = picture.Source();
  prepared.area_ = area;
  prepared.ratio_ = ratio > 0 ? ratio : 1;
  prepared.pictureSize_ = QSize(picture.Width(), picture.Height());
  prepared.placement_ =
      PlacePicture(picture.Width(), picture.Height(), area.width(), area.height());
  // On a screen of more device pixels than logical ones the picture is fitted to the
  // device pixels themselves: scaling a logical-sized image up would blur it.
  const QSize deviceArea(qRound(area.width() * prepared.ratio_),
                         qRound(area.height() * prepared.ratio_));
  prepared.devicePlacement_ =
      PlacePicture(picture.Width(), picture.Height(), deviceArea.width(), deviceArea.height());

  const int eighths = ChooseScale(picture.Width(), picture.Height(), deviceArea);
  DecodedImage decoded = picture.DecodeAtScale(eighths, JpegPixels::kRaster);
  prepared.failure_ = decoded.failure;
  const QSize size = prepared.devicePlacement_.size();
  if (decoded.image.isNull() || size.isEmpty()) return prepared;
  // The DCT scale came as close as eighths allow; the rest of the way is a
  // smooth scale, done here so that drawing only copies.
  prepared.image_ =
      decoded.image.size() == size
          ? std::move(decoded.image)
          : decoded.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
  prepared.image_.setDevicePixelRatio(prepared.ratio_);
  return prepared;
}

std::optional<PreparedPicture> PreparedPicture::TryPrepare(const std::string& path, QSize area,
                                                           qreal ratio) {
  try {
    return Prepare(path, area, ratio);
  } catch (const Error&) {
    return std::nullopt;
  }
}

QRectF PreparedPicture::Target() const {
  const QRectF device(devicePlacement_);
  return {device.topLeft() / ratio_, device.size() / ratio_};
}

bool PreparedPicture::StillCurrent() const {
  return store::FileIdentity::Of(path_) == source_;
}

void PreparedPicture::RaiseDecodeFailure() const {
  if (failure_ != 0) throw JpegError(failure_);
}

}  // namespace velmora::kit
