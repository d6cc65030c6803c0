// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/pictures/PreparedPicture.h"
#include "kit/pictures/Placement.h"

#include "kit/pictures/ColourProfile.h"
#include "kit/pictures/Jpeg.h"
#include "kit/pictures/Orientation.h"

namespace velmora::kit {

PreparedPicture PreparedPicture::Prepare(const std::string& path, QSize area, qreal ratio) {
  return Prepare(path, area, Options{.ratio = ratio});
}

PreparedPicture PreparedPicture::Prepare(const std::string& path, QSize area,
                                         const Options& options) {
  const JpegPicture picture = JpegPicture::LoadFromFile(path);
  PreparedPicture prepared;
  prepared.path_ = path;
  prepared.source_ = picture.Source();
  prepared.area_ = area;
  prepared.ratio_ = options.ratio > 0 ? options.ratio : 1;
  prepared.orientation_ = picture.Orientation();
  // The placement rule works on the picture as it is seen: upright.
  const QSize upright = picture.UprightSize();
  prepared.pictureSize_ = upright;
  prepared.placement_ =
      PlacePicture(upright.width(), upright.height(), area.width(), area.height());
  // On a screen of more device pixels than logical ones the picture is fitted to the
  // device pixels themselves: scaling a logical-sized image up would blur it.
  const QSize deviceArea(qRound(area.width() * prepared.ratio_),
                         qRound(area.height() * prepared.ratio_));
  prepared.devicePlacement_ =
      PlacePicture(upright.width(), upright.height(), deviceArea.width(), deviceArea.height());

  const int eighths = ChooseScale(upright.width(), upright.height(), deviceArea);
  DecodedImage decoded = picture.DecodeAtScale(eighths, JpegPixels::kRaster, options.stop);
  if (decoded.stopped) {
    prepared.stopped_ = true;
    return prepared;
  }
  prepared.failure_ = decoded.failure;
  const QSize size = prepared.devicePlacement_.size();
  if (decoded.image.isNull() || size.isEmpty()) return prepared;
  // The DCT scale came as close as eighths allow; the rest of the way is a
  // smooth scale, done here so that drawing only copies. It is done before the
  // picture is turned, on the stored sides, and before the colours are
  // converted, so that both work on the fewest pixels.
  const QSize stored = SwapsSides(prepared.orientation_) ? size.transposed() : size;
  QImage image =
      decoded.image.size() == stored
          ? std::move(decoded.image)
          : decoded.image.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  image = Upright(std::move(image), prepared.orientation_);
  if (image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_RGB32);
  // CMYK pictures keep their own conversion, right for the files that have them.
  if (!picture.IsCmyk()) {
    prepared.colourConverted_ =
        ApplyColourProfile(image, picture.IccProfile(), picture.IsGrey(), options.screen);
  }
  prepared.image_ = std::move(image);
  prepared.image_.setDevicePixelRatio(prepared.ratio_);
  return prepared;
}

std::optional<PreparedPicture> PreparedPicture::TryPrepare(const std::string& path, QSize area,
                                                           qreal ratio) {
  return TryPrepare(path, area, Options{.ratio = ratio});
}

std::optional<PreparedPicture> PreparedPicture::TryPrepare(const std::string& path, QSize area,
                                                           const Options& options) {
  try {
    return Prepare(path, area, options);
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
