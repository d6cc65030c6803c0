// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/frames/XcbPresenter.h"

#include <xcb/present.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace velmora::kit {
namespace {

// Frames between two questions for the frame counter, which keep the frame clock true.
constexpr std::uint64_t kAskEvery = 30;
// Pixmaps kept for frames to come, beyond those on their way or on show.
constexpr std::size_t kKeptFrames = 4;
// Largest piece of an upload, so that one request does not hold the server up.
constexpr std::size_t kUploadBytes = 1 << 20;

// The window the frames go into: it lies over the whole of the window and never paints
// through Qt, which would draw over the frames; exposes are repaired from the frame on show.
class FrameSurface final : public QWidget {
 public:
  FrameSurface(QWidget& window, XcbPresenter& presenter) : QWidget(&window), presenter_(presenter) {
    setObjectName(QStringLiteral("FrameSurface"));
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(window.rect());
  }
  QPaintEngine* paintEngine() const override { return nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const qreal dpr = devicePixelRatioF();
    for (const QRect& r : event->region()) {
      presenter_.Repair(QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect());
    }
  }

 private:
  XcbPresenter& presenter_;
};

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
  // The surface is the one native child of the window: the controls beside it stay drawn into
  // the window's own buffer, beneath it, where Qt would otherwise give each a window of its own
  // over it.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  return std::unique_ptr<XcbPresenter>(new XcbPresenter(window, c, present->major_opcode));
}

XcbPresenter::XcbPresenter(QWidget& window, xcb_connection_t* connection, std::uint8_t opcode)
    : window_(window),
      c_(connection),
      opcode_(opcode),
      scheduler_(
          *this,
          [this](const TFrameLook& look) {
            composing_ = true;
            QImage frame = ComposeFrame(window_, window_.devicePixelRatioF(), look, surface_);
            composing_ = false;
            return frame;
          },
          [this] {
            // Until it is measured: what the screen says it runs at.
            const QScreen* screen = window_.screen();
            const qreal hz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
            return 1e6 / hz;
          }) {
  surface_ = new FrameSurface(window_, *this);
  QCoreApplication::instance()->installNativeEventFilter(this);
  window_.installEventFilter(this);
  // The controls paint into frames only: what Qt would paint of them into the window's buffer
  // never reaches the screen, which the surface covers.
  for (QWidget* control : window_.findChildren<QWidget*>()) {
    if (control != surface_) control->installEventFilter(this);
  }
}

XcbPresenter::~XcbPresenter() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
  // Made before the window's children go: the window paints itself again.
  delete surface_;
  for (const Frame& frame : frames_) xcb_free_pixmap(c_, frame.pixmap);
  if (gc_) xcb_free_gc(c_, gc_);
  xcb_flush(c_);
}

void XcbPresenter::Attach() {
  const auto id = std::uint32_t(surface_->winId());
  if (id == windowId_) return;
  // What was on its way to the window before goes nowhere now.
  windowId_ = id;
  for (Frame& frame : frames_) {
    frame.taken = false;
    frame.idle = true;
  }
  onItsWay_.clear();
  shown_.reset();
  scheduler_.Reset();
  asking_ = false;
  background_.reset();
  SetBackground(window_.palette().color(window_.backgroundRole()).rgb());
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(c_, xcb_get_geometry(c_, windowId_), nullptr);
  if (geometry) depth_ = geometry->depth;
  std::free(geometry);
  if (gc_) xcb_free_gc(c_, gc_);
  gc_ = xcb_generate_id(c_);
  xcb_create_gc(c_, gc_, windowId_, 0, nullptr);
  eventId_ = xcb_generate_id(c_);
  xcb_present_select_input(
      c_, eventId_, windowId_,
      XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY | XCB_PRESENT_EVENT_MASK_IDLE_NOTIFY);
  xcb_flush(c_);
}

std::int64_t XcbPresenter::PixmapBytes() const {
  std::int64_t bytes = 0;
  for (const Frame& frame : frames_) {
    bytes += std::int64_t(frame.size.width()) * frame.size.height() * 4;
  }
  return bytes;
}

std::uint64_t XcbPresenter::NowUs() const {
  // The server's times are on the monotonic clock, in µs.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::uint64_t(now.tv_sec) * 1'000'000u + std::uint64_t(now.tv_nsec) / 1000u;
}

