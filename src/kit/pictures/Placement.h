// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a picture is drawn in an area: scaled to fit, its proportions kept, and
// centred; and the DCT scale whose decode still covers that place.

#include <QRect>
#include <QSize>

namespace velmora::kit {

// Where a pw × ph picture is drawn in a cw × ch area: scaled, up or down, to
// the largest size that keeps its proportions, and centred; stretched over the
// whole area when a side of the picture is 0.
QRect PlacePicture(int pw, int ph, int cw, int ch);

// One side of a picture decoded at scale eighths / 8, rounded up as libjpeg does.
int ScaledSide(int side, int eighths);

// The smallest DCT scale M / 8 (M in 1 … 16) whose output still covers the
// rectangle in which a pw × ph picture is drawn on `area`; 16 when none does.
int ChooseScale(int pw, int ph, QSize area);

}  // namespace velmora::kit
