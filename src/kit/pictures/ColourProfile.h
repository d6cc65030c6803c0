// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture's embedded ICC profile applied to its pixels: converted to the
// screen's colour space with Qt's colour management, or with lcms2 where Qt
// cannot read the profile.

#include <QByteArray>
#include <QColorSpace>
#include <QImage>

namespace velmora::kit {

// The colour space pictures are converted to. Qt tells no screen's colour space
// on the platforms the program runs on, so this is sRGB.
QColorSpace ScreenColourSpace();

// Converts `image` (Format_RGB32) from the colour space `profile` describes to
// `target`. A profile that cannot be read, or that is not for the picture's
// kind (an RGB profile for a colour picture, a grey one for a grey picture),
// leaves the pixels as they are, and so does one that describes `target`
// itself. Returns whether the pixels were converted.
bool ApplyColourProfile(QImage& image, const QByteArray& profile, bool grey,
                        const QColorSpace& target);

}  // namespace velmora::kit
