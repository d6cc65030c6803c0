// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The points where the program meets the user, the screen and the clock: the
// random draw, the error report's box, the dialogs and the screen's
// resolution. The program uses the real ones; tests install scripted ones
// through the application object.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "kit/text/Color.h"

namespace velmora::kit {

class TOpenDialog;
class TFontDialog;

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A whole number drawn uniformly from 0 … n − 1 (0 when n < 1).
  virtual int Draw(int n) = 0;
};

// The button the user dismissed the error report's box with.
enum class ReportButton { Ok, Alternative };

// Shows the error report's box, modal to the whole program and above its windows. Open does not
// wait: the box stays up while the event loop goes on, and `closed` runs with the button the
// user dismissed it with. A non-empty `alternative` is the caption of a second button beside OK.
class ReportPresenter {
 public:
  virtual ~ReportPresenter() = default;
  virtual void Open(const QString& title, const QString& text, const QString& alternative,
                    std::function<void(ReportButton)> closed) = 0;
  // The open box's message came again; `repeats` counts the times since it opened.
  virtual void SetRepeats(int repeats) = 0;
};

// Runs the modal dialogs. Each returns whether the user confirmed.
class DialogDriver {
 public:
  virtual ~DialogDriver() = default;
  virtual bool ExecuteOpen(TOpenDialog& dialog) = 0;
  virtual bool ExecuteFont(TFontDialog& dialog) = 0;
  // The colour dialog, starting from `initial`; nothing when cancelled.
  virtual std::optional<TColor> ExecuteColor(TColor initial) = 0;
};

// The screen's pixels per inch, which ties a font's size to its height
// (ScreenPixelsPerInch in kit/text/Font.h tells which resolution that is).
class ScreenMetrics {
 public:
  virtual ~ScreenMetrics() = default;
  virtual int PixelsPerInch() const = 0;
};

std::unique_ptr<RandomSource> MakeClockSeededRandom();
std::unique_ptr<ReportPresenter> MakeMessageBoxPresenter();
std::unique_ptr<DialogDriver> MakeQtDialogDriver();
std::unique_ptr<ScreenMetrics> MakePrimaryScreenMetrics();

}  // namespace velmora::kit
