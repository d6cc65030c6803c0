// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/frames/XcbPresenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/present.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace velmora::kit {
namespace {

// Frames between two questions for the frame counter, which keep the frame clock true.
constexpr std::uint64_t kAskEvery = 30;
// Pixmaps kept at most, while no more are on their way or on show: two for text, two for
// the pictures.
constexpr std::size_t kKeptFrames = 4;
// Versions of the canvas whose changes are remembered for bringing an older frame up to date.
constexpr std::size_t kKeptChanges = 16;
// Largest piece of an upload, so that one request does not hold the server up.
constexpr std::size_t kUploadBytes = 1 << 20;

// Whether two frames hold the same pixels.
bool SameRows(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format() || a.isNull()) return false;
  const std::size_t bytes = std::size_t(a.width()) * std::size_t(a.depth() / 8);
  for (int y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), bytes) != 0) return false;
  }
  return true;
}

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
      scheduler_(
          *this, [this](const TFrameLook& look, bool picture) { return Compose(look, picture); },
          [this] {
            // Until it is measured: what the screen says it runs at.
            const QScreen* screen = window_.screen();
            const qreal hz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
            return 1e6 / hz;
          }) {
  shm_ = shm;
  QCoreApplication::instance()->installNativeEventFilter(this);
  window_.installEventFilter(this);
  // The window and its controls paint into frames only: what Qt would paint of them into the
  // window's buffer never reaches the screen, which the surface covers; it is drawn again on
  // the canvas with the next frame.
  repaints_ = new TRepaintLog(window_);
}

XcbPresenter::~XcbPresenter() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
  // The window paints itself again.
  delete repaints_;
  if (windowId_) xcb_destroy_window(c_, windowId_);
  window_.update();
  for (const Frame& frame : frames_) xcb_free_pixmap(c_, frame.pixmap);
  if (gc_) xcb_free_gc(c_, gc_);
  DropCanvas();
  xcb_flush(c_);
}

