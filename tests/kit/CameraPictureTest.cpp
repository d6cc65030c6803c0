// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures as cameras, phones and image editors write them: turned by their
// EXIF orientation, tagged with an ICC profile, and large; and the decode
// itself, which stays that of djpeg at the same scale.

#include <lcms2.h>
#include <sys/wait.h>

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstdio>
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
#include "kit/pictures/Orientation.h"
#include "kit/pictures/PreparedPicture.h"
#include "support/JpegFixtures.h"

namespace velmora::kit {
namespace {

using test::Bytes;
using test::Components;
using test::Encode;
using test::ExifBlock;
using test::ExifOrientationBlock;
using test::WithIccProfile;
using test::WithSegment;

class CameraPictures : public testing::Test {
 public:
  std::string Write(const std::string& name, const Bytes& bytes) const {
    std::string path = dir_.filePath(name.c_str()).toStdString();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // The picture prepared at its own upright size, so that no scaling blurs it.
  PreparedPicture AtOwnSize(const std::string& name, const Bytes& bytes) const {
    const JpegPicture header = JpegPicture::FromBytes(bytes);
    return PreparedPicture::Prepare(Write(name, bytes), header.UprightSize());
  }

 private:
  QTemporaryDir dir_;
};

int Difference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

// The peak signal-to-noise ratio of two pictures of one size, over their colour bytes.
double Psnr(const QImage& a, const QImage& b) {
  double squares = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
        squares += d * d;
      }
    }
  }
  const double mean = squares / (3.0 * a.width() * a.height());
  return mean == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mean);
}

// ---- Orientation ----

// The upright picture: 48 × 32 in four quadrants of their own colours, which every
// turn and mirror of the eight rearranges differently.
constexpr int kUprightWidth = 48;
constexpr int kUprightHeight = 32;
constexpr std::array<Components, 4> kQuadrants = {Components{230, 20, 20}, Components{20, 200, 20},
                                                  Components{20, 20, 230},
                                                  Components{230, 230, 40}};

Components UprightAt(int x, int y) {
  return kQuadrants[(y < kUprightHeight / 2 ? 0u : 2u) + (x < kUprightWidth / 2 ? 0u : 1u)];
}

