// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/frames/XcbPresenter.h"

#include <xcb/present.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace velmora::kit {
namespace {

// Frames between two questions for the frame counter, which keep the frame clock true; fewer
// while the completions of presents keep it true themselves.
constexpr std::uint64_t kAskEvery = 30;
constexpr std::uint64_t kAskEveryWhilePresenting = 120;
}  // namespace

std::unique_ptr<XcbPresenter> XcbPresenter::Make(QWidget& window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return nullptr;
  const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &xcb_present_id);
  if (!present || !present->present) return nullptr;
  xcb_present_query_version_reply_t* version = xcb_present_query_version_reply(
      c, xcb_present_query_version(c, XCB_PRESENT_MAJOR_VERSION, XCB_PRESENT_MINOR_VERSION),
      nullptr);
  const bool usable = version && version->major_version >= 1;
  std::free(version);
  // Frames are composed as 32-bit pixels, lowest byte first.
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (!usable || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return nullptr;
  // Frames go up through shared memory where the server has it (a local server), else in
  // the requests themselves.
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
  // A frame that changes a few rows has the server copy only those, where it has regions.
  const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
  bool regions = false;
  if (fixes && fixes->present) {
    xcb_xfixes_query_version_reply_t* fixesVersion =
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr);
    regions = fixesVersion && fixesVersion->major_version >= 2;
    std::free(fixesVersion);
  }
  auto presenter = std::unique_ptr<XcbPresenter>(
      new XcbPresenter(window, c, present->major_opcode, shm && shm->present));
  presenter->regions_ = regions;
  return presenter;
}

XcbPresenter::XcbPresenter(QWidget& window, xcb_connection_t* connection, std::uint8_t opcode,
                           bool shm)
    : window_(window),
      c_(connection),
      opcode_(opcode),
      store_(connection, shm),
      scheduler_(
          *this, [this](const TFrameLook& look, bool picture) { return Compose(look, picture); },
          [this] {
            // Until it is measured: what the screen says it runs at.
            const QScreen* screen = window_.screen();
            const qreal hz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
            return 1e6 / hz;
          }) {
  QCoreApplication::instance()->installNativeEventFilter(this);
  window_.installEventFilter(this);
  // The window and its controls paint into frames only: what Qt would paint of them into the
  // window's buffer never reaches the screen, which the surface covers; it is drawn again on
  // the canvas with the next frame.
  repaints_ = new TRepaintLog(window_);
  repaints_->OnNoted([this] { AskForFrame(); });
}

XcbPresenter::~XcbPresenter() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
  // The window paints itself again.
  repaints_->SetOn(false);
  delete repaints_;
  if (windowId_) xcb_destroy_window(c_, windowId_);
  window_.update();
  if (gc_) xcb_free_gc(c_, gc_);
  xcb_flush(c_);
}

