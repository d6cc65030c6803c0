// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Composes what a window shows into one image at its device pixels, as its
// painting would put it on the screen: the window's background, then every
// control in it, each over those below it.

#include <QImage>
#include <QObject>
#include <QRegion>
#include <QWidget>
#include <utility>
#include <vector>

namespace velmora::kit {

// The controls a frame shows otherwise than they are now: at the start of a flash, the frame
// that ends it shows the text that the hide tick will show and not the picture.
struct TFrameLook {
  std::vector<const QWidget*> shown;   // drawn, hidden as they are
  std::vector<const QWidget*> hidden;  // left out, visible as they are
};

// The frame of `window` (a top-level widget) at its size times `dpr`.
QImage ComposeFrame(const QWidget& window, qreal dpr, const TFrameLook& look = {});
// Draws again the part `area` (in the window's coordinates) of `frame`, a frame of `window`
// at its device pixels, as the window shows it now: what a change of a few controls costs.
void ComposeArea(QImage& frame, const QWidget& window, const QRegion& area,
                 const TFrameLook& look = {});

// While on, takes the place of Qt's painting of a window and its controls: what Qt would paint
// is only noted, in the window's coordinates, for a frame to draw it again. Composing a frame
// paints as ever.
class TRepaintLog final : public QObject {
 public:
  explicit TRepaintLog(QWidget& window);
  void SetOn(bool on) { on_ = on; }
  // What was to be painted since the last call. Qt repaints where a control came, went or
  // moved as where it changed.
  QRegion Take() { return std::exchange(area_, QRegion()); }
  // The same, left to be taken.
  const QRegion& Pending() const { return area_; }
  void Forget() { area_ = QRegion(); }
  // The paints in the scope of the returned object are the frame's own.
  struct Composing {
    explicit Composing(TRepaintLog& log) : log_(log), was_(std::exchange(log.composing_, true)) {}
    ~Composing() { log_.composing_ = was_; }
    Composing(const Composing&) = delete;
    Composing& operator=(const Composing&) = delete;

   private:
    TRepaintLog& log_;
    bool was_;
  };

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  QRegion area_;
  bool on_ = false;
  bool composing_ = false;
};

}  // namespace velmora::kit