// Where the upright pixel (x, y) is stored for each orientation, as the EXIF
// standard defines them, for a stored picture of w × h.
QPoint StoredPointOf(int orientation, int x, int y, int w, int h) {
  switch (orientation) {
    case 2:
      return {w - 1 - x, y};
    case 3:
      return {w - 1 - x, h - 1 - y};
    case 4:
      return {x, h - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {y, h - 1 - x};
    case 7:
      return {w - 1 - y, h - 1 - x};
    case 8:
      return {w - 1 - y, x};
    default:
      return {x, y};
  }
}

// The file a camera writes for the upright picture held at `orientation`: the
// pixels stored turned the other way, and the tag that turns them back.
Bytes StoredFor(int orientation, bool bigEndian) {
  const bool swaps = orientation >= 5;
  const int w = swaps ? kUprightHeight : kUprightWidth;
  const int h = swaps ? kUprightWidth : kUprightHeight;
  std::vector<Components> stored(static_cast<std::size_t>(w * h));
  const auto index = [w](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
  };
  for (int y = 0; y < kUprightHeight; ++y) {
    for (int x = 0; x < kUprightWidth; ++x) {
      const QPoint at = StoredPointOf(orientation, x, y, w, h);
      stored[index(at.x(), at.y())] = UprightAt(x, y);
    }
  }
  const Bytes jpeg =
      Encode(w, h, [&](int x, int y) { return stored[index(x, y)]; }, {.fullChroma = true});
  return WithSegment(jpeg, 0xE1, ExifOrientationBlock(orientation, bigEndian));
}

// Qt's own reader, turning the picture upright by its tag.
QImage QtUpright(const Bytes& jpeg) {
  QByteArray data(reinterpret_cast<const char*>(jpeg.data()), static_cast<qsizetype>(jpeg.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, "jpeg");
  reader.setAutoTransform(true);
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

TEST_F(CameraPictures, EachOrientationIsTurnedUprightInEitherByteOrder) {
  for (const bool bigEndian : {false, true}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(testing::Message() << "orientation " << orientation
                                      << (bigEndian ? ", big-endian" : ", little-endian"));
      const Bytes jpeg = StoredFor(orientation, bigEndian);
      const JpegPicture picture = JpegPicture::FromBytes(jpeg);
      EXPECT_EQ(picture.Orientation(), orientation);
      EXPECT_EQ(picture.UprightSize(), QSize(kUprightWidth, kUprightHeight));

      const PreparedPicture prepared = AtOwnSize("turned.jpg", jpeg);
      EXPECT_EQ(prepared.Orientation(), orientation);
      EXPECT_EQ(prepared.PictureSize(), QSize(kUprightWidth, kUprightHeight));
      const QImage& shown = prepared.Image();
      ASSERT_EQ(shown.size(), QSize(kUprightWidth, kUprightHeight));
      for (const QPoint centre : {QPoint(12, 8), QPoint(36, 8), QPoint(12, 24), QPoint(36, 24)}) {
        const Components c = UprightAt(centre.x(), centre.y());
        EXPECT_LE(Difference(shown.pixel(centre), qRgb(c[0], c[1], c[2])), 12)
            << "at " << centre.x() << "," << centre.y();
      }
      // Pixel for pixel what Qt's reader makes of the file, up to its decoder's rounding.
      const QImage qt = QtUpright(jpeg);
      ASSERT_EQ(qt.size(), shown.size());
      EXPECT_GT(Psnr(shown, qt), 45);
    }
  }
}

TEST_F(CameraPictures, APortraitTaggedSixIsLaidOutAsThePortraitItShows) {
  // Stored 800 × 400 (a landscape), seen 400 × 800: drawn as a 400 × 800 picture is.
  const Bytes jpeg = WithSegment(test::Flat(800, 400), 0xE1, ExifOrientationBlock(6, false));
  const PreparedPicture prepared =
      PreparedPicture::Prepare(Write("portrait.jpg", jpeg), {1000, 600});
  EXPECT_EQ(prepared.PictureSize(), QSize(400, 800));
  EXPECT_EQ(prepared.Placement(), QRect(350, 0, 300, 600));
  EXPECT_EQ(prepared.Image().size(), QSize(300, 600));

  // And a 400 × 800 stored picture tagged 6 is drawn as an 800 × 400 one.
  const Bytes stored = WithSegment(test::Flat(400, 800), 0xE1, ExifOrientationBlock(6, true));
  const PreparedPicture landscape =
      PreparedPicture::Prepare(Write("landscape.jpg", stored), {1000, 600});
  EXPECT_EQ(landscape.Placement(), QRect(0, 50, 1000, 500));
  EXPECT_EQ(landscape.Image().size(), QSize(1000, 500));
}

TEST_F(CameraPictures, AMissingDamagedOrOutOfRangeTagLeavesThePictureAsStored) {
  using Entries = std::vector<test::ExifEntry>;
  const test::ExifEntry six = {0x0112, 3, 1, 6};
  const auto cut = [](Bytes block, std::size_t size) {
    block.resize(size);
    return block;
  };
  const auto patched = [](Bytes block, std::size_t at, unsigned char value) {
    block[at] = value;
    return block;
  };
  const Bytes good = ExifBlock(false, {six});
  struct Case {
    const char* name;
    std::vector<Bytes> app1;  // the APP1 payloads, in file order
    int orientation;
  };
  const Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0, '<', 'x', '/', '>'};
  const Case cases[] = {
      {"no APP1 at all", {}, 1},
      {"only an XMP block", {xmp}, 1},
      {"after an XMP block", {xmp, good}, 6},
      {"among other tags, big-endian",
       {ExifBlock(true, Entries{{0x010F, 2, 4, 0x41424300}, six, {0x0131, 2, 4, 0x41424300}})},
       6},
      {"value 0", {ExifBlock(false, {{0x0112, 3, 1, 0}})}, 1},
      {"value 9", {ExifBlock(true, {{0x0112, 3, 1, 9}})}, 1},
      {"a LONG in place of a SHORT", {ExifBlock(false, {{0x0112, 4, 1, 6}})}, 1},
      {"a count of 2", {ExifBlock(false, {{0x0112, 3, 2, 6}})}, 1},
      {"cut inside the entry", {cut(good, good.size() - 8)}, 1},
      {"cut inside the TIFF header", {cut(good, 10)}, 1},
      {"the IFD beyond the block", {patched(good, 10, 0xF0)}, 1},
      {"a wrong TIFF magic number", {patched(good, 8, 43)}, 1},
      {"a byte order of neither kind", {patched(good, 7, 'M')}, 1},
      {"not an EXIF name", {patched(good, 5, 1)}, 1},
  };
  const Bytes plain = test::Flat(24, 16);
  const QImage asStored = AtOwnSize("plain.jpg", plain).Image();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes jpeg = plain;
    // Each goes in right after the start marker, so the last put in comes first.
    for (auto block = c.app1.rbegin(); block != c.app1.rend(); ++block) {
      jpeg = WithSegment(std::move(jpeg), 0xE1, *block);
    }
    const JpegPicture picture = JpegPicture::FromBytes(jpeg);
    EXPECT_EQ(picture.Orientation(), c.orientation);
    if (c.orientation == 1) {
      const PreparedPicture prepared = AtOwnSize("damaged.jpg", jpeg);
      EXPECT_EQ(prepared.Image(), asStored);
    }
  }
}

