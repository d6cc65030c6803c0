// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/controls/LabelLayout.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace velmora::kit {
namespace {

// Widths of text in one font, with tabs taken to the next tab stop counted
// from the start of the text, which is always a row's start.
class Measure {
 public:
  // The average width asks the font for a table of its own, which costs as much as loading the
  // font; a text without tabs needs no tab stop and does without it.
  Measure(const QFont& font, bool hasTabs)
      : metrics_(font),
        exact_(font),
        tabStop_(hasTabs ? std::max(1, kTabStopChars * metrics_.averageCharWidth()) : 0) {}

  const QFontMetrics& Metrics() const { return metrics_; }
  // Widths in fractions of a pixel, which add up over the words of a row without rounding.
  qreal FineWidth(QStringView text) const { return exact_.horizontalAdvance(text.toString()); }
  // The width of the character at `i` on its own, a surrogate pair counting as one; asked of
  // the font once a character.
  qreal CharWidth(QStringView text, qsizetype i) const {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size()) return FineWidth(text.mid(i, 2));
    if (c.unicode() < kCommon) {
      qreal& width = common_[c.unicode()];
      if (std::isnan(width)) width = exact_.horizontalAdvance(c);
      return width;
    }
    const auto [at, added] = others_.try_emplace(c.unicode(), 0);
    if (added) at->second = exact_.horizontalAdvance(c);
    return at->second;
  }
  int TabStop() const { return tabStop_; }

  int Width(QStringView text) const { return Pieces(text, nullptr); }

  // Lays the runs between tabs out from 0; returns where the text ends.
  int Pieces(QStringView text, std::vector<LabelPiece>* pieces) const {
    int x = 0;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] != u'\t') continue;
      if (i > runStart) {
        const QString run = text.mid(runStart, i - runStart).toString();
        if (pieces) pieces->push_back({run, x});
        x += metrics_.horizontalAdvance(run);
      }
      if (i < text.size()) x = (x / tabStop_ + 1) * tabStop_;
      runStart = i + 1;
    }
    return x;
  }

 private:
  // Latin, Greek, Cyrillic and the like.
  static constexpr char16_t kCommon = 0x800;
  QFontMetrics metrics_;
  QFontMetricsF exact_;
  int tabStop_;
  mutable std::array<qreal, kCommon> common_ = MakeUnknown();
  mutable std::unordered_map<char16_t, qreal> others_;

  static std::array<qreal, kCommon> MakeUnknown() {
    std::array<qreal, kCommon> widths{};
    widths.fill(std::numeric_limits<qreal>::quiet_NaN());
    return widths;
  }
};

// Where a row that starts at `start` of a line ends, and where the next one
// starts.
struct Break {
  qsizetype end;
  qsizetype next;
  int width = -1;  // the row's width, when it was measured on the way
};

// Where rows of a line may end (after a word, before a space or at the line's end), and the
// width of the line up to each, estimated once for all the rows of the line from the widths of
// its characters. A row's width is estimated from these; the row's own measurement decides.
class WordEnds {
 public:
  WordEnds(QStringView line, const Measure& measure) {
    // Tab stops count from a row's start: a line with a tab is measured row by row.
    if (line.contains(u'\t')) return;
    qreal sum = 0;
    for (qsizetype k = 0; k < line.size(); ++k) {
      if (k > 0 && line[k] == u' ' && line[k - 1] != u' ') {
        ends_.push_back(k);
        sums_.push_back(sum);
      }
      sum += measure.CharWidth(line, k);
      if (line[k].isHighSurrogate() && k + 1 < line.size()) ++k;
    }
    ends_.push_back(line.size());
    sums_.push_back(sum);
    usable_ = true;
  }
  bool Usable() const { return usable_; }
  const std::vector<qsizetype>& Ends() const { return ends_; }
  // The estimated width from word end i to word end j.
  qreal Between(std::size_t i, std::size_t j) const { return sums_[j] - sums_[i]; }

 private:
  bool usable_ = false;
  std::vector<qsizetype> ends_;
  std::vector<qreal> sums_;
};

