// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/pictures/Orientation.h"

#include <QTransform>
#include <cstdint>
#include <cstring>

namespace velmora::kit {

namespace {

constexpr unsigned kOrientationTag = 0x0112;
// TIFF's field type for one 16-bit unsigned value, the only type accepted for the orientation.
constexpr unsigned kShort = 3;

// Reads the TIFF block's numbers in its own byte order, within its bounds.
class TiffReader {
 public:
  TiffReader(const unsigned char* data, std::size_t size, bool bigEndian)
      : data_(data), size_(size), bigEndian_(bigEndian) {}

  // Comparing against size_ - at only after at <= size_ keeps the sum from wrapping for a huge
  // offset taken from the file, e.g. size 100, at 98, length 12 fails because 12 > 2.
  bool Fits(std::uint64_t at, std::uint64_t length) const {
    return at <= size_ && length <= size_ - at;
  }
  // No bounds check of its own: callers first prove the bytes lie within the block through Fits or
  // the size test in ExifOrientation.
  unsigned Word(std::size_t at) const {
    const unsigned a = data_[at], b = data_[at + 1];
    return bigEndian_ ? (a << 8 | b) : (b << 8 | a);
  }
  // Bytes 00 00 00 08 read as "MM", or 08 00 00 00 read as "II", both give 8.
  std::uint32_t Long(std::size_t at) const {
    const std::uint32_t high = Word(bigEndian_ ? at : at + 2);
    const std::uint32_t low = Word(bigEndian_ ? at + 2 : at);
    return high << 16 | low;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  bool bigEndian_;
};

}  // namespace

int ExifOrientation(const unsigned char* payload, std::size_t size) {
  static constexpr unsigned char kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  // Six bytes of "Exif\0\0" and at least eight of TIFF header (byte order, 42, first IFD offset),
  // so Word(2) and Long(4) below stay within the block.
  if (size < sizeof kExif + 8 || std::memcmp(payload, kExif, sizeof kExif) != 0) return 0;
  const unsigned char* tiff = payload + sizeof kExif;
  const std::size_t tiffSize = size - sizeof kExif;
  bool bigEndian = false;
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    bigEndian = true;
  } else if (tiff[0] != 'I' || tiff[1] != 'I') {
    return 0;
  }
  const TiffReader read(tiff, tiffSize, bigEndian);
  if (read.Word(2) != 42) return 0;
  // The offset counts from the start of the TIFF header, not from the payload.
  const std::uint64_t ifd = read.Long(4);
  if (!read.Fits(ifd, 2)) return 0;
  const unsigned entries = read.Word(static_cast<std::size_t>(ifd));
  // Entries cut off by the end of the block are not read; those before it are.
  for (unsigned i = 0; i < entries; ++i) {
    // Each entry is 12 bytes (tag, type, count, value) after the 2-byte count, computed in 64 bits
    // so a large offset cannot wrap.
    const std::uint64_t entry = ifd + 2 + std::uint64_t{i} * 12;
    if (!read.Fits(entry, 12)) return 0;
    const auto at = static_cast<std::size_t>(entry);
    if (read.Word(at) != kOrientationTag) continue;
    // The first orientation entry decides: a wrong type or count gives 0 without looking at later
    // entries, and the short value sits in the first two bytes of the value field.
    if (read.Word(at + 2) != kShort || read.Long(at + 4) != 1) return 0;
    const unsigned value = read.Word(at + 8);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 0;
  }
  return 0;
}

bool SwapsSides(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

QSize UprightSize(QSize stored, int orientation) {
  return SwapsSides(orientation) ? stored.transposed() : stored;
}

QImage Upright(QImage stored, int orientation) {
  if (stored.isNull()) return stored;
  // Qt turns by quarters with its fast rotation, without resampling.
  const auto turned = [](const QImage& image, int degrees) {
    return image.transformed(QTransform().rotate(degrees));
  };
  switch (orientation) {
    case 2:
      return stored.mirrored(true, false);
    case 3:
      return stored.mirrored(true, true);
    case 4:
      return stored.mirrored(false, true);
    case 5:
      // Mirroring top to bottom, then turning a quarter clockwise, takes stored (x, y) to (y, x),
      // the transposition.
      return turned(stored.mirrored(false, true), 90);
    case 6:
      return turned(stored, 90);
    case 7:
      // Mirroring left to right, then turning a quarter clockwise, takes (x, y) to (H−1−y, W−1−x),
      // the mirror about the other diagonal.
      return turned(stored.mirrored(true, false), 90);
    case 8:
      return turned(stored, 270);
    default:
      return stored;
  }
}

}  // namespace velmora::kit