// ---- Colour ----

struct LcmsDeleter {
  void operator()(void* handle) const { cmsCloseProfile(handle); }
};

// The reference: lcms2's own conversion of decoded pixels from `profile` to sRGB.
QImage LcmsToSrgb(const QImage& rgb32, const QByteArray& profile, bool grey) {
  const std::unique_ptr<void, LcmsDeleter> source(
      cmsOpenProfileFromMem(profile.constData(), static_cast<cmsUInt32Number>(profile.size())));
  const std::unique_ptr<void, LcmsDeleter> srgb(cmsCreate_sRGBProfile());
  QImage out(rgb32.size(), QImage::Format_RGB32);
  cmsHTRANSFORM transform =
      cmsCreateTransform(source.get(), grey ? TYPE_GRAY_8 : TYPE_RGB_8, srgb.get(), TYPE_RGB_8,
                         INTENT_RELATIVE_COLORIMETRIC, 0);
  if (!transform) {
    ADD_FAILURE() << "lcms2 cannot convert from this profile";
    return {};
  }
  for (int y = 0; y < rgb32.height(); ++y) {
    for (int x = 0; x < rgb32.width(); ++x) {
      const QRgb p = rgb32.pixel(x, y);
      const unsigned char in[3] = {static_cast<unsigned char>(qRed(p)),
                                   static_cast<unsigned char>(qGreen(p)),
                                   static_cast<unsigned char>(qBlue(p))};
      unsigned char converted[3];
      cmsDoTransform(transform, in, converted, 1);
      out.setPixel(x, y, qRgb(converted[0], converted[1], converted[2]));
    }
  }
  cmsDeleteTransform(transform);
  return out;
}

// Saturated and middle colours in smooth gradients, where Adobe RGB and sRGB differ most.
Bytes Gradients() {
  return Encode(64, 64,
                [](int x, int y) {
                  return Components{static_cast<unsigned char>(x * 4),
                                    static_cast<unsigned char>(y * 4),
                                    static_cast<unsigned char>(255 - (x + y) * 2)};
                },
                {.fullChroma = true});
}

