#include "support/JpegFixtures.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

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
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  const int components = ComponentsOf(encoding.input);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = encoding.input;
  jpeg_set_defaults(&info);
  if (encoding.stored != JCS_UNKNOWN) jpeg_set_colorspace(&info, encoding.stored);
  info.write_Adobe_marker = encoding.adobeMarker ? TRUE : FALSE;
  if (encoding.fullChroma) {
    for (int c = 0; c < info.num_components; ++c) {
      info.comp_info[c].h_samp_factor = 1;
      info.comp_info[c].v_samp_factor = 1;
    }
  }
  jpeg_set_quality(&info, 95, TRUE);
  if (encoding.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width * components));
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < width; ++x) {
      const Components pixel = paint(x, static_cast<int>(info.next_scanline));
      std::copy_n(pixel.begin(), components, row.begin() + x * components);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

Bytes Flat(int width, int height, Components colour, Encoding encoding) {
  return Encode(
      width, height, [colour](int, int) { return colour; }, encoding);
}

std::size_t Segment(const Bytes& jpeg, unsigned char low, unsigned char high) {
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const unsigned char marker = jpeg[at + 1];
    if (marker >= low && marker <= high) return at;
    at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
  }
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
  const std::size_t sof = FrameHeader(jpeg);
  jpeg[sof + 5] = static_cast<unsigned char>(height >> 8);
  jpeg[sof + 6] = static_cast<unsigned char>(height);
  jpeg[sof + 7] = static_cast<unsigned char>(width >> 8);
  jpeg[sof + 8] = static_cast<unsigned char>(width);
  return jpeg;
}

}  // namespace velmora::testing
