// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of every kind, from the file to the glyphs: the kind the store finds, its lines, and
// what the label draws of them, against the same text laid out from its Unicode form.

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <string>
#include <vector>

#include "kit/controls/Label.h"
#include "kit/fields/Memo.h"
#include "kit/text/Font.h"
#include "store/text/TextStore.h"
#include "support/Harness.h"
#include "support/ReferenceText.h"

namespace velmora::kit {
namespace {

using store::TextKind;
using store::TextStore;
using namespace std::string_literals;

std::string Bytes(std::u8string_view text) {
  return test::Utf8Bytes(text);
}

std::string Utf16(std::u16string_view text, bool bigEndian) {
  return test::Utf16WithMark(text, bigEndian);
}

struct KindCase {
  const char* name;
  std::string raw;
  TextKind kind;
  std::vector<std::string> lines;  // the bytes the store hands out
  // What the label shows of each line with a Cyrillic font, in UTF-8; the lines themselves
  // when empty.
  std::vector<std::u8string> shown = {};
};

void PrintTo(const KindCase& c, std::ostream* out) {
  *out << c.name;
}

// 4097 characters, the 4096th of which is the last in full; 4096 bytes would end inside "—".
const std::string kLongStart = Bytes(u8"\u0436") + std::string(4093, 'a') + Bytes(u8"\u2014");
const std::string kLongUtf8 = kLongStart + Bytes(u8"\u0416x");

std::vector<KindCase> Cases() {
  return {
      {"Cp1251Cyrillic",
       "\xcf\xf0\xe8\xe2\xe5\xf2,\r\n\xec\xe8\xf0",
       TextKind::kEightBit,
       {"\xcf\xf0\xe8\xe2\xe5\xf2,", "\xec\xe8\xf0"},
       {u8"Привет,", u8"мир"}},
      {"Utf8Cyrillic",
       Bytes(u8"Привет,\nмир\n"),
       TextKind::kUtf8,
       {Bytes(u8"Привет,"), Bytes(u8"мир")}},
      {"Utf8CyrillicWithMark",
       "\xEF\xBB\xBF" + Bytes(u8"Привет,\r\nмир"),
       TextKind::kUtf8,
       {Bytes(u8"Привет,"), Bytes(u8"мир")}},
      {"MarkOnly", "\xEF\xBB\xBF", TextKind::kUtf8, {}},
      {"AsciiWithMark",
       "\xEF\xBB\xBF"
       "abc",
       TextKind::kUtf8,
       {"abc"}},
      {"Utf16LittleEndian",
       Utf16(u"Привет,\r\nмир \U0001F600", false),
       TextKind::kUtf8,
       {Bytes(u8"Привет,"), Bytes(u8"мир \U0001F600")}},
      {"Utf16BigEndian",
       Utf16(u"Привет,\nмир", true),
       TextKind::kUtf8,
       {Bytes(u8"Привет,"), Bytes(u8"мир")}},
      {"Utf16LoneSurrogatesAndOddByte",
       Utf16(u"a\xD800z\xDC00", false) + "\x41",
       TextKind::kUtf8,
       {Bytes(u8"a\uFFFDz\uFFFD\uFFFD")}},
      {"Utf16HighSurrogateAtTheEnd",
       Utf16(u"ab\xDBFF", true),
       TextKind::kUtf8,
       {Bytes(u8"ab\uFFFD")}},
      {"Utf16ZeroUnitEndsTheText",
       Utf16(u"ab\ncd", false) + "\0\0"s + Utf16(u"ef", false),
       TextKind::kUtf8,
       {"ab", "cd"}},
      {"PureAscii", "plain\ntext", TextKind::kEightBit, {"plain", "text"}},
      {"InvalidUtf8AfterAValidStart",
       Bytes(u8"Привет") + "\xcf\xf0\xe8",
       TextKind::kEightBit,
       {Bytes(u8"Привет") + "\xcf\xf0\xe8"},
       {u8"РџСЂРёРІРµС‚При"}},
      {"OverlongAndSurrogateFormsAreNotUtf8",
       "\xC0\xAF\xED\xA0\x80",
       TextKind::kEightBit,
       {"\xC0\xAF\xED\xA0\x80"},
       {u8"АЇн\u00A0Ђ"}},
      {"InvalidUtf8WithMarkIsMended",
       "\xEF\xBB\xBF"
       "a\xE2\x80z\xFF",
       TextKind::kUtf8,
       {Bytes(u8"a\uFFFDz\uFFFD")}},
      {"ZeroByteEndsTheTextBeforeTheDecision",
       Bytes(u8"Жук") + "\0\xff"s,
       TextKind::kUtf8,
       {Bytes(u8"Жук")}},
      {"CutAt4096CharactersInsideASequence",
       kLongUtf8 + "\r\nend",
       TextKind::kUtf8,
       {kLongStart + Bytes(u8"\u0416"), "end"}},
  };
}

class UnicodeTextTest : public testing::TestWithParam<KindCase> {
 protected:
  // The label's drawing of a caption, on white in black.
  static QImage Ink(TLabel& label) {
    label.SetColor(clWhite);
    return label.grab().toImage();
  }