TEST_F(CameraPictures, AnAdobeRgbPictureShowsInItsTrueColours) {
  const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
  ASSERT_FALSE(adobe.isEmpty());
  const Bytes plain = Gradients();
  const QImage asDecoded = AtOwnSize("plain.jpg", plain).Image();
  const QImage truth = LcmsToSrgb(asDecoded, adobe, false);
  // Shown without its profile, the picture is far from its colours.
  EXPECT_LT(Psnr(asDecoded, truth), 32);
  // In one APP2 segment, and in three, as long profiles are written.
  for (const int parts : {1, 3}) {
    SCOPED_TRACE(parts);
    const PreparedPicture tagged = AtOwnSize("adobe.jpg", WithIccProfile(plain, adobe, parts));
    EXPECT_TRUE(tagged.ColourConverted());
    EXPECT_GT(Psnr(tagged.Image(), truth), 40);
  }
}

TEST_F(CameraPictures, ASrgbPictureIsUnchangedAndABrokenProfileIsIgnored) {
  const QByteArray srgb = QColorSpace(QColorSpace::SRgb).iccProfile();
  const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
  QByteArray garbage = adobe;
  for (qsizetype i = 128; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 37);
  // A grey profile on a colour picture is for another kind of picture.
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsHPROFILE greyProfile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
  cmsUInt32Number greySize = 0;
  cmsSaveProfileToMem(greyProfile, nullptr, &greySize);
  QByteArray grey(static_cast<qsizetype>(greySize), 0);
  cmsSaveProfileToMem(greyProfile, grey.data(), &greySize);
  cmsCloseProfile(greyProfile);
  cmsFreeToneCurve(linear);

  const Bytes plain = Gradients();
  const QImage asDecoded = AtOwnSize("plain.jpg", plain).Image();
  struct Case {
    const char* name;
    Bytes jpeg;
  };
  // Two parts of three: the profile is not whole.
  Bytes missingPart = WithIccProfile(plain, adobe, 3);
  const std::size_t second = test::Segment(missingPart, 0xE2, 0xE2);
  const std::size_t length = 2 + (missingPart[second + 2] << 8 | missingPart[second + 3]);
  missingPart.erase(missingPart.begin() + static_cast<std::ptrdiff_t>(second),
                    missingPart.begin() + static_cast<std::ptrdiff_t>(second + length));
  const Case cases[] = {
      {"sRGB", WithIccProfile(plain, srgb)},
      {"the header alone", WithIccProfile(plain, adobe.left(128))},
      {"a body of garbage", WithIccProfile(plain, garbage)},
      {"a part missing", missingPart},
      {"a grey profile", WithIccProfile(plain, grey)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PreparedPicture prepared = AtOwnSize("tagged.jpg", c.jpeg);
    EXPECT_FALSE(prepared.ColourConverted());
    EXPECT_EQ(prepared.Image(), asDecoded);
  }
}

// The bytes of an lcms2 profile.
QByteArray Saved(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  QByteArray icc(static_cast<qsizetype>(size), 0);
  cmsSaveProfileToMem(profile, icc.data(), &size);
  cmsCloseProfile(profile);
  return icc;
}

TEST_F(CameraPictures, AGreyProfileIsAppliedToAGreyPicture) {
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  const QByteArray icc = Saved(cmsCreateGrayProfile(cmsD50_xyY(), linear));
  cmsFreeToneCurve(linear);

  const Bytes plain =
      Encode(64, 16, [](int x, int) { return Components{static_cast<unsigned char>(x * 4)}; },
             {.input = JCS_GRAYSCALE});
  const QImage asDecoded = AtOwnSize("grey.jpg", plain).Image();
  const PreparedPicture tagged = AtOwnSize("linear.jpg", WithIccProfile(plain, icc));
  EXPECT_TRUE(tagged.ColourConverted());
  EXPECT_GT(Psnr(tagged.Image(), LcmsToSrgb(asDecoded, icc, true)), 40);
  // Linear light shown on an sRGB screen is much lighter in the middle greys.
  EXPECT_GT(qRed(tagged.Image().pixel(16, 8)), qRed(asDecoded.pixel(16, 8)) + 40);
}

// Adobe RGB as a lookup table from the picture's colours to Lab, the way
// printer and camera profiles are built, sampled through lcms2 itself.
QByteArray AdobeRgbAsLookupTable() {
  const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
  cmsHPROFILE source =
      cmsOpenProfileFromMem(adobe.constData(), static_cast<cmsUInt32Number>(adobe.size()));
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  // A version 2 table (lut16), which holds Lab in that version's encoding.
  cmsHTRANSFORM toLab = cmsCreateTransform(source, TYPE_RGB_16, lab, TYPE_LabV2_16,
                                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  cmsCloseProfile(source);
  cmsCloseProfile(lab);
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
  cmsStageSampleCLut16bit(
      table,
      [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
        cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), in, out, 1);
        return TRUE;
      },
      toLab, 0);
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
  cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, table);
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 2.1);
  cmsSetDeviceClass(profile, cmsSigDisplayClass);
  cmsSetColorSpace(profile, cmsSigRgbData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
  cmsPipelineFree(pipeline);
  cmsDeleteTransform(toLab);
  return Saved(profile);
}

