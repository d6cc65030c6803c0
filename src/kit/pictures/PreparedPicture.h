// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture loaded, decoded, turned upright, converted to the screen's colours
// and fitted to its drawing area ahead of its flash, so that showing it costs
// one stat() and a plain copy of pixels.

#include <QColorSpace>
#include <QImage>
#include <QRect>
#include <QSize>
#include <atomic>
#include <optional>
#include <string>

#include "store/files/FileIdentity.h"

namespace velmora::kit {

class PreparedPicture {
 public:
  // What a preparation is given beside the file and the area.
  struct Options {
    // Device pixels to a logical one on the screen the picture is for.
    qreal ratio = 1;
    // The screen's colour space, which an embedded ICC profile is converted to.
    QColorSpace screen = QColorSpace(QColorSpace::SRgb);
    // Turning true makes the preparation give up soon; it then returns a Stopped() one.
    const std::atomic<bool>* stop = nullptr;
  };

  // Loads the JPEG file and decodes it for `area` (the size the image fills, in
  // the window's logical pixels) on a screen of `ratio` device pixels to a
  // logical one, so that it is drawn at the screen's full resolution. The
  // picture is turned upright by its EXIF orientation, and its ICC profile, if
  // any, is applied, before it is placed.
  // Raises what loading raises: "Cannot open file ..." or "JPEG error #n" for a
  // bad header. A failure of the decode itself is kept, not raised, so that it
  // can be reported when the picture is first drawn.
  static PreparedPicture Prepare(const std::string& path, QSize area, qreal ratio = 1);
  static PreparedPicture Prepare(const std::string& path, QSize area, const Options& options);
  // The same, with nothing when the file cannot be loaded: the flash that
  // wants the picture then loads it itself and reports the failure.
  static std::optional<PreparedPicture> TryPrepare(const std::string& path, QSize area,
                                                   qreal ratio = 1);
  static std::optional<PreparedPicture> TryPrepare(const std::string& path, QSize area,
                                                   const Options& options);

  const std::string& Path() const { return path_; }
  QSize Area() const { return area_; }
  // Device pixels to a logical pixel of the screen the picture was prepared for.
  qreal Ratio() const { return ratio_; }
  // Whether it was decoded for this area on a screen of this ratio, so it is drawn as it is.
  bool PreparedFor(QSize area, qreal ratio) const { return area_ == area && ratio_ == ratio; }
  // Whether the file is still the one that was read: one stat(), no reading.
  bool StillCurrent() const;

  // The picture's own size, as its header gives it, turned upright.
  QSize PictureSize() const { return pictureSize_; }
  // The EXIF orientation it was turned upright by (1: as stored).
  int Orientation() const { return orientation_; }
  // Whether its ICC profile was applied to the pixels.
  bool ColourConverted() const { return colourConverted_; }
  // The preparation was given up when asked to stop: nothing here is to be used.
  bool Stopped() const { return stopped_; }
  // Where the picture goes in the area, by the placement rule, in logical pixels.
  QRect Placement() const { return placement_; }
  // The same place in device pixels, over the area's device size; its size is the image's.
  QRect DevicePlacement() const { return devicePlacement_; }
  // Where the image is drawn to fill DevicePlacement() pixel for pixel, in logical pixels.
  QRectF Target() const;
  // The pixels at DevicePlacement().size() in Format_RGB32, with Ratio() as
  // their device pixel ratio: what was decoded, with black where a failed
  // decode did not reach; null when it reached nothing.
  const QImage& Image() const { return image_; }
  // libjpeg's message code of the decode failure, 0 when the decode was complete.
  int DecodeFailure() const { return failure_; }
  // Raises the decode failure as "JPEG error #n"; does nothing when there was
  // none. The image calls it at the first drawing after each load.
  void RaiseDecodeFailure() const;

 private:
  std::string path_;
  store::FileIdentity source_;
  QSize area_;
  qreal ratio_ = 1;
  QSize pictureSize_;
  QRect placement_;
  QRect devicePlacement_;
  QImage image_;
  int failure_ = 0;
  int orientation_ = 1;
  bool colourConverted_ = false;
  bool stopped_ = false;
};

}  // namespace velmora::kit
