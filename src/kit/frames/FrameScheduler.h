// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When each frame of a presented window goes to the screen: a change at the
// first frame that can still be met, a flash as two presents queued at once
// (the picture, and k frames later the frame that ends it), a change during a
// flash into the frame that ends it, never over the picture.

#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>

#include "kit/frames/Composer.h"
#include "kit/frames/FrameClock.h"

namespace velmora::kit {

// A composed frame. Frames the presenter keeps on a canvas of its own carry a version, the same
// for the same pixels, and no image; others carry their image and version 0.
struct TComposed {
  QImage image;
  std::uint64_t version = 0;
};

// What the scheduler needs of the server: frames to put images into, presents, and its clock.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // A frame of the server's that holds `frame` and that no present will change; its id.
  virtual std::uint32_t Upload(const TComposed& frame) = 0;
  // Lets go of an uploaded frame that is not to be presented after all.
  virtual void Release(std::uint32_t frame) = 0;
  // Presents the frame at frame counter `target` (0: the next frame) under `serial`.
  virtual void Present(std::uint32_t frame, std::uint32_t serial, std::uint64_t target) = 0;
  // Waits until the server has taken in everything sent before.
  virtual void Sync() = 0;
  // The time now on the server's clock, in µs.
  virtual std::uint64_t NowUs() const = 0;
};

class FrameScheduler {
 public:
  // Composes the look; `picture` says it is the frame a flash shows.
  using Composer = std::function<TComposed(const TFrameLook&, bool picture)>;
  // `nominalPeriodUs` is what the screen says of itself, taken until the period is measured.
  FrameScheduler(FrameSink& sink, Composer compose, std::function<double()> nominalPeriodUs);

  // The look changed: its frame goes out for the first frame that can be met, or, while a
  // flash is on its way, in place of the frame that ends it. A frame that would show just what
  // the last one sent shows (the hide tick's change, when the frame that ended the flash showed
  // it already) does not go out.
  void Changed();
  // The look as it is now flashes for `ticks` ticks of `tickUs`, then `after` shows.
  void Flash(int ticks, std::int64_t tickUs, const TFrameLook& after);
  // The window's controls show what the end of the flash shows.
  void FlashEnded() { after_.reset(); }
  // A completion of the server: of the present `serial`, or of a question for the frame
  // counter (`pixmap` false).
  void Completed(std::uint32_t serial, bool pixmap, bool skipped, std::uint64_t msc,
                 std::uint64_t ust);
  // A new window: nothing on its way reaches it.
  void Reset();

  const FrameClock& Clock() const { return clock_; }
  int Late() const { return ledger_.Late(); }
  // The period measured, else the screen's own.
  double PeriodUs() const;
  // The first frame a present sent now can meet: the one after the next, which a present was
  // always in time for; the next was missed now and then on a loaded machine.
  std::uint64_t NextFrame() const;

 private:
  std::uint32_t Send(std::uint32_t frame, std::uint64_t target, bool picture);
  TComposed Compose() const { return compose_(after_.value_or(TFrameLook{}), false); }
  bool SameAsLast(const TComposed& frame) const;
  void Remember(TComposed frame);

  FrameSink& sink_;
  Composer compose_;
  std::function<double()> nominalPeriodUs_;
  FrameClock clock_;
  FrameLedger ledger_;
  std::uint32_t serial_ = 0;
  // The flash under way: the look of the frames that end it, while the window's controls
  // still show the picture; the frame that ends it and its present, until it completes.
  std::optional<TFrameLook> after_;
  std::optional<std::uint64_t> endTarget_;
  std::uint32_t endSerial_ = 0;
  QImage last_;                    // what the frame sent last shows, when it is not versioned
  std::uint64_t lastVersion_ = 0;  // or its version
  // Before the frame clock is known, the picture goes for the next frame and the frame that
  // ends it waits for the picture's frame counter.
  std::uint32_t pictureSerial_ = 0;
  std::optional<std::uint32_t> pendingEnd_;
  int pendingFrames_ = 0;
};

}  // namespace velmora::kit
