// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/pictures/Jpeg.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h expects size_t and FILE to be declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "kit/pictures/DecoderMemory.h"
#include "kit/pictures/Orientation.h"
#include "kit/pictures/Placement.h"
#include "store/Error.h"
#include "store/files/Io.h"
#include "store/files/Paths.h"
#include "store/files/UniqueFd.h"

namespace velmora::kit {

namespace {

// The error manager handed to libjpeg, with the place to jump back to. The jump
// leaves the library's C frames without unwinding them, which a C++ exception
// thrown from the callback could not do safely.
struct ErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg's state for one picture. It is plain data, and every function below
// that calls setjmp holds no object with a destructor, so the jump out of a
// failing library call skips no C++ cleanup. The C++ side throws afterwards.
struct Decompressor {
  jpeg_decompress_struct info;
  ErrorTrap trap;
  // Called between the decoder's steps, also while a multi-scan picture's scans are
  // read inside jpeg_start_decompress, so that a decode can be given up at any point.
  jpeg_progress_mgr progress;
  const std::atomic<bool>* stop;
  bool stopped;
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

void CheckStop(j_common_ptr info) {
  // `info` is the first member of its Decompressor, which is standard-layout.
  Decompressor& d = *reinterpret_cast<Decompressor*>(info);
  if (d.stop && d.stop->load(std::memory_order_relaxed)) {
    d.stopped = true;
    JumpBack(info);
  }
}

// Warnings about damaged but decodable data (level -1) and trace messages are
// ignored, and nothing is ever written to stderr.
void IgnoreMessage(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}

// Owns a Decompressor and destroys it on every way out, including exceptions.
class Session {
 public:
  Session() : state_(std::make_unique<Decompressor>()) {}
  ~Session() { jpeg_destroy_decompress(&state_->info); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Decompressor& operator*() const { return *state_; }
  int Failure() const { return state_->trap.manager.msg_code; }

 private:
  // Value-initialised, so destroying a decompressor that was never created is harmless.
  std::unique_ptr<Decompressor> state_;
};

void Fail(Decompressor& d, int code) {
  d.info.err->msg_code = code;
  d.info.err->error_exit(reinterpret_cast<j_common_ptr>(&d.info));
}

// How much of a file to hand to libjpeg. A file cut short inside its entropy
// data decodes, the missing part filled by the decoder; one cut inside a marker
// segment (the tables or scan header of a later progressive scan) would fail on
// the garbage libjpeg reads there, so such a file is cut back to the start of
// that segment and ends, like the other, where its last whole part ends.
std::size_t WholeSegments(const unsigned char* data, std::size_t size) {
  if (size < 4 || (data[size - 2] == 0xFF && data[size - 1] == 0xD9)) return size;
  std::size_t at = 2;
  while (at < size) {
    if (data[at] != 0xFF) return size;  // not a marker: leave it to libjpeg
    std::size_t code = at + 1;
    while (code < size && data[code] == 0xFF) ++code;  // fill bytes
    if (code == size) return at;
    const unsigned char marker = data[code];
    const bool standalone = marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9);
    if (standalone) {
      at = code + 1;
      continue;
    }
    if (code + 3 > size) return at;
    const std::size_t end = code + 1 + (std::size_t{data[code + 1]} << 8 | data[code + 2]);
    if (end > size) return at;
    at = end;
    if (marker != 0xDA) continue;
    // Entropy data runs to the next marker other than a stuffed zero or a restart.
    for (;; ++at) {
      const void* found = std::memchr(data + at, 0xFF, size - at);
      if (!found) return size;
      at = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - data);
      if (at + 1 == size) return size;
      const unsigned char next = data[at + 1];
      if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7)) break;
    }
  }
  return size;
}

