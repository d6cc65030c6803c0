// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// JPEG files made by the tests themselves, with libjpeg's compressor.

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <cstdio>
// jpeglib.h expects size_t and FILE to be declared before it.
#include <jpeglib.h>

namespace velmora::test {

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

// The same file with a marker segment (0xFF `marker`, its length, `payload`) put
// right after its start-of-image marker, before every other segment.
Bytes WithSegment(Bytes jpeg, unsigned char marker, const Bytes& payload);

// One entry of an EXIF block's first IFD; `value` fills the entry's last four bytes
// as a SHORT does (its first two bytes) when the type is 3, as a LONG otherwise.
struct ExifEntry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;
};
// An APP1 payload: "Exif\0\0", a TIFF header in the byte order asked for, the first IFD
// at offset 8 with these entries, and no next IFD.
Bytes ExifBlock(bool bigEndian, const std::vector<ExifEntry>& entries);
// The same with the one orientation tag (0x0112, SHORT, count 1).
Bytes ExifOrientationBlock(int orientation, bool bigEndian);

// The same file with an ICC profile in `parts` APP2 "ICC_PROFILE" segments,
// numbered 1 … parts of parts as the format has them.
Bytes WithIccProfile(Bytes jpeg, const QByteArray& profile, int parts = 1);

// A large picture of one colour with a square of another in its top left
// corner (an eighth of the shorter side), painted row by row with little cost.
Bytes LargeFlat(int width, int height, bool progressive, bool fullChroma);

}  // namespace velmora::test