TEST_F(CameraPictures, AProfileQtCannotReadIsAppliedByLcms) {
  const QByteArray icc = AdobeRgbAsLookupTable();
  ASSERT_FALSE(QColorSpace::fromIccProfile(icc).isValid());
  const Bytes plain = Gradients();
  const QImage asDecoded = AtOwnSize("plain.jpg", plain).Image();
  const PreparedPicture tagged = AtOwnSize("table.jpg", WithIccProfile(plain, icc, 2));
  EXPECT_TRUE(tagged.ColourConverted());
  EXPECT_GT(Psnr(tagged.Image(), LcmsToSrgb(asDecoded, icc, false)), 48);
  // And close to the same colours by Qt's matrix profile of Adobe RGB.
  const PreparedPicture matrix = AtOwnSize(
      "adobe.jpg", WithIccProfile(plain, QColorSpace(QColorSpace::AdobeRgb).iccProfile()));
  EXPECT_GT(Psnr(tagged.Image(), matrix.Image()), 38);
}

TEST_F(CameraPictures, CmykPicturesKeepTheirOwnConversion) {
  const Bytes cmyk = test::Flat(16, 16, {0, 255, 255, 0}, {.input = JCS_CMYK});
  const QImage asDecoded = AtOwnSize("cmyk.jpg", cmyk).Image();
  const PreparedPicture tagged = AtOwnSize(
      "cmyk-tagged.jpg", WithIccProfile(cmyk, QColorSpace(QColorSpace::AdobeRgb).iccProfile()));
  EXPECT_FALSE(tagged.ColourConverted());
  EXPECT_EQ(tagged.Image(), asDecoded);
}

// ---- Large pictures ----

TEST_F(CameraPictures, A48MegapixelProgressivePictureIsShownWithABudgetOfItsOwn) {
  const Bytes jpeg = test::LargeFlat(8000, 6000, true, true);
  const JpegPicture picture = JpegPicture::FromBytes(jpeg);
  // Three full-resolution components of 1000 × 750 blocks: 288 MB of coefficients.
  EXPECT_EQ(picture.WholeImageBlocks(), 3u * 1000 * 750);
  const std::uint64_t budget = DecoderMemoryFor(picture.WholeImageBlocks());
  EXPECT_GT(budget, 256ULL * 1024 * 1024);

  const std::string path = Write("48mp.jpg", jpeg);
  const PreparedPicture prepared = PreparedPicture::Prepare(path, {1000, 600});
  EXPECT_EQ(prepared.DecodeFailure(), 0);
  EXPECT_EQ(prepared.Placement(), QRect(100, 0, 800, 600));
  ASSERT_EQ(prepared.Image().size(), QSize(800, 600));
  EXPECT_LE(Difference(prepared.Image().pixel(30, 30), qRgb(250, 20, 20)), 12);
  EXPECT_LE(Difference(prepared.Image().pixel(400, 300), qRgb(30, 90, 200)), 12);

  // On a machine with less memory than the picture needs it is refused, with
  // libjpeg's error, before its buffers are allocated.
  SetDecoderMemoryBound(budget - 1);
  const PreparedPicture refused = PreparedPicture::Prepare(path, {1000, 600});
  SetDecoderMemoryBound(0);
  EXPECT_EQ(refused.DecodeFailure(), JERR_NO_BACKING_STORE);
  EXPECT_TRUE(refused.Image().isNull());
}

