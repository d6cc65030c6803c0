// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/pictures/Placement.h"

#include <cstdint>

namespace velmora::kit {

// Fits the longer side to the area first, then refits by the other side if that overflows. For
// example, 400×200 in 300×300 gives aspect 2, w 300, h 150, placed at (0, 75).
QRect PlacePicture(int pw, int ph, int cw, int ch) {
  if (pw == 0 || ph == 0) return QRect(0, 0, cw, ch);
  const double aspect = static_cast<double>(pw) / ph;
  int w = 0;
  int h = 0;
  if (pw > ph) {
    w = cw;
    h = static_cast<int>(cw / aspect);
    if (h > ch) {
      h = ch;
      w = static_cast<int>(ch * aspect);
    }
  } else {
    h = ch;
    w = static_cast<int>(ch * aspect);
    if (w > cw) {
      w = cw;
      h = static_cast<int>(cw / aspect);
    }
  }
  return QRect((cw - w) / 2, (ch - h) / 2, w, h);
}

int ScaledSide(int side, int eighths) {
  // Adding 7 before dividing rounds up: side 1001 at 3 eighths gives 3010 / 8 = 376. The product
  // is taken in 64 bits so that it cannot overflow int.
  return static_cast<int>((std::int64_t{side} * eighths + 7) / 8);
}

int ChooseScale(int pw, int ph, QSize area) {
  const QRect drawn = PlacePicture(pw, ph, area.width(), area.height());
  // Tries M upward from 1, so the first scale that covers is the smallest.
  for (int eighths = 1; eighths < 16; ++eighths) {
    if (ScaledSide(pw, eighths) >= drawn.width() && ScaledSide(ph, eighths) >= drawn.height()) {
      return eighths;
    }
  }
  return 16;
}

}  // namespace velmora::kit
