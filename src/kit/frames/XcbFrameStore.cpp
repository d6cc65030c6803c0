// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/frames/XcbFrameStore.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmora::kit {
namespace {

// Pixmaps kept at most, while no more are on their way or on show: two for text, two for
// the pictures.
constexpr std::size_t kKeptFrames = 4;
// Pictures kept to tell a picture composed before: the two the program flashes.
constexpr std::size_t kKnownPictures = 2;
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

XcbFrameStore::~XcbFrameStore() {
  for (const Frame& frame : frames_) xcb_free_pixmap(c_, frame.pixmap);
  DropCanvas(canvas_);
  DropCanvas(picture_);
}

void XcbFrameStore::Attach(std::uint32_t drawable, std::uint8_t depth, std::uint32_t gc) {
  drawable_ = drawable;
  depth_ = depth;
  gc_ = gc;
  for (Frame& frame : frames_) {
    frame.taken = 0;
    frame.idle = true;
  }
  shown_.reset();
  canvasDrawn_ = false;
}

QImage& XcbFrameStore::Canvas(QSize size, qreal dpr) {
  AwaitCanvas(canvas_);
  if (canvas_.image.size() != size || canvas_.image.isNull()) canvasDrawn_ = false;
  FitCanvas(canvas_, size, dpr);
  return canvas_.image;
}

QImage& XcbFrameStore::PictureCanvas(QSize size, qreal dpr) {
  AwaitCanvas(picture_);
  pictureVersion_ = 0;
  FitCanvas(picture_, size, dpr);
  return picture_.image;
}

std::uint64_t XcbFrameStore::PictureDrawn() {
  for (const auto& [version, image] : knownPictures_) {
    if (SameRows(image, picture_.image)) return pictureVersion_ = version;
  }
  pictureVersion_ = kPictureBit | ++pictures_;
  knownPictures_.emplace_back(pictureVersion_, picture_.image.copy());
  while (knownPictures_.size() > kKnownPictures) knownPictures_.pop_front();
  return pictureVersion_;
}

void XcbFrameStore::DrawnWhole() {
  changes_.clear();
  changes_.emplace_back(++version_, QRect(QPoint(0, 0), canvas_.image.size()));
  canvasDrawn_ = true;
}

void XcbFrameStore::Presented(std::uint32_t pixmap) {
  if (Frame* frame = Find(pixmap)) frame->idle = false;
}

void XcbFrameStore::Completed(std::uint32_t pixmap, bool skipped) {
  if (!skipped) shown_ = pixmap;
  Frame* frame = Find(pixmap);
  if (!frame) return;
  frame->taken = std::max(0, frame->taken - 1);
  // Presents are copies: the server reads the pixmap as the present runs or is skipped, and
  // is done with it once the present completes.
  frame->idle = true;
  // A frame made beyond the few kept, while all of them were on their way, goes once free.
  if (frames_.size() > kKeptFrames) Reap(canvas_.image.size());
}

std::uint64_t XcbFrameStore::VersionOf(std::uint32_t pixmap) const {
  const Frame* frame = Find(pixmap);
  return frame && frame->picture == 0 ? frame->version : 0;
}

std::uint32_t XcbFrameStore::BackgroundOf(std::uint32_t pixmap) const {
  const Frame* frame = Find(pixmap);
  return frame ? frame->background : 0;
}

std::int64_t XcbFrameStore::PixmapBytes() const {
  std::int64_t bytes = 0;
  for (const Frame& frame : frames_) {
    bytes += std::int64_t(frame.size.width()) * frame.size.height() * 4;
  }
  return bytes;
}

const XcbFrameStore::Frame* XcbFrameStore::Find(std::uint32_t pixmap) const {
  for (const Frame& frame : frames_) {
    if (frame.pixmap == pixmap) return &frame;
  }
  return nullptr;
}

XcbFrameStore::Frame* XcbFrameStore::Find(std::uint32_t pixmap) {
  for (Frame& frame : frames_) {
    if (frame.pixmap == pixmap) return &frame;
  }
  return nullptr;
}

XcbFrameStore::Frame& XcbFrameStore::FreeFrame(QSize size, bool forPicture) {
  Reap(size);
  // Four frames are kept: a text frame goes into the text frame that takes the fewest rows to
  // bring up to date, a picture into a frame of its own while there is room; past that, the
  // frame used longest ago gives way.
  Frame* best = nullptr;
  std::size_t live = 0;
  const auto better = [&](const Frame& f, const Frame& than) {
    const bool text = f.picture == 0;
    const bool thanText = than.picture == 0;
    if (!forPicture && text != thanText) return text;
    if (!forPicture && text) return f.version > than.version;
    return f.used < than.used;
  };
  for (Frame& frame : frames_) {
    if (frame.size != size) continue;
    ++live;
    if (frame.Free(shown_) && (!best || better(frame, *best))) best = &frame;
  }
  const bool fits =
      best && (forPicture ? best->picture == 0 && best->version == 0 : best->picture == 0);
  if (best && (fits || live >= kKeptFrames)) {
    best->used = ++uses_;
    return *best;
  }
  Frame frame;
  frame.pixmap = xcb_generate_id(c_);
  frame.size = size;
  frame.used = ++uses_;
  xcb_create_pixmap(c_, depth_, frame.pixmap, drawable_, std::uint16_t(size.width()),
                    std::uint16_t(size.height()));
  frames_.push_back(frame);
  return frames_.back();
}

void XcbFrameStore::Reap(QSize size) {
  std::size_t kept = 0;
  for (const Frame& frame : frames_) kept += !frame.Free(shown_) && frame.size == size;
  std::erase_if(frames_, [&](const Frame& frame) {
    if (!frame.Free(shown_)) return false;
    const bool keep = frame.size == size && kept++ < kKeptFrames;
    if (!keep) xcb_free_pixmap(c_, frame.pixmap);
    return !keep;
  });
}

void XcbFrameStore::DropCanvas(CanvasMemory& canvas) {
  AwaitCanvas(canvas);
  if (canvas.segment) xcb_shm_detach(c_, canvas.segment);
  if (canvas.memory && canvas.shmId >= 0) shmdt(canvas.memory);
  canvas = CanvasMemory{};
}

void XcbFrameStore::FitCanvas(CanvasMemory& canvas, QSize size, qreal dpr) {
  if (canvas.image.size() == size && !canvas.image.isNull()) {
    canvas.image.setDevicePixelRatio(dpr);
    return;
  }
  DropCanvas(canvas);
  const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
  if (shm_ && bytes > 0) {
    canvas.shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* memory =
        canvas.shmId >= 0 ? shmat(canvas.shmId, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (memory != reinterpret_cast<void*>(-1)) {
      canvas.memory = static_cast<std::uint8_t*>(memory);
      canvas.segment = xcb_generate_id(c_);
      xcb_generic_error_t* error = xcb_request_check(
          c_, xcb_shm_attach_checked(c_, canvas.segment, std::uint32_t(canvas.shmId), 0));
      if (error) {
        std::free(error);
        shmdt(canvas.memory);
        canvas.memory = nullptr;
        canvas.segment = 0;
        shm_ = false;  // a server that cannot reach the program's memory never will
      }
    }
    // Gone once both sides let go of it.
    if (canvas.shmId >= 0) shmctl(canvas.shmId, IPC_RMID, nullptr);
    if (!canvas.memory) canvas.shmId = -1;
  }
  if (canvas.memory) {
    canvas.image = QImage(canvas.memory, size.width(), size.height(), qsizetype(size.width()) * 4,
                          QImage::Format_RGB32);
  } else {
    canvas.image = QImage(size, QImage::Format_RGB32);
  }
  canvas.image.setDevicePixelRatio(dpr);
}

void XcbFrameStore::AwaitCanvas(CanvasMemory& canvas) {
  if (const auto fence = std::exchange(canvas.fence, std::nullopt)) {
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus_cookie_t{*fence}, nullptr));
  }
}