  static TFont FontOf(TFontCharset charset) {
    return TFont("Liberation Serif", -14, clBlack, {}, charset);
  }
};

TEST_P(UnicodeTextTest, KindLinesAndGlyphs) {
  const KindCase& c = GetParam();
  const test::TempFolder folder;
  TextStore store;
  store.LoadFromFile(folder.Write("text.txt", c.raw));
  EXPECT_EQ(store.Kind(), c.kind);
  ASSERT_EQ(store.Count(), static_cast<int>(c.lines.size()));
  for (int i = 0; i < store.Count(); ++i) {
    EXPECT_EQ(store.Line(i), c.lines[static_cast<std::size_t>(i)]) << "line " << i;
  }

  // A UTF-8 text draws the same whatever the font's character set; an 8-bit one by it.
  for (const TFontCharset charset : {RUSSIAN_CHARSET, GREEK_CHARSET}) {
    if (c.kind == TextKind::kEightBit && charset != RUSSIAN_CHARSET) continue;
    for (int i = 0; i < store.Count(); ++i) {
      const auto line = static_cast<std::size_t>(i);
      const std::u8string unicode = c.shown.empty()
                                        ? std::u8string(c.lines[line].begin(), c.lines[line].end())
                                        : c.shown[line];
      TLabel drawn(nullptr, "Label1");
      drawn.SetFont(FontOf(charset));
      drawn.SetCaption(store.Line(i), store.Kind());
      TLabel reference(nullptr, "Label2");
      reference.SetFont(FontOf(charset));
      reference.SetCaption(std::u8string_view(unicode));
      EXPECT_EQ(drawn.CaptionText(), reference.CaptionText()) << "line " << i;
      EXPECT_EQ(Ink(drawn), Ink(reference)) << "line " << i << ", character set " << int(charset);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, UnicodeTextTest, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys typed into the hidden memo: in the code page of the font for an 8-bit text, in UTF-8
// for a UTF-8 one, where Backspace takes a whole character away.
TEST(UnicodeMemoTest, TypedKeysFollowTheKindOfTheText) {
  const auto type = [](TMemo& memo, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&memo, &press);
  };
  const test::TempFolder folder;
  TMemo memo(nullptr, "Memo1");
  memo.SetFont(TFont("Liberation Serif", -14, clBlack, {}, RUSSIAN_CHARSET));

  memo.Lines().LoadFromFile(folder.Write("cp1251.txt", "\xcf\xf0\xe8"));
  type(memo, Qt::Key_unknown, QStringLiteral("ж"));
  EXPECT_EQ(memo.Lines().Text(), "\xcf\xf0\xe8\xe6");
  type(memo, Qt::Key_Backspace);
  type(memo, Qt::Key_Backspace);
  EXPECT_EQ(memo.Lines().Text(), "\xcf\xf0");

  memo.Lines().LoadFromFile(folder.Write("utf8.txt", Bytes(u8"Пр")));
  type(memo, Qt::Key_unknown, QStringLiteral("ж"));
  type(memo, Qt::Key_unknown, QString::fromUtf8(u8"\U0001F600"));
  EXPECT_EQ(memo.Lines().Text(), Bytes(u8"Прж\U0001F600"));
  EXPECT_EQ(memo.LineText(0), QString::fromUtf8(u8"Прж\U0001F600"));
  type(memo, Qt::Key_Backspace);
  EXPECT_EQ(memo.Lines().Text(), Bytes(u8"Прж"));
  type(memo, Qt::Key_Backspace);
  type(memo, Qt::Key_Backspace);
  EXPECT_EQ(memo.Lines().Text(), Bytes(u8"П"));
  EXPECT_EQ(memo.Lines().Kind(), TextKind::kUtf8);
}

}  // namespace
}  // namespace velmora::kit
