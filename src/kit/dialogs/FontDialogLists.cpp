// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/dialogs/FontDialogLists.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <string_view>

namespace velmora::kit {

namespace {

// Sizes in points the size list offers; any other can be typed.
constexpr int kListedSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// Rows of the style list, chosen so that bold adds 2 and italic adds 1.
const char* const kStyleNames[] = {QT_TRANSLATE_NOOP("FontDialogWindow", "Regular"),
                                   QT_TRANSLATE_NOOP("FontDialogWindow", "Italic"),
                                   QT_TRANSLATE_NOOP("FontDialogWindow", "Bold"),
                                   QT_TRANSLATE_NOOP("FontDialogWindow", "Bold Italic")};

// The names of the standard colours as the colour list shows them, in the order of
// kStandardColors; the words for the translations (the settings window's list keeps its names).
constexpr std::array<const char*, kStandardColors.size()> kColorNames = {
    QT_TRANSLATE_NOOP("FontDialogWindow", "Black"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Maroon"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Green"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Olive"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Navy"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Purple"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Teal"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Gray"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Silver"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Red"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Lime"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Yellow"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Blue"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Fuchsia"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "Aqua"),
    QT_TRANSLATE_NOOP("FontDialogWindow", "White")};
static_assert(
    [] {
      for (std::size_t row = 0; row < kStandardColors.size(); ++row) {
        if (std::string_view(kColorNames[row]) != kStandardColors[row].name) return false;
      }
      return true;
    }(),
    "the colour names follow kStandardColors");

// A word of the window's own (a row of a list), in the user's language.
QString Words(const char* source) {
  return QCoreApplication::translate("FontDialogWindow", source);
}

// The rows of a list, one for each of its words.
template <class Names>
QStringList WordsOf(const Names& names) {
  QStringList rows;
  for (const char* name : names) rows << Words(name);
  return rows;
}

}  // namespace

const std::vector<NamedScript>& FontDialogScripts() {
  // Each sample pairs Latin letters with letters of the script itself, so
  // the box shows whether the face carries that script.
  static const std::vector<NamedScript> scripts = {
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Western"), ANSI_CHARSET, "AaBbYyZz"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Cyrillic"), RUSSIAN_CHARSET, "AaBbБбФф"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Central European"), EASTEUROPE_CHARSET, "AaBbÁáÔô"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Greek"), GREEK_CHARSET, "AaBbΑαΒβ"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Turkish"), TURKISH_CHARSET, "AaBbĞğŞş"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Hebrew"), HEBREW_CHARSET, "AaBbאבגד"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Arabic"), ARABIC_CHARSET, "AaBbأبجد"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Baltic"), BALTIC_CHARSET, "AaBbĀāŪū"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Vietnamese"), VIETNAMESE_CHARSET, "AaBbƯưƠơ"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Thai"), THAI_CHARSET, "AaBbกขฃค"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "OEM/DOS"), OEM_CHARSET, "AaBb░▒▓█"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Symbol"), SYMBOL_CHARSET, "Symbol"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Japanese"), SHIFTJIS_CHARSET, "Aa亜あア"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Hangul"), HANGEUL_CHARSET, "Aa가나다"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Chinese Simplified"), GB2312_CHARSET, "AaBb微软中文"},
      {QT_TRANSLATE_NOOP("FontDialogWindow", "Chinese Traditional"), CHINESEBIG5_CHARSET,
       "AaBb中文字型"},
  };
  return scripts;
}

int StyleRow(bool bold, bool italic) {
  return (bold ? 2 : 0) + (italic ? 1 : 0);
}

QStringList StyleRows() {
  return WordsOf(kStyleNames);
}

QStringList SizeRows() {
  QStringList rows;
  for (int points : kListedSizes) rows << QString::number(points);
  return rows;
}

QStringList ColorRows() {
  return WordsOf(kColorNames);
}

QStringList ScriptRows() {
  QStringList rows;
  for (const NamedScript& script : FontDialogScripts()) rows << Words(script.name);
  return rows;
}

int ColorRow(TColor color) {
  const auto found = std::find_if(kStandardColors.begin(), kStandardColors.end(),
                                  [&](const NamedColor& named) { return named.value == color; });
  return found == kStandardColors.end() ? -1 : int(found - kStandardColors.begin());
}

int ScriptRow(TFontCharset charset) {
  const auto& scripts = FontDialogScripts();
  const auto found = std::find_if(scripts.begin(), scripts.end(), [&](const NamedScript& named) {
    return named.charset == charset;
  });
  return found == scripts.end() ? -1 : int(found - scripts.begin());
}

}  // namespace velmora::kit
