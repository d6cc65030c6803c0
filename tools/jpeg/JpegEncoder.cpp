// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegEncoder.h"

#include <cstdlib>

namespace velmora::jpeg {

// Sets up libjpeg's compressor to write into memory, asks `paint` for one row at a time in a
// single reused buffer, and returns a copy of the finished bytes.
std::vector<unsigned char> EncodeJpeg(const JpegSettings& settings, const RowPainter& paint) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With `buffer` null, libjpeg allocates the output itself and sets `buffer` and `size` when
  // compression finishes.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(settings.width);
  info.image_height = static_cast<JDIMENSION>(settings.height);
  info.input_components = settings.components;
  info.in_color_space = settings.input;
  // The defaults are chosen from `in_color_space`, so that field must be set before this call.
  jpeg_set_defaults(&info);
  // The colour space first: setting it resets the components' sampling.
  if (settings.stored != JCS_UNKNOWN) jpeg_set_colorspace(&info, settings.stored);
  // This follows `jpeg_set_colorspace`, which sets the Adobe marker flag itself.
  if (settings.adobeMarker) info.write_Adobe_marker = *settings.adobeMarker ? TRUE : FALSE;
  // Set after the colour space, which would otherwise reset every component to its default
  // sampling.
  if (settings.fullChroma) {
    for (int c = 0; c < info.num_components; ++c) {
      info.comp_info[c].h_samp_factor = 1;
      info.comp_info[c].v_samp_factor = 1;
    }
  }
  // TRUE keeps the quantisation tables within baseline limits.
  jpeg_set_quality(&info, settings.quality, TRUE);
  if (settings.progressive) jpeg_simple_progression(&info);
  info.arith_code = settings.arithmetic ? TRUE : FALSE;
  info.optimize_coding = settings.optimizeCoding ? TRUE : FALSE;
  info.restart_in_rows = static_cast<int>(settings.restartRows);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(settings.width) *
                                 static_cast<std::size_t>(settings.components));
  while (info.next_scanline < info.image_height) {
    // The painter gets the same buffer each time and must fill all of it.
    paint(static_cast<int>(info.next_scanline), row.data());
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The bytes are copied out before the buffer libjpeg allocated is released with `free`.
  std::vector<unsigned char> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Buffered data is only flushed at close, so a failed close also counts as a failed write.
  if (std::fclose(out) != 0 || !written) {
    std::perror(path.c_str());
    return false;
  }
  return true;
}

std::optional<std::size_t> FindSegment(const std::vector<unsigned char>& jpeg, unsigned char low,
                                       unsigned char high) {
  // Starts just past the two-byte start-of-image marker; each step needs the marker and its
  // two-byte length.
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const unsigned char marker = jpeg[at + 1];
    if (marker >= low && marker <= high) return at;
    // The length counts itself but not the marker: at offset 2 with length 16, the next segment is
    // at 20.
    at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
  }
  return std::nullopt;
}

std::optional<std::vector<unsigned char>> WithClaimedSize(std::vector<unsigned char> jpeg,
                                                          unsigned width, unsigned height) {
  const std::optional<std::size_t> sof = FindSegment(jpeg, 0xC0, 0xC2);
  // A frame header holds marker (2), length (2), precision (1), height (2) and width (2), so it
  // needs 9 bytes.
  if (!sof || *sof + 9 > jpeg.size()) return std::nullopt;
  // Stored big-endian; only the low 16 bits of each size are kept.
  jpeg[*sof + 5] = static_cast<unsigned char>(height >> 8);
  jpeg[*sof + 6] = static_cast<unsigned char>(height);
  jpeg[*sof + 7] = static_cast<unsigned char>(width >> 8);
  jpeg[*sof + 8] = static_cast<unsigned char>(width);
  return jpeg;
}

}  // namespace velmora::jpeg