// Creates the decompressor over `data` and reads the header. Pictures beyond
// the pixel bound fail here, through the library's own error path, before
// anything of their size is allocated.
// With `markers`, the APP1 (EXIF) and APP2 (ICC profile) segments are kept for
// ReadMarkers.
bool ReadHeader(Decompressor& d, const unsigned char* data, std::size_t size,
                bool markers = false) {
  d.info.err = jpeg_std_error(&d.trap.manager);
  d.trap.manager.error_exit = JumpBack;
  d.trap.manager.emit_message = IgnoreMessage;
  d.trap.manager.output_message = IgnoreOutput;
  if (setjmp(d.trap.jump) != 0) return false;
  jpeg_CreateDecompress(&d.info, JPEG_LIB_VERSION, sizeof d.info);
  // Nothing is allocated against this before the budget of the picture is set in Start.
  d.info.mem->max_memory_to_use = static_cast<long>(kJpegWorkingMemory);
  if (markers) {
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
  }
  jpeg_mem_src(&d.info, data, static_cast<unsigned long>(WholeSegments(data, size)));
  jpeg_read_header(&d.info, TRUE);
  const std::uint64_t pixels = std::uint64_t{d.info.image_width} * d.info.image_height;
  if (pixels > kMaxJpegPixels) Fail(d, JERR_IMAGE_TOO_BIG);
  return true;
}

J_COLOR_SPACE OutputSpace(J_COLOR_SPACE stored, JpegPixels pixels) {
  if (stored == JCS_CMYK || stored == JCS_YCCK) return JCS_CMYK;
  if (pixels == JpegPixels::kRaster) {
    // Format_RGB32 is one 0xffRRGGBB word a pixel, whatever the byte order.
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
  }
  return stored == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
}

// The blocks of the whole-image coefficient buffer libjpeg keeps for a
// multi-scan picture (jdcoefct.c): each component's block grid, rounded up to
// whole MCUs. Valid once the header is read.
std::uint64_t WholeImageBlocksOf(const jpeg_decompress_struct& info) {
  if (!info.progressive_mode && info.comps_in_scan >= info.num_components) return 0;
  std::uint64_t blocks = 0;
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& component = info.comp_info[c];
    const auto roundUp = [](std::uint64_t n, std::uint64_t m) { return (n + m - 1) / m * m; };
    blocks += roundUp(component.width_in_blocks, static_cast<unsigned>(component.h_samp_factor)) *
              roundUp(component.height_in_blocks, static_cast<unsigned>(component.v_samp_factor));
  }
  return blocks;
}

// The orientation and the ICC profile of a header read with its markers kept.
// The profile comes back in memory of libjpeg's malloc(), for the caller to free().
bool ReadMarkers(Decompressor& d, int* orientation, JOCTET** icc, unsigned int* iccSize) {
  if (setjmp(d.trap.jump) != 0) return false;
  for (jpeg_saved_marker_ptr m = d.info.marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1) continue;
    // The first EXIF block decides, even where it has no usable orientation.
    static constexpr unsigned char kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    if (m->data_length < sizeof kExif || std::memcmp(m->data, kExif, sizeof kExif) != 0) continue;
    const int found = ExifOrientation(m->data, m->data_length);
    *orientation = found == 0 ? 1 : found;
    break;
  }
  if (!jpeg_read_icc_profile(&d.info, icc, iccSize)) *icc = nullptr;
  return true;
}

bool Start(Decompressor& d, int eighths, J_COLOR_SPACE space, const std::atomic<bool>* stop) {
  d.stop = stop;
  d.progress.progress_monitor = CheckStop;
  d.info.progress = &d.progress;
  if (setjmp(d.trap.jump) != 0) return false;
  // The picture's own need, when the machine has that much; a picture that needs
  // more fails at once, as libjpeg fails when it would need a backing store.
  const std::uint64_t need = DecoderMemoryFor(WholeImageBlocksOf(d.info));
  if (need > DecoderMemoryBound()) Fail(d, JERR_NO_BACKING_STORE);
  d.info.mem->max_memory_to_use = static_cast<long>(need);
  d.info.scale_num = static_cast<unsigned int>(eighths);
  d.info.scale_denom = 8;
  d.info.out_color_space = space;
  jpeg_start_decompress(&d.info);
  return true;
}

