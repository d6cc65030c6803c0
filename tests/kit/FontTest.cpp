// Font values: size and height tied by the screen's pixels per inch, the
// face rules, and bytes decoded by the character set.

#include <gtest/gtest.h>

#include "kit/Font.h"

namespace velmora::kit {
namespace {

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { SetScreenPixelsPerInch(96); }
  void TearDown() override { SetScreenPixelsPerInch(0); }
};

TEST_F(FontTest, SizeAndHeightDescribeOneValue) {
  struct Case {
    int ppi, size, height;
  };
  // Setting the size gives the height; reading the size back may round.
  const Case sizes[] = {{96, 20, -27}, {96, 11, -15}, {96, 8, -11}, {96, 10, -13},
                        {120, 20, -33}, {144, 20, -40}, {96, 0, 0},  {96, -20, 27}};
  for (const auto& c : sizes) {
    SetScreenPixelsPerInch(c.ppi);
    TFont font;
    font.SetSize(c.size);
    EXPECT_EQ(font.Height(), c.height) << c.ppi << " ppi, " << c.size << " pt";
  }
  const Case heights[] = {{96, 20, -26}, {96, 20, -27}, {96, 8, -11}, {96, 9, -12}, {96, 22, -29}};
  for (const auto& c : heights) {
    SetScreenPixelsPerInch(c.ppi);
    TFont font;
    font.SetHeight(c.height);
    EXPECT_EQ(font.Size(), c.size) << c.height;
  }
}

TEST_F(FontTest, MulDivRoundsHalvesAwayFromZero) {
  EXPECT_EQ(MulDiv(3, 1, 2), 2);
  EXPECT_EQ(MulDiv(-3, 1, 2), -2);
  EXPECT_EQ(MulDiv(5, 1, 4), 1);
  EXPECT_EQ(MulDiv(-5, 1, 4), -1);
  EXPECT_EQ(MulDiv(20, 96, 72), 27);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST_F(FontTest, AFaceKeepsThirtyOneCharactersAndAnEmptyOneChangesNothing) {
  TFont font;
  font.SetName("Times New Roman");
  font.SetName("");
  EXPECT_EQ(font.Name(), "Times New Roman");
  font.SetName(std::string(40, 'x'));
  EXPECT_EQ(font.Name(), std::string(31, 'x'));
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
      {RUSSIAN_CHARSET, "a\x98" "b", "a\xef\xbf\xbd" "b"},
      {RUSSIAN_CHARSET, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeCharset(c.bytes, c.charset), QString::fromUtf8(c.text)) << int(c.charset);
  }
}

TEST_F(FontTest, TypedTextIsEncodedIntoTheCharacterSet) {
  EXPECT_EQ(EncodeCharset(QString::fromUtf8("Пример"), RUSSIAN_CHARSET), "\xcf\xf0\xe8\xec\xe5\xf0");
  EXPECT_EQ(EncodeCharset(QString::fromUtf8("a€я"), ANSI_CHARSET), "a\x80?");
}

}  // namespace
}  // namespace velmora::kit
