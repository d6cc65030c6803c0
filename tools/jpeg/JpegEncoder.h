// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// JPEG files made by the project's own tools, benchmarks and tests, with libjpeg's compressor.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <cstdio>
// jpeglib.h expects size_t and FILE to be declared before it.
#include <jpeglib.h>

namespace velmora::jpeg {

// How a picture is compressed; what is left alone is libjpeg's default.
struct JpegSettings {
  int width = 0;
  int height = 0;
  J_COLOR_SPACE input = JCS_RGB;
  int components = 3;  // bytes a pixel in the rows handed over
  // The colour space stored in the file; JCS_UNKNOWN keeps libjpeg's choice for the input.
  J_COLOR_SPACE stored = JCS_UNKNOWN;
  std::optional<bool> adobeMarker;  // unset: libjpeg's choice
  // Full-resolution chroma, which keeps thin coloured lines and edges true.
  bool fullChroma = false;
  int quality = 90;
  bool progressive = false;
  bool arithmetic = false;
  bool optimizeCoding = false;
  unsigned restartRows = 0;
};

// Fills `row` (width × components bytes) with the pixels of line y, top line first.
using RowPainter = std::function<void(int y, unsigned char* row)>;

// The compressed file. libjpeg's default error manager ends the program on a fault, which for
// these pictures, made from valid settings, does not happen.
std::vector<unsigned char> EncodeJpeg(const JpegSettings& settings, const RowPainter& paint);

// Writes the bytes to `path`; false, with the reason on standard error, when that fails.
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// The offset of the first marker segment with a code in [low, high], found by walking the
// segments from the start of the file; nothing when the walk leaves the segments first.
std::optional<std::size_t> FindSegment(const std::vector<unsigned char>& jpeg, unsigned char low,
                                       unsigned char high);

// The same file with its frame header (SOF0 … SOF2) claiming another size: the header's word,
// not the data, sets it. Nothing when the file has no whole frame header.
std::optional<std::vector<unsigned char>> WithClaimedSize(std::vector<unsigned char> jpeg,
                                                          unsigned width, unsigned height);

}  // namespace velmora::jpeg
