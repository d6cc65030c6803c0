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
#include <functional>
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
// The same, drawn over `frame`, an image at the window's device pixels.
void ComposeFrameOn(QImage& frame, const QWidget& window, const TFrameLook& look = {});
// Draws again the part `area` (in the window's coordinates) of `frame`, a frame of `window`
// at its device pixels, as the window shows it now: what a change of a few controls costs.
void ComposeArea(QImage& frame, const QWidget& window, const QRegion& area,
                 const TFrameLook& look = {});

// What a canvas of a window shows of each of its controls: whether it is drawn, and where.
// Compared with a look, it says where the canvas must be drawn again for the look's controls,
// whatever Qt has repainted meanwhile.
class TCanvasLook {
 public:
  // The canvas was drawn whole in `look`.
  void Drawn(const QWidget& window, const TFrameLook& look);
  // Where a control is drawn otherwise in `look` than on the canvas (shown or not, or
  // elsewhere); the canvas is taken to be drawn again there, in `look`.
  QRegion Changes(const QWidget& window, const TFrameLook& look);

 private:
  struct Control {
    const QWidget* widget;
    bool shown;
    QRect rect;  // in the window's coordinates
    int order;   // drawn after those of lower order
    bool operator==(const Control&) const = default;
  };
  static std::vector<Control> Controls(const QWidget& window, const TFrameLook& look);
  std::vector<Control> drawn_;
};

// While on, takes the place of Qt's painting of a window and its controls: Qt's updates of the
// window are held, and what is to be drawn again (what the controls say they changed, and what
// Qt would paint all the same) is only noted, in the window's coordinates, for a frame to draw
// it. Composing a frame paints as ever.
class TRepaintLog final : public QObject {
 public:
  explicit TRepaintLog(QWidget& window);
  void SetOn(bool on);
  // While on, Qt's buffer of the window's pixels goes: a resize of the window, or an update Qt
  // had asked for before the log was on, sizes it again to the window's.
  void LetGoOfBuffer();
  // Marks `area` of `control` for drawing again. While the log of the control's window is on,
  // the area is noted there, hidden or not, and a frame asked for, and Qt, with nothing to
  // repaint, neither paints nor copies anything to the screen; else Qt repaints it.
  static void Update(QWidget& control, const QRect& area) { Note(control, area, false); }
  static void Update(QWidget& control) { Update(control, control.rect()); }
  // The same for an area every row of which changes, as a label's rows of text, old and new,
  // do: a frame need not compare what it draws there with what was there.
  static void UpdateThroughout(QWidget& control, const QRect& area) { Note(control, area, true); }
  // Asks for the frame of what was noted, once, after the changes made with it.
  void OnNoted(std::function<void()> noted) { noted_ = std::move(noted); }
  // What was to be painted since the last call. Qt repaints where a control came, went or
  // moved as where it changed.
  // `throughout`, if given, is set to the part of it noted to change throughout.
  QRegion Take(QRegion* throughout = nullptr) {
    QRegion all = std::exchange(throughout_, QRegion());
    if (throughout) *throughout = std::move(all);
    return std::exchange(area_, QRegion());
  }
  // The same, left to be taken.
  const QRegion& Pending() const { return area_; }
  void Forget() { area_ = throughout_ = QRegion(); }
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
  static void Note(QWidget& control, const QRect& area, bool throughout);

  QWidget& window_;
  QRegion area_;
  QRegion throughout_;  // of area_
  std::function<void()> noted_;
  bool on_ = false;
  bool composing_ = false;
};

}  // namespace velmora::kit
