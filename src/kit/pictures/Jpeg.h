// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// JPEG pictures through libjpeg's decompression interface: the header when a
// file is loaded (with the EXIF orientation and the ICC profile it carries), the
// pixels, scaled in the DCT, when they are needed.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/Error.h"
#include "store/files/FileIdentity.h"

namespace velmora::kit {

// Pictures with more pixels are refused at their header: libjpeg itself accepts
// 65500 × 65500, whose full-size pixels alone would take 12.9 GB. The largest
// camera and phone photos (200 MP) pass.
inline constexpr std::uint64_t kMaxJpegPixels = 200'000'000;

// Picture files larger than this are refused without being read: far beyond any
// picture meant to flash for a tenth of a second, and within what a machine can
// spare twice over, for the file and its pixels.
inline constexpr std::uint64_t kMaxJpegFileBytes = 256ULL * 1024 * 1024;

// "JPEG error #<code>", with libjpeg's message code.
Error JpegError(int messageCode);

// The pixel layouts a decode can produce.
enum class JpegPixels {
  // Format_RGB888, or Format_Grayscale8 for a grey picture.
  kNative,
  // Format_RGB32 for every picture: what the raster paint engine copies fastest.
  kRaster,
};

// What a decode produced: the pixels and, when it failed, libjpeg's message
// code. Rows the decoder never reached are black; the image is null when the
// failure came before the first row.
struct DecodedImage {
  QImage image;
  int failure = 0;
  // The decode was given up because the caller asked it to stop; `image` is null.
  bool stopped = false;
};

// A JPEG file held in memory with its header read; the pixels are decoded on demand.
class JpegPicture {
 public:
  // Reads the file and its header. Raises "Cannot open file ..." when the file
  // cannot be read, is not a regular file ("Is a directory" for a folder,
  // "Invalid argument" for a FIFO or a device) or is larger than
  // kMaxJpegFileBytes ("File too large"), and "JPEG error #n" for a bad header;
  // an empty file loads and fails only when it is decoded.
  static JpegPicture LoadFromFile(const std::string& path);
  // The same for bytes already in memory.
  static JpegPicture FromBytes(std::vector<unsigned char> bytes);

  // The size as stored, before the EXIF orientation.
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsGrey() const { return grey_; }
  bool IsCmyk() const { return cmyk_; }
  // The EXIF orientation, 1 … 8 (1 also when the file has none or a damaged one).
  int Orientation() const { return orientation_; }
  // The size the picture is seen at, turned upright by its orientation.
  QSize UprightSize() const;
  // The embedded ICC profile, assembled from its APP2 markers; empty when there is none
  // or its markers do not make a whole one.
  const QByteArray& IccProfile() const { return icc_; }
  // The number of 8 × 8 blocks a multi-scan picture keeps for its whole image, each
  // component's grid rounded up to whole MCUs; 0 for a single-scan picture.
  std::uint64_t WholeImageBlocks() const { return wholeImageBlocks_; }
  // The file read, as it was while it was read (empty for FromBytes).
  const store::FileIdentity& Source() const { return source_; }

  // Decoded at the smallest scale that covers where the picture is drawn on
  // `area`. Raises "JPEG error #n"; a truncated file decodes without error.
  QImage Decode(QSize area, JpegPixels pixels = JpegPixels::kNative) const;
  // Decoded at full size, as a naive viewer does it. Raises "JPEG error #n".
  QImage DecodeFull(JpegPixels pixels = JpegPixels::kNative) const;
  // Decoded at scale eighths / 8 (held to 1 … 16), as stored: neither turned
  // nor colour-managed. Never raises: a failure is returned beside what was
  // decoded before it. A decode is given up soon after `stop` turns true.
  DecodedImage DecodeAtScale(int eighths, JpegPixels pixels = JpegPixels::kNative,
                             const std::atomic<bool>* stop = nullptr) const;

 private:
  std::shared_ptr<const std::vector<unsigned char>> bytes_;
  store::FileIdentity source_;
  int width_ = 0;
  int height_ = 0;
  bool grey_ = false;
  bool cmyk_ = false;
  int orientation_ = 1;
  QByteArray icc_;
  std::uint64_t wholeImageBlocks_ = 0;
};

}  // namespace velmora::kit