bool XcbPresenter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return event->type() == QEvent::Paint && !composing_;
  switch (event->type()) {
    case QEvent::Resize:
      surface_->setGeometry(window_.rect());
      break;
    case QEvent::Show:
      surface_->raise();
      Attach();
      AskFrame(0);
      break;
    case QEvent::UpdateRequest:
      // Something the window shows changed: Qt paints it into its own buffer, which no longer
      // reaches the screen, and the frame of it goes out. The changes of a flash's start are
      // in the flash's frames already.
      if (std::exchange(flashStarted_, false) || !Ready()) break;
      scheduler_.Changed();
      xcb_flush(c_);
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void XcbPresenter::PresentNow() {
  if (!Ready()) return;
  scheduler_.Changed();
  Sync();
}

void XcbPresenter::ShowFromNextFrame() {
  // Qt gathers the changes of the window into one update, which the frame follows; a pixel
  // marked for repainting makes sure that one comes.
  window_.update(QRect(0, 0, 1, 1));
}

void XcbPresenter::Flash(int ticks, std::int64_t tickUs, const TFrameLook& after) {
  if (!Ready()) return;
  flashStarted_ = true;
  scheduler_.Flash(ticks, tickUs, after);
  xcb_flush(c_);
}

XcbPresenter::Frame* XcbPresenter::Find(std::uint32_t pixmap) {
  for (Frame& frame : frames_) {
    if (frame.pixmap == pixmap) return &frame;
  }
  return nullptr;
}

XcbPresenter::Frame& XcbPresenter::FreeFrame(QSize size) {
  Reap();
  for (Frame& frame : frames_) {
    if (frame.idle && !frame.taken && frame.size == size && shown_ != frame.pixmap) return frame;
  }
  Frame frame;
  frame.pixmap = xcb_generate_id(c_);
  frame.size = size;
  xcb_create_pixmap(c_, depth_, frame.pixmap, windowId_, std::uint16_t(size.width()),
                    std::uint16_t(size.height()));
  frames_.push_back(frame);
  return frames_.back();
}

void XcbPresenter::Reap() {
  const QSize size = window_.size() * window_.devicePixelRatioF();
  std::size_t kept = 0;
  std::erase_if(frames_, [&](const Frame& frame) {
    const bool free = frame.idle && !frame.taken && shown_ != frame.pixmap;
    const bool keep = !free || (frame.size == size && kept++ < kKeptFrames);
    if (!keep) xcb_free_pixmap(c_, frame.pixmap);
    return !keep;
  });
}

std::uint32_t XcbPresenter::Upload(const QImage& image) {
  Frame& frame = FreeFrame(image.size());
  frame.taken = true;
  // Inside the panel's bevel at the bottom left, where the window's colour shows.
  frame.background =
      image.isNull() ? 0
                     : image.pixel(std::min(2, image.width() - 1), std::max(0, image.height() - 3));
  // Only the rows that differ from what the pixmap holds go to the server: a new line changes
  // the rows of the text, not the whole window.
  const std::size_t stride = std::size_t(image.bytesPerLine());
  int top = 0;
  int bottom = image.height();
  if (frame.contents.size() == image.size() && frame.contents.format() == image.format()) {
    while (top < bottom &&
           std::memcmp(frame.contents.constScanLine(top), image.constScanLine(top), stride) == 0) {
      ++top;
    }
    while (bottom > top && std::memcmp(frame.contents.constScanLine(bottom - 1),
                                       image.constScanLine(bottom - 1), stride) == 0) {
      --bottom;
    }
  }
  frame.contents = image;
  const std::size_t most =
      std::min<std::size_t>(kUploadBytes, std::size_t(xcb_get_maximum_request_length(c_)) * 4 - 64);
  const int rows = std::max(1, int(most / stride));
  for (int y = top; y < bottom; y += rows) {
    const int n = std::min(rows, bottom - y);
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, frame.pixmap, gc_, std::uint16_t(image.width()),
                  std::uint16_t(n), 0, std::int16_t(y), 0, depth_,
                  std::uint32_t(stride * std::size_t(n)), image.constScanLine(y));
  }
  return frame.pixmap;
}

void XcbPresenter::Release(std::uint32_t pixmap) {
  if (Frame* frame = Find(pixmap)) frame->taken = false;
}

void XcbPresenter::SetBackground(std::uint32_t colour) {
  colour &= 0xffffffu;
  if (background_ == colour) return;
  background_ = colour;
  xcb_change_window_attributes(c_, windowId_, XCB_CW_BACK_PIXEL, &colour);
}

void XcbPresenter::Present(std::uint32_t pixmap, std::uint32_t serial, std::uint64_t target) {
  if (Frame* frame = Find(pixmap)) {
    frame->idle = false;
    SetBackground(frame->background);
  }
  onItsWay_[serial] = pixmap;
  xcb_present_pixmap(c_, windowId_, pixmap, serial, 0, 0, 0, 0, 0, 0, 0, XCB_PRESENT_OPTION_COPY,
                     target, 0, 0, 0, nullptr);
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
  if (!shown_ || !windowId_) return;
  const QRect r =
      area.intersected(QRect(QPoint(0, 0), window_.size() * window_.devicePixelRatioF()));
  if (r.isEmpty()) return;
  xcb_copy_area(c_, *shown_, windowId_, gc_, std::int16_t(r.x()), std::int16_t(r.y()),
                std::int16_t(r.x()), std::int16_t(r.y()), std::uint16_t(r.width()),
                std::uint16_t(r.height()));
  xcb_flush(c_);
}

bool XcbPresenter::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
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
  if (generic->event_type == XCB_PRESENT_IDLE_NOTIFY) {
    auto* idle = reinterpret_cast<xcb_present_idle_notify_event_t*>(event);
    if (idle->event != eventId_) return false;
    if (Frame* frame = Find(idle->pixmap)) frame->idle = true;
    return true;
  }
  return false;
}

void XcbPresenter::Completed(std::uint32_t serial, bool pixmap, bool skipped, std::uint64_t msc,
                             std::uint64_t ust) {
  if (pixmap) {
    if (const auto it = onItsWay_.find(serial); it != onItsWay_.end()) {
      if (Frame* frame = Find(it->second)) frame->taken = false;
      if (!skipped) shown_ = it->second;
      onItsWay_.erase(it);
    }
  } else {
    asking_ = false;
    // Soon while the period is unknown, then now and then.
    const bool measured = scheduler_.Clock().PeriodUs().has_value();
    if (Ready()) AskFrame(msc + (measured ? kAskEvery : FrameClock::kMinSpan));
  }
  scheduler_.Completed(serial, pixmap, skipped, msc, ust);
  xcb_flush(c_);
}

}  // namespace velmora::kit
