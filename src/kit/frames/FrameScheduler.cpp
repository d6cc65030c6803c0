// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/frames/FrameScheduler.h"

#include <utility>

namespace velmora::kit {
namespace {

// Room before a frame starts, beyond a whole period, for a present to be met.
constexpr std::int64_t kMarginUs = 2'000;

}  // namespace

FrameScheduler::FrameScheduler(FrameSink& sink, Composer compose,
                               std::function<double()> nominalPeriodUs)
    : sink_(sink), compose_(std::move(compose)), nominalPeriodUs_(std::move(nominalPeriodUs)) {}

double FrameScheduler::PeriodUs() const {
  if (const auto period = clock_.PeriodUs()) return *period;
  return nominalPeriodUs_();
}

std::uint64_t FrameScheduler::NextFrame() const {
  // The screen's own period stands for the measured one while it is not known (at the start,
  // or after the window went to another screen), so that the frame is reckoned from the time
  // since the latest completion all the same.
  return clock_.FirstFrameAfter(sink_.NowUs(), kMarginUs + std::int64_t(PeriodUs()), PeriodUs());
}

std::uint32_t FrameScheduler::Send(std::uint32_t frame, std::uint64_t target, bool picture) {
  if (++serial_ == 0) serial_ = 1;
  ledger_.Queued(serial_, target, picture);
  sink_.Present(frame, serial_, target);
  return serial_;
}

bool FrameScheduler::SameAsLast(const TComposed& frame) const {
  return frame.version != 0 ? frame.version == lastVersion_ : frame.image == last_;
}

void FrameScheduler::Remember(TComposed frame) {
  lastVersion_ = frame.version;
  last_ = frame.version != 0 ? QImage() : std::move(frame.image);
}

void FrameScheduler::Changed() {
  TComposed composed = Compose();
  if (SameAsLast(composed)) return;
  if (pendingEnd_) {
    // The end of the flash still waits for its picture's frame: it takes the change along.
    sink_.Release(*pendingEnd_);
    pendingEnd_ = sink_.Upload(composed);
    Remember(std::move(composed));
    return;
  }
  const std::uint32_t frame = sink_.Upload(composed);
  Remember(std::move(composed));
  const std::uint64_t next = NextFrame();
  if (endTarget_ && *endTarget_ >= next) {
    // A second present for the same frame replaces the first: the flash keeps its length,
    // and the picture, queued for an earlier frame, stays as it was.
    endSerial_ = Send(frame, *endTarget_, false);
    return;
  }
  Send(frame, next, false);
}

void FrameScheduler::Flash(int ticks, std::int64_t tickUs, const TFrameLook& after) {
  const int frames = FlashFrames(ticks, tickUs, PeriodUs());
  const std::uint32_t picture = sink_.Upload(compose_({}, true));
  after_ = after;
  TComposed composed = Compose();
  const std::uint32_t end = sink_.Upload(composed);
  Remember(std::move(composed));
  // Both ends at once, once both frames are in: from here the program's own lateness can
  // neither stretch nor shorten the flash.
  sink_.Sync();
  const std::uint64_t first = NextFrame();
  const std::uint32_t pictureSerial = Send(picture, first, true);
  if (first == 0) {
    pictureSerial_ = pictureSerial;
    pendingEnd_ = end;
    pendingFrames_ = frames;
    return;
  }
  endTarget_ = first + std::uint64_t(frames);
  endSerial_ = Send(end, *endTarget_, false);
}

void FrameScheduler::Completed(std::uint32_t serial, bool pixmap, bool skipped, std::uint64_t msc,
                               std::uint64_t ust) {
  if (!skipped) clock_.Add({msc, ust});
  if (!pixmap) return;
  ledger_.Completed(serial, msc, skipped ? TFrameOutcome::Skipped : TFrameOutcome::Shown);
  if (serial == pictureSerial_ && pendingEnd_) {
    pictureSerial_ = 0;
    endTarget_ = msc + std::uint64_t(pendingFrames_);
    endSerial_ = Send(*std::exchange(pendingEnd_, std::nullopt), *endTarget_, false);
  }
  if (serial == endSerial_) {
    endSerial_ = 0;
    endTarget_.reset();
  }
}

void FrameScheduler::Reset() {
  clock_.Clear();
  after_.reset();
  last_ = QImage();
  lastVersion_ = 0;
  endTarget_.reset();
  endSerial_ = 0;
  pictureSerial_ = 0;
  pendingEnd_.reset();
}

}  // namespace velmora::kit
