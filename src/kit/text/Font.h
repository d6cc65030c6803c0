// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A font description as the program keeps it: face, height in pixels, size in
// points tied to the height by the screen's pixels per inch, colour, style and
// character set.

#include <QFont>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/forms/FlagSet.h"
#include "kit/text/Color.h"

namespace velmora::kit {

enum class TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

using TFontStyles = FlagSet<TFontStyle>;

// Character sets by their customary numbers.
using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;
constexpr TFontCharset HANGEUL_CHARSET = 129;
constexpr TFontCharset GB2312_CHARSET = 134;
constexpr TFontCharset CHINESEBIG5_CHARSET = 136;
constexpr TFontCharset OEM_CHARSET = 255;
constexpr TFontCharset JOHAB_CHARSET = 130;
constexpr TFontCharset HEBREW_CHARSET = 177;
constexpr TFontCharset ARABIC_CHARSET = 178;
constexpr TFontCharset GREEK_CHARSET = 161;
constexpr TFontCharset TURKISH_CHARSET = 162;
constexpr TFontCharset VIETNAMESE_CHARSET = 163;
constexpr TFontCharset THAI_CHARSET = 222;
constexpr TFontCharset EASTEUROPE_CHARSET = 238;
constexpr TFontCharset RUSSIAN_CHARSET = 204;
constexpr TFontCharset MAC_CHARSET = 77;
constexpr TFontCharset BALTIC_CHARSET = 186;

// The screen's pixels per inch, which ties a font's size to its height.
//
// Heights, like every size and place of the windows, are counted in the logical pixels Qt lays
// windows out in, and this is the screen's logical resolution to match: on a desktop of 144 or
// 192 dots per inch Qt draws each logical pixel as 1.5 or 2 device pixels, and this stays 96.
// Size 20 is height -27 there too, drawn about 40 or 54 device pixels tall, and a settings file
// reads back the same font on every screen it is moved to.
//
// It is the application object's screen seam; tests fix it there.
int ScreenPixelsPerInch();

// a × b ÷ c rounded to the nearest whole number, halves away from zero; -1 when
// c is 0 or the result lies beyond ±2147483647.
int MulDiv(int a, int b, int c);

class TFont {
 public:
  TFont() = default;
  // A font with every property given, as a window's form describes it.
  TFont(std::string_view face, int height, TColor color, TFontStyles style = {},
        TFontCharset charset = DEFAULT_CHARSET);

  // Longest face name a font keeps.
  static constexpr std::size_t kMaxFaceLength = 31;

  const std::string& Name() const { return name_; }
  // Keeps the first 31 characters; an empty name leaves the face as it was.
  void SetName(std::string_view name);
  int Height() const { return height_; }
  void SetHeight(int height) { height_ = height; }
  int Size() const;
  void SetSize(int points) { height_ = HeightOfSize(points); }
  // The height, in pixels of this screen, of a font `points` points in size.
  static int HeightOfSize(int points);
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style) { style_ = style; }
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset charset) { charset_ = charset; }

  bool operator==(const TFont&) const = default;

  // The Qt font to draw with; faces this machine lacks go to their metric twins.
  QFont ToQFont() const;
  // Decodes bytes as characters of this font's character set.
  QString Decode(std::string_view bytes) const;

 private:
  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_;
  TFontCharset charset_ = DEFAULT_CHARSET;
};

// Registers the face substitutions (done once by the application object).
void InstallFontSubstitutions();

// Decodes 8-bit text in the code page of `charset`; bytes the code page lacks
// show as the replacement character.
QString DecodeCharset(std::string_view bytes, TFontCharset charset);

}  // namespace velmora::kit

namespace velmora::kit {
// Encodes text typed by the user into the code page of `charset`; characters
// it lacks become "?".
std::string EncodeCharset(const QString& text, TFontCharset charset);
}  // namespace velmora::kit
