// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a window reaches the screen. Where the X server can present whole
// frames (the xcb platform, with the Present extension), everything the
// window shows is composed into frame images and handed to the server for
// target frames, so that a change lands on a frame and a flash lasts whole
// frames; elsewhere the window paints itself, as any other. The choice is
// made once, when the presenter is made.

#include <QWidget>
#include <cstdint>
#include <memory>

#include "kit/frames/Composer.h"

namespace velmora::kit {

// The presenter of a window that paints itself: it does nothing.
class TFramePresenter {
 public:
  virtual ~TFramePresenter() = default;
  TFramePresenter() = default;
  TFramePresenter(const TFramePresenter&) = delete;
  TFramePresenter& operator=(const TFramePresenter&) = delete;

  // The presenter for `window` (a top-level widget): in frames where the platform can, else
  // one that leaves the window to paint itself.
  static std::unique_ptr<TFramePresenter> For(QWidget& window);

  // Whether the window is presented in frames.
  virtual bool InFrames() const { return false; }
  // Shows the window's look as it is now from the next frame on. Any change of the window's
  // controls asks for this by itself; a caller says it where the moment matters.
  virtual void ShowFromNextFrame() {}
  // The look as it is now is a flash of `ticks` ticks of `tickUs`: shown from the first frame
  // that can still be met, for as many whole frames as come nearest, then `after` (the
  // window's controls as they will be when the flash ends) from the frame after.
  virtual void Flash(int ticks, std::int64_t tickUs, const TFrameLook& after) {
    (void)ticks, (void)tickUs, (void)after;
  }
  // The window's controls show again what they show on the screen: the flash is over.
  virtual void FlashEnded() {}
  // The frames of the run that came late (see FrameLedger).
  virtual int LateFrames() const { return 0; }
};

}  // namespace velmora::kit
