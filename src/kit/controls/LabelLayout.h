// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a label lays out its caption: the "&" marks taken out, the text broken
// into rows (at line breaks, and at spaces to fit the width when it wraps),
// each row placed by the alignment and its tabs expanded to tab stops. One
// layout serves the painting and whoever wants to know where the text goes.

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <limits>
#include <vector>

namespace velmora::kit {

enum class TAlignment { taLeftJustify, taCenter, taRightJustify };

// Tab stops lie every this many average character widths from a row's start.
constexpr int kTabStopChars = 8;

// The characters a caption draws, and which of them are underlined.
struct AcceleratedText {
  QString text;
  std::vector<qsizetype> underlined;  // indexes into text
};

// "&&" stands for one "&"; a single "&" is not drawn and underlines the
// character after it; a "&" with nothing after it is drawn as it is.
AcceleratedText TakeAccelerators(const QString& caption);

// A run of a row's characters between tabs, drawn from x.
struct LabelPiece {
  QString text;
  int x = 0;
};

// A horizontal stretch of the label, from x, width pixels wide.
struct LabelSpan {
  int x = 0;
  int width = 0;
};

struct LabelRow {
  QString text;  // the characters of the row, tabs included, without the "&" marks
  int x = 0;     // where the row starts, in the label's coordinates
  int y = 0;     // the row's top
  int width = 0;
  std::vector<LabelPiece> pieces;
  std::vector<qsizetype> underlined;  // indexes into text
  std::vector<LabelSpan> underlines;  // where the underlines go
};

struct LabelLayout {
  std::vector<LabelRow> rows;
  int rowHeight = 0;
  int ascent = 0;
  // The distance between tab stops; 0 when the caption holds no tab.
  int tabStop = 0;
  // The widest row by the rows' total height.
  QSize Extent() const;
  // How far letters may reach past their own row, above or below.
  int InkReach() const { return rowHeight / 2; }
};

// Lays the caption out for a label `width` pixels wide. Without word wrap,
// rows break only at line breaks (CR LF, CR or LF) and may be wider than
// the label; with it, a row ends at the last space that lets it fit, and a
// word wider than the label is broken where the width runs out. Of the rows that start at or
// below `seenHeight`, only the first is laid out.
LabelLayout LayOutLabel(const QString& caption, const QFont& font, int width, TAlignment alignment,
                        bool wordWrap, int seenHeight = std::numeric_limits<int>::max());

// Paints the rows that start above `height` with the painter's pen; those
// that run past it are cut off by the painter's clip. Given the part of the label `exposed`,
// where the painting is clipped to, only the rows whose letters can reach it are drawn.
void PaintLabel(QPainter& painter, const LabelLayout& layout, const QFont& font, int height,
                const QRect& exposed = QRect());

}  // namespace velmora::kit
