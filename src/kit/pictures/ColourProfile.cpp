// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/pictures/ColourProfile.h"

#include <lcms2.h>

#include <cstring>
#include <memory>

namespace velmora::kit {

namespace {

// The data colour space a profile's header names, at bytes 16 … 19.
bool DescribesColourSpace(const QByteArray& profile, const char (&signature)[5]) {
  return profile.size() >= 128 && std::memcmp(profile.constData() + 16, signature, 4) == 0;
}

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

// Format_RGB32 is one 0xffRRGGBB word a pixel: B, G, R, then the unused byte in memory
// on a little-endian machine. A grey picture's three colour bytes are equal, so its grey
// is read from the first and the other three are passed over.
cmsUInt32Number RasterFormat(bool grey) {
  if (grey) {
    return COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);
  }
  return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TYPE_BGRA_8 : TYPE_ARGB_8;
}

// lcms2 reads the profiles Qt's colour management does not: grey ones, and those
// built from lookup tables. The target is described to it by Qt's own profile of it.
bool ConvertWithLcms(QImage& image, const QByteArray& profile, bool grey,
                     const QColorSpace& target) {
  const Profile source(
      cmsOpenProfileFromMem(profile.constData(), static_cast<cmsUInt32Number>(profile.size())));
  if (!source) return false;
  const cmsColorSpaceSignature expected = grey ? cmsSigGrayData : cmsSigRgbData;
  if (cmsGetColorSpace(source.get()) != expected) return false;
  const QByteArray targetIcc = target.iccProfile();
  const Profile screen(target == QColorSpace(QColorSpace::SRgb) || targetIcc.isEmpty()
                           ? cmsCreate_sRGBProfile()
                           : cmsOpenProfileFromMem(targetIcc.constData(),
                                                   static_cast<cmsUInt32Number>(targetIcc.size())));
  if (!screen) return false;
  // The colour bytes are written in place and the fourth byte is left as it is (0xff).
  const cmsUInt32Number out = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TYPE_BGRA_8 : TYPE_ARGB_8;
  const std::unique_ptr<void, TransformDeleter> transform(
      cmsCreateTransform(source.get(), RasterFormat(grey), screen.get(), out,
                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
  if (!transform) return false;
  const auto stride = static_cast<cmsUInt32Number>(image.bytesPerLine());
  unsigned char* bits = image.bits();
  cmsDoTransformLineStride(transform.get(), bits, bits, static_cast<cmsUInt32Number>(image.width()),
                           static_cast<cmsUInt32Number>(image.height()), stride, stride, 0, 0);
  return true;
}

}  // namespace

QColorSpace ScreenColourSpace() {
  return QColorSpace(QColorSpace::SRgb);
}

bool ApplyColourProfile(QImage& image, const QByteArray& profile, bool grey,
                        const QColorSpace& target) {
  if (image.isNull() || profile.isEmpty() || !target.isValid()) return false;
  if (!DescribesColourSpace(profile, grey ? "GRAY" : "RGB ")) return false;
  if (image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_RGB32);
  const QColorSpace space = QColorSpace::fromIccProfile(profile);
  if (space.isValid()) {
    if (space == target) return false;
    image.setColorSpace(space);
    image.convertToColorSpace(target);
    return true;
  }
  return ConvertWithLcms(image, profile, grey, target);
}

}  // namespace velmora::kit
