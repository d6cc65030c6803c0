// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/frames/FramePresenter.h"

#ifdef VELMORA_HAS_PRESENT
#include "kit/frames/XcbPresenter.h"
#endif

namespace velmora::kit {

std::unique_ptr<TFramePresenter> TFramePresenter::For(QWidget& window) {
#ifdef VELMORA_HAS_PRESENT
  // An empty result from Make falls through to the base presenter, whose methods do nothing and
  // leave the window to paint itself.
  if (auto presenter = XcbPresenter::Make(window)) return presenter;
#else
  (void)window;
#endif
  // Also the only choice in builds without VELMORA_HAS_PRESENT.
  return std::make_unique<TFramePresenter>();
}

}  // namespace velmora::kit