void XcbPresenter::Attach() {
  // The surface is a window of the server's inside the window's own, which Qt knows nothing
  // of: while it covers the window, Qt paints nothing of it, and the surface shows the
  // frames. Input passes through it to the window.
  const auto parent = std::uint32_t(window_.winId());
  if (parent == parentId_) return;
  // A new window (the old one went with its parent): nothing on its way reaches it.
  parentId_ = parent;
  windowId_ = xcb_generate_id(c_);
  const QSize size = SurfaceSize();
  const std::uint32_t values[] = {
      window_.palette().color(window_.backgroundRole()).rgb() & 0xffffffu, XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, windowId_, parentId_, 0, 0,
                    std::uint16_t(std::max(1, size.width())),
                    std::uint16_t(std::max(1, size.height())), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  mapped_ = false;
  screenVersion_ = 0;
  lastTarget_ = 0;
  onItsWay_.clear();
  scheduler_.Reset();
  asking_ = false;
  background_.reset();
  SetBackground(window_.palette().color(window_.backgroundRole()).rgb());
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(c_, xcb_get_geometry(c_, windowId_), nullptr);
  const std::uint8_t depth = geometry ? geometry->depth : 24;
  std::free(geometry);
  if (gc_) xcb_free_gc(c_, gc_);
  gc_ = xcb_generate_id(c_);
  xcb_create_gc(c_, gc_, windowId_, 0, nullptr);
  store_.Attach(windowId_, depth, gc_);
  eventId_ = xcb_generate_id(c_);
  // A copy's pixmap is free again once its present completes: no idle events are needed.
  xcb_present_select_input(c_, eventId_, windowId_, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
  xcb_flush(c_);
}

std::uint64_t XcbPresenter::NowUs() const {
  // The server's times are on the monotonic clock, in µs.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::uint64_t(now.tv_sec) * 1'000'000u + std::uint64_t(now.tv_nsec) / 1000u;
}

void XcbPresenter::Cover(bool on) {
  if (!windowId_ || on == mapped_) return;
  // The surface goes over the window only once the window itself is on the screen, and off
  // it as the window goes: the window is shown, exposed and hidden as any other, and paints
  // itself meanwhile.
  mapped_ = on;
  if (on) {
    xcb_map_window(c_, windowId_);
    store_.Invalidate();
    screenVersion_ = 0;
    repaints_->Forget();
  } else {
    xcb_unmap_window(c_, windowId_);
  }
  repaints_->SetOn(on);
  // The first frame, drawn whole.
  if (on) AskForFrame();
  xcb_flush(c_);
}

bool XcbPresenter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_.windowHandle() && event->type() == QEvent::Expose) {
    // Minimised or unmapped, the window is no longer exposed: shown again, it is exposed anew
    // before the surface covers it.
    Cover(window_.windowHandle()->isExposed());
    return false;
  }
  if (watched != &window_) return false;
  switch (event->type()) {
    case QEvent::Resize:
      screenVersion_ = 0;
      if (windowId_) {
        const QSize size = SurfaceSize();
        const std::uint32_t values[] = {std::uint32_t(std::max(1, size.width())),
                                        std::uint32_t(std::max(1, size.height()))};
        xcb_configure_window(c_, windowId_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             values);
      }
      // Qt, which paints nothing of the window meanwhile, does not repaint it for its new size:
      // the frame of it is drawn whole.
      if (Ready()) AskForFrame();
      break;
    case QEvent::Show:
      Attach();
      if (QWindow* handle = window_.windowHandle()) {
        handle->removeEventFilter(this);
        handle->installEventFilter(this);
        if (handle->isExposed()) Cover(true);
      }
      AskFrame(0);
      break;
    case QEvent::Hide:
      Cover(false);
      break;
    case QEvent::UpdateRequest:
      // An update Qt had asked for before the surface covered the window: its paints, noted,
      // say what to draw again, then the frame of it goes out. The changes of a flash's start
      // are in the flash's frames already.
      if (updating_ || !Ready()) break;
      updating_ = true;
      QCoreApplication::sendEvent(&window_, event);
      updating_ = false;
      repaints_->LetGoOfBuffer();
      FrameOfChanges();
      return true;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void XcbPresenter::PresentNow() {
  if (!Ready()) return;
  // What the event loop does next for a change of the text: the frame asked for goes out.
  FrameOfChanges();
  Sync();
}

void XcbPresenter::ShowFromNextFrame() {
  AskForFrame();
}

void XcbPresenter::AskForFrame() {
  // Asked for once, to come after the changes made meanwhile, as Qt's own update does.
  if (frameAsked_) return;
  frameAsked_ = true;
  QCoreApplication::postEvent(this, new QEvent(kFrameAsked), Qt::LowEventPriority);
}

void XcbPresenter::customEvent(QEvent* event) {
  if (event->type() != kFrameAsked) return;
  frameAsked_ = false;
  if (!Ready()) return;
  // Qt sizes its buffer to the window's again as the window is resized, updates held or not.
  repaints_->LetGoOfBuffer();
  FrameOfChanges();
}

void XcbPresenter::FrameOfChanges() {
  if (!std::exchange(flashStarted_, false)) {
    scheduler_.Changed();
    xcb_flush(c_);
  }
}

void XcbPresenter::Flash(int ticks, std::int64_t tickUs, const TFrameLook& after) {
  if (!Ready()) return;
  flashStarted_ = true;
  scheduler_.Flash(ticks, tickUs, after);
  xcb_flush(c_);
}

TComposed XcbPresenter::Compose(const TFrameLook& look, bool picture) {
  const qreal dpr = window_.devicePixelRatioF();
  const QSize size = window_.size() * dpr;
  const TRepaintLog::Composing composing(*repaints_);
  if (picture) {
    // On a canvas of its own, which stays, as the text's does: memory new at every flash
    // costs more than drawing the picture.
    ComposeFrameOn(store_.PictureCanvas(size, dpr), window_, look);
    return {QImage(), store_.PictureDrawn()};
  }
  QImage& canvas = store_.Canvas(size, dpr);
  const bool ownLook = look.shown.empty() && look.hidden.empty();
  if (!store_.CanvasDrawn()) {
    // No canvas yet (a new window, a new size): composed whole.
    if (ownLook) repaints_->Take();
    ComposeArea(canvas, window_, QRegion(window_.rect()), look);
    canvasLook_.Drawn(window_, look);
    store_.DrawnWhole();
    return {QImage(), store_.Version()};
  }
  // Drawn again where something was noted, and where a control is shown, hidden or placed
  // otherwise than on the canvas. A look other than the controls' own (the frame that ends a
  // flash) leaves what was noted for the controls' own look to be drawn again once the flash
  // ends; its own controls are most often drawn on the canvas as the look has them already.
  QRegion throughout;
  QRegion dirty = ownLook ? repaints_->Take(&throughout) : repaints_->Pending();
  dirty += canvasLook_.Changes(window_, look);
  if (dirty.isEmpty()) return {QImage(), store_.Version()};
  const QRect bounds = dirty.boundingRect();
  const QRect area = QRectF(QPointF(bounds.topLeft()) * dpr, QSizeF(bounds.size()) * dpr)
                         .toAlignedRect()
                         .intersected(QRect(QPoint(0, 0), size));
  // A new line's rows change throughout: comparing them with what they were would cost more
  // than it spares the server.
  const bool compare = !(dirty - throughout).isEmpty();
  if (compare) store_.Keep(area);
  ComposeArea(canvas, window_, dirty, look);
  if (compare) {
    store_.NoteChange();
  } else {
    store_.Changed(area);
  }
  return {QImage(), store_.Version()};
}

void XcbPresenter::SetBackground(std::uint32_t colour) {
  colour &= 0xffffffu;
  if (background_ == colour) return;
  background_ = colour;
  xcb_change_window_attributes(c_, windowId_, XCB_CW_BACK_PIXEL, &colour);
}

std::uint32_t XcbPresenter::Upload(const TComposed& composed) {
  return store_.Upload(composed);
}

void XcbPresenter::Release(std::uint32_t pixmap) {
  store_.Release(pixmap);
}

void XcbPresenter::Present(std::uint32_t pixmap, std::uint32_t serial, std::uint64_t target) {
  store_.Presented(pixmap);
  SetBackground(store_.BackgroundOf(pixmap));
  onItsWay_[serial] = pixmap;
  // A text frame after the text frame before it updates only the rows that changed, and the
  // server copies only those; one for a frame already taken, or after a picture, is whole, so
  // that it replaces what was queued for that frame.
  const std::uint64_t version = store_.VersionOf(pixmap);
  std::uint32_t update = 0;
  if (regions_ && target > lastTarget_ && version != 0) {
    if (const auto rows = store_.ChangedSince(screenVersion_, version); rows && !rows->isEmpty()) {
      update = xcb_generate_id(c_);
      const xcb_rectangle_t r{std::int16_t(rows->x()), std::int16_t(rows->y()),
                              std::uint16_t(rows->width()), std::uint16_t(rows->height())};
      xcb_xfixes_create_region(c_, update, 1, &r);
    }
  }
  xcb_present_pixmap(c_, windowId_, pixmap, serial, 0, update, 0, 0, 0, 0, 0,
                     XCB_PRESENT_OPTION_COPY, target, 0, 0, 0, nullptr);
  if (update) xcb_xfixes_destroy_region(c_, update);
  screenVersion_ = version;
  lastTarget_ = target;
}

void XcbPresenter::Sync() {
  std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

void XcbPresenter::AskFrame(std::uint64_t target) {
  if (asking_) return;
  asking_ = true;
  xcb_present_notify_msc(c_, windowId_, 0, target, 0, 0);
  xcb_flush(c_);
}

void XcbPresenter::Repair(const QRect& area) {
  const auto shown = store_.Shown();
  if (!shown || !windowId_) return;
  const QRect r =
      area.intersected(QRect(QPoint(0, 0), window_.size() * window_.devicePixelRatioF()));
  if (r.isEmpty()) return;
  xcb_copy_area(c_, *shown, windowId_, gc_, std::int16_t(r.x()), std::int16_t(r.y()),
                std::int16_t(r.x()), std::int16_t(r.y()), std::uint16_t(r.width()),
                std::uint16_t(r.height()));
  xcb_flush(c_);
}

bool XcbPresenter::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) == XCB_EXPOSE) {
    auto* expose = reinterpret_cast<xcb_expose_event_t*>(event);
    if (expose->window != windowId_ || !windowId_) return false;
    Repair(QRect(expose->x, expose->y, expose->width, expose->height));
    return true;
  }
  if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return false;
  auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
  if (generic->extension != opcode_) return false;
  if (generic->event_type == XCB_PRESENT_COMPLETE_NOTIFY) {
    auto* complete = reinterpret_cast<xcb_present_complete_notify_event_t*>(event);
    if (complete->event != eventId_) return false;
    Completed(complete->serial, complete->kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP,
              complete->mode == XCB_PRESENT_COMPLETE_MODE_SKIP, complete->msc, complete->ust);
    return true;
  }
  return false;
}

void XcbPresenter::Completed(std::uint32_t serial, bool pixmap, bool skipped, std::uint64_t msc,
                             std::uint64_t ust) {
  if (pixmap) {
    presentedSinceAsked_ = presentedSinceAsked_ || !skipped;
    if (const auto it = onItsWay_.find(serial); it != onItsWay_.end()) {
      store_.Completed(it->second, skipped);
      onItsWay_.erase(it);
    }
  } else {
    asking_ = false;
    // Soon while the period is unknown, then now and then, and seldom while presents keep
    // completing.
    std::uint64_t span = kAskEvery;
    if (!scheduler_.Clock().PeriodUs()) {
      span = FrameClock::kMinSpan;
    } else if (presentedSinceAsked_) {
      span = kAskEveryWhilePresenting;
    }
    presentedSinceAsked_ = false;
    if (Ready()) AskFrame(msc + span);
  }
  scheduler_.Completed(serial, pixmap, skipped, msc, ust);
  xcb_flush(c_);
}

}  // namespace velmora::kit
