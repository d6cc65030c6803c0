#include "support/JpegFixtures.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "jpeg/JpegEncoder.h"

namespace velmora::testing {

namespace {

int ComponentsOf(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE:
      return 1;
    case JCS_CMYK:
      return 4;
    default:
      return 3;
  }
}

}  // namespace

Bytes Encode(int width, int height, const std::function<Components(int x, int y)>& paint,
             const Encoding& encoding) {
  jpeg::JpegSettings settings;
  settings.width = width;
  settings.height = height;
  settings.input = encoding.input;
  settings.components = ComponentsOf(encoding.input);
  settings.stored = encoding.stored;
  settings.adobeMarker = encoding.adobeMarker;
  settings.fullChroma = encoding.fullChroma;
  settings.quality = 95;
  settings.progressive = encoding.progressive;
  const int components = settings.components;
  return jpeg::EncodeJpeg(settings, [&](int y, unsigned char* row) {
    for (int x = 0; x < width; ++x) {
      const Components pixel = paint(x, y);
      std::copy_n(pixel.begin(), components, row + x * components);
    }
  });
}

Bytes Flat(int width, int height, Components colour, Encoding encoding) {
  return Encode(
      width, height, [colour](int, int) { return colour; }, encoding);
}

std::size_t Segment(const Bytes& jpeg, unsigned char low, unsigned char high) {
  if (const std::optional<std::size_t> at = velmora::jpeg::FindSegment(jpeg, low, high)) return *at;
  ADD_FAILURE() << "no marker " << int{low};
  return 0;
}

std::size_t FrameHeader(const Bytes& jpeg) {
  return Segment(jpeg, 0xC0, 0xC2);
}
std::size_t FirstScan(const Bytes& jpeg) {
  return Segment(jpeg, 0xDA, 0xDA);
}

Bytes CutAt(const Bytes& jpeg, std::size_t size) {
  return Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(size));
}

Bytes WithClaimedSize(Bytes jpeg, unsigned width, unsigned height) {
  std::optional<Bytes> claimed = velmora::jpeg::WithClaimedSize(jpeg, width, height);
  if (!claimed) {
    ADD_FAILURE() << "no frame header";
    return jpeg;
  }
  return *std::move(claimed);
}

}  // namespace velmora::testing
