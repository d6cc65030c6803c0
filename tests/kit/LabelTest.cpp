// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The label's drawing: rows centred and wrapped at spaces, "&" marks, tabs
// at their stops, bytes drawn in the font's character set, and a transparent
// label of fixed size that paints only its glyphs, inside itself. Each is
// checked in the layout the label paints with and in the pixels it paints.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

#include "kit/controls/Label.h"
#include "kit/controls/Panel.h"
#include "support/Harness.h"
#include "support/Ink.h"

namespace velmora::kit {
namespace {

using test::InkBounds;
using test::Render;

const QRgb kPaper = qRgb(255, 255, 255);
// Where the label lies in its panel, clear of the panel's bevel.
constexpr int kLeft = 10;
constexpr int kTop = 10;

class LabelTest : public velmora::test::AppFixture {
 protected:
  LabelTest() {
    panel.SetColor(clWhite);
    panel.SetFont(TFont("Arial", -20, clBlack));
    panel.resize(kLeft + 600, kTop + 200);
    label = new TLabel(&panel, "Label");
    label->SetAutoSize(false);
    label->SetBounds(kLeft, kTop, 400, 180);
    label->SetTransparent(true);
  }

  // A label of the display's kind: centred, wrapped, `width` wide.
  void Centred(int width, bool wordWrap = true) {
    label->SetBounds(kLeft, kTop, width, 180);
    label->SetAlignment(TAlignment::taCenter);
    label->SetWordWrap(wordWrap);
  }

  QImage Drawn() { return Render(panel, Qt::magenta); }

  // Sets a caption of window text.
  void SetText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    label->SetCaption(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.constData()),
                                         std::size_t(utf8.size())));
  }

  // The ink of one row of the layout.
  QRect RowInk(const QImage& image, const LabelRow& row, const LabelLayout& layout) const {
    return InkBounds(image, QRect(kLeft, kTop + row.y, label->Width(), layout.rowHeight), kPaper);
  }

  std::vector<QString> RowTexts() const {
    std::vector<QString> texts;
    for (const auto& row : label->Layout().rows) texts.push_back(row.text);
    return texts;
  }

  QFontMetrics Metrics() const { return QFontMetrics(label->Font().ToQFont()); }

  TPanel panel{nullptr, "Panel"};
  TLabel* label = nullptr;
};

TEST_F(LabelTest, CentredRowsHaveTheirInkMiddleAtTheLabelsMiddle) {
  struct Case {
    const char8_t* caption;
    int width;
    std::size_t rows;
  };
  const Case cases[] = {
      {u8"Hello", 400, 1},
      {u8"Пример", 301, 1},
      {u8"one two three four five six seven eight", 150, 3},
      {u8"a fairly long first row\nshort", 390, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(reinterpret_cast<const char*>(c.caption));
    Centred(c.width);
    label->SetCaption(std::u8string_view(c.caption));
    const LabelLayout layout = label->Layout();
    ASSERT_EQ(layout.rows.size(), c.rows);
    const QImage image = Drawn();
    for (const auto& row : layout.rows) {
      const QRect ink = RowInk(image, row, layout);
      ASSERT_FALSE(ink.isEmpty()) << row.text.toStdString();
      EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, kLeft + c.width / 2.0, 2.0)
          << row.text.toStdString();
    }
  }
}