// A CMYK pixel row as RGB, 3 or 4 bytes a pixel. Files with an Adobe marker
// store the inks inverted (255 is no ink), as the programs that write CMYK do.
void CmykToRgb(const unsigned char* cmyk, unsigned char* out, unsigned width, bool inverted,
               bool raster) {
  for (unsigned x = 0; x < width; ++x, cmyk += 4) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    const auto mix = [k](unsigned ink) {
      return static_cast<unsigned char>((ink * k + 127) / 255);
    };
    if (raster) {
      const std::uint32_t word = 0xff000000u | (mix(c) << 16) | (mix(m) << 8) | mix(y);
      std::memcpy(out, &word, 4);
      out += 4;
    } else {
      *out++ = mix(c);
      *out++ = mix(m);
      *out++ = mix(y);
    }
  }
}

// Decodes every row into `pixels`, rows `stride` bytes apart. CMYK rows pass
// through `scratch` to be converted. After a failure, output_scanline tells
// how far the decode got.
bool ReadRows(Decompressor& d, unsigned char* pixels, std::ptrdiff_t stride, unsigned char* scratch,
              bool raster) {
  if (setjmp(d.trap.jump) != 0) return false;
  jpeg_decompress_struct& info = d.info;
  while (info.output_scanline < info.output_height) {
    unsigned char* row = pixels + stride * info.output_scanline;
    if (scratch) {
      JSAMPROW rows[1] = {scratch};
      if (jpeg_read_scanlines(&info, rows, 1) == 1) {
        CmykToRgb(scratch, row, info.output_width, info.saw_Adobe_marker, raster);
      }
      continue;
    }
    JSAMPROW rows[16];
    const JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - info.output_scanline);
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = row + stride * i;
    jpeg_read_scanlines(&info, rows, count);
  }
  // Reading to the end of the file finds damage after the last row too.
  jpeg_finish_decompress(&info);
  return true;
}

QImage::Format FormatOf(J_COLOR_SPACE space, JpegPixels pixels) {
  if (pixels == JpegPixels::kRaster) return QImage::Format_RGB32;
  return space == JCS_GRAYSCALE ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
}

DecodedImage DecodeBytes(const std::vector<unsigned char>& bytes, int eighths, JpegPixels pixels,
                         const std::atomic<bool>* stop) {
  Session session;
  Decompressor& d = *session;
  DecodedImage result;
  if (!ReadHeader(d, bytes.data(), bytes.size()) ||
      !Start(d, eighths, OutputSpace(d.info.jpeg_color_space, pixels), stop)) {
    result.stopped = d.stopped;
    if (!result.stopped) result.failure = session.Failure();
    return result;
  }
  const J_COLOR_SPACE space = d.info.out_color_space;
  QImage image(static_cast<int>(d.info.output_width), static_cast<int>(d.info.output_height),
               FormatOf(space, pixels));
  if (image.isNull()) {
    result.failure = JERR_OUT_OF_MEMORY;
    return result;
  }
  std::vector<unsigned char> scratch(space == JCS_CMYK ? std::size_t{d.info.output_width} * 4 : 0);
  unsigned char* bits = image.bits();
  const std::ptrdiff_t stride = image.bytesPerLine();
  if (!ReadRows(d, bits, stride, scratch.empty() ? nullptr : scratch.data(),
                pixels == JpegPixels::kRaster)) {
    if (d.stopped) {
      result.stopped = true;
      return result;
    }
    result.failure = session.Failure();
    // Black in either layout; Format_RGB32 wants its unused byte at 0xff.
    for (int y = static_cast<int>(d.info.output_scanline); y < image.height(); ++y) {
      if (pixels == JpegPixels::kRaster) {
        std::fill_n(reinterpret_cast<QRgb*>(bits + stride * y), image.width(), QRgb{0xff000000u});
      } else {
        std::memset(bits + stride * y, 0, static_cast<std::size_t>(stride));
      }
    }
  }
  result.image = std::move(image);
  return result;
}