// A row takes as many whole words as fit; the spaces where it breaks belong
// to neither row. A first word wider than the label is broken between two
// characters, keeping at least one on the row.
Break NextBreak(QStringView line, qsizetype start, int width, const Measure& measure,
                const WordEnds& words) {
  const qsizetype n = line.size();
  if (start >= n) return {n, n};
  qsizetype fits = -1;
  qsizetype firstWordEnd = n;
  // The widths of the row up to the last two ends measured: the row is the shorter of them
  // most often, and is not measured again.
  std::array<std::pair<qsizetype, int>, 2> measured{{{-1, -1}, {-1, -1}}};
  const auto wider = [&](qsizetype k) {
    const int w = measure.Width(line.mid(start, k - start));
    measured = {measured[1], {k, w}};
    return w > width;
  };
  const auto measuredWidth = [&](qsizetype end) {
    for (const auto& [at, w] : measured) {
      if (at == end) return w;
    }
    return -1;
  };
  if (words.Usable()) {
    // The last word end whose row fits, found by the estimate and settled by measuring.
    const auto& ends = words.Ends();
    const auto first =
        std::size_t(std::upper_bound(ends.begin(), ends.end(), start) - ends.begin());
    const qreal firstWidth = measure.FineWidth(line.mid(start, ends[first] - start));
    std::size_t last = first;
    while (last + 1 < ends.size() && firstWidth + words.Between(first, last + 1) <= width) ++last;
    std::ptrdiff_t j = std::ptrdiff_t(last);
    while (j >= std::ptrdiff_t(first) && wider(ends[std::size_t(j)])) --j;
    while (j + 1 < std::ptrdiff_t(ends.size()) && !wider(ends[std::size_t(j + 1)])) ++j;
    if (j >= std::ptrdiff_t(first)) {
      fits = ends[std::size_t(j)];
    } else {
      firstWordEnd = ends[first];
    }
  } else {
    for (qsizetype k = start + 1; k <= n; ++k) {
      const bool wordEnd = k == n || (line[k] == u' ' && line[k - 1] != u' ');
      if (!wordEnd) continue;
      if (wider(k)) {
        firstWordEnd = k;
        break;
      }
      fits = k;
    }
  }
  const auto afterSpaces = [&](qsizetype end) {
    qsizetype next = end;
    while (next < n && line[next] == u' ') ++next;
    return Break{end, next, measuredWidth(end)};
  };
  if (fits >= 0) return afterSpaces(fits);
  const QString word = line.mid(start, firstWordEnd - start).toString();
  std::vector<qsizetype> bounds;  // between two characters of the word
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
  for (qsizetype b = graphemes.toNextBoundary(); b > 0 && b < word.size();
       b = graphemes.toNextBoundary()) {
    bounds.push_back(b);
  }
  if (bounds.empty()) return afterSpaces(firstWordEnd);  // one character, however wide
  // Widths grow with the length, so the last bound that fits is found by halving, between
  // bounds found by doubling from the start: a word of thousands of letters is measured in
  // pieces not much longer than the row.
  const auto fitsUpTo = [&](qsizetype b) {
    return measure.Width(QStringView(word).left(b)) <= width;
  };
  std::size_t high = 2;
  while (high < bounds.size() && fitsUpTo(bounds[high])) high *= 2;
  const auto past = std::partition_point(
      bounds.begin() + std::ptrdiff_t(std::max<std::size_t>(1, high / 2)),
      bounds.begin() + std::ptrdiff_t(std::min(high, bounds.size())), fitsUpTo);
  const qsizetype end = *(past - 1);
  return {start + end, start + end};
}

int RowLeft(int width, int rowWidth, TAlignment alignment) {
  switch (alignment) {
    case TAlignment::taCenter:
      return (width - rowWidth) / 2;
    case TAlignment::taRightJustify:
      return width - rowWidth;
    case TAlignment::taLeftJustify:
      break;
  }
  return 0;
}

// The length of the character at `i`, a surrogate pair counting as one.
qsizetype CharLength(const QString& text, qsizetype i) {
  return text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
}

