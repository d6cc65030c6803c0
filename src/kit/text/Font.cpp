// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/text/Font.h"

#include <iconv.h>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "kit/forms/Application.h"

namespace velmora::kit {
namespace {

// The iconv name of the code page that carries each character set's 8-bit text.
const char* CodePageName(TFontCharset charset) {
  switch (charset) {
    case RUSSIAN_CHARSET:
    case DEFAULT_CHARSET:  // the system code page, which this program takes as Cyrillic
      return "CP1251";
    case ANSI_CHARSET:
      return "CP1252";
    case EASTEUROPE_CHARSET:
      return "CP1250";
    case GREEK_CHARSET:
      return "CP1253";
    case TURKISH_CHARSET:
      return "CP1254";
    case HEBREW_CHARSET:
      return "CP1255";
    case ARABIC_CHARSET:
      return "CP1256";
    case BALTIC_CHARSET:
      return "CP1257";
    case VIETNAMESE_CHARSET:
      return "CP1258";
    case THAI_CHARSET:
      return "IBM874";
    case OEM_CHARSET:
      return "CP866";
    case MAC_CHARSET:
      return "MACINTOSH";
    case SHIFTJIS_CHARSET:
      return "CP932";
    case GB2312_CHARSET:
      return "CP936";
    case HANGEUL_CHARSET:
      return "CP949";
    case CHINESEBIG5_CHARSET:
      return "CP950";
    case JOHAB_CHARSET:
      return "JOHAB";
    default:
      return "CP1252";
  }
}

// One converter a code page, opened on first use and kept for the program's life.
class Converter {
 public:
  explicit Converter(const char* codePage) : cd_(iconv_open("UTF-16LE", codePage)) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }

  QString Convert(std::string_view bytes) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    QString out;
    out.reserve(qsizetype(bytes.size()));
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char16_t buffer[1024];
    while (true) {
      char* outPtr = reinterpret_cast<char*>(buffer);
      std::size_t outLeft = sizeof buffer;
      const std::size_t rc =
          iconv(cd_, inLeft ? &in : nullptr, inLeft ? &inLeft : nullptr, &outPtr, &outLeft);
      out.append(reinterpret_cast<const QChar*>(buffer), qsizetype((sizeof buffer - outLeft) / 2));
      if (rc != std::size_t(-1)) {
        if (inLeft == 0) {
          // Flush what a stateful code page still holds (the combining ones).
          outPtr = reinterpret_cast<char*>(buffer);
          outLeft = sizeof buffer;
          iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
          out.append(reinterpret_cast<const QChar*>(buffer),
                     qsizetype((sizeof buffer - outLeft) / 2));
          break;
        }
        continue;
      }
      if (errno == E2BIG) continue;
      // A byte the code page lacks, or a sequence cut short: show it and go on.
      out.append(QChar(QChar::ReplacementCharacter));
      if (inLeft == 0) break;
      ++in;
      --inLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

class PrimaryScreenMetrics final : public ScreenMetrics {
 public:
  int PixelsPerInch() const override {
    // Logical, not device dots: the device pixel ratio is Qt's to apply, once, when drawing.
    if (auto* screen = QGuiApplication::primaryScreen())
      return qRound(screen->logicalDotsPerInchY());
    return 96;
  }
};

}  // namespace

std::unique_ptr<ScreenMetrics> MakePrimaryScreenMetrics() {
  return std::make_unique<PrimaryScreenMetrics>();
}

int ScreenPixelsPerInch() {
  return Application->Screen().PixelsPerInch();
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  long long quotient = product / c;
  const long long remainder = product % c;
  // Round halves away from zero.
  if (2 * std::llabs(remainder) >= std::llabs(static_cast<long long>(c))) {
    quotient += ((product < 0) != (c < 0)) ? -1 : 1;
  }
  // A result beyond 32 bits is an overflow, answered with -1 as the platform's own
  // multiply-divide does. The range is kept symmetric, so every result can be negated.
  constexpr long long kLimit = 2147483647;
  if (quotient > kLimit || quotient < -kLimit) return -1;
  return static_cast<int>(quotient);
}

TFont::TFont(std::string_view face, int height, TColor color, TFontStyles style,
             TFontCharset charset)
    : height_(height), color_(color), style_(style), charset_(charset) {
  SetName(face);
}

void TFont::SetName(std::string_view name) {
  if (name.empty()) return;
  name_ = std::string(name.substr(0, kMaxFaceLength));
}

int TFont::Size() const {
  return -MulDiv(height_, 72, ScreenPixelsPerInch());
}

int TFont::HeightOfSize(int points) {
  return -MulDiv(points, ScreenPixelsPerInch(), 72);
}

QFont TFont::ToQFont() const {
  // A face this system lacks but has a twin of is asked for by the twin's name: Qt would find
  // it all the same, after a failed match and a sort of fontconfig's fallbacks for each font.
  QString face = QString::fromLocal8Bit(name_.data(), qsizetype(name_.size()));
  if (const QStringList twins = QFont::substitutes(face); !twins.isEmpty()) face = twins.front();
  QFont font(face);
  font.setPixelSize(std::max(1, std::abs(height_)));
  font.setBold(style_.Contains(TFontStyle::fsBold));
  font.setItalic(style_.Contains(TFontStyle::fsItalic));
  font.setUnderline(style_.Contains(TFontStyle::fsUnderline));
  font.setStrikeOut(style_.Contains(TFontStyle::fsStrikeOut));
  // Text is drawn letter by letter from the font's own widths, as the classic desktop draws it,
  // without the ligatures and contextual forms of text shaping; scripts that need shaping to be
  // legible (Arabic, the Indic scripts and the like) are shaped all the same. Shaping a script
  // in a face for the first time compiles that face's rules for it, which was a good part of
  // what the settings window's first paint cost beyond a window of one label.
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

QString TFont::Decode(std::string_view bytes) const {
  return DecodeCharset(bytes, charset_);
}

QString DecodeCharset(std::string_view bytes, TFontCharset charset) {
  static std::map<std::string, std::unique_ptr<Converter>> converters;
  const char* page = CodePageName(charset);
  auto& converter = converters[page];
  if (!converter) converter = std::make_unique<Converter>(page);
  return converter->Convert(bytes);
}

void InstallFontSubstitutions() {
  // The faces the program names, mapped to the metric twins this system ships.
  QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
  QFont::insertSubstitution("Arial", "Liberation Sans");
  QFont::insertSubstitution("Times New Roman", "Liberation Serif");
  QFont::insertSubstitution("Courier New", "Liberation Mono");
}

}  // namespace velmora::kit

namespace velmora::kit {

std::string EncodeCharset(const QString& text, TFontCharset charset) {
  const std::string target = std::string(CodePageName(charset));
  iconv_t cd = iconv_open(target.c_str(), "UTF-32LE");
  std::string out;
  if (cd == reinterpret_cast<iconv_t>(-1)) return text.toLatin1().toStdString();
  for (char32_t c : text.toUcs4()) {
    char in[4];
    std::memcpy(in, &c, 4);
    char* inPtr = in;
    std::size_t inLeft = 4;
    char buffer[8];
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1)) {
      out += '?';
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    } else {
      out.append(buffer, sizeof buffer - outLeft);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace velmora::kit
