// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// When the frames of a presented window go out, against a server of the
// test's own: a flash's two ends queued at its start, its length from the
// measured period, changes during a flash into the frame that ends it.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "kit/frames/FrameScheduler.h"

namespace velmora {
namespace {

using kit::FrameScheduler;
using kit::TFrameLook;

// A server whose frame clock runs at a rate the test sets, and which shows the presents the
// test lets through. A frame's image is one pixel: what the look was told to show.
class FakeServer final : public kit::FrameSink {
 public:
  struct Sent {
    std::uint32_t frame;
    std::uint32_t serial;
    std::uint64_t target;
    QRgb look;
    bool done = false;
  };

  std::uint32_t Upload(const kit::TComposed& frame) override {
    images[++frames] = frame.image.pixel(0, 0);
    return frames;
  }
  void Release(std::uint32_t frame) override { released.push_back(frame); }
  void Present(std::uint32_t frame, std::uint32_t serial, std::uint64_t target) override {
    sent.push_back({frame, serial, target, images[frame]});
  }
  void Sync() override { ++syncs; }
  std::uint64_t NowUs() const override { return now; }

  double periodUs = 1e6 / 60;
  std::uint64_t now = 1'000'000;
  std::map<std::uint32_t, QRgb> images;
  std::uint32_t frames = 0;
  std::vector<Sent> sent;
  std::vector<std::uint32_t> released;
  int syncs = 0;

  // The frame under way: the last that began by now.
  std::uint64_t Msc() const {
    auto msc = std::uint64_t(double(now) / periodUs);
    while (Ust(msc + 1) <= now) ++msc;
    while (msc > 0 && Ust(msc) > now) --msc;
    return msc;
  }
  std::uint64_t Ust(std::uint64_t msc) const {
    return std::uint64_t(std::ceil(double(msc) * periodUs));
  }
};

const QRgb kText = qRgb(0, 0, 255);
const QRgb kPicture = qRgb(255, 0, 0);
const QRgb kTextAfter = qRgb(0, 255, 0);

class FrameSchedulerTest : public testing::Test {
 protected:
  // The look the window's controls have now: what a frame of no special look shows.
  QRgb controls = kText;
  int line = 0;
  FakeServer server;
  FrameScheduler scheduler{server,
                           [this](const TFrameLook& look, bool) {
                             // The look, and the line on show beside it.
                             QImage image(2, 1, QImage::Format_RGB32);
                             image.setPixel(0, 0, look.shown.empty() ? controls : kTextAfter);
                             image.setPixel(1, 0, qRgb(line, 0, 0));
                             return kit::TComposed{image};
                           },
                           [] { return 1e6 / 60; }};
  const QWidget* label = reinterpret_cast<const QWidget*>(&controls);
  TFrameLook after{{label}, {}};

