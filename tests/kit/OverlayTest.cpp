// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The overlay's place in its control: in the corner, at the top or in the middle, sized to its
// text, whether it was given its text, its size or its place before or after it was shown; and
// its text legible on any background, the text's own colour included.

#include <gtest/gtest.h>

#include <QFontMetrics>

#include "kit/controls/Overlay.h"
#include "kit/controls/Panel.h"
#include "support/Harness.h"
#include "support/Ink.h"

namespace velmora::kit {
namespace {

class OverlayTest : public velmora::test::AppFixture {
 protected:
  OverlayTest() {
    panel.SetFont(TFont("Arial", -11, clBlack));
    panel.resize(500, 300);
  }

  // Where an overlay of `rows` rows, the widest `width` pixels, in a font `height` pixels
  // high, belongs in the panel.
  QRect Expected(TOverlayPlace place, int height, int width, int rows) const {
    TFont font = panel.Font();
    font.SetHeight(height);
    const QFontMetrics metrics(font.ToQFont());
    const QSize size(width + 16, rows * metrics.lineSpacing() + 16);
    switch (place) {
      case TOverlayPlace::opTopRight:
        return {QPoint(panel.width() - 12 - size.width(), 12), size};
      case TOverlayPlace::opTopCenter:
        return {QPoint((panel.width() - size.width()) / 2, 12), size};
      case TOverlayPlace::opCenter:
        break;
    }
    return {QPoint((panel.width() - size.width()) / 2, (panel.height() - size.height()) / 2), size};
  }

  TPanel panel{nullptr, "Panel"};
};

TEST_F(OverlayTest, TakesItsPlaceWhenShownAndKeepsItAsItsControlResizes) {
  struct Case {
    TOverlayPlace place;
    int height;
  };
  for (const Case c : {Case{TOverlayPlace::opTopRight, -14}, Case{TOverlayPlace::opTopCenter, -20},
                       Case{TOverlayPlace::opCenter, -16}}) {
    SCOPED_TRACE(int(c.place));
    panel.hide();
    panel.resize(500, 300);
    // Set up as a window sets up its overlays before it is shown: no text yet, hidden.
    auto* overlay = new TOverlay(&panel, "Overlay");
    overlay->SetPlace(c.place);
    overlay->SetFontHeight(c.height);
    overlay->SetVisible(false);
    panel.show();

    // Shown without text: an empty box in its place.
    overlay->SetVisible(true);
    EXPECT_EQ(overlay->Widget().geometry(), Expected(c.place, c.height, 0, 1));

    // Given text while shown, then while hidden in a hidden control: placed either way, so
    // a window can ask where it would lie before it shows it.
    overlay->SetText("one\ntwo");
    TFont font = panel.Font();
    font.SetHeight(c.height);
    const int two = QFontMetrics(font.ToQFont()).horizontalAdvance("two");
    const int width = std::max(QFontMetrics(font.ToQFont()).horizontalAdvance("one"), two);
    EXPECT_EQ(overlay->Widget().geometry(), Expected(c.place, c.height, width, 2));
    overlay->SetVisible(false);
    panel.hide();
    overlay->SetText("two");
    EXPECT_EQ(overlay->Widget().geometry(), Expected(c.place, c.height, two, 1));

    panel.resize(640, 480);
    panel.show();
    overlay->SetVisible(true);
    EXPECT_EQ(overlay->Widget().geometry(), Expected(c.place, c.height, two, 1));
    delete overlay;
  }
}

// How many pixels of the overlay are dark, and how many light (a faded overlay is greyed).
std::pair<int, int> DarkAndLight(const QImage& image, const QRect& area) {
  int dark = 0, light = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const int grey = qGray(image.pixel(x, y));
      dark += grey < 110;
      light += grey > 145;
    }
  }
  return {dark, light};
}

TEST_F(OverlayTest, TextReadsOnAnyBackgroundWhateverItsColour) {
  // The display window's defaults draw black text on black; a picture may lie under the text.
  struct Case {
    const char* name;
    TColor background;
    TColor text;
    bool boxed;
    double opacity;
  };
  const Case cases[] = {
      {"black on black, boxed", clBlack, clBlack, true, 1.0},
      {"black on black, faded", clBlack, clBlack, false, 0.6},
      {"white on white, faded", clWhite, clWhite, false, 0.6},
      {"white on black, boxed", clBlack, clWhite, true, 1.0},
      {"grey on grey", clGray, clGray, false, 1.0},
      {"yellow on white", clWhite, clYellow, true, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.SetColor(c.background);
    panel.SetFont(TFont("Arial", -11, c.text));
    TOverlay overlay(&panel, "Overlay");
    overlay.SetFontHeight(-20);
    overlay.SetBoxed(c.boxed);
    overlay.SetOpacity(c.opacity);
    overlay.SetText("Paused\nline 1 of 2");
    panel.show();
    const QImage image = velmora::test::Render(panel, ToQColor(c.background, clBtnFace));
    const QRect box = overlay.Widget().geometry();
    // Letters in one of black and white, outlined in the other: they stand out from the
    // background, and from anything a picture beneath could show.
    const auto [dark, light] = DarkAndLight(image, box);
    EXPECT_GT(dark, 60) << "dark pixels";
    EXPECT_GT(light, 60) << "light pixels";
    panel.hide();
  }
}

}  // namespace
}  // namespace velmora::kit