// The whole file, with its identity as it was while it was read. Only a regular file is
// read, and only up to kMaxJpegFileBytes: a FIFO would hold the program up at its open (which
// O_NONBLOCK prevents) and at every read, a device such as /dev/zero would never end.
std::vector<unsigned char> ReadWholeFile(const std::string& path, store::FileIdentity& identity) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) throw CannotOpenFile(store::FullPath(path), errno);
  const store::UniqueFd file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw CannotOpenFile(store::FullPath(path), errno);
  if (!S_ISREG(info.st_mode)) {
    throw CannotOpenFile(store::FullPath(path), S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  }
  if (static_cast<std::uint64_t>(info.st_size) > kMaxJpegFileBytes) {
    throw CannotOpenFile(store::FullPath(path), EFBIG);
  }
  if (const auto known = store::FileIdentity::OfOpenFile(fd)) identity = *known;
  std::vector<unsigned char> bytes;
  if (const int error = store::ReadWhole(fd, kMaxJpegFileBytes, bytes); error != 0) {
    throw CannotOpenFile(store::FullPath(path), error);
  }
  return bytes;
}

}  // namespace

Error JpegError(int messageCode) {
  return Error("JPEG error #" + std::to_string(messageCode));
}

JpegPicture JpegPicture::LoadFromFile(const std::string& path) {
  store::FileIdentity source;
  std::vector<unsigned char> bytes = ReadWholeFile(path, source);
  JpegPicture picture = FromBytes(std::move(bytes));
  picture.source_ = source;
  return picture;
}

JpegPicture JpegPicture::FromBytes(std::vector<unsigned char> bytes) {
  JpegPicture picture;
  if (!bytes.empty()) {
    Session session;
    Decompressor& d = *session;
    if (!ReadHeader(d, bytes.data(), bytes.size(), true)) throw JpegError(session.Failure());
    picture.width_ = static_cast<int>(d.info.image_width);
    picture.height_ = static_cast<int>(d.info.image_height);
    picture.grey_ = d.info.jpeg_color_space == JCS_GRAYSCALE;
    picture.cmyk_ = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    picture.wholeImageBlocks_ = WholeImageBlocksOf(d.info);
    JOCTET* icc = nullptr;
    unsigned int iccSize = 0;
    // Markers that cannot be read are as good as none: the picture is shown as stored.
    if (ReadMarkers(d, &picture.orientation_, &icc, &iccSize) && icc) {
      picture.icc_ =
          QByteArray(reinterpret_cast<const char*>(icc), static_cast<qsizetype>(iccSize));
    }
    std::free(icc);
  }
  picture.bytes_ = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
  return picture;
}

QImage JpegPicture::Decode(QSize area, JpegPixels pixels) const {
  DecodedImage decoded = DecodeAtScale(ChooseScale(width_, height_, area), pixels);
  if (decoded.failure != 0) throw JpegError(decoded.failure);
  return std::move(decoded.image);
}

QImage JpegPicture::DecodeFull(JpegPixels pixels) const {
  DecodedImage decoded = DecodeAtScale(8, pixels);
  if (decoded.failure != 0) throw JpegError(decoded.failure);
  return std::move(decoded.image);
}

QSize JpegPicture::UprightSize() const {
  return kit::UprightSize(QSize(width_, height_), orientation_);
}

DecodedImage JpegPicture::DecodeAtScale(int eighths, JpegPixels pixels,
                                        const std::atomic<bool>* stop) const {
  static const std::vector<unsigned char> kNothing;
  return DecodeBytes(bytes_ ? *bytes_ : kNothing, std::clamp(eighths, 1, 16), pixels, stop);
}

}  // namespace velmora::kit
