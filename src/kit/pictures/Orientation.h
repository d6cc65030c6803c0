// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The EXIF orientation of a picture: where it is read from, and how a decoded
// picture is turned or mirrored upright by it.

#include <QImage>
#include <QSize>
#include <cstddef>

namespace velmora::kit {

// The orientation tag (0x0112) of an APP1 segment's payload ("Exif\0\0" and a
// TIFF header in either byte order, then the first IFD): 1 … 8, or 0 when the
// payload is no EXIF block, is damaged, or has no tag, one of another type or
// count, or a value out of range.
int ExifOrientation(const unsigned char* payload, std::size_t size);

// Whether the orientation swaps width and height (5 … 8: turned a quarter).
bool SwapsSides(int orientation);
// A stored size as it is seen upright.
QSize UprightSize(QSize stored, int orientation);

// The stored picture turned upright: 2 mirrored left to right, 3 turned half way,
// 4 mirrored top to bottom, 5 mirrored about the diagonal from the top left, 6 turned
// a quarter clockwise, 7 mirrored about the other diagonal, 8 turned a quarter
// anticlockwise. 1 and anything else leave it as it is.
QImage Upright(QImage stored, int orientation);

}  // namespace velmora::kit