  // Lets the server's clock run for `us`, completing what falls due, as the server does: of the
  // presents for one frame the last is shown and those before it skipped; a target passed runs
  // at the next frame.
  void Run(std::uint64_t us) {
    const std::uint64_t end = server.now + us;
    while (server.now < end) {
      server.now = std::min(end, server.Ust(server.Msc() + 1));
      const std::uint64_t msc = server.Msc();
      // By index: a completion may send more presents, which moves the list of those sent.
      std::vector<std::size_t> due;
      for (std::size_t i = 0; i < server.sent.size(); ++i) {
        if (!server.sent[i].done && server.sent[i].target <= msc) due.push_back(i);
      }
      for (std::size_t i = 0; i < due.size(); ++i) {
        FakeServer::Sent& s = server.sent[due[i]];
        s.done = true;
        const bool skipped = i + 1 < due.size() && s.target == server.sent[due.back()].target;
        const std::uint32_t serial = s.serial;
        const QRgb look = s.look;
        scheduler.Completed(serial, true, skipped, msc, server.Ust(msc));
        if (!skipped) shown.emplace_back(msc, look);
      }
      if (server.now == server.Ust(msc)) scheduler.Completed(0, false, false, msc, server.Ust(msc));
    }
  }
  // The frames a picture stayed on the screen in each flash.
  std::vector<int> Flashes() const {
    std::vector<int> lengths;
    std::optional<std::uint64_t> since;
    for (const auto& [msc, look] : shown) {
      if (look == kPicture && !since) since = msc;
      if (look != kPicture && since)
        lengths.push_back(int(msc - *std::exchange(since, std::nullopt)));
    }
    return lengths;
  }
  // A flash as the window starts it: the controls show the picture.
  void StartFlash(int ticks) {
    controls = kPicture;
    scheduler.Flash(ticks, 50'000, after);
  }
  void EndFlash() {
    controls = kText;
    scheduler.FlashEnded();
    scheduler.Changed();
  }

  std::string Shown() const {
    std::string text;
    for (const auto& [msc, look] : shown)
      text += std::to_string(msc) + ":" + std::to_string(look & 0xffffff) + " ";
    return text;
  }

  std::vector<std::pair<std::uint64_t, QRgb>> shown;
};

TEST_F(FrameSchedulerTest, AFlashQueuesItsPictureAndTheFrameThatEndsItAtOnce) {
  Run(200'000);
  const std::size_t before = server.sent.size();
  const std::uint64_t msc = server.Msc();
  StartFlash(2);
  // Both presents went out at the picture tick, after the uploads were in: the picture for the
  // frame after the next, the text six frames (100 ms) after it.
  ASSERT_EQ(server.sent.size(), before + 2);
  EXPECT_EQ(server.syncs, 1);
  const auto& picture = server.sent[before];
  const auto& end = server.sent[before + 1];
  EXPECT_EQ(picture.look, kPicture);
  EXPECT_EQ(picture.target, msc + 2);
  EXPECT_EQ(end.look, kTextAfter);
  EXPECT_EQ(end.target, picture.target + 6);
  // The hide tick comes late; the flash keeps its length.
  Run(130'000);
  EndFlash();
  Run(100'000);
  EXPECT_EQ(Flashes(), std::vector<int>{6});
  EXPECT_EQ(scheduler.Late(), 0);
}

TEST_F(FrameSchedulerTest, AFlashLastsTheFramesOfTheMeasuredRate) {
  struct Case {
    double hz;
    int first;
    int later;
  };
  const Case cases[] = {{50, 5, 3},   {59.94, 6, 3}, {75, 8, 4},
                        {120, 12, 6}, {144, 14, 7},  {165, 17, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    shown.clear();
    server.periodUs = 1e6 / c.hz;
    scheduler.Reset();
    Run(300'000);  // the rate measured from the server's completions
    StartFlash(2);
    Run(60'000);
    EndFlash();
    Run(300'000);
    StartFlash(1);
    Run(50'000);
    EndFlash();
    Run(200'000);
    EXPECT_EQ(Flashes(), (std::vector<int>{c.first, c.later}));
    EXPECT_EQ(scheduler.Late(), 0);
  }
}

TEST_F(FrameSchedulerTest, AChangeDuringAFlashReplacesTheFrameThatEndsItNeverThePicture) {
  Run(200'000);
  StartFlash(1);
  const std::uint64_t pictureAt = server.sent[server.sent.size() - 2].target;
  const std::uint64_t endAt = server.sent.back().target;
  // A line tick before the picture is on: the new line goes into the end, not the picture.
  ++line;
  scheduler.Changed();
  EXPECT_EQ(server.sent.back().target, endAt);
  EXPECT_EQ(server.sent.back().look, kTextAfter);
  Run(20'000);
  ++line;
  scheduler.Changed();  // and one while the picture is on
  EXPECT_EQ(server.sent.back().target, endAt);
  Run(40'000);
  EndFlash();
  Run(100'000);
  EXPECT_EQ(Flashes(), std::vector<int>{3});
  // The two replaced ends were skipped, which is not late; the picture was shown at its frame.
  EXPECT_EQ(scheduler.Late(), 0);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), std::make_pair(pictureAt, kPicture)) << Shown();
}

TEST_F(FrameSchedulerTest, UntilTheHideTickTheFramesShowTheTextThatEndsTheFlash) {
  Run(200'000);
  StartFlash(1);
  Run(100'000);  // the flash is over on the screen; the hide tick is late
  ASSERT_EQ(Flashes(), std::vector<int>{3});
  ++line;
  scheduler.Changed();  // a line tick: the controls still show the picture
  EXPECT_EQ(server.sent.back().look, kTextAfter);
  EXPECT_EQ(server.sent.back().target, server.Msc() + 2);
  EndFlash();
  EXPECT_EQ(server.sent.back().look, kText);
}

TEST_F(FrameSchedulerTest, AChangeThatShowsNothingNewSendsNoFrame) {
  Run(200'000);
  ++line;
  scheduler.Changed();
  const std::size_t sent = server.sent.size();
  scheduler.Changed();  // an update of the window that changed nothing on show
  EXPECT_EQ(server.sent.size(), sent);
  // The hide tick after the frame that ended the flash: the controls show that frame's text.
  StartFlash(1);
  Run(100'000);
  controls = kTextAfter;
  scheduler.FlashEnded();
  scheduler.Changed();
  EXPECT_EQ(server.sent.size(), sent + 2);
}

TEST_F(FrameSchedulerTest, LateFramesAreCounted) {
  Run(200'000);
  // The server ran late: a frame shown three frames after its target.
  const std::uint64_t msc = server.Msc();
  ++line;
  scheduler.Changed();
  EXPECT_EQ(server.sent.back().target, msc + 2);
  server.sent.back().target = msc + 5;  // the server runs three frames late
  Run(100'000);
  EXPECT_EQ(scheduler.Late(), 1);
}

TEST_F(FrameSchedulerTest, WithoutAMeasuredPeriodAFrameIsStillReckonedFromTheTimeSince) {
  // One completion known, as after the window went to another screen: 100 ms later a change
  // goes for a frame still to come, by the screen's own period, and is not late.
  const std::uint64_t msc = server.Msc();
  scheduler.Completed(0, false, false, msc, server.Ust(msc));
  ASSERT_FALSE(scheduler.Clock().PeriodUs());
  server.now += 100'000;
  ++line;
  scheduler.Changed();
  ASSERT_EQ(server.sent.size(), 1u);
  EXPECT_GT(server.sent.back().target, server.Msc());
  Run(100'000);
  EXPECT_EQ(scheduler.Late(), 0);
}

TEST_F(FrameSchedulerTest, BeforeTheClockIsKnownTheEndWaitsForThePicturesFrame) {
  // No completion yet: the picture goes for the next frame, and the frame that ends it, with
  // the changes made meanwhile, once the picture's frame is known.
  StartFlash(1);
  ASSERT_EQ(server.sent.size(), 1u);
  EXPECT_EQ(server.sent.back().target, 0u);
  ++line;
  scheduler.Changed();
  EXPECT_EQ(server.released.size(), 1u);
  Run(20'000);
  ASSERT_EQ(server.sent.size(), 2u);
  EXPECT_EQ(server.sent.back().look, kTextAfter);
  Run(60'000);
  EndFlash();
  Run(50'000);
  EXPECT_EQ(Flashes(), std::vector<int>{3}) << Shown();  // at the screen's own 60 Hz
}

}  // namespace
}  // namespace velmora
