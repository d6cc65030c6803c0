// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A day of unattended Auto presentation on the manual clock: every tick lands,
// pictures keep flashing, nothing is reported, and memory stays flat.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "kit/pictures/Placement.h"
#include "support/Harness.h"
#include "support/JpegFixtures.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_LONG_RUN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_LONG_RUN_ASAN 1
#endif
#ifdef VELMORA_LONG_RUN_ASAN
// The sanitizer runtime's count of live heap bytes. GCC ships no header that
// declares it, so it is declared here as the runtime exports it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace velmora {
namespace {

// The run's length in virtual minutes: a day, unless the test-only variable
// VELMORA_LONG_RUN_MINUTES asks for another, as the valgrind run does.
int RunMinutes() {
  const char* text = std::getenv("VELMORA_LONG_RUN_MINUTES");
  if (text == nullptr || *text == '\0') return 24 * 60;
  return std::max(1, std::atoi(text));
}

// Heap bytes in use. Large blocks, such as a decoded picture, are mapped
// apart from the heap's arena and counted on their own (hblkhd); the
// sanitizer's allocator keeps its own count, which mallinfo2() does not see.
std::size_t HeapInUse() {
#ifdef VELMORA_LONG_RUN_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// The process's resident set in kB, from /proc/self/status.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

struct Picture {
  int width;
  int height;
  test::Components colour;
};

// Picture 2 takes turns between two shapes, so a flash shows which one was read.
const Picture kPicture1{80, 40, {220, 30, 30, 0}};
const Picture kPicture2[] = {{40, 80, {30, 30, 220, 0}}, {30, 90, {30, 200, 30, 0}}};

constexpr int kStepMs = 7500;  // one picture tick
constexpr int kStepsPerMinute = 60'000 / kStepMs;
constexpr int kTicksPerStep = kStepMs / 100;
constexpr int kPictureChangeMinutes = 5;

class LongRunTest : public test::AppFixture {
 protected:
  // The text of minute m: its number of lines, between 2 and 98, changes from
  // one minute to the next and repeats every hour, so that the store holds the
  // same text whenever memory is measured.
  static std::vector<std::string> TextOfMinute(int m) {
    const int minuteOfHour = m % 60;
    const int count = 2 + (minuteOfHour * 37) % 97;
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      lines.push_back("minute " + std::to_string(minuteOfHour) + " line " + std::to_string(i));
    }
    return lines;
  }

  // Writes the text in place or, as editors save, through a new file renamed over it.
  void WriteTextFile(const std::vector<std::string>& lines, bool byRename) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    if (!byRename) {
      WriteText("day.txt", bytes);
      return;
    }
    const std::string temp = WriteText(".day.txt.new", bytes);
    std::filesystem::rename(temp, folder.Path() + "To_read/day.txt");
  }

  void WritePicture(int number, const Picture& picture) {
    const test::Bytes jpeg = test::Flat(picture.width, picture.height, picture.colour);
    folder.Write("mandals/" + std::to_string(number) + ".jpg", jpeg);
  }

