// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/JpegFixtures.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "jpeg/JpegEncoder.h"

namespace velmora::test {

namespace {

// Any space other than grayscale or CMYK takes three components, YCbCr included.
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
  // Each row takes the first `components` bytes of every pixel: for CMYK, x = 2 starts at byte 8.
  return jpeg::EncodeJpeg(settings, [&](int y, unsigned char* row) {
    for (int x = 0; x < width; ++x) {
      const Components pixel = paint(x, y);
      std::copy_n(pixel.begin(), components, row + static_cast<std::ptrdiff_t>(x) * components);
    }
  });
}

Bytes Flat(int width, int height, Components colour, Encoding encoding) {
  return Encode(
      width, height, [colour](int, int) { return colour; }, encoding);
}

// On a missing marker the failure is recorded and 0 is returned, so the test goes on.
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

// `size` must not exceed the file's length.
Bytes CutAt(const Bytes& jpeg, std::size_t size) {
  return Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(size));
}

// Without a frame header the file comes back unchanged after a recorded failure.
Bytes WithClaimedSize(Bytes jpeg, unsigned width, unsigned height) {
  std::optional<Bytes> claimed = velmora::jpeg::WithClaimedSize(jpeg, width, height);
  if (!claimed) {
    ADD_FAILURE() << "no frame header";
    return jpeg;
  }
  return *std::move(claimed);
}

Bytes WithSegment(Bytes jpeg, unsigned char marker, const Bytes& payload) {
  // The length counts its own two bytes but not the marker: a 14-byte payload is stored as 0x00
  // 0x10.
  const std::size_t length = payload.size() + 2;
  Bytes segment = {0xFF, marker, static_cast<unsigned char>(length >> 8),
                   static_cast<unsigned char>(length & 0xFF)};
  segment.insert(segment.end(), payload.begin(), payload.end());
  // Offset 2 is right after the start-of-image marker.
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

Bytes ExifBlock(bool bigEndian, const std::vector<ExifEntry>& entries) {
  Bytes block = {'E', 'x', 'i', 'f', 0, 0};
  // Writes the low 16 bits of v in the chosen byte order.
  const auto word = [&](std::uint32_t v) {
    const auto hi = static_cast<unsigned char>(v >> 8 & 0xFF);
    const auto lo = static_cast<unsigned char>(v & 0xFF);
    if (bigEndian) {
      block.insert(block.end(), {hi, lo});
    } else {
      block.insert(block.end(), {lo, hi});
    }
  };
  const auto longWord = [&](std::uint32_t v) {
    if (bigEndian) {
      word(v >> 16);
      word(v & 0xFFFF);
    } else {
      word(v & 0xFFFF);
      word(v >> 16);
    }
  };
  // Offsets in the TIFF data count from this byte-order mark, so the first IFD at 8 directly
  // follows the 8-byte header.
  block.insert(block.end(), bigEndian ? std::initializer_list<unsigned char>{'M', 'M'}
                                      : std::initializer_list<unsigned char>{'I', 'I'});
  word(42);
  longWord(8);
  word(static_cast<std::uint32_t>(entries.size()));
  for (const ExifEntry& entry : entries) {
    word(entry.tag);
    word(entry.type);
    longWord(entry.count);
    // A SHORT value sits in the first two bytes of the four, padded with zero.
    if (entry.type == 3) {
      word(entry.value);
      word(0);
    } else {
      longWord(entry.value);
    }
  }
  // No next IFD. With one entry the block is 32 bytes: 6 + 8 + 2 + 12 + 4.
  longWord(0);
  return block;
}

Bytes ExifOrientationBlock(int orientation, bool bigEndian) {
  return ExifBlock(bigEndian, {{0x0112, 3, 1, static_cast<std::uint32_t>(orientation)}});
}

Bytes WithIccProfile(Bytes jpeg, const QByteArray& profile, int parts) {
  const auto size = static_cast<std::size_t>(profile.size());
  // Rounded up: 1000 bytes in 3 parts gives parts of 334, 334 and 332.
  const std::size_t part =
      (size + static_cast<std::size_t>(parts) - 1) / static_cast<std::size_t>(parts);
  // 16 covers the 12-byte name with its terminating zero, the two numbering bytes and the
  // segment's two length bytes.
  if (part + 16 > 0xFFFF) ADD_FAILURE() << "a profile part of " << part << " bytes is too long";
  // Put in last first, so that they stand in their order after the start-of-image marker.
  for (int i = parts; i >= 1; --i) {
    static constexpr char kName[] = "ICC_PROFILE";
    // sizeof counts the terminating zero, which the payload keeps after the name.
    Bytes payload(kName, kName + sizeof kName);
    payload.push_back(static_cast<unsigned char>(i));
    payload.push_back(static_cast<unsigned char>(parts));
    const std::size_t from = part * static_cast<std::size_t>(i - 1);
    // The last part takes only what is left.
    const std::size_t to = std::min(size, from + part);
    payload.insert(payload.end(), profile.constData() + from, profile.constData() + to);
    jpeg = WithSegment(std::move(jpeg), 0xE2, payload);
  }
  return jpeg;
}

Bytes LargeFlat(int width, int height, bool progressive, bool fullChroma) {
  jpeg::JpegSettings settings;
  settings.width = width;
  settings.height = height;
  settings.quality = 90;
  settings.progressive = progressive;
  settings.fullChroma = fullChroma;
  // The square's side is an eighth of the shorter side: 800 by 600 gives 75.
  const int square = std::min(width, height) / 8;
  return jpeg::EncodeJpeg(settings, [&](int y, unsigned char* row) {
    for (int x = 0; x < width; ++x) {
      const bool inSquare = x < square && y < square;
      unsigned char* rgb = row + 3 * static_cast<std::ptrdiff_t>(x);
      rgb[0] = inSquare ? 250 : 30;
      rgb[1] = inSquare ? 20 : 90;
      rgb[2] = inSquare ? 20 : 200;
    }
  });
}

}  // namespace velmora::test
