// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the JPEG loader and decoder: any bytes give a picture or "JPEG error #n", nothing else.
//
// Each input is loaded from memory, decoded for a small area and at the scale a full-screen
// flash would use, and prepared from a file as the flasher prepares its pictures (turned by
// its EXIF orientation, converted from its ICC profile). Memory is bounded by the loader's own
// limits, with the decoder's bound lowered to 256 MiB in place of the machine's; fuzz.sh runs
// this target with libFuzzer's memory limits.

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "kit/pictures/DecoderMemory.h"
#include "kit/pictures/Jpeg.h"
#include "kit/pictures/Placement.h"
#include "kit/pictures/PreparedPicture.h"
#include "store/Error.h"

namespace {

using velmora::fuzz::Require;
namespace kit = velmora::kit;

// "JPEG error #n" with n a positive decimal number and nothing else.
bool IsJpegError(std::string_view message) {
  constexpr std::string_view kPrefix = "JPEG error #";
  if (!message.starts_with(kPrefix)) return false;
  const std::string_view number = message.substr(kPrefix.size());
  if (number.empty() || number.size() > 4 || number[0] == '0') return false;
  for (const char c : number) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

QSize Scaled(const kit::JpegPicture& picture, int eighths) {
  return QSize(kit::ScaledSide(picture.Width(), eighths),
               kit::ScaledSide(picture.Height(), eighths));
}

void CheckDecode(const kit::JpegPicture& picture, QSize area) {
  try {
    const QImage image = picture.Decode(area);
    const int eighths = kit::ChooseScale(picture.Width(), picture.Height(), area);
    Require(image.size() == Scaled(picture, eighths), "a decode of the wrong size");
    Require(
        image.format() == (picture.IsGrey() ? QImage::Format_Grayscale8 : QImage::Format_RGB888),
        "a decode in the wrong format");
  } catch (const velmora::Error& error) {
    Require(IsJpegError(error.what()), "a decode failed with an unexpected message");
  }
}

void CheckDecodeAtScale(const kit::JpegPicture& picture, int eighths) {
  const kit::DecodedImage decoded = picture.DecodeAtScale(eighths, kit::JpegPixels::kRaster);
  Require(decoded.failure >= 0, "a negative failure code");
  if (decoded.failure == 0) Require(!decoded.image.isNull(), "a complete decode without pixels");
  if (!decoded.image.isNull()) {
    Require(decoded.image.size() == Scaled(picture, eighths), "a scaled decode of the wrong size");
    Require(decoded.image.format() == QImage::Format_RGB32, "a raster decode not in RGB32");
  }
}

void CheckPrepare(const std::string& path, QSize area) {
  try {
    const kit::PreparedPicture prepared = kit::PreparedPicture::Prepare(path, area);
    Require(prepared.DecodeFailure() >= 0, "a negative failure code");
    const QImage& image = prepared.Image();
    if (!image.isNull()) {
      Require(image.size() == prepared.Placement().size(), "a prepared picture off its placement");
      Require(image.format() == QImage::Format_RGB32, "a prepared picture not in RGB32");
    }
    try {
      prepared.RaiseDecodeFailure();
      Require(prepared.DecodeFailure() == 0, "a decode failure not raised");
    } catch (const velmora::Error& error) {
      Require(IsJpegError(error.what()), "a decode failure raised with an unexpected message");
    }
  } catch (const velmora::Error& error) {
    Require(IsJpegError(error.what()), "preparing failed with an unexpected message");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static velmora::fuzz::MemFile file;
  // A machine of this much memory, within libFuzzer's malloc limit: a progressive picture that
  // needs more fails at its start, as it would on such a machine.
  static const bool bounded = (kit::SetDecoderMemoryBound(256ULL * 1024 * 1024), true);
  static_cast<void>(bounded);
  std::vector<unsigned char> bytes(data, data + size);
  try {
    const kit::JpegPicture picture = kit::JpegPicture::FromBytes(std::move(bytes));
    Require(std::uint64_t{static_cast<unsigned>(picture.Width())} *
                    static_cast<unsigned>(picture.Height()) <=
                kit::kMaxJpegPixels,
            "a picture beyond the pixel bound was loaded");
    Require(size > 0 || (picture.Width() == 0 && picture.Height() == 0),
            "an empty file with a size");
    CheckDecode(picture, QSize(64, 48));
    CheckDecodeAtScale(picture,
                       kit::ChooseScale(picture.Width(), picture.Height(), QSize(1920, 1080)));
  } catch (const velmora::Error& error) {
    Require(IsJpegError(error.what()), "loading failed with an unexpected message");
    return 0;
  }
  // The whole way a flash takes: the file read and its header, the decode, the smooth scale.
  file.Write(data, size);
  CheckPrepare(file.Path(), QSize(200, 150));
  return 0;
}