TEST_F(LabelTest, WrappedRowsBreakAtSpacesAndAnOverWideWordIsBrokenNotLost) {
  const QFontMetrics metrics = Metrics();
  struct Case {
    QString caption;
    int width;
    std::vector<QString> rows;
  };
  const Case cases[] = {
      // "alpha beta" fits, "alpha beta gamma" does not.
      {"alpha beta gamma", metrics.horizontalAdvance("alpha beta") + 1, {"alpha beta", "gamma"}},
      // The spaces where a row breaks belong to neither row.
      {"alpha    beta", metrics.horizontalAdvance("alpha  "), {"alpha", "beta"}},
      // A row break of the text starts a row; an empty line is a row.
      {"one\r\ntwo\n\nthree\rfour", 400, {"one", "two", "", "three", "four"}},
      // One character wider than the label stays on its row.
      {"W W", 3, {"W", "W"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    Centred(c.width);
    SetText(c.caption);
    EXPECT_EQ(RowTexts(), c.rows);
  }

  // A word wider than the label goes on over as many rows as it needs, each
  // as full as the width allows, every letter drawn.
  const QString word = "Supercalifragilistic";
  const int width = metrics.horizontalAdvance("Supercal");
  Centred(width);
  label->SetCaption(std::u8string_view(u8"Supercalifragilistic"));
  const LabelLayout layout = label->Layout();
  QString joined;
  for (const auto& row : layout.rows) {
    EXPECT_LE(row.width, width) << row.text.toStdString();
    joined += row.text;
  }
  EXPECT_EQ(joined, word);
  ASSERT_GE(layout.rows.size(), 2u);
  EXPECT_EQ(layout.rows[0].text, "Supercal");
  const QImage image = Drawn();
  for (const auto& row : layout.rows)
    EXPECT_FALSE(RowInk(image, row, layout).isEmpty()) << row.text.toStdString();
}

TEST_F(LabelTest, ALongLineFillsEveryRowAsFullAsTheWidthAllows) {
  // Words of every length, as a long line of a text has, at widths from narrow to a screen's.
  QString line;
  for (int i = 0; line.size() < 4096; ++i) {
    line += QString(1 + (i * 7) % 13, QChar(u'a' + i % 26)) + " ";
  }
  const QFontMetrics metrics = Metrics();
  for (const int width : {90, 400, 1917}) {
    SCOPED_TRACE(width);
    Centred(width);
    // Tall enough for every row: rows below the label are not laid out.
    label->SetBounds(kLeft, kTop, width, 16000);
    SetText(line);
    const auto& rows = label->Layout().rows;
    ASSERT_GT(rows.size(), 1u);
    QString joined;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      EXPECT_LE(metrics.horizontalAdvance(rows[r].text), width) << r;
      EXPECT_EQ(rows[r].width, metrics.horizontalAdvance(rows[r].text)) << r;
      // The next row's first word would not have fitted on this one.
      if (r + 1 < rows.size()) {
        const QString next = rows[r + 1].text.section(u' ', 0, 0);
        EXPECT_GT(metrics.horizontalAdvance(rows[r].text + " " + next), width) << r;
      }
      joined += rows[r].text;
    }
    EXPECT_EQ(joined.remove(u' '), QString(line).remove(u' '));
  }
}

TEST_F(LabelTest, RowsAreLaidOutAsFarAsTheLabelReaches) {
  QString line;
  for (int i = 0; line.size() < 4096; ++i) line += QString(1 + i % 9, QChar(u'a' + i % 26)) + " ";
  Centred(400);
  label->SetBounds(kLeft, kTop, 400, 16000);
  SetText(line);
  const std::vector<QString> all = RowTexts();
  label->SetBounds(kLeft, kTop, 400, 180);
  const auto& rows = label->Layout().rows;
  ASSERT_GE(rows.size(), 2u);
  ASSERT_LT(rows.size(), all.size());
  // The rows the label shows, and one below it that says the text goes on.
  EXPECT_LT(rows[rows.size() - 2].y, 180);
  EXPECT_GE(rows.back().y, 180);
  EXPECT_EQ(RowTexts(),
            std::vector<QString>(all.begin(), all.begin() + std::ptrdiff_t(rows.size())));
  // Grown, the label lays out the rows it now reaches.
  label->SetBounds(kLeft, kTop, 400, 16000);
  EXPECT_EQ(RowTexts(), all);
}

TEST_F(LabelTest, APartOfTheLabelPaintsAsTheWholeDoesThere) {
  // Only the rows whose letters reach a part drawn again are drawn: the letters of the rows
  // above and below it that reach into it are there all the same.
  Centred(400);
  SetText(QString("Tight jumpy glyphs \u00c5\u00c9\u00d1 gjpqy bdfhk ").repeated(12));
  const QImage whole = Drawn();
  const int row = label->Layout().rowHeight;
  ASSERT_GE(label->Layout().rows.size(), 4u);
  for (const QRect part : {QRect(0, kTop + row / 3, 600, 4), QRect(0, kTop + row - 3, 600, 6),
                           QRect(40, kTop + 2 * row + row / 2, 300, row + 5)}) {
    SCOPED_TRACE(part.y());
    QImage drawn(whole.size(), QImage::Format_RGB32);
    drawn.fill(Qt::magenta);
    {
      QPainter painter(&drawn);
      panel.render(&painter, part.topLeft(), QRegion(part));
    }
    EXPECT_EQ(whole.copy(part), drawn.copy(part));
  }
}

// A caption whose "&" marks leave `shown`, with the characters at `underlined` underlined.
struct AmpersandCase {
  const char8_t* caption;
  const char8_t* shown;
  std::vector<qsizetype> underlined;
};

TEST_F(LabelTest, AmpersandsMarkTheCharacterToUnderline) {
  const AmpersandCase cases[] = {
      {u8"&File", u8"File", {0}},
      {u8"Save &As", u8"Save As", {5}},
      {u8"Fish && chips", u8"Fish & chips", {}},
      {u8"A&&B&c", u8"A&Bc", {3}},
      {u8"&&&x", u8"&x", {1}},
      // Nothing follows the last "&": there is nothing to underline, and it is drawn.
      {u8"Trailing &", u8"Trailing &", {}},
      {u8"&", u8"&", {}},
      {u8"&Закрыть", u8"Закрыть", {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(reinterpret_cast<const char*>(c.caption));
    label->SetCaption(std::u8string_view(c.caption));
    const LabelLayout layout = label->Layout();
    ASSERT_EQ(layout.rows.size(), 1u);
    EXPECT_EQ(layout.rows[0].text, FromU8(c.shown));
    EXPECT_EQ(layout.rows[0].underlined, c.underlined);

    // Drawn, the label shows the text as Qt draws it plainly, and an
    // underline only below the marked character.
    QImage plain(panel.size(), QImage::Format_RGB32);
    plain.fill(kPaper);
    {
      QPainter painter(&plain);
      painter.setFont(label->Font().ToQFont());
      painter.setPen(Qt::black);
      painter.drawText(QPoint(kLeft, kTop + layout.ascent), FromU8(c.shown));
    }
    const QImage drawn = Drawn();
    QRect difference;  // in the label's coordinates
    for (int y = 0; y < label->Height(); ++y) {
      for (int x = 0; x < label->Width(); ++x) {
        const QPoint at(kLeft + x, kTop + y);
        if (plain.pixel(at) != drawn.pixel(at)) difference |= QRect(x, y, 1, 1);
      }
    }
    if (c.underlined.empty()) {
      EXPECT_TRUE(difference.isEmpty()) << difference.x() << "," << difference.y();
    } else {
      const LabelSpan under = layout.rows[0].underlines.at(0);
      ASSERT_FALSE(difference.isEmpty());
      EXPECT_GE(difference.top(), layout.ascent) << "the underline lies below the baseline";
      EXPECT_LT(difference.bottom(), layout.rowHeight);
      EXPECT_GE(difference.left(), under.x);
      EXPECT_LE(difference.right(), under.x + under.width);
      const QString marked = FromU8(c.shown).mid(c.underlined[0], 1);
      EXPECT_GE(difference.width(), Metrics().horizontalAdvance(marked) - 2);
    }
  }
}

TEST_F(LabelTest, TabsGoToStopsEveryEightAverageCharactersFromTheRowsStart) {
  const QFontMetrics metrics = Metrics();
  const int stop = 8 * metrics.averageCharWidth();
  ASSERT_GT(stop, 0);
  struct Case {
    const char8_t* caption;
    int width;
    // Each row's pieces, as offsets from the row's start.
    std::vector<std::vector<std::pair<QString, int>>> rows;
  };
  const QString longRun = "0123456789012345";
  ASSERT_GT(metrics.horizontalAdvance(longRun), stop);
  ASSERT_LT(metrics.horizontalAdvance(longRun), 2 * stop);
  const Case cases[] = {
      {u8"A\tB", 400, {{{"A", 0}, {"B", stop}}}},
      {u8"\tB", 400, {{{"B", stop}}}},
      {u8"AB\t\tC", 400, {{{"AB", 0}, {"C", 2 * stop}}}},
      {u8"0123456789012345\tX", 600, {{{longRun, 0}, {"X", 2 * stop}}}},
      // The second row's tab counts from that row's start, not the line's.
      {u8"wide\twide more\tY",
       stop + metrics.horizontalAdvance("wide more"),
       {{{"wide", 0}, {"wide", stop}}, {{"more", 0}, {"Y", stop}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(reinterpret_cast<const char*>(c.caption));
    Centred(c.width);
    label->SetCaption(std::u8string_view(c.caption));
    const LabelLayout layout = label->Layout();
    EXPECT_EQ(layout.tabStop, stop);
    ASSERT_EQ(layout.rows.size(), c.rows.size());
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      const LabelRow& row = layout.rows[r];
      std::vector<std::pair<QString, int>> pieces;
      for (const auto& piece : row.pieces) pieces.emplace_back(piece.text, piece.x - row.x);
      EXPECT_EQ(pieces, c.rows[r]) << "row " << r;
    }
  }

  // Centred, "A\tB" reaches from A to a tab stop and B beyond it, centred as a whole.
  Centred(400);
  label->SetCaption(std::u8string_view(u8"A\tB"));
  const QRect ink = InkBounds(Drawn(), label->Widget().geometry(), kPaper);
  EXPECT_GE(ink.width(), stop);
  EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, kLeft + 200.0, 2.0);
}

TEST_F(LabelTest, BytesDrawAsCharactersOfTheFontsCharacterSet) {
  struct Case {
    const char* name;
    TFontCharset charset;
    unsigned char first, last;  // the bytes of the caption
    char16_t firstChar;         // the character of the first byte; the rest follow in order
  };
  // Windows-1251 has А … я at C0 … FF; Windows-1253 has α … ω at E1 … F9.
  const Case cases[] = {
      {"Cyrillic", RUSSIAN_CHARSET, 0xC0, 0xFF, u'\u0410'},
      {"Greek", GREEK_CHARSET, 0xE1, 0xF9, u'\u03B1'},
  };
  Centred(400);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFont font = label->Font();
    font.SetCharset(c.charset);
    panel.SetFont(font);
    std::string bytes;
    QString expected;
    for (int b = c.first; b <= c.last; ++b) {
      bytes += char(b);
      expected += QChar(char16_t(c.firstChar + (b - c.first)));
    }
    label->SetCaption(std::string_view(bytes));
    EXPECT_EQ(label->CaptionText(), expected);
    const QImage fromBytes = Drawn();
    SetText(expected);
    const QImage fromText = Drawn();
    EXPECT_TRUE(fromBytes == fromText);
    // The same bytes read as Latin-1 draw other glyphs: the comparison can tell.
    SetText(QString::fromLatin1(bytes));
    EXPECT_FALSE(Drawn() == fromText);
  }
}

TEST_F(LabelTest, ATransparentLabelPaintsOnlyItsGlyphsAndNothingOutsideItself) {
  panel.SetColor(clTeal);
  TFont font = label->Font();
  font.SetColor(clYellow);
  panel.SetFont(font);
  const QRect bounds(20, 50, 200, 60);
  label->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
  label->SetAlignment(TAlignment::taCenter);
  label->SetWordWrap(true);
  // A colour of its own, which a transparent label does not paint.
  label->SetColor(clRed);
  label->SetVisible(false);
  const QImage without = Drawn();
  label->SetVisible(true);
  label->SetCaption(
      std::u8string_view(u8"many words that wrap into more rows than the label has room for"));
  EXPECT_GT(label->Layout().rows.size() * std::size_t(label->Layout().rowHeight),
            std::size_t(bounds.height()));
  EXPECT_EQ(label->Widget().geometry(), bounds) << "the label keeps its size";
  const QImage with = Drawn();

  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      if (bounds.contains(x, y)) continue;
      ASSERT_EQ(with.pixel(x, y), without.pixel(x, y))
          << "painted outside the label at " << x << "," << y;
    }
  }
  const QRgb teal = ToQColor(clTeal).rgb();
  EXPECT_EQ(velmora::test::CountColour(with, bounds, ToQColor(clRed).rgb()), 0);
  const int background = velmora::test::CountColour(with, bounds, teal);
  const int glyphs = velmora::test::CountColour(with, bounds, ToQColor(clYellow).rgb());
  EXPECT_GT(background, bounds.width() * bounds.height() / 3);
  EXPECT_GT(glyphs, 50);
  // Glyphs reach the bottom rows: the row that runs past the edge is cut, not dropped.
  EXPECT_GE(InkBounds(with, bounds, teal).bottom(), bounds.bottom() - 2);
}

}  // namespace
}  // namespace velmora::kit