TEST_F(CameraPictures, A150MegapixelBaselinePictureIsShown) {
  const Bytes jpeg = test::LargeFlat(15000, 10000, false, false);
  EXPECT_EQ(JpegPicture::FromBytes(jpeg).WholeImageBlocks(), 0u);
  const PreparedPicture prepared = PreparedPicture::Prepare(Write("150mp.jpg", jpeg), {1000, 600});
  EXPECT_EQ(prepared.DecodeFailure(), 0);
  EXPECT_EQ(prepared.Placement(), QRect(50, 0, 900, 600));
  ASSERT_EQ(prepared.Image().size(), QSize(900, 600));
  EXPECT_LE(Difference(prepared.Image().pixel(30, 30), qRgb(250, 20, 20)), 16);
  EXPECT_LE(Difference(prepared.Image().pixel(450, 300), qRgb(30, 90, 200)), 16);
}

TEST(DecoderMemory, IsBoundByTheMachineAndTheProcess) {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  EXPECT_LE(DecoderMemoryBound(),
            static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize));
  SetDecoderMemoryBound(12345);
  EXPECT_EQ(DecoderMemoryBound(), 12345u);
  SetDecoderMemoryBound(0);
  EXPECT_GT(DecoderMemoryBound(), 12345u);
}

// ---- The decode itself ----

// djpeg's output at the same scale, as binary PPM or PGM, or nothing without djpeg.
std::optional<QImage> Djpeg(const std::string& path, int eighths) {
  const std::string command =
      "djpeg -scale " + std::to_string(eighths) + "/8 '" + path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  QByteArray out;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    out.append(buffer, static_cast<qsizetype>(got));
  }
  if (::pclose(pipe) != 0) return std::nullopt;
  QImage image;
  if (!image.loadFromData(out)) return std::nullopt;
  return image;
}

TEST_F(CameraPictures, DecodesPixelForPixelAsDjpegTaggedOrNot) {
  if (!Djpeg(Write("probe.jpg", test::Flat(8, 8)), 8)) GTEST_SKIP() << "no djpeg here";
  const auto textured = [](int x, int y) {
    return Components{static_cast<unsigned char>(x * 7 + y), static_cast<unsigned char>(x ^ y),
                      static_cast<unsigned char>((x * y) & 0xFF)};
  };
  struct Case {
    const char* name;
    Bytes jpeg;
  };
  const Bytes tags =
      WithIccProfile(WithSegment(Encode(70, 45, textured), 0xE1, ExifOrientationBlock(6, false)),
                     QColorSpace(QColorSpace::AdobeRgb).iccProfile(), 2);
  const Case cases[] = {
      {"baseline 4:2:0", Encode(70, 45, textured)},
      {"progressive 4:4:4", Encode(70, 45, textured, {.progressive = true, .fullChroma = true})},
      {"grey",
       Encode(70, 45, [](int x, int y) { return Components{static_cast<unsigned char>(x * y)}; },
              {.input = JCS_GRAYSCALE})},
      {"tagged with an orientation and a profile", tags},
  };
  for (const Case& c : cases) {
    const std::string path = Write("exact.jpg", c.jpeg);
    const JpegPicture picture = JpegPicture::LoadFromFile(path);
    for (const int eighths : {1, 3, 8, 13}) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << eighths << "/8");
      const std::optional<QImage> reference = Djpeg(path, eighths);
      ASSERT_TRUE(reference);
      const DecodedImage decoded = picture.DecodeAtScale(eighths);
      ASSERT_EQ(decoded.failure, 0);
      EXPECT_EQ(decoded.image.convertToFormat(QImage::Format_RGB32),
                reference->convertToFormat(QImage::Format_RGB32));
    }
  }
}

}  // namespace
}  // namespace velmora::kit
