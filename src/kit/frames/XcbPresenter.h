// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Presents a window in whole frames through the X Present extension: the
// window's look, composed, goes into a pixmap of the server, which copies it
// at the target frame into the surface, an X window of the presenter's own
// over the whole of the window.

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QObject>
#include <QRegion>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

#include "kit/frames/FramePresenter.h"
#include "kit/frames/FrameScheduler.h"
#include "kit/frames/XcbFrameStore.h"

namespace velmora::kit {

class XcbPresenter final : public QObject,
                           public QAbstractNativeEventFilter,
                           public TFramePresenter,
                           private FrameSink {
 public:
  // A presenter for `window`, or none where the platform is not xcb or the server has no
  // Present 1.0.
  static std::unique_ptr<XcbPresenter> Make(QWidget& window);
  ~XcbPresenter() override;

  bool InFrames() const override { return true; }
  void ShowFromNextFrame() override;
  void Flash(int ticks, std::int64_t tickUs, const TFrameLook& after) override;
  void FlashEnded() override { scheduler_.FlashEnded(); }
  int LateFrames() const override { return scheduler_.Late(); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  // Composes and presents the look at once, as the frame asked for by a change of the text
  // does, and waits until the server has taken the frame in: what a new line costs, for the
  // benchmarks.
  void PresentNow();
  // Bytes the server holds in the pixmaps of the frames.
  std::int64_t PixmapBytes() const { return store_.PixmapBytes(); }
  // Repairs `area` (in the surface's pixels) from the frame last shown.
  void Repair(const QRect& area);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void customEvent(QEvent* event) override;

 private:
  XcbPresenter(QWidget& window, xcb_connection_t* connection, std::uint8_t opcode, bool shm);

  TComposed Compose(const TFrameLook& look, bool picture);
  std::uint32_t Upload(const TComposed& composed) override;
  void Release(std::uint32_t frame) override;
  void Present(std::uint32_t frame, std::uint32_t serial, std::uint64_t target) override;
  void Sync() override;
  std::uint64_t NowUs() const override;

  // Takes up the surface's X window, made anew each time the window is shown again.
  void Attach();
  bool Ready() const { return windowId_ != 0 && mapped_ && window_.isVisible(); }
  // Puts the surface over the window, or takes it off.
  void Cover(bool on);
  QSize SurfaceSize() const { return window_.size() * window_.devicePixelRatioF(); }
  // Asks the server for the frame counter at `target`, to keep the frame clock true.
  void AskFrame(std::uint64_t target);
  // Has the server fill what no frame covers yet (a part of the window just uncovered or
  // grown) with `colour`, so that no other window's pixels show there meanwhile.
  void SetBackground(std::uint32_t colour);
  void Completed(std::uint32_t serial, bool pixmap, bool skipped, std::uint64_t msc,
                 std::uint64_t ust);
  // Has the frame of the changes made until the event loop comes round go out then.
  void AskForFrame();
  // The frame of the changes goes out, unless they are a flash's own, which is on its way.
  void FrameOfChanges();

  static constexpr QEvent::Type kFrameAsked = QEvent::Type(QEvent::User + 25);

  QWidget& window_;
  xcb_connection_t* c_;
  std::uint8_t opcode_;
  std::uint32_t eventId_ = 0;
  std::uint32_t parentId_ = 0;  // the window's own X window
  std::uint32_t windowId_ = 0;  // the surface
  bool mapped_ = false;         // the surface lies over the window
  std::uint32_t gc_ = 0;
  XcbFrameStore store_;
  std::map<std::uint32_t, std::uint32_t> onItsWay_;  // serial to pixmap
  FrameScheduler scheduler_;
  bool asking_ = false;
  bool presentedSinceAsked_ = false;  // a present completed since the frame counter was asked
  std::optional<std::uint32_t> background_;  // what the server fills an uncovered part with
  bool flashStarted_ = false;  // the update of the flash's own changes is still to come
  bool updating_ = false;      // Qt runs the window's update, which paints nothing on the screen
  bool frameAsked_ = false;    // a frame of the changes is to go out when the loop comes round
  bool regions_ = false;       // the server has XFixes regions, for presents of a few rows
  std::uint64_t screenVersion_ = 0;  // the canvas's version the last present shows, if text
  std::uint64_t lastTarget_ = 0;     // the frame the last present was for
  TRepaintLog* repaints_ = nullptr;  // what Qt repainted since the canvas was drawn
  TCanvasLook canvasLook_;           // what the canvas shows of each control
};

}  // namespace velmora::kit
