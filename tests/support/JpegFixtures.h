#pragma once
// JPEG files made by the tests themselves, with libjpeg's compressor.

#include <array>
#include <functional>
#include <vector>

#include <cstdio>
// jpeglib.h expects size_t and FILE to be declared before it.
#include <jpeglib.h>

namespace velmora::testing {

using Bytes = std::vector<unsigned char>;
// The components of one pixel as the compressor takes them (1, 3 or 4 used).
using Components = std::array<unsigned char, 4>;

// How a fixture is compressed.
struct Encoding {
  J_COLOR_SPACE input = JCS_RGB;
  // The colour space stored in the file; JCS_UNKNOWN keeps libjpeg's default.
  J_COLOR_SPACE stored = JCS_UNKNOWN;
  bool adobeMarker = true;
  bool progressive = false;
  // Full-resolution chroma, which keeps colours true up to a quadrant's edge.
  bool fullChroma = false;
};

// A JPEG file in memory. The fixtures are valid pictures, so the library's
// default error manager never fires.
Bytes Encode(int width, int height, const std::function<Components(int x, int y)>& paint,
             const Encoding& encoding = {});

// A picture of one colour.
Bytes Flat(int width, int height, Components colour = {200, 40, 40, 0}, Encoding encoding = {});

// The offset of the first marker segment with a code in [low, high], found by
// walking the segments from the start of the file.
std::size_t Segment(const Bytes& jpeg, unsigned char low, unsigned char high);
// The frame header (SOF0 … SOF2) and the first scan header (SOS).
std::size_t FrameHeader(const Bytes& jpeg);
std::size_t FirstScan(const Bytes& jpeg);
// The first `size` bytes of a file.
Bytes CutAt(const Bytes& jpeg, std::size_t size);
// The same file claiming another size: the header's word, not the data, sets it.
Bytes WithClaimedSize(Bytes jpeg, unsigned width, unsigned height);

}  // namespace velmora::testing