// `known` is the row's width when it has been measured, else -1.
LabelRow MakeRow(const QString& text, qsizetype from, qsizetype to,
                 const std::vector<qsizetype>& marks, int y, int width, TAlignment alignment,
                 const Measure& measure, int known) {
  LabelRow row;
  row.text = text.mid(from, to - from);
  row.y = y;
  if (known >= 0 && !row.text.contains(u'\t')) {
    if (!row.text.isEmpty()) row.pieces.push_back({row.text, 0});
    row.width = known;
  } else {
    row.width = measure.Pieces(row.text, &row.pieces);
  }
  row.x = RowLeft(width, row.width, alignment);
  for (auto& piece : row.pieces) piece.x += row.x;
  for (qsizetype mark : marks) {
    if (mark < from || mark >= to || text[mark] == u'\t') continue;
    const qsizetype i = mark - from;
    row.underlined.push_back(i);
    const int x = row.x + measure.Width(QStringView(row.text).left(i));
    row.underlines.push_back(
        {x, measure.Metrics().horizontalAdvance(row.text.mid(i, CharLength(row.text, i)))});
  }
  return row;
}

}  // namespace

AcceleratedText TakeAccelerators(const QString& caption) {
  AcceleratedText result;
  result.text.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != u'&') result.underlined.push_back(result.text.size());
    }
    result.text += caption[i];
  }
  return result;
}

QSize LabelLayout::Extent() const {
  int widest = 0;
  for (const auto& row : rows) widest = std::max(widest, row.width);
  return {widest, int(rows.size()) * rowHeight};
}

LabelLayout LayOutLabel(const QString& caption, const QFont& font, int width, TAlignment alignment,
                        bool wordWrap, int seenHeight) {
  const Measure measure(font, caption.contains(QLatin1Char('\t')));
  LabelLayout layout;
  layout.rowHeight = measure.Metrics().height();
  layout.ascent = measure.Metrics().ascent();
  layout.tabStop = measure.TabStop();
  const AcceleratedText accelerated = TakeAccelerators(caption);
  const QString& text = accelerated.text;
  qsizetype lineStart = 0;
  while (true) {
    // A line runs to the next CR LF, CR or LF.
    qsizetype lineEnd = lineStart;
    while (lineEnd < text.size() && text[lineEnd] != u'\r' && text[lineEnd] != u'\n') ++lineEnd;
    const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
    qsizetype start = 0;
    const WordEnds words = wordWrap ? WordEnds(line, measure) : WordEnds(QStringView(), measure);
    do {
      const Break at = wordWrap ? NextBreak(line, start, width, measure, words)
                                : Break{line.size(), line.size()};
      const int y = int(layout.rows.size()) * layout.rowHeight;
      layout.rows.push_back(MakeRow(text, lineStart + start, lineStart + at.end,
                                    accelerated.underlined, y, width, alignment, measure,
                                    at.width));
      // Past the height seen, one row says that the text goes on.
      if (y >= seenHeight) return layout;
      start = at.next;
    } while (start < line.size());
    if (lineEnd >= text.size()) break;
    lineStart =
        lineEnd +
        (text[lineEnd] == u'\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == u'\n' ? 2 : 1);
  }
  return layout;
}

void PaintLabel(QPainter& painter, const LabelLayout& layout, const QFont& font, int height,
                const QRect& exposed) {
  const QFontMetrics metrics(font);
  const int underlineTop = layout.ascent + metrics.underlinePos();
  const int underlineHeight = std::max(1, metrics.lineWidth());
  const int reach = layout.InkReach();
  for (const auto& row : layout.rows) {
    if (row.y >= height) break;
    if (exposed.isValid() &&
        (row.y + layout.rowHeight + reach <= exposed.top() || row.y - reach > exposed.bottom())) {
      continue;
    }
    for (const auto& piece : row.pieces) {
      painter.drawText(QPoint(piece.x, row.y + layout.ascent), piece.text);
    }
    for (const auto& span : row.underlines) {
      painter.fillRect(QRect(span.x, row.y + underlineTop, span.width, underlineHeight),
                       painter.pen().color());
    }
  }
}

}  // namespace velmora::kit
