// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the image draws its picture by its Center, Proportional and Stretch
// settings, read from the pixels it paints.

#include <gtest/gtest.h>

#include "kit/controls/Image.h"
#include "support/Harness.h"
#include "support/Ink.h"
#include "support/JpegFixtures.h"

namespace velmora::kit {
namespace {

const QRgb kAround = qRgb(255, 0, 255);

struct FitCase {
  const char* name;
  QSize picture;
  bool center, proportional, stretch;
  QRect drawn;  // in a 200 × 100 area
};

// clang-format off
const FitCase kFitCases[] = {
    // All three on, as the display's image has them: scaled to fit, proportions kept, centred.
    {"fitted",                  {40, 80},  true,  true,  true,  {75, 0, 50, 100}},
    {"fitted, wide",            {400, 100}, true, true,  true,  {0, 25, 200, 50}},
    {"not centred",             {40, 80},  false, true,  true,  {0, 0, 50, 100}},
    {"not proportional",        {40, 80},  true,  false, true,  {0, 0, 200, 100}},
    // Proportional alone shrinks a picture too big and leaves a small one as it is.
    {"not stretched, small",    {40, 80},  true,  true,  false, {80, 10, 40, 80}},
    {"not stretched, big",      {400, 100}, true, true,  false, {0, 25, 200, 50}},
    {"own size, not centred",   {40, 80},  false, false, false, {0, 0, 40, 80}},
};
// clang-format on

class ImageTest : public velmora::test::AppFixture {};

TEST_F(ImageTest, DrawsThePictureWhereItsSettingsSay) {
  for (const auto& c : kFitCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitPicture(c.picture, QSize(200, 100), c.center, c.proportional, c.stretch), c.drawn);

    const std::string path = folder.Write(
        "picture.jpg", test::Flat(c.picture.width(), c.picture.height(), {0, 0, 250, 0}));
    TImage image(nullptr, "Image1");
    image.resize(200, 100);
    image.SetCenter(c.center);
    image.SetProportional(c.proportional);
    image.SetStretch(c.stretch);
    image.LoadPicture(path);
    const QImage shown = velmora::test::Render(image, QColor::fromRgb(kAround));
    // Nothing outside the rectangle; blue inside it, up to its edges.
    EXPECT_EQ(velmora::test::InkBounds(shown, shown.rect(), kAround), c.drawn);
    const QRect inner = c.drawn.adjusted(1, 1, -1, -1);
    EXPECT_EQ(velmora::test::CountColour(shown, inner, kAround), 0);
    EXPECT_GT(qBlue(shown.pixel(c.drawn.center())), 200);
  }
}

}  // namespace
}  // namespace velmora::kit