void XcbPresenter::Attach() {
  // The surface is a window of the server's inside the window's own, which Qt knows nothing
  // of: Qt paints the window's controls as ever, into a window no longer seen, and the
  // surface shows the frames. Input passes through it to the window.
  const auto parent = std::uint32_t(window_.winId());
  if (parent == parentId_) return;
  // A new window (the old one went with its parent): nothing on its way reaches it.
  parentId_ = parent;
  windowId_ = xcb_generate_id(c_);
  const QSize size = SurfaceSize();
  const std::uint32_t values[] = {window_.palette().color(window_.backgroundRole()).rgb() & 0xffffffu,
                                  XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, windowId_, parentId_, 0, 0,
                    std::uint16_t(std::max(1, size.width())), std::uint16_t(std::max(1, size.height())),
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_map_window(c_, windowId_);
  for (Frame& frame : frames_) {
    frame.taken = 0;
    frame.idle = true;
  }
  canvasValid_ = false;
  screenVersion_ = 0;
  lastTarget_ = 0;
  repaints_->Forget();
  repaints_->SetOn(true);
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
      break;
    case QEvent::Show:
      Attach();
      AskFrame(0);
      break;
    case QEvent::UpdateRequest:
      // Something the window shows changed: Qt runs its update, whose paints say what to draw
      // again, then the frame of it goes out. The changes of a flash's start are in the
      // flash's frames already.
      if (updating_ || !Ready()) break;
      updating_ = true;
      QCoreApplication::sendEvent(&window_, event);
      updating_ = false;
      if (!std::exchange(flashStarted_, false)) {
        scheduler_.Changed();
        xcb_flush(c_);
      }
      return true;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void XcbPresenter::PresentNow() {
  if (!Ready()) return;
  QEvent update(QEvent::UpdateRequest);
  eventFilter(&window_, &update);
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

XcbPresenter::Frame& XcbPresenter::FreeFrame(QSize size, bool forPicture) {
  Reap();
  // Four frames are kept: a text frame goes into the text frame that takes the fewest rows to
  // bring up to date, a picture into a frame of its own while there is room; past that, the
  // frame used longest ago gives way.
  Frame* best = nullptr;
  std::size_t live = 0;
  const auto better = [&](const Frame& f, const Frame& than) {
    const bool text = f.picture.isNull();
    const bool thanText = than.picture.isNull();
    if (!forPicture && text != thanText) return text;
    if (!forPicture && text) return f.version > than.version;
    return f.used < than.used;
  };
  for (Frame& frame : frames_) {
    if (frame.size != size) continue;
    ++live;
    if (frame.Free(shown_) && (!best || better(frame, *best))) best = &frame;
  }
  const bool fits = best && (forPicture ? best->picture.isNull() && best->version == 0
                                        : best->picture.isNull());
  if (best && (fits || live >= kKeptFrames)) {
    best->used = ++uses_;
    return *best;
  }
  Frame frame;
  frame.pixmap = xcb_generate_id(c_);
  frame.size = size;
  frame.used = ++uses_;
  xcb_create_pixmap(c_, depth_, frame.pixmap, windowId_, std::uint16_t(size.width()),
                    std::uint16_t(size.height()));
  frames_.push_back(frame);
  return frames_.back();
}

void XcbPresenter::Reap() {
  const QSize size = window_.size() * window_.devicePixelRatioF();
  std::size_t kept = 0;
  for (const Frame& frame : frames_) kept += !frame.Free(shown_) && frame.size == size;
  std::erase_if(frames_, [&](const Frame& frame) {
    if (!frame.Free(shown_)) return false;
    const bool keep = frame.size == size && kept++ < kKeptFrames;
    if (!keep) xcb_free_pixmap(c_, frame.pixmap);
    return !keep;
  });
}

void XcbPresenter::DropCanvas() {
  AwaitCanvas();
  if (canvas_.segment) xcb_shm_detach(c_, canvas_.segment);
  if (canvas_.memory && canvas_.shmId >= 0) shmdt(canvas_.memory);
  canvas_ = Canvas{};
  canvasValid_ = false;
}

void XcbPresenter::FitCanvas(QSize size, qreal dpr) {
  if (canvas_.image.size() == size && !canvas_.image.isNull()) {
    canvas_.image.setDevicePixelRatio(dpr);
    return;
  }
  DropCanvas();
  const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
  if (shm_ && bytes > 0) {
    canvas_.shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* memory = canvas_.shmId >= 0 ? shmat(canvas_.shmId, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (memory != reinterpret_cast<void*>(-1)) {
      canvas_.memory = static_cast<std::uint8_t*>(memory);
      canvas_.segment = xcb_generate_id(c_);
      xcb_generic_error_t* error = xcb_request_check(
          c_, xcb_shm_attach_checked(c_, canvas_.segment, std::uint32_t(canvas_.shmId), 0));
      if (error) {
        std::free(error);
        shmdt(canvas_.memory);
        canvas_.memory = nullptr;
        canvas_.segment = 0;
        shm_ = false;  // a server that cannot reach the program's memory never will
      }
    }
    // Gone once both sides let go of it.
    if (canvas_.shmId >= 0) shmctl(canvas_.shmId, IPC_RMID, nullptr);
    if (!canvas_.memory) canvas_.shmId = -1;
  }
  if (canvas_.memory) {
    canvas_.image = QImage(canvas_.memory, size.width(), size.height(), size.width() * 4,
                           QImage::Format_RGB32);
  } else {
    canvas_.image = QImage(size, QImage::Format_RGB32);
  }
  canvas_.image.setDevicePixelRatio(dpr);
  canvasValid_ = false;
}

void XcbPresenter::AwaitCanvas() {
  if (const auto fence = std::exchange(canvas_.fence, std::nullopt)) {
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus_cookie_t{*fence}, nullptr));
  }
}

void XcbPresenter::NoteChange(const QImage& before, QRect area) {
  // The rows that changed, across the area's width.
  const std::size_t bytes = std::size_t(area.width()) * 4;
  int top = area.top();
  int bottom = area.bottom() + 1;
  const auto same = [&](int y) {
    return std::memcmp(before.constScanLine(y - area.top()),
                       canvas_.image.constScanLine(y) + std::size_t(area.left()) * 4, bytes) == 0;
  };
  while (top < bottom && same(top)) ++top;
  while (bottom > top && same(bottom - 1)) --bottom;
  if (top == bottom) return;
  changes_.emplace_back(++canvasVersion_, QRect(area.left(), top, area.width(), bottom - top));
  while (changes_.size() > kKeptChanges) changes_.pop_front();
}

TComposed XcbPresenter::Compose(const TFrameLook& look, bool picture) {
  const qreal dpr = window_.devicePixelRatioF();
  const QSize size = window_.size() * dpr;
  AwaitCanvas();
  FitCanvas(size, dpr);
  const TRepaintLog::Composing composing(*repaints_);
  if (picture) return {ComposeFrame(window_, dpr, look), 0};
  const bool ownLook = look.shown.empty() && look.hidden.empty();
  if (!canvasValid_) {
    // No canvas yet (a new window, a new size): composed whole.
    if (ownLook) repaints_->Take();
    ComposeArea(canvas_.image, window_, QRegion(window_.rect()), look);
    changes_.clear();
    changes_.emplace_back(++canvasVersion_, QRect(QPoint(0, 0), size));
    canvasValid_ = true;
    return {QImage(), canvasVersion_};
  }
  // A look other than the controls' own (the frame that ends a flash) is drawn again where Qt
  // is to repaint and where its controls lie; Qt's repaints are left for the controls' own
  // look to be drawn again once the flash ends.
  QRegion dirty;
  if (ownLook) {
    dirty = repaints_->Take();
  } else {
    dirty = repaints_->Pending();
    for (const QWidget* control : look.shown) {
      dirty += QRect(control->mapTo(&window_, QPoint()), control->size());
    }
    for (const QWidget* control : look.hidden) {
      dirty += QRect(control->mapTo(&window_, QPoint()), control->size());
    }
  }
  if (dirty.isEmpty()) return {QImage(), canvasVersion_};
  const QRect bounds = dirty.boundingRect();
  const QRect area = QRectF(QPointF(bounds.topLeft()) * dpr, QSizeF(bounds.size()) * dpr)
                         .toAlignedRect()
                         .intersected(QRect(QPoint(0, 0), size));
  const QImage before = canvas_.image.copy(area);
  ComposeArea(canvas_.image, window_, dirty, look);
  if (!area.isEmpty()) NoteChange(before, area);
  return {QImage(), canvasVersion_};
}

void XcbPresenter::Put(Frame& frame, const QImage& image, QRect area) {
  area &= QRect(QPoint(0, 0), image.size());
  if (area.isEmpty()) return;
  const std::size_t stride = std::size_t(image.bytesPerLine());
  if (&image == &canvas_.image && canvas_.segment) {
    xcb_shm_put_image(c_, frame.pixmap, gc_, std::uint16_t(image.width()),
                      std::uint16_t(image.height()), std::uint16_t(area.x()),
                      std::uint16_t(area.y()), std::uint16_t(area.width()),
                      std::uint16_t(area.height()), std::int16_t(area.x()),
                      std::int16_t(area.y()), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                      canvas_.segment, 0);
    canvas_.fence = xcb_get_input_focus(c_).sequence;
    return;
  }
  // Whole rows in requests of a bounded size.
  const std::size_t most =
      std::min<std::size_t>(kUploadBytes, std::size_t(xcb_get_maximum_request_length(c_)) * 4 - 64);
  const int rows = std::max(1, int(most / stride));
  for (int y = area.top(); y <= area.bottom(); y += rows) {
    const int n = std::min(rows, area.bottom() + 1 - y);
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, frame.pixmap, gc_, std::uint16_t(image.width()),
                  std::uint16_t(n), 0, std::int16_t(y), 0, depth_,
                  std::uint32_t(stride * std::size_t(n)), image.constScanLine(y));
  }
}

std::uint32_t XcbPresenter::Upload(const TComposed& composed) {
  const QSize size = composed.version != 0 ? canvas_.image.size() : composed.image.size();
  Frame* frame = nullptr;
  if (composed.version != 0) {
    // A frame that holds this version already goes again as it is: nothing writes to it.
    for (Frame& f : frames_) {
      if (f.size == size && f.picture.isNull() && f.version == composed.version) frame = &f;
    }
    if (!frame) {
      frame = &FreeFrame(size, false);
      const QRect area =
          (frame->picture.isNull() ? ChangedSince(frame->version, composed.version) : std::nullopt)
              .value_or(QRect(QPoint(0, 0), size));
      frame->picture = QImage();
      Put(*frame, canvas_.image, area);
      frame->version = composed.version;
    }
  } else {
    for (Frame& f : frames_) {
      if (f.size == size && SameRows(f.picture, composed.image)) frame = &f;
    }
    if (!frame) {
      frame = &FreeFrame(size, true);
      frame->version = 0;
      frame->picture = composed.image;
      Put(*frame, composed.image, QRect(QPoint(0, 0), size));
    }
  }
  ++frame->taken;
  frame->used = ++uses_;
  // Inside the panel's bevel at the bottom left, where the window's colour shows.
  const QImage& image = composed.version != 0 ? canvas_.image : composed.image;
  frame->background =
      image.isNull() ? 0
                     : image.pixel(std::min(2, image.width() - 1), std::max(0, image.height() - 3));
  return frame->pixmap;
}

void XcbPresenter::Release(std::uint32_t pixmap) {
  if (Frame* frame = Find(pixmap)) frame->taken = std::max(0, frame->taken - 1);
}

void XcbPresenter::SetBackground(std::uint32_t colour) {
  colour &= 0xffffffu;
  if (background_ == colour) return;
  background_ = colour;
  xcb_change_window_attributes(c_, windowId_, XCB_CW_BACK_PIXEL, &colour);
}

std::optional<QRect> XcbPresenter::ChangedSince(std::uint64_t from, std::uint64_t to) const {
  if (from == 0 || to < from || changes_.empty() || changes_.front().first > from + 1) {
    return std::nullopt;
  }
  QRect area;
  for (const auto& [version, rows] : changes_) {
    if (version > from && version <= to) area |= rows;
  }
  return area;
}

void XcbPresenter::Present(std::uint32_t pixmap, std::uint32_t serial, std::uint64_t target) {
  Frame* frame = Find(pixmap);
  if (frame) {
    frame->idle = false;
    SetBackground(frame->background);
  }
  onItsWay_[serial] = pixmap;
  // A text frame after the text frame before it updates only the rows that changed, and the
  // server copies only those; one for a frame already taken, or after a picture, is whole, so
  // that it replaces what was queued for that frame.
  const std::uint64_t version = frame && frame->picture.isNull() ? frame->version : 0;
  std::uint32_t update = 0;
  if (regions_ && target > lastTarget_ && version != 0) {
    if (const auto rows = ChangedSince(screenVersion_, version); rows && !rows->isEmpty()) {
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
      if (Frame* frame = Find(it->second)) frame->taken = std::max(0, frame->taken - 1);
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
