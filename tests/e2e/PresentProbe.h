// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An X client of its own that watches the frames presented into a window: it
// asks the server for the Present completions of the window and of every
// window inside it, and reads a rectangle of the screen as each arrives.

#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/X11Session.h"

namespace velmora::e2e {

class PresentProbe {
 public:
  struct Completion {
    std::uint32_t window = 0;
    std::uint32_t serial = 0;
    std::uint64_t msc = 0;
    std::uint64_t ust = 0;
    bool skipped = false;  // replaced before it could be shown
    bool pixmap = true;    // a present of a pixmap, not a question for the frame counter
    QImage patch;          // the screen's rectangle, read as the completion arrived
  };

  // Watches `window` and its descendants on `display`; `patch` is the rectangle of the
  // screen read at each completion of a pixmap that was shown. Nothing when it cannot.
  static std::unique_ptr<PresentProbe> Watch(const std::string& display, WindowId window,
                                             const QRect& patch, std::string& problem);
  ~PresentProbe();
  PresentProbe(const PresentProbe&) = delete;
  PresentProbe& operator=(const PresentProbe&) = delete;

  // The completions so far, oldest first.
  std::vector<Completion> Completions() const;
  // The times (µs, on the server's clock) at which the probe, reading the rectangle between
  // completions, saw it change while no present had completed in the 40 ms before: something
  // else drew into the window.
  std::vector<std::uint64_t> ForeignChanges() const;
  // Polls until `done` holds for the completions so far, or the timeout passes.
  bool WaitFor(const std::function<bool(const std::vector<Completion>&)>& done,
               milliseconds timeout);

 private:
  struct State;
  explicit PresentProbe(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The flashes the completions showed, in order, each as the frames its picture stayed on the
// screen: from the first shown frame whose patch `showsPicture` tells a picture by, to the
// first shown after it that is not.
std::vector<int> FlashLengths(const std::vector<PresentProbe::Completion>& completions,
                              const std::function<bool(const QImage&)>& showsPicture);

}  // namespace velmora::e2e
