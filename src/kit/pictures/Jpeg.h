#pragma once
// JPEG pictures through libjpeg's decompression interface: the header when a
// file is loaded, the pixels, scaled in the DCT, when they are needed.

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/Error.h"
#include "store/files/FileIdentity.h"

namespace velmora::kit {

// Pictures with more pixels are refused at their header: libjpeg itself accepts
// 65500 × 65500, whose full-size pixels alone would take 12.9 GB.
inline constexpr std::uint64_t kMaxJpegPixels = 100'000'000;
// What libjpeg may allocate for one decode. Only multi-scan (progressive) files
// keep a whole-image buffer; one larger than this fails the decode instead.
inline constexpr long kMaxJpegDecoderMemory = 256L * 1024 * 1024;

// Picture files larger than this are refused without being read: far beyond any
// picture meant to flash for a tenth of a second, and within what a machine can
// spare twice over, for the file and its pixels.
inline constexpr std::uint64_t kMaxJpegFileBytes = 256ULL * 1024 * 1024;

// "JPEG error #<code>", with libjpeg's message code.
Error JpegError(int messageCode);

// Where a pw × ph picture is drawn in a cw × ch area: scaled, up or down, to
// the largest size that keeps its proportions, and centred; stretched over the
// whole area when a side of the picture is 0.
QRect PlacePicture(int pw, int ph, int cw, int ch);

// One side of a picture decoded at scale eighths / 8, rounded up as libjpeg does.
int ScaledSide(int side, int eighths);

// The smallest DCT scale M / 8 (M in 1 … 16) whose output still covers the
// rectangle in which a pw × ph picture is drawn on `area`; 16 when none does.
int ChooseScale(int pw, int ph, QSize area);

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

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsGrey() const { return grey_; }
  // The file read, as it was while it was read (empty for FromBytes).
  const store::FileIdentity& Source() const { return source_; }

  // Decoded at the smallest scale that covers where the picture is drawn on
  // `area`. Raises "JPEG error #n"; a truncated file decodes without error.
  QImage Decode(QSize area, JpegPixels pixels = JpegPixels::kNative) const;
  // Decoded at full size, as a naive viewer does it. Raises "JPEG error #n".
  QImage DecodeFull(JpegPixels pixels = JpegPixels::kNative) const;
  // Decoded at scale eighths / 8 (held to 1 … 16). Never raises: a failure is
  // returned beside what was decoded before it.
  DecodedImage DecodeAtScale(int eighths, JpegPixels pixels = JpegPixels::kNative) const;

 private:
  std::shared_ptr<const std::vector<unsigned char>> bytes_;
  store::FileIdentity source_;
  int width_ = 0;
  int height_ = 0;
  bool grey_ = false;
};

}  // namespace velmora::kit
