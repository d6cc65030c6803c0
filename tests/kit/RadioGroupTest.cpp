// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The radio group's look: an etched frame round its items, broken at the top left by its
// caption.

#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include <memory>

#include "kit/buttons/RadioGroup.h"
#include "kit/forms/Application.h"
#include "support/Harness.h"

namespace velmora::kit {
namespace {

TEST(RadioGroupLook, AnEtchedFrameBrokenByTheCaption) {
  Seams seams;
  seams.report = std::make_unique<test::RecordingPresenter>();
  seams.programFolder = "/tmp/velmora-radio-group/";
  const TApplication app(std::move(seams));
  QWidget window;
  auto* group = new TRadioGroup(&window, "RadioGroup1");
  group->SetBounds(0, 0, 89, 57);
  group->SetCaption(u8"Режим чтения");
  group->SetItems({u8"Auto", u8"Manual"});
  group->SetColor(clBtnFace);
  const QImage look = group->grab().toImage();
  const QRgb shadow = ToQColor(clBtnShadow).rgb();
  const QRgb light = ToQColor(clBtnHighlight).rgb();
  const QRgb face = ToQColor(clBtnFace).rgb();
  ASSERT_NE(shadow, face);

  // A groove: the shadow line, and the highlight a pixel below and to the right, on every side.
  const QFontMetrics metrics = group->fontMetrics();
  const int top = metrics.height() / 2;
  const int w = look.width();
  const int h = look.height();
  const int y = (top + h) / 2;
  EXPECT_EQ(look.pixel(0, y), shadow);
  EXPECT_EQ(look.pixel(1, y), light);
  EXPECT_EQ(look.pixel(w - 2, y), shadow);
  EXPECT_EQ(look.pixel(w - 1, y), light);
  EXPECT_EQ(look.pixel(w / 2, h - 2), shadow);
  EXPECT_EQ(look.pixel(w / 2, h - 1), light);
  EXPECT_EQ(look.pixel(3, top), shadow);
  EXPECT_EQ(look.pixel(3, top + 1), light);

  // The caption, from eight pixels in, breaks the top line, with a little room after it; the
  // line goes on beyond.
  const int after = 8 + metrics.horizontalAdvance(QString::fromUtf8("Режим чтения"));
  ASSERT_LT(after + 4, w);
  EXPECT_EQ(look.pixel(after + 1, top), face);
  EXPECT_EQ(look.pixel(after + 4, top), shadow);
  int ink = 0;
  for (int x = 8; x < after; ++x) {
    for (int row = 0; row < metrics.height(); ++row) ink += look.pixel(x, row) != face ? 1 : 0;
  }
  EXPECT_GT(ink, 20) << "the caption is drawn";
}

}  // namespace
}  // namespace velmora::kit
