// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading what was drawn: a widget rendered offscreen, and the pixels in it
// that differ from the background (the ink).

#include <QImage>
#include <QRect>
#include <QWidget>

namespace velmora::test {

// The widget and its children as they paint themselves, over `background`
// where nothing paints.
QImage Render(QWidget& widget, QColor background);

// The smallest rectangle holding every pixel of `area` whose colour is not
// `background`; empty when there is none.
QRect InkBounds(const QImage& image, const QRect& area, QRgb background);

// How many pixels of `area` have exactly the colour.
int CountColour(const QImage& image, const QRect& area, QRgb colour);

}  // namespace velmora::test