  static void PumpEvents() {
    ProcessEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QRect Placement(const Picture& picture) const {
    const QSize area = Form2->Image1->Widget().size();
    return kit::PlacePicture(picture.width, picture.height, area.width(), area.height());
  }
};

TEST_F(LongRunTest, ADayOfAutoPresentationWithPicturesKeepsGoingInFlatMemory) {
  const int minutes = RunMinutes();
  WritePicture(1, kPicture1);
  WritePicture(2, kPicture2[0]);
  std::vector<std::string> lines = TextOfMinute(0);
  WriteTextFile(lines, false);
  MakeWindows();
  SetMode(0);
  ASSERT_TRUE(Form1->CheckBox1->Checked());
  ASSERT_EQ(Form1->SpinEdit1->Value(), 10);
  Start();
  PumpEvents();
  ASSERT_EQ(Form2->Caption(), folder.Path() + "To_read/day.txt");
  ASSERT_EQ(random->asked, std::vector<int>{1});
  random->asked.clear();

  // What the presentation must show. Each minute has its text, of c lines,
  // and starts at the index i0 the minute before left; after k ticks of it:
  // line (i0 + k − 1) mod c, the index at (i0 + k) mod c; or, when i0 ≥ c (the
  // text got shorter), nothing at the first tick and then the text from its
  // start: line (k − 2) mod c, the index at (k − 1) mod c.
  int minuteStart = 0;  // i0
  int ticksThisMinute = 0;
  const auto expectedCaption = [&] {
    const int c = int(lines.size()), k = ticksThisMinute;
    if (minuteStart < c) return lines[std::size_t((minuteStart + k - 1) % c)];
    return k == 1 ? std::string() : lines[std::size_t((k - 2) % c)];
  };
  const auto indexAtMinuteEnd = [&] {
    const int c = int(lines.size()), k = ticksThisMinute;
    return minuteStart < c ? (minuteStart + k) % c : (k - 1) % c;
  };
  // A few of them worked out by hand: minute 0 has 2 lines, minute 1 has 39
  // from index 0, minute 8 has 7 lines, fewer than the index 66 it starts at.
  const std::map<int, std::string> byHand = {{1, "minute 0 line 0"},
                                             {8, "minute 0 line 1"},
                                             {9, "minute 1 line 35"},
                                             {65, "minute 8 line 3"}};
  int draw = 0;
  int flashes = 0;
  int captionChanges = 0;
  std::string lastCaption = Form2->Label1->Caption();
  std::size_t heapAfterFirstHour = 0;
  long residentAfterFirstHour = 0;

  for (int step = 1; step <= minutes * kStepsPerMinute; ++step) {
    draw = (draw + 7) % 15;  // runs through all fifteen draws, 7 in 15 flash
    random->next.push_back(draw);
    clock->Advance(kStepMs);
    ticksThisMinute += kTicksPerStep;
    ASSERT_EQ(Form2->Label1->Caption(), expectedCaption()) << "at step " << step;
    if (const auto hand = byHand.find(step); hand != byHand.end()) {
      ASSERT_EQ(Form2->Label1->Caption(), hand->second) << "at step " << step;
    }
    if (Form2->Label1->Caption() != lastCaption) ++captionChanges;
    lastCaption = Form2->Label1->Caption();

    // The picture tick comes at the step's end; the hide ticks in the next step.
    ASSERT_EQ(random->asked, std::vector<int>{15}) << "at step " << step;
    // The record of draws would grow all day and be taken for a leak.
    random->asked.clear();
    const int minute = (step - 1) / kStepsPerMinute;
    const bool flash = draw < 7;
    // Before the first flash the image stands visible and empty, as the form made it.
    ASSERT_EQ(Form2->Image1->Visible(), flash || flashes == 0) << "at step " << step;
    ASSERT_EQ(Form2->Label1->Visible(), !flash) << "at step " << step;
    if (flash) {
      ++flashes;
      const Picture& shown = draw < 4 ? kPicture1 : kPicture2[(minute / kPictureChangeMinutes) % 2];
      ASSERT_EQ(Form2->Image1->PicturePlacement(), Placement(shown)) << "at step " << step;
    }

    if (step % kStepsPerMinute != 0) continue;
    const int nextMinute = step / kStepsPerMinute;
    minuteStart = indexAtMinuteEnd();
    ticksThisMinute = 0;
    lines = TextOfMinute(nextMinute);
    WriteTextFile(lines, nextMinute % 2 == 1);
    if (nextMinute % kPictureChangeMinutes == 0) {
      WritePicture(2, kPicture2[(nextMinute / kPictureChangeMinutes) % 2]);
    }
    PumpEvents();
    ASSERT_TRUE(report->boxes.empty()) << "minute " << nextMinute << ": " << ReportTexts().front();
    if (nextMinute == 60) {
      heapAfterFirstHour = HeapInUse();
      residentAfterFirstHour = ResidentKilobytes();
    }
  }

  EXPECT_TRUE(report->boxes.empty());
  const int steps = minutes * kStepsPerMinute;
  EXPECT_GE(flashes, steps / 15 * 7);  // seven draws in fifteen flash
  EXPECT_GT(captionChanges, steps / 2);

  const std::size_t heapAtEnd = HeapInUse();
  const long residentAtEnd = ResidentKilobytes();
  std::printf("long run of %d virtual minutes: heap in use %zu bytes at the end, VmRSS %ld kB\n",
              minutes, heapAtEnd, residentAtEnd);
  if (minutes >= 60) {
    std::printf("after the first hour: heap in use %zu bytes, VmRSS %ld kB\n", heapAfterFirstHour,
                residentAfterFirstHour);
  }
  RecordProperty("heap_after_first_hour", std::to_string(heapAfterFirstHour));
  RecordProperty("heap_at_end", std::to_string(heapAtEnd));
  // Memory is compared only when there is a first hour to compare with and
  // time after it for a leak to show.
  if (minutes >= 120) {
    EXPECT_LE(double(heapAtEnd), double(heapAfterFirstHour) * 1.05);
    EXPECT_GE(double(heapAtEnd), double(heapAfterFirstHour) * 0.95);
  }
}

}  // namespace
}  // namespace velmora
