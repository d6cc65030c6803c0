// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Font values: size and height tied by the screen's pixels per inch, the
// face rules, and bytes decoded by the character set.

#include <gtest/gtest.h>

#include <climits>

#include <QFontInfo>

#include "kit/text/Font.h"
#include "support/Harness.h"

namespace velmora::kit {
namespace {

// An application whose screen has the resolution a test sets, 96 pixels per inch at first.
class FontTest : public testing::Test {
 protected:
  FontTest() {
    Seams seams;
    auto fixed = std::make_unique<velmora::test::FixedScreen>(96);
    screen = fixed.get();
    seams.screen = std::move(fixed);
    app = std::make_unique<TApplication>(std::move(seams));
  }

  velmora::test::FixedScreen* screen = nullptr;
  std::unique_ptr<TApplication> app;
};

TEST_F(FontTest, SizeAndHeightDescribeOneValue) {
  struct Case {
    int ppi, size, height;
  };
  // Setting the size gives the height; reading the size back may round.
  const Case sizes[] = {{96, 20, -27},  {96, 11, -15},  {96, 8, -11}, {96, 10, -13},
                        {120, 20, -33}, {144, 20, -40}, {96, 0, 0},   {96, -20, 27}};
  for (const auto& c : sizes) {
    screen->ppi = c.ppi;
    TFont font;
    font.SetSize(c.size);
    EXPECT_EQ(font.Height(), c.height) << c.ppi << " ppi, " << c.size << " pt";
  }
  const Case heights[] = {{96, 20, -26}, {96, 20, -27}, {96, 8, -11}, {96, 9, -12}, {96, 22, -29}};
  for (const auto& c : heights) {
    screen->ppi = c.ppi;
    TFont font;
    font.SetHeight(c.height);
    EXPECT_EQ(font.Size(), c.size) << c.height;
  }
}

TEST_F(FontTest, MulDivRoundsHalvesAwayFromZeroAndAnswersOverflowWithMinusOne) {
  struct Case {
    int a, b, c, expected;
  };
  const Case cases[] = {
      {3, 1, 2, 2},
      {-3, 1, 2, -2},
      {3, 1, -2, -2},
      {5, 1, 4, 1},
      {-5, 1, 4, -1},
      {20, 96, 72, 27},
      {1, 1, 0, -1},
      // The product needs 64 bits; the result fits.
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {65536, 32767, 1, 2147418112},
      {INT_MAX, 1, 1, INT_MAX},
      {-INT_MAX, 1, 1, -INT_MAX},
      // The result does not fit: -1.
      {INT_MAX, 96, 72, -1},
      {INT_MIN, 96, 72, -1},
      {65536, 32768, 1, -1},
      {INT_MIN, -1, 1, -1},
      {INT_MIN, 1, -1, -1},
      {INT_MIN, 1, 1, -1},
      {INT_MAX, 2, 4, 1073741824},
      // 2147483647.5: rounding away from zero carries the result over the edge.
      {65535, 65537, 2, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
  }
}

// A size or height at the edge of 32 bits goes through the same multiply-divide: an
// overflow gives -1, so the height becomes 1, never a wrapped value.
TEST_F(FontTest, SizeAndHeightAtTheEdgeOf32Bits) {
  struct Case {
    bool setSize;
    int value, height, size;
  };
  const Case cases[] = {
      {true, INT_MAX, 1, -1},
      {true, INT_MIN, 1, -1},
      {true, 1610612735, -2147483647, 1610612735},
      {true, 1610612736, 1, -1},
      {false, INT_MIN, INT_MIN, 1610612736},
      {false, INT_MAX, INT_MAX, -1610612735},
  };
  for (const auto& c : cases) {
    TFont font;
    if (c.setSize) {
      font.SetSize(c.value);
    } else {
      font.SetHeight(c.value);
    }
    EXPECT_EQ(font.Height(), c.height) << (c.setSize ? "size " : "height ") << c.value;
    EXPECT_EQ(font.Size(), c.size) << (c.setSize ? "size " : "height ") << c.value;
  }
}

TEST_F(FontTest, AFaceKeepsThirtyOneCharactersAndAnEmptyOneChangesNothing) {
  TFont font;
  font.SetName("Times New Roman");
  font.SetName("");
  EXPECT_EQ(font.Name(), "Times New Roman");
  font.SetName(std::string(40, 'x'));
  EXPECT_EQ(font.Name(), std::string(31, 'x'));
}

TEST_F(FontTest, AFaceWithATwinIsDrawnInTheTwinAndKeepsItsName) {
  InstallFontSubstitutions();
  struct Case {
    const char* name;
    const char* drawnIn;
  };
  const Case cases[] = {{"Times New Roman", "Liberation Serif"},
                        {"MS Sans Serif", "Liberation Sans"},
                        {"Courier New", "Liberation Mono"},
                        {"Liberation Serif", "Liberation Serif"},
                        {"No Such Face", "No Such Face"}};
  for (const Case& c : cases) {
    TFont font;
    font.SetName(c.name);
    // Qt keeps its table of twins in lower case; faces match without regard to case.
    EXPECT_EQ(font.ToQFont().family().compare(QString::fromLatin1(c.drawnIn), Qt::CaseInsensitive),
              0)
        << c.name;
    // The font drawn is the one Qt would have found for the name itself.
    EXPECT_EQ(QFontInfo(font.ToQFont()).family(),
              QFontInfo(QFont(QString::fromLatin1(c.name))).family())
        << c.name;
    EXPECT_EQ(font.Name(), c.name);
  }
}

TEST_F(FontTest, BytesAreDecodedByTheCharacterSet) {
  struct Case {
    TFontCharset charset;
    std::string bytes;
    const char* text;
  };
  const Case cases[] = {
      {RUSSIAN_CHARSET, "\xcf\xf0\xe8\xec\xe5\xf0", "Пример"},
      {DEFAULT_CHARSET, "\xb8\xc0", "ёА"},
      {ANSI_CHARSET, "caf\xe9 \x80", "café €"},
      {OEM_CHARSET, "\x8f\xe0\xa8", "При"},
      {GREEK_CHARSET, "\xe1\xe2", "αβ"},
      // A byte the code page lacks shows as a replacement, and the rest follows.
      {RUSSIAN_CHARSET,
       "a\x98"
       "b",
       "a\xef\xbf\xbd"
       "b"},
      {RUSSIAN_CHARSET, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeCharset(c.bytes, c.charset), QString::fromUtf8(c.text)) << int(c.charset);
  }
}

TEST_F(FontTest, TypedTextIsEncodedIntoTheCharacterSet) {
  EXPECT_EQ(EncodeCharset(QString::fromUtf8("Пример"), RUSSIAN_CHARSET),
            "\xcf\xf0\xe8\xec\xe5\xf0");
  EXPECT_EQ(EncodeCharset(QString::fromUtf8("a€я"), ANSI_CHARSET), "a\x80?");
}

}  // namespace
}  // namespace velmora::kit
