// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG pictures: decoding, the choice of DCT scale, failures, the
// placement rule, and pictures prepared ahead of their flash.

#include <fcntl.h>
#include <sys/stat.h>

#include <QColor>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// jpeglib.h expects size_t and FILE to be declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "kit/pictures/DecoderMemory.h"
#include "kit/pictures/Jpeg.h"
#include "kit/pictures/Placement.h"
#include "kit/pictures/PreparedPicture.h"
#include "support/AsUser.h"
#include "support/ErrorOf.h"
#include "support/JpegFixtures.h"

namespace velmora::kit {
namespace {

using test::Bytes;
using test::Components;
using test::CutAt;
using test::Encode;
using test::Encoding;
using test::ErrorOf;
using test::FirstScan;
using test::Flat;
using test::FrameHeader;
using test::WithClaimedSize;

// The same file with a second frame header before its end: damage that the
// decoder meets only after the last row.
Bytes WithSecondFrameHeader(Bytes jpeg) {
  const std::size_t sof = FrameHeader(jpeg);
  const std::size_t length = 2 + (jpeg[sof + 2] << 8 | jpeg[sof + 3]);
  const Bytes copy(jpeg.begin() + static_cast<std::ptrdiff_t>(sof),
                   jpeg.begin() + static_cast<std::ptrdiff_t>(sof + length));
  jpeg.insert(jpeg.end() - 2, copy.begin(), copy.end());
  return jpeg;
}

std::string JpegMessage(int code) {
  return "JPEG error #" + std::to_string(code);
}

bool Near(QRgb actual, QRgb expected, int tolerance = 16) {
  return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
         std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
         std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

std::string Describe(QRgb colour) {
  return QColor(colour).name().toStdString();
}

// A folder of fixture files, removed after each test.
class JpegFiles : public testing::Test {
 public:
  std::string PathOf(const std::string& name) const {
    return dir_.filePath(name.c_str()).toStdString();
  }

  std::string Write(const std::string& name, const Bytes& bytes) const {
    std::string path = PathOf(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }

 private:
  QTemporaryDir dir_;
};

// Four quadrants: top left, top right, bottom left, bottom right.
constexpr int kQuadrantsWidth = 48;
constexpr int kQuadrantsHeight = 32;

int QuadrantOf(int x, int y) {
  return (y < kQuadrantsHeight / 2 ? 0 : 2) + (x < kQuadrantsWidth / 2 ? 0 : 1);
}

struct ColourCase {
  const char* name;
  Encoding encoding;
  std::array<Components, 4> painted;
  JpegPixels pixels;
  QImage::Format format;
  std::array<QRgb, 4> expected;
};

constexpr std::array<QRgb, 4> kRgbw = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};
constexpr std::array<QRgb, 4> kGreys = {0xff000000, 0xff555555, 0xffaaaaaa, 0xffffffff};
constexpr std::array<Components, 4> kRgbwPainted = {
    Components{255, 0, 0}, Components{0, 255, 0}, Components{0, 0, 255}, Components{255, 255, 255}};
constexpr std::array<Components, 4> kGreysPainted = {Components{0}, Components{0x55},
                                                     Components{0xaa}, Components{0xff}};
// Red, green, blue and white as inks: cyan, magenta, yellow, black.
constexpr std::array<Components, 4> kInks = {Components{0, 255, 255, 0}, Components{255, 0, 255, 0},
                                             Components{255, 255, 0, 0}, Components{0, 0, 0, 0}};
// The same inks stored inverted, as files with an Adobe marker have them.
constexpr std::array<Components, 4> kInvertedInks = {
    Components{255, 0, 0, 255}, Components{0, 255, 0, 255}, Components{0, 0, 255, 255},
    Components{255, 255, 255, 255}};

constexpr JpegPixels kNative = JpegPixels::kNative;
constexpr JpegPixels kRaster = JpegPixels::kRaster;
constexpr QImage::Format kRgb888 = QImage::Format_RGB888;
constexpr QImage::Format kRgb32 = QImage::Format_RGB32;
constexpr QImage::Format kGrey8 = QImage::Format_Grayscale8;
constexpr Encoding kRgbFile = {};
constexpr Encoding kGreyFile = {.input = JCS_GRAYSCALE};
constexpr Encoding kCmykFile = {.input = JCS_CMYK};
constexpr Encoding kUnmarkedCmykFile = {.input = JCS_CMYK, .adobeMarker = false};
constexpr Encoding kYcckFile = {.input = JCS_CMYK, .stored = JCS_YCCK};

// clang-format off
const ColourCase kColourCases[] = {
    {"RGB",                       kRgbFile,          kRgbwPainted,  kNative, kRgb888, kRgbw},
    {"RGB for the raster",        kRgbFile,          kRgbwPainted,  kRaster, kRgb32,  kRgbw},
    {"grey",                      kGreyFile,         kGreysPainted, kNative, kGrey8,  kGreys},
    {"grey for the raster",       kGreyFile,         kGreysPainted, kRaster, kRgb32,  kGreys},
    {"CMYK with an Adobe marker", kCmykFile,         kInvertedInks, kNative, kRgb888, kRgbw},
    {"CMYK without a marker",     kUnmarkedCmykFile, kInks,         kNative, kRgb888, kRgbw},
    {"YCCK",                      kYcckFile,         kInvertedInks, kRaster, kRgb32,  kRgbw},
};
// clang-format on

TEST_F(JpegFiles, DecodesEachColourSpaceToItsColours) {
  for (const ColourCase& c : kColourCases) {
    SCOPED_TRACE(c.name);
    const Bytes jpeg = Encode(
        kQuadrantsWidth, kQuadrantsHeight,
        [&c](int x, int y) { return c.painted[static_cast<std::size_t>(QuadrantOf(x, y))]; },
        c.encoding);
    const JpegPicture picture = JpegPicture::LoadFromFile(Write("q.jpg", jpeg));
    EXPECT_EQ(picture.Width(), kQuadrantsWidth);
    EXPECT_EQ(picture.Height(), kQuadrantsHeight);
    EXPECT_EQ(picture.IsGrey(), c.encoding.input == JCS_GRAYSCALE);

    const QImage image = picture.DecodeFull(c.pixels);
    ASSERT_EQ(image.size(), QSize(kQuadrantsWidth, kQuadrantsHeight));
    EXPECT_EQ(image.format(), c.format);
    const QPoint centres[] = {{12, 8}, {36, 8}, {12, 24}, {36, 24}};
    for (int q = 0; q < 4; ++q) {
      const QRgb actual = image.pixel(centres[q]);
      const QRgb expected = c.expected[static_cast<std::size_t>(q)];
      EXPECT_TRUE(Near(actual, expected))
          << "quadrant " << q << ": " << Describe(actual) << ", expected " << Describe(expected);
    }
  }
}

struct ScaleCase {
  int pw, ph, cw, ch;
  int eighths;
};

// The drawn rectangle decides, not the area: a square on a wide panel needs
// only the panel's height.
// clang-format off
const ScaleCase kScaleCases[] = {
    {6000, 4000, 1918, 1078, 3},   // drawn 1617 × 1078; 2/8 gives 1500 × 1000
    {1200, 1200, 1918, 1078, 8},   // drawn 1078 × 1078; 7/8 gives 1050
    {1200, 1200, 1000, 1000, 7},   // 1050 covers 1000
    {4000, 3000, 100,  100,  1},   // drawn 100 × 75; the smallest scale still covers it
    {800,  400,  1000, 600,  10},  // drawn 1000 × 500, met exactly by 10/8
    {13,   13,   20,   20,   12},  // 12/8 of 13 rounds up to 20; 11/8 gives 18
    {80,   40,   30,   30,   3},   // drawn 30 × 15
    {64,   48,   64,   48,   8},   // exact fit: full size
    {9,    17,   1000, 600,  16},  // drawn 317 × 600: beyond 2×, the largest scale
    {64,   48,   0,    0,    1},   // nothing drawn
};
// clang-format on

TEST_F(JpegFiles, DecodesAtTheSmallestScaleCoveringTheDrawnRectangle) {
  for (const ScaleCase& c : kScaleCases) {
    SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " on " << c.cw << "x" << c.ch);
    const QSize area(c.cw, c.ch);
    EXPECT_EQ(ChooseScale(c.pw, c.ph, area), c.eighths);

    const QRect drawn = PlacePicture(c.pw, c.ph, c.cw, c.ch);
    const auto covers = [&](int m) {
      return ScaledSide(c.pw, m) >= drawn.width() && ScaledSide(c.ph, m) >= drawn.height();
    };
    EXPECT_TRUE(covers(c.eighths) || c.eighths == 16);
    EXPECT_TRUE(c.eighths == 1 || !covers(c.eighths - 1));

    // libjpeg's own output size agrees; the large pictures are left to the benchmark.
    if (c.pw * c.ph <= 10'000) {
      const JpegPicture picture = JpegPicture::FromBytes(Flat(c.pw, c.ph));
      const QImage image = picture.Decode(area);
      EXPECT_EQ(image.size(), QSize(ScaledSide(c.pw, c.eighths), ScaledSide(c.ph, c.eighths)));
    }
  }
}

struct LoadFailureCase {
  const char* name;
  // Makes the file and returns its path.
  std::function<std::string(const JpegFiles&)> make;
  std::function<std::string(const std::string& path)> message;
};

TEST_F(JpegFiles, LoadingRaisesForUnreadableFilesAndBadHeaders) {
  const auto jpegError = [](int code) {
    return [code](const std::string&) { return JpegMessage(code); };
  };
  const auto written = [](const char* name, const Bytes& bytes) {
    return [name, bytes](const JpegFiles& files) { return files.Write(name, bytes); };
  };
  const Bytes small = Flat(16, 16);
  const LoadFailureCase cases[] = {
      {"missing", [](const JpegFiles& files) { return files.PathOf("missing.jpg"); },
       [](const std::string& path) {
         return "Cannot open file \"" + path + "\". No such file or directory";
       }},
      {"a folder",
       [](const JpegFiles& files) {
         std::filesystem::create_directory(files.PathOf("folder.jpg"));
         return files.PathOf("folder.jpg");
       },
       [](const std::string& path) { return "Cannot open file \"" + path + "\". Is a directory"; }},
      {"not a JPEG", written("text.jpg", Bytes{'h', 'e', 'l', 'l', 'o'}), jpegError(JERR_NO_SOI)},
      {"ends before its frame header", written("cut1.jpg", CutAt(small, FrameHeader(small))),
       jpegError(JERR_NO_IMAGE)},
      {"ends before its first scan", written("cut2.jpg", CutAt(small, FirstScan(small))),
       jpegError(JERR_SOF_NO_SOS)},
      {"width 0", written("empty-frame.jpg", WithClaimedSize(small, 0, 16)),
       jpegError(JERR_EMPTY_IMAGE)},
      {"65000 x 65000: the pixel bound", written("bomb.jpg", WithClaimedSize(small, 65000, 65000)),
       jpegError(JERR_IMAGE_TOO_BIG)},
      {"20100 x 10000: 201 MP, just beyond the pixel bound",
       written("large.jpg", WithClaimedSize(small, 20100, 10000)), jpegError(JERR_IMAGE_TOO_BIG)},
      {"65535 wide: beyond libjpeg's own limit",
       written("wide.jpg", WithClaimedSize(small, 65535, 8)), jpegError(JERR_IMAGE_TOO_BIG)},
  };
  for (const LoadFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.make(*this);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ErrorOf([&] { JpegPicture::LoadFromFile(path); }), c.message(path));
    EXPECT_EQ(ErrorOf([&] { PreparedPicture::Prepare(path, QSize(100, 100)); }), c.message(path));
    EXPECT_FALSE(PreparedPicture::TryPrepare(path, QSize(100, 100)).has_value());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

// What is not a regular file, or is far too large to be a picture, is refused at
// once with the usual failure of a picture that cannot be opened: a FIFO without a
// writer would stop the program at its open, /dev/zero would be read for ever and a
// huge file read whole. Links are followed as a user follows them, so the cases run
// as an ordinary user, in a child that a watchdog ends should a load hang.
TEST(JpegSpecialFiles, AreRefusedAtOnce) {
  velmora::test::UserFolder folder;
  const std::string fifo = folder.Path("fifo.jpg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", folder.Path("zero.jpg"));
  std::filesystem::create_symlink("/dev/null", folder.Path("null.jpg"));
  // Sparse: one byte beyond the bound, holding no data.
  const std::string huge = folder.Path("huge.jpg");
  { std::ofstream touch(huge); }
  std::filesystem::resize_file(huge, kMaxJpegFileBytes + 1);
  const auto refused = [](const std::string& path, const char* reason) {
    return "Cannot open file \"" + path + "\". " + reason;
  };
  velmora::test::AsUser([&] {
    const std::pair<std::string, std::string> cases[] = {
        {fifo, refused(fifo, "Invalid argument")},
        {folder.Path("zero.jpg"), refused(folder.Path("zero.jpg"), "Invalid argument")},
        {folder.Path("null.jpg"), refused(folder.Path("null.jpg"), "Invalid argument")},
        {huge, refused(huge, "File too large")},
    };
    for (const auto& item : cases) {
      // Named references, not a structured binding: clang 14 cannot capture one in a lambda.
      const std::string& path = item.first;
      const std::string& message = item.second;
      EXPECT_EQ(ErrorOf([&] { JpegPicture::LoadFromFile(path); }), message);
      EXPECT_EQ(ErrorOf([&] { PreparedPicture::Prepare(path, QSize(100, 100)); }), message);
      EXPECT_FALSE(PreparedPicture::TryPrepare(path, QSize(100, 100)).has_value());
    }
  });
}

TEST_F(JpegFiles, EmptyFileLoadsAndFailsWhenDecoded) {
  const std::string path = Write("empty.jpg", {});
  const JpegPicture picture = JpegPicture::LoadFromFile(path);
  EXPECT_EQ(ErrorOf([&] { picture.Decode(QSize(100, 100)); }), JpegMessage(JERR_INPUT_EMPTY));
  EXPECT_EQ(ErrorOf([&] { picture.DecodeFull(); }), JpegMessage(JERR_INPUT_EMPTY));
  const DecodedImage decoded = picture.DecodeAtScale(8);
  EXPECT_EQ(decoded.failure, JERR_INPUT_EMPTY);
  EXPECT_TRUE(decoded.image.isNull());
}

TEST_F(JpegFiles, TruncatedFileDecodesWithoutErrorOrOutput) {
  // Red above, blue below.
  const auto paint = [](int, int y) {
    return y < 32 ? Components{255, 0, 0} : Components{0, 0, 255};
  };
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const Bytes whole = Encode(64, 64, paint, {.progressive = progressive});
    const std::size_t scan = FirstScan(whole);
    const std::size_t firstData = scan + 2 + (whole[scan + 2] << 8 | whole[scan + 3]);

    // Halfway through the scans the top rows are there.
    const JpegPicture half =
        JpegPicture::LoadFromFile(Write("cut.jpg", CutAt(whole, (firstData + whole.size()) / 2)));
    testing::internal::CaptureStderr();
    const QImage image = half.DecodeFull();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_TRUE(Near(image.pixel(8, 8), 0xffff0000, 40)) << Describe(image.pixel(8, 8));

    // A cut anywhere after the first scan header decodes, even one inside the
    // tables or header of a later scan.
    for (std::size_t size = firstData; size < whole.size(); ++size) {
      const DecodedImage decoded = JpegPicture::FromBytes(CutAt(whole, size)).DecodeAtScale(8);
      ASSERT_EQ(decoded.failure, 0) << "cut at " << size << " of " << whole.size();
      ASSERT_EQ(decoded.image.size(), QSize(64, 64));
    }
  }
}

TEST_F(JpegFiles, DamageAfterTheLastRowFailsWithThePicture) {
  const Bytes jpeg = WithSecondFrameHeader(Flat(32, 32));
  const JpegPicture picture = JpegPicture::FromBytes(jpeg);
  const DecodedImage decoded = picture.DecodeAtScale(8);
  EXPECT_EQ(decoded.failure, JERR_SOF_DUPLICATE);
  ASSERT_EQ(decoded.image.size(), QSize(32, 32));
  EXPECT_TRUE(Near(decoded.image.pixel(31, 31), qRgb(200, 40, 40)));
  EXPECT_EQ(ErrorOf([&] { picture.DecodeFull(); }), JpegMessage(JERR_SOF_DUPLICATE));
}

TEST_F(JpegFiles, HeadersUpTo200MegapixelsLoad) {
  // A 108 MP phone photo and the largest picture the bound lets through.
  const Bytes small = Flat(16, 16);
  for (const auto& [width, height] : {std::pair{12000u, 9000u}, std::pair{20000u, 10000u}}) {
    const JpegPicture picture = JpegPicture::FromBytes(WithClaimedSize(small, width, height));
    EXPECT_EQ(picture.Width(), static_cast<int>(width));
    EXPECT_EQ(picture.Height(), static_cast<int>(height));
  }
}

TEST_F(JpegFiles, ProgressiveFileNeedingMoreMemoryThanTheMachineHasFailsWithoutAllocating) {
  // 81 megapixels pass the pixel bound, but a progressive decode keeps 486 MB of
  // coefficients for them: on a machine with less, the decode fails at its start.
  const Bytes jpeg = WithClaimedSize(
      Flat(16, 16, {1, 2, 3}, {.progressive = true, .fullChroma = true}), 9000, 9000);
  const JpegPicture picture = JpegPicture::FromBytes(jpeg);
  EXPECT_EQ(picture.Width(), 9000);
  EXPECT_EQ(DecoderMemoryFor(picture.WholeImageBlocks()),
            3ULL * 1125 * 1125 * 128 + kJpegWorkingMemory);
  SetDecoderMemoryBound(400ULL * 1024 * 1024);
  EXPECT_EQ(ErrorOf([&] { picture.Decode(QSize(100, 100)); }), JpegMessage(JERR_NO_BACKING_STORE));
  SetDecoderMemoryBound(0);
}

struct PlacementCase {
  int pw, ph, cw, ch;
  QRect drawn;
};

// clang-format off
const PlacementCase kPlacementCases[] = {
    {800,  400, 1000,  600, {0,   50,  1000, 500}},
    {400,  800, 1000,  600, {350, 0,   300,  600}},
    {1000, 500, 1000,  400, {100, 0,   800,  400}},   // wide, held by the height
    {300,  900, 200,   900, {0,   150, 200,  600}},   // tall, held by the width
    {500,  500, 1000,  600, {200, 0,   600,  600}},   // square: by the height
    {500,  500, 600,  1000, {0,   200, 600,  600}},   // square: by the width
    {1000, 600, 1000,  600, {0,   0,   1000, 600}},   // exact fit
    {10,   5,   1000,  600, {0,   50,  1000, 500}},   // scaled up
    {100,  100, 1001,  600, {200, 0,   600,  600}},   // odd margin: div 2 drops the half
    {0,    100, 1000,  600, {0,   0,   1000, 600}},   // a side 0: stretched
    {100,  0,   1000,  600, {0,   0,   1000, 600}},
    {25,   12,  1000,  600, {0,   60,  1000, 479}},   // 1000 / (25 / 12) is 479.99… in doubles
    {11,   15,  1000,  600, {280, 0,   439,  600}},   // 600 × (11 / 15) is 439.99…
    {800,  400, 0,     0,   {0,   0,   0,    0}},
};
// clang-format on

TEST(PicturePlacement, FitsCentresAndStretches) {
  for (const PlacementCase& c : kPlacementCases) {
    EXPECT_EQ(PlacePicture(c.pw, c.ph, c.cw, c.ch), c.drawn)
        << c.pw << "x" << c.ph << " on " << c.cw << "x" << c.ch;
  }
}

// Red on the left half, blue on the right.
Bytes Halves(int width, int height) {
  return Encode(width, height,
                [width](int x, int) {
                  return x < width / 2 ? Components{255, 0, 0} : Components{0, 0, 255};
                },
                {.fullChroma = true});
}

TEST_F(JpegFiles, PreparedPictureIsPlacedAndReadyToCopy) {
  const PreparedPicture prepared =
      PreparedPicture::Prepare(Write("p.jpg", Halves(80, 40)), {100, 60});
  EXPECT_TRUE(prepared.StillCurrent());
  EXPECT_EQ(prepared.Area(), QSize(100, 60));
  EXPECT_EQ(prepared.Placement(), QRect(0, 5, 100, 50));
  const QImage& image = prepared.Image();
  ASSERT_EQ(image.size(), QSize(100, 50));
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  EXPECT_TRUE(Near(image.pixel(10, 25), 0xffff0000)) << Describe(image.pixel(10, 25));
  EXPECT_TRUE(Near(image.pixel(90, 25), 0xff0000ff)) << Describe(image.pixel(90, 25));
  EXPECT_EQ(prepared.DecodeFailure(), 0);
  EXPECT_NO_THROW(prepared.RaiseDecodeFailure());
}

TEST_F(JpegFiles, PreparedPictureHasTheScreensDevicePixels) {
  // The same logical area on screens of 1, 1.5 and 2 device pixels a logical one: the pixels
  // are decoded at the device size, and drawn back over the logical placement.
  struct RatioCase {
    qreal ratio;
    QRect device;
    QRectF target;
  };
  const RatioCase cases[] = {
      {1, QRect(0, 5, 100, 50), QRectF(0, 5, 100, 50)},
      {1.5, QRect(0, 7, 150, 75), QRectF(0, 7 / 1.5, 100, 50)},
      {2, QRect(0, 10, 200, 100), QRectF(0, 5, 100, 50)},
  };
  const std::string path = Write("p.jpg", Halves(80, 40));
  for (const RatioCase& c : cases) {
    SCOPED_TRACE(c.ratio);
    const PreparedPicture prepared = PreparedPicture::Prepare(path, {100, 60}, c.ratio);
    EXPECT_EQ(prepared.Ratio(), c.ratio);
    EXPECT_EQ(prepared.Placement(), QRect(0, 5, 100, 50));
    EXPECT_EQ(prepared.DevicePlacement(), c.device);
    EXPECT_EQ(prepared.Target(), c.target);
    const QImage& image = prepared.Image();
    ASSERT_EQ(image.size(), c.device.size());
    EXPECT_EQ(image.devicePixelRatio(), c.ratio);
    EXPECT_TRUE(Near(image.pixel(5, c.device.height() / 2), 0xffff0000));
    EXPECT_TRUE(Near(image.pixel(c.device.width() - 5, c.device.height() / 2), 0xff0000ff));
  }
}

TEST_F(JpegFiles, PreparedPictureNoticesTheFileChanging) {
  struct ChangeCase {
    const char* name;
    std::function<void(const std::string& path)> change;
    bool current;
  };
  const ChangeCase cases[] = {
      {"read again", [](const std::string& path) { JpegPicture::LoadFromFile(path); }, true},
      {"rewritten with another size",
       [this](const std::string& path) {
         Write(std::filesystem::path(path).filename(), Flat(8, 8));
       },
       false},
      {"touched",
       [](const std::string& path) {
         const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 123'456'789}};
         ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       false},
      {"replaced by a copy",
       [this](const std::string& path) {
         const std::string copy = PathOf("copy.jpg");
         std::filesystem::copy_file(path, copy);
         std::filesystem::rename(copy, path);
       },
       false},
      {"removed", [](const std::string& path) { std::filesystem::remove(path); }, false},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("changing.jpg", Halves(16, 16));
    const PreparedPicture prepared = PreparedPicture::Prepare(path, {32, 32});
    ASSERT_TRUE(prepared.StillCurrent());
    c.change(path);
    EXPECT_EQ(prepared.StillCurrent(), c.current);
  }
}

TEST_F(JpegFiles, PreparedPictureKeepsADecodeFailureForItsDrawing) {
  const PreparedPicture empty = PreparedPicture::Prepare(Write("empty.jpg", {}), {100, 60});
  EXPECT_EQ(empty.DecodeFailure(), JERR_INPUT_EMPTY);
  EXPECT_TRUE(empty.Image().isNull());
  EXPECT_EQ(ErrorOf([&] { empty.RaiseDecodeFailure(); }), JpegMessage(JERR_INPUT_EMPTY));
  EXPECT_TRUE(empty.StillCurrent());

  const std::string damaged = Write("damaged.jpg", WithSecondFrameHeader(Halves(80, 40)));
  const PreparedPicture partial = PreparedPicture::Prepare(damaged, {100, 60});
  EXPECT_EQ(partial.DecodeFailure(), JERR_SOF_DUPLICATE);
  ASSERT_EQ(partial.Image().size(), QSize(100, 50));
  EXPECT_TRUE(Near(partial.Image().pixel(10, 25), 0xffff0000));
  EXPECT_EQ(ErrorOf([&] { partial.RaiseDecodeFailure(); }), JpegMessage(JERR_SOF_DUPLICATE));
}

}  // namespace
}  // namespace velmora::kit