void XcbFrameStore::Keep(QRect area) {
  keptArea_ = area & QRect(QPoint(0, 0), canvas_.image.size());
  // Kept in memory of the canvas's size, which stays: a flash's frames redraw most of the
  // window, and memory new each time costs more than the copy.
  if (kept_.size() != canvas_.image.size())
    kept_ = QImage(canvas_.image.size(), QImage::Format_RGB32);
  const std::size_t bytes = std::size_t(keptArea_.width()) * 4;
  const std::size_t left = std::size_t(keptArea_.left()) * 4;
  for (int y = keptArea_.top(); y <= keptArea_.bottom(); ++y) {
    std::memcpy(kept_.scanLine(y) + left, canvas_.image.constScanLine(y) + left, bytes);
  }
}

void XcbFrameStore::NoteChange() {
  // The rows that changed, across the area's width.
  const QRect area = std::exchange(keptArea_, QRect());
  if (area.isEmpty()) return;
  const std::size_t bytes = std::size_t(area.width()) * 4;
  const std::size_t left = std::size_t(area.left()) * 4;
  int top = area.top();
  int bottom = area.bottom() + 1;
  const auto same = [&](int y) {
    return std::memcmp(kept_.constScanLine(y) + left, canvas_.image.constScanLine(y) + left,
                       bytes) == 0;
  };
  while (top < bottom && same(top)) ++top;
  while (bottom > top && same(bottom - 1)) --bottom;
  if (top == bottom) return;
  Changed(QRect(area.left(), top, area.width(), bottom - top));
}

