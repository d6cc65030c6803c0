// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Composes what a window shows into one image at its device pixels, as its
// painting would put it on the screen: the window's background, then every
// control in it, each over those below it.

#include <QImage>
#include <QWidget>
#include <vector>

namespace velmora::kit {

// The controls a frame shows otherwise than they are now: at the start of a flash, the frame
// that ends it shows the text that the hide tick will show and not the picture.
struct TFrameLook {
  std::vector<const QWidget*> shown;   // drawn, hidden as they are
  std::vector<const QWidget*> hidden;  // left out, visible as they are
};

// The frame of `window` (a top-level widget) at its size times `dpr`, leaving out `skip`.
QImage ComposeFrame(const QWidget& window, qreal dpr, const TFrameLook& look = {},
                    const QWidget* skip = nullptr);

}  // namespace velmora::kit
