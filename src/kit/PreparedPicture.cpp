/*
 * Loads a JPEG and records its path, file identity, target area, size and placement within that
 * area. It decodes at the DCT scale ChooseScale picks, then smooth-scales to the exact placement
 * size. A decode failure is kept as a code for RaiseDecodeFailure to throw later. TryPrepare turns
 * an Error into an empty result. StillCurrent compares the file's identity now with the identity
 * it had when loaded.
 */
#include "kit/PreparedPicture.h"

#include "kit/Jpeg.h"

namespace velmora::kit {

PreparedPicture PreparedPicture::Prepare(const std::string& path, QSize area) {
  const JpegPicture picture = JpegPicture::LoadFromFile(path);
  PreparedPicture prepared;
  prepared.path_ = path;
  prepared.source_ = picture.Source();
  prepared.area_ = area;
  prepared.pictureSize_ = QSize(picture.Width(), picture.Height());
  prepared.placement_ =
      PlacePicture(picture.Width(), picture.Height(), area.width(), area.height());

  const int eighths = ChooseScale(picture.Width(), picture.Height(), area);
  DecodedImage decoded = picture.DecodeAtScale(eighths, JpegPixels::kRaster);
  prepared.failure_ = decoded.failure;
  const QSize size = prepared.placement_.size();
  // A null image or an empty placement still returns the path, placement and failure code, so the
  // caller can report the failure.
  if (decoded.image.isNull() || size.isEmpty()) return prepared;
  // The DCT scale came as close as eighths allow; the rest of the way is a
  // smooth scale, done here so that drawing only copies.
  prepared.image_ =
      decoded.image.size() == size
          ? std::move(decoded.image)
          : decoded.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
  return prepared;
}

std::optional<PreparedPicture> PreparedPicture::TryPrepare(const std::string& path, QSize area) {
  try {
    return Prepare(path, area);
  } catch (const Error&) {
    return std::nullopt;
  }
}

bool PreparedPicture::StillCurrent() const {
  return FileIdentity::Of(path_) == source_;
}

void PreparedPicture::RaiseDecodeFailure() const {
  // Zero means the decode did not fail.
  if (failure_ != 0) throw JpegError(failure_);
}

}  // namespace velmora::kit
