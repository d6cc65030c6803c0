// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frames of a presented window in the X server: a canvas the window's
// look is drawn on, in memory the server shares where it can, with the rows
// each version of it changed; and the few pixmaps the frames go into, each
// holding a version of the canvas or a picture, brought up to date by the
// rows that changed since.

#include <xcb/xcb.h>

#include <QImage>
#include <QRect>
#include <cstdint>
#include <deque>
#include <list>
#include <optional>
#include <utility>

#include "kit/frames/FrameScheduler.h"

namespace velmora::kit {

class XcbFrameStore {
 public:
  XcbFrameStore(xcb_connection_t* connection, bool shm) : c_(connection), shm_(shm) {}
  ~XcbFrameStore();
  XcbFrameStore(const XcbFrameStore&) = delete;
  XcbFrameStore& operator=(const XcbFrameStore&) = delete;

  // Pixmaps are made for `drawable` (the window shown), and written through `gc`. Nothing
  // uploaded before is on its way any more.
  void Attach(std::uint32_t drawable, std::uint8_t depth, std::uint32_t gc);

  // The canvas at `size` device pixels, once the server has read what went up from it; a new
  // one, not yet drawn, when the size changed.
  QImage& Canvas(QSize size, qreal dpr);
  bool CanvasDrawn() const { return canvasDrawn_; }
  // The canvas was drawn whole, as a new version.
  void DrawnWhole();
  // The canvas is to be drawn again in `area`: what it holds there is kept to compare with.
  void Keep(QRect area);
  // The canvas was drawn again in the area kept: a new version if a row changed.
  void NoteChange();
  // The canvas was drawn again in `area`, every row of which is taken to have changed: a new
  // version.
  void Changed(QRect area);
  void Invalidate() { canvasDrawn_ = false; }
  std::uint64_t Version() const { return version_; }
  // The rows the canvas changed from version `from` to `to`, if they are still known.
  std::optional<QRect> ChangedSince(std::uint64_t from, std::uint64_t to) const;

  // The frame a flash shows is composed on a canvas of its own, at `size` device pixels.
  QImage& PictureCanvas(QSize size, qreal dpr);
  // The picture canvas was drawn: the version that names what it shows, the same for the same
  // pixels, so that a picture shown before goes up to the server only once.
  std::uint64_t PictureDrawn();
  static bool IsPicture(std::uint64_t version) { return (version & kPictureBit) != 0; }

  // A pixmap that holds `composed` (the canvas at its version, or a picture by its version)
  // and that no present will change: one that holds it already, or one brought up to date.
  std::uint32_t Upload(const TComposed& composed);
  // Lets go of an uploaded pixmap that is not to be presented after all.
  void Release(std::uint32_t pixmap);
  // A present of `pixmap` is on its way; the server reads it until it is idle.
  void Presented(std::uint32_t pixmap);
  // A present of `pixmap` completed; unless skipped, it is on the screen now.
  void Completed(std::uint32_t pixmap, bool skipped);
  std::optional<std::uint32_t> Shown() const { return shown_; }
  // The canvas's version `pixmap` holds; 0 for a picture or an unknown pixmap.
  std::uint64_t VersionOf(std::uint32_t pixmap) const;
  // The colour at the edge of what `pixmap` holds.
  std::uint32_t BackgroundOf(std::uint32_t pixmap) const;
  // Bytes the server holds in the pixmaps.
  std::int64_t PixmapBytes() const;

 private:
  struct Frame {
    std::uint32_t pixmap = 0;
    QSize size;
    int taken = 0;                 // presents uploaded for or on their way, until they complete
    bool idle = true;              // no present of it is to run
    std::uint32_t background = 0;  // the colour at its edge
    std::uint64_t version = 0;     // the canvas's version it holds, if any
    std::uint64_t picture = 0;     // or the version of the picture it holds
    std::uint64_t used = 0;        // when it was last taken
    bool Free(std::optional<std::uint32_t> shown) const {
      return taken == 0 && idle && shown != pixmap;
    }
  };
  // The frame the window's look is composed on, in memory the server shares where it can.
  struct CanvasMemory {
    QImage image;
    std::uint8_t* memory = nullptr;
    int shmId = -1;
    std::uint32_t segment = 0;      // the server's name of the shared memory, 0 without
    std::optional<unsigned> fence;  // a request after the last upload from it
  };

  static constexpr std::uint64_t kPictureBit = std::uint64_t(1) << 63;

  // What holds the pixels of `version`: the canvas, the picture canvas, or a picture kept.
  const QImage& ImageOf(std::uint64_t version) const;
  void FitCanvas(CanvasMemory& canvas, QSize size, qreal dpr);
  void DropCanvas(CanvasMemory& canvas);
  // Waits until the server has read what was uploaded from the canvas.
  void AwaitCanvas(CanvasMemory& canvas);
  void Put(Frame& frame, const QImage& image, QRect area);
  Frame& FreeFrame(QSize size, bool forPicture);
  Frame* Find(std::uint32_t pixmap);
  const Frame* Find(std::uint32_t pixmap) const;
  // Lets go of the pixmaps of another size than `size`, and of those beyond the few kept.
  void Reap(QSize size);

  xcb_connection_t* c_;
  bool shm_;  // the server shares memory with the program
  std::uint32_t drawable_ = 0;
  std::uint8_t depth_ = 24;
  std::uint32_t gc_ = 0;
  std::list<Frame> frames_;  // a list: a frame stays where it is as others come
  std::uint64_t uses_ = 0;
  std::optional<std::uint32_t> shown_;  // the pixmap on the screen
  CanvasMemory canvas_;
  bool canvasDrawn_ = false;
  QImage kept_;     // rows of the canvas as they were before it was drawn again
  QRect keptArea_;  // where on the canvas they lie
  CanvasMemory picture_;
  std::uint64_t pictureVersion_ = 0;                            // what the picture canvas shows
  std::uint64_t pictures_ = 0;                                  // versions of pictures given
  std::deque<std::pair<std::uint64_t, QImage>> knownPictures_;  // the pictures composed lately
  std::uint64_t version_ = 0;
  std::deque<std::pair<std::uint64_t, QRect>> changes_;  // rows each version changed
};

}  // namespace velmora::kit