void XcbFrameStore::Changed(QRect area) {
  area &= QRect(QPoint(0, 0), canvas_.image.size());
  if (area.isEmpty()) return;
  changes_.emplace_back(++version_, area);
  while (changes_.size() > kKeptChanges) changes_.pop_front();
}

void XcbFrameStore::Put(Frame& frame, const QImage& image, QRect area) {
  area &= QRect(QPoint(0, 0), image.size());
  if (area.isEmpty()) return;
  const std::size_t stride = std::size_t(image.bytesPerLine());
  for (CanvasMemory* canvas : {&canvas_, &picture_}) {
    if (&image != &canvas->image || !canvas->segment) continue;
    xcb_shm_put_image(c_, frame.pixmap, gc_, std::uint16_t(image.width()),
                      std::uint16_t(image.height()), std::uint16_t(area.x()),
                      std::uint16_t(area.y()), std::uint16_t(area.width()),
                      std::uint16_t(area.height()), std::int16_t(area.x()), std::int16_t(area.y()),
                      depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, canvas->segment, 0);
    canvas->fence = xcb_get_input_focus(c_).sequence;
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

const QImage& XcbFrameStore::ImageOf(std::uint64_t version) const {
  if (!IsPicture(version)) return canvas_.image;
  // A picture of an earlier flash is on the picture canvas no longer, but kept.
  for (const auto& [known, image] : knownPictures_) {
    if (known == version && version != pictureVersion_) return image;
  }
  return picture_.image;
}

std::uint32_t XcbFrameStore::Upload(const TComposed& composed) {
  const QImage& image = ImageOf(composed.version);
  const QSize size = image.size();
  Frame* frame = nullptr;
  if (!IsPicture(composed.version)) {
    // A frame that holds this version already goes again as it is: nothing writes to it.
    for (Frame& f : frames_) {
      if (f.size == size && f.picture == 0 && f.version == composed.version) frame = &f;
    }
    if (!frame) {
      frame = &FreeFrame(size, false);
      const QRect area =
          (frame->picture == 0 ? ChangedSince(frame->version, composed.version) : std::nullopt)
              .value_or(QRect(QPoint(0, 0), size));
      frame->picture = 0;
      Put(*frame, canvas_.image, area);
      frame->version = composed.version;
    }
  } else {
    for (Frame& f : frames_) {
      if (f.size == size && f.picture == composed.version) frame = &f;
    }
    if (!frame) {
      frame = &FreeFrame(size, true);
      frame->version = 0;
      frame->picture = composed.version;
      Put(*frame, image, QRect(QPoint(0, 0), size));
    }
  }
  ++frame->taken;
  frame->used = ++uses_;
  // Inside the panel's bevel at the bottom left, where the window's colour shows.
  frame->background =
      image.isNull() ? 0
                     : image.pixel(std::min(2, image.width() - 1), std::max(0, image.height() - 3));
  return frame->pixmap;
}

void XcbFrameStore::Release(std::uint32_t pixmap) {
  if (Frame* frame = Find(pixmap)) frame->taken = std::max(0, frame->taken - 1);
}

std::optional<QRect> XcbFrameStore::ChangedSince(std::uint64_t from, std::uint64_t to) const {
  if (from == 0 || to < from || changes_.empty() || changes_.front().first > from + 1) {
    return std::nullopt;
  }
  QRect area;
  for (const auto& [version, rows] : changes_) {
    if (version > from && version <= to) area |= rows;
  }
  return area;
}

}  // namespace velmora::kit
