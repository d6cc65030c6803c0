// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The real program under an X server with a window manager, driven by real
// key presses and clicks and checked through screenshots: the settings window
// at start, the keyboard's way through it, a run of the presentation, the
// reader's pause and full screen, and closing both windows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/PresentProbe.h"
#include "e2e/X11Session.h"
#include "jpeg/JpegEncoder.h"
#include "support/Ink.h"
#include "support/JpegFixtures.h"

// Rectangles and points in failure messages as numbers, not bytes.
static void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
static void PrintTo(const QSize& s, std::ostream* out) {
  *out << s.width() << "x" << s.height();
}
static void PrintTo(const QPoint& p, std::ostream* out) {
  *out << p.x() << "," << p.y();
}

namespace velmora::e2e {
namespace {

using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::MatchesRegex;

// The sample's colours come from a settings file of the test's own: without
// one the sample is black on black, and nothing could be told apart.
const QRgb kBackground = qRgb(255, 255, 0);  // fonecolor 65535, clYellow
const QRgb kTextGrey = qRgb(128, 128, 128);  // clGray
const char kSettings[] =
    "[options]\r\nfonecolor=65535\r\nmanShowing=0\r\n[font]\r\ncolor=8421504\r\n";

// Client coordinates in the settings window.
const QRect kSample(8, 112, 273, 57);
const QRect kBrowseButton(96, 184, 97, 25);
const QPoint kAutoItem(20, 206);
const QPoint kStartButton(144, 228);
const QPoint kPicturesBox(100, 74);

// A text of the test's own, stored as Windows-1251, every line different: "Пример",
// "Пример мира", "Пример, и мир, и мера". Its letters are those of the sample's caption
// "Пример", so that the first row of ink of every line lies as far below the text label's top
// as that of the caption below the sample's top.
const char kTextName[] = "Проба пера.txt";
const char kText[] =
    "\xcf\xf0\xe8\xec\xe5\xf0\r\n"
    "\xcf\xf0\xe8\xec\xe5\xf0 \xec\xe8\xf0\xe0\r\n"
    "\xcf\xf0\xe8\xec\xe5\xf0, \xe8 \xec\xe8\xf0, \xe8 \xec\xe5\xf0\xe0\r\n";

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& is) {
  int count = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) count += is(image.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

bool IsTextGrey(QRgb pixel) {
  return (pixel & 0xffffff) == (kTextGrey & 0xffffff);
}

// Whether every pixel of the rectangle's outline has the colour.
bool OutlineIs(const QImage& image, const QRect& area, QRgb colour) {
  const auto other = [colour](QRgb pixel) { return (pixel & 0xffffff) != (colour & 0xffffff); };
  return CountPixels(image, QRect(area.left(), area.top(), area.width(), 1), other) == 0 &&
         CountPixels(image, QRect(area.left(), area.bottom(), area.width(), 1), other) == 0 &&
         CountPixels(image, QRect(area.left(), area.top(), 1, area.height()), other) == 0 &&
         CountPixels(image, QRect(area.right(), area.top(), 1, area.height()), other) == 0;
}

// The columns of the area that hold a pixel of another colour than the
// background: from the first to the last, or an empty pair.
std::pair<int, int> InkColumns(const QImage& image, const QRect& area, QRgb background) {
  int first = -1, last = -1;
  for (int x = area.left(); x <= area.right(); ++x) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      if ((image.pixel(x, y) & 0xffffff) == (background & 0xffffff)) continue;
      if (first < 0) first = x;
      last = x;
      break;
    }
  }
  return {first, last};
}

// The first row of the area holding a pixel of another colour than the
// background, or -1.
int TopTextRow(const QImage& image, const QRect& area, QRgb background) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if ((image.pixel(x, y) & 0xffffff) != (background & 0xffffff)) return y;
    }
  }
  return -1;
}

// Whether a display window's panel shows the background colour in its
// corners and some text in the lower three fifths.
bool PanelPainted(const QImage& shot) {
  if (shot.width() < 100 || shot.height() < 100) return false;
  const int w = shot.width(), h = shot.height();
  for (const QPoint at : {QPoint(5, 5), QPoint(w - 6, 5), QPoint(5, h - 6), QPoint(w - 6, h - 6)}) {
    if (shot.pixel(at) != kBackground) return false;
  }
  return CountPixels(shot, QRect(2, h * 2 / 5, w - 4, h - h * 2 / 5 - 2), IsTextGrey) > 0;
}

// A rectangle of the settings window's layout on a desktop of `scale` device pixels to a
// logical one.
QRect Scaled(const QRect& logical, double scale) {
  const auto side = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  return {side(logical.x()), side(logical.y()), side(logical.width()), side(logical.height())};
}

// Each test has a server, a program folder with the settings file, and starts
// the program once; its scenarios run one after another on that start.
class EndToEnd : public testing::Test {
 protected:
  void SetUp() override { Open({}); }

  // Starts a desktop, ending the one before, and makes the program folder with the settings
  // file if there is none yet. Skips the test where no X server can run.
  void Open(const Desktop& desktop) {
    program_.Kill();
    session_.reset();
    std::string problem;
    bool noServer = false;
    session_ = X11Session::Start(problem, noServer, desktop);
    if (!session_ && noServer) GTEST_SKIP() << problem;
    ASSERT_TRUE(session_) << problem;
    if (folder_) return;
    folder_ = std::make_unique<ProgramFolder>(VELMORA_PROGRAM_DIR "/Velmora");
    folder_->WriteFile("Config.ini", kSettings);
  }

  void TearDown() override {
    if (!HasFailure() || !session_ || !folder_) return;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string shot = std::string(VELMORA_BINARY_DIR) + "/e2e-" + test->name() + ".png";
    session_->Grab(QRect(QPoint(0, 0), session_->ScreenSize())).save(QString::fromStdString(shot));
    std::cerr << "screen at the end: " << shot << "\nwindows:";
    for (const WindowId window : session_->Windows()) {
      std::cerr << " \"" << session_->WindowName(window) << "\"";
    }
    std::cerr << "\nprogram output:\n";
    if (std::ifstream log(folder_->LogPath()); log && log.peek() != EOF) std::cerr << log.rdbuf();
    std::cerr << "\n";
  }

  // Starts the program, as the account's user when one is given, and waits until its settings
  // window shows the sample, on a desktop of `scale` device pixels to a logical one.
  void StartProgram(const Account* account = nullptr, double scale = 1) {
    program_ = session_->StartProgram(*folder_, account);
    ASSERT_TRUE(program_.Valid());
    const auto window = session_->FindWindow("^Velmora$");
    ASSERT_TRUE(window) << "no window \"Velmora\" appeared";
    settings_ = *window;
    ASSERT_TRUE(WaitUntil([&] {
      return CountPixels(session_->GrabWindow(settings_), Scaled(kSample, scale), IsTextGrey) > 0;
    })) << "the sample label was never painted";
    const QRect sample = Scaled(kSample, scale);
    sampleInkDepth_ =
        TopTextRow(session_->GrabWindow(settings_), sample, kBackground) - sample.top();
  }

  // Checks that the display's text begins exactly where the text label starts, two fifths of
  // the panel's height down (the panel fills the window's client area).
  void ExpectTextFromTwoFifths(const QImage& shot) const {
    const int labelTop = shot.height() * 2 / 5;
    const QRect inside(2, 2, shot.width() - 4, shot.height() - 4);  // within the panel's bevel
    EXPECT_EQ(TopTextRow(shot, inside, kBackground), labelTop + sampleInkDepth_)
        << "the text label's top is not two fifths down a panel " << shot.height() << " high";
  }

  // Selects the Auto mode and starts a run from the keyboard; `display` is
  // the display window once it shows the text's path as its caption.
  void StartAutoRun(const std::string& path, std::optional<WindowId>& display, double scale = 1) {
    StartAutoRun([&](const std::string& caption) { return caption == path; }, display, scale);
    ASSERT_TRUE(display) << "no display window captioned " << path;
  }

  // The same, for a display window whose caption passes `isPath`.
  void StartAutoRun(const std::function<bool(const std::string&)>& isPath,
                    std::optional<WindowId>& display, double scale = 1) {
    // Eight Tabs from "Обзор..." reach the reading-mode group. Up, then Space,
    // select "Auto" whichever of its items has the focus; selecting it hides
    // "Обзор...". Five Shift+Tabs go back to "Старт", and Enter presses it.
    const QRect browseButton = Scaled(kBrowseButton, scale);
    const QImage browse = session_->GrabWindow(settings_).copy(browseButton);
    std::vector<std::string> keys(8, "Tab");
    keys.insert(keys.end(), {"Up", "space"});
    ASSERT_TRUE(session_->Keys(settings_, keys));
    ASSERT_TRUE(WaitUntil([&] {
      return session_->GrabWindow(settings_).copy(browseButton) != browse;
    })) << "\"Auto\" was not selected";
    keys.assign(5, "shift+Tab");
    keys.emplace_back("Return");
    ASSERT_TRUE(session_->Keys(settings_, keys));
    display = WaitForDisplay([&](WindowId window) { return isPath(session_->WindowName(window)); });
    ASSERT_TRUE(display) << "no display window with the text's path as its caption";
  }

  // The program's windows other than the settings window and its dialogs.
  // The window manager gives a window it maps the focus a little later: until it has, a key
  // meant for another window could reach this one once the focus moves.
  std::optional<WindowId> WaitForDisplay(const std::function<bool(WindowId)>& also) const {
    const auto display = session_->WaitForWindow([&](WindowId window) {
      return window != settings_ && session_->WindowPid(window) == program_.Pid() &&
             !session_->TransientFor(window) && also(window);
    });
    if (display) WaitUntil([&] { return session_->ActiveWindow() == *display; });
    return display;
  }

  // Clicks "Старт" and waits for the display window to be held maximised with its frame over
  // `screen`; returns it, or nothing with a failure noted.
  std::optional<WindowId> StartMaximisedOn(const QRect& screen) {
    if (!session_->Click(settings_, kStartButton)) return std::nullopt;
    const auto display = WaitForDisplay([](WindowId) { return true; });
    EXPECT_TRUE(display) << "\"Старт\" opened no display window";
    if (!display) return std::nullopt;
    const auto frame = [&] {
      return session_->Geometry(*display).marginsAdded(session_->FrameExtents(*display));
    };
    WaitUntil([&] { return Maximised(*display) && frame() == screen; }, milliseconds(3000));
    EXPECT_TRUE(Maximised(*display)) << "the window manager does not hold the display maximised";
    EXPECT_EQ(frame(), screen) << "the display's frame does not cover the screen exactly";
    return display;
  }

  bool Maximised(WindowId window) const {
    const auto state = session_->WindowState(window);
    return std::count(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_VERT") &&
           std::count(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_HORZ");
  }

  std::unique_ptr<X11Session> session_;
  std::unique_ptr<ProgramFolder> folder_;
  ChildProcess program_;
  WindowId settings_ = 0;
  // How far below the sample label's top its caption's first row of ink lies, as the program
  // started; the display's text label draws its text in the sample's font from its own top.
  int sampleInkDepth_ = 0;
};

// A test that chooses its own desktop, or more than one in turn.
class OnDesktop : public EndToEnd {
 protected:
  void SetUp() override {}
};

// A 48 MP progressive picture (8000 × 6000, 4:4:4) of one colour but for a few stripes, so
// that its file stays small while its decode keeps 288 MB of coefficients, as any of its size.
std::string LargePicture(QRgb colour) {
  velmora::jpeg::JpegSettings settings;
  settings.width = 8000;
  settings.height = 6000;
  settings.progressive = true;
  settings.fullChroma = true;
  const std::vector<unsigned char> jpeg =
      velmora::jpeg::EncodeJpeg(settings, [colour](int y, unsigned char* row) {
        const bool stripe = y % 1000 < 8;
        for (int x = 0; x < 8000; ++x) {
          unsigned char* rgb = row + 3 * static_cast<std::ptrdiff_t>(x);
          rgb[0] = stripe ? 255 : static_cast<unsigned char>(qRed(colour));
          rgb[1] = stripe ? 255 : static_cast<unsigned char>(qGreen(colour));
          rgb[2] = stripe ? 255 : static_cast<unsigned char>(qBlue(colour));
        }
      });
  return std::string(jpeg.begin(), jpeg.end());
}

bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 &&
         std::abs(qBlue(a) - qBlue(b)) < 24;
}

TEST_F(EndToEnd, ARunStartWithTwo48MegapixelPicturesKeepsTheSettingsWindowAnswering) {
  const QRgb kGreen = qRgb(40, 200, 40);
  const QRgb kMagenta = qRgb(200, 40, 200);
  std::filesystem::create_directories(folder_->Path() + "/mandals");
  folder_->WriteFile("mandals/1.jpg", LargePicture(kGreen));
  folder_->WriteFile("mandals/2.jpg", LargePicture(kMagenta));
  ASSERT_NO_FATAL_FAILURE(StartProgram());  // with the pictures off, as the settings say
  const QRect screen(QPoint(0, 0), session_->ScreenSize());

  // The longest answer to a ping over a run start and the six seconds after it, well past
  // the preparation of both pictures and short of the first picture tick at 7.5 s.
  const auto runStart = [&](std::optional<WindowId>& display) {
    Pinger pinger(session_->Display(), settings_);
    EXPECT_TRUE(pinger.Valid());
    pinger.Start();
    display = StartMaximisedOn(screen);
    const Clock::time_point from = Clock::now();
    WaitUntil([&] { return Clock::now() - from > std::chrono::seconds(6); },
              std::chrono::seconds(7), milliseconds(100));
    EXPECT_GT(pinger.Answered(), 100);
    const double longest = pinger.Stop();
    return std::pair{longest, pinger.LongestAt()};
  };
  const auto close = [&](const std::optional<WindowId>& display) {
    ASSERT_TRUE(display);
    ASSERT_TRUE(session_->Keys(*display, {"alt+F4"}));
    ASSERT_TRUE(session_->WaitGone(*display));
  };
  // The same run start without pictures first: what opening the display again costs, and
  // what the machine's own load (other programs can keep any thread from a processor for a
  // while) adds, measured the same way. The pictures may add no more than 50 ms to it. The
  // display's first opening, which costs more than the later ones, comes before either.
  std::optional<WindowId> display = StartMaximisedOn(screen);
  ASSERT_NO_FATAL_FAILURE(close(display));
  const auto [without, withoutAt] = runStart(display);
  ASSERT_NO_FATAL_FAILURE(close(display));
  const QImage before = session_->GrabWindow(settings_);
  ASSERT_TRUE(session_->Click(settings_, kPicturesBox));
  ASSERT_TRUE(WaitUntil([&] { return session_->GrabWindow(settings_) != before; }))
      << "\"Показывать мандалы\" was not checked";

  const auto [with, withAt] = runStart(display);
  ASSERT_TRUE(display);
  std::cout << "longest answer to a ping: " << with << " ms during the run start with the "
            << "pictures (sent " << withAt << " ms into it), " << without << " ms without (sent "
            << withoutAt << " ms into it)\n";
  EXPECT_LE(with, without + 50) << "the settings window took " << with
                                << " ms to answer a ping; without the pictures " << without
                                << " ms";

  // Each picture's first flash shows it. The draw decides which comes when: 4 in 15
  // ticks show picture 1, 3 in 15 picture 2, a tick every 7.5 s.
  const QRect centre(session_->Geometry(*display).center() - QPoint(2, 2), QSize(4, 4));
  bool seen[2] = {false, false};
  EXPECT_TRUE(WaitUntil(
      [&] {
        const QImage shot = session_->Grab(centre);
        if (shot.isNull()) return false;
        const QRgb at = shot.pixel(1, 1);
        seen[0] = seen[0] || Near(at, kGreen);
        seen[1] = seen[1] || Near(at, kMagenta);
        return seen[0] && seen[1];
      },
      std::chrono::seconds(240), milliseconds(5)))
      << "picture 1 shown: " << seen[0] << ", picture 2 shown: " << seen[1];
}

TEST_F(EndToEnd, SettingsWindowShowsTheSampleAndClosesFromTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());

  // Placed and sized as its form says.
  const QRect client = session_->Geometry(settings_);
  const QMargins frame = session_->FrameExtents(settings_);
  EXPECT_EQ(client.size(), QSize(292, 242));
  EXPECT_EQ(client.topLeft() - QPoint(frame.left(), frame.top()), QPoint(383, 196));

  // The sample label fills exactly its rectangle with the background colour
  // and shows its caption in grey.
  const QImage shot = session_->GrabWindow(settings_);
  ASSERT_EQ(shot.size(), QSize(292, 242));
  EXPECT_TRUE(OutlineIs(shot, kSample, kBackground));
  const int middle = kSample.center().y();
  EXPECT_NE(shot.pixel(kSample.left() - 1, middle), kBackground);
  EXPECT_NE(shot.pixel(kSample.right() + 1, middle), kBackground);
  EXPECT_NE(shot.pixel(kSample.center().x(), kSample.top() - 1), kBackground);
  EXPECT_NE(shot.pixel(kSample.center().x(), kSample.bottom() + 1), kBackground);
  EXPECT_GT(CountPixels(shot, kSample, IsTextGrey), 50);

  // The focus starts on "Обзор...", so Enter opens the open dialog, not a run.
  ASSERT_TRUE(session_->Keys(settings_, {"Return"}));
  const auto dialog = session_->WaitForWindow(
      [&](WindowId window) { return session_->TransientFor(window) == settings_; });
  ASSERT_TRUE(dialog) << "Enter at start opened no dialog";
  ASSERT_TRUE(session_->Keys(*dialog, {"Escape"}));
  ASSERT_TRUE(session_->WaitGone(*dialog));
  EXPECT_EQ(session_->Windows(), std::vector<WindowId>{settings_});

  // Four Tabs from "Обзор..." reach "&Закрыть"; Space presses it, which
  // saves the settings and ends the program.
  ASSERT_TRUE(session_->Keys(settings_, {"Tab", "Tab", "Tab", "Tab", "space"}));
  EXPECT_EQ(program_.WaitExit(), 0);
  EXPECT_THAT(folder_->ReadFile("Config.ini").value_or(""), HasSubstr("Delay=10"));
}

TEST_F(EndToEnd, AutoRunPresentsTheTextLineByLineFromTwoFifthsOfTheDisplay) {
  const std::string path = folder_->WriteText(kTextName, kText);
  ASSERT_NO_FATAL_FAILURE(StartProgram());

  // The display window opens with the text's full path as its caption.
  std::optional<WindowId> display;
  ASSERT_NO_FATAL_FAILURE(StartAutoRun(path, display));

  // Maximised: the window manager says so, and its frame covers the screen.
  const QRect screen(QPoint(0, 0), session_->ScreenSize());
  const auto frame = [&] {
    return session_->Geometry(*display).marginsAdded(session_->FrameExtents(*display));
  };
  WaitUntil([&] { return Maximised(*display) && frame() == screen; }, milliseconds(3000));
  EXPECT_THAT(session_->WindowState(*display),
              IsSupersetOf({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}))
      << "the window manager does not hold the display maximised";
  EXPECT_EQ(frame(), screen) << "the frame does not cover the screen exactly";

  // The panel has the sample's colour. The label area starts at two fifths
  // of the panel's height: no text above that line, the first rows of text
  // just below it.
  ASSERT_TRUE(WaitUntil([&] { return PanelPainted(session_->GrabWindow(*display)); }))
      << "the display was never painted in the background colour with text";
  const QImage first = session_->GrabWindow(*display);
  const int width = first.width(), height = first.height();
  ASSERT_GT(height, 100);
  for (const QPoint at : {QPoint(5, 5), QPoint(width - 6, 5), QPoint(5, height - 6),
                          QPoint(width - 6, height - 6), QPoint(width / 2, height / 5)}) {
    EXPECT_EQ(first.pixel(at), kBackground) << "panel at " << at.x() << "," << at.y();
  }
  const int labelTop = height * 2 / 5;
  const QRect labelArea(2, labelTop, width - 4, height - labelTop - 2);
  ASSERT_GT(sampleInkDepth_, 0);
  // Until the first tick the label shows its own caption, "Label1", whose letters stand taller
  // than the text's; a line of the text begins exactly at its top row.
  const auto checkText = [&](const QImage& shot, bool aLineOfTheText) {
    if (aLineOfTheText) ExpectTextFromTwoFifths(shot);
    EXPECT_GT(CountPixels(shot, labelArea, IsTextGrey), 10) << "no text in the sample's grey";
    // Each line is one row, centred on the display.
    const auto [left, right] = InkColumns(shot, labelArea, kBackground);
    EXPECT_NEAR((left + right + 1) / 2.0, width / 2.0, 2.0)
        << "ink from " << left << " to " << right;
  };
  checkText(first, false);

  // One line a tick (100 ms): the label area changes.
  QImage later;
  EXPECT_TRUE(WaitUntil([&] {
    later = session_->GrabWindow(*display);
    return later.size() == first.size() && later.copy(labelArea) != first.copy(labelArea);
  })) << "the text did not change";
  checkText(later, true);

  // The window manager closes the display; the settings window stays.
  ASSERT_TRUE(session_->Keys(*display, {"alt+F4"}));
  EXPECT_TRUE(session_->WaitGone(*display));
  EXPECT_TRUE(session_->IsShown(settings_));
  EXPECT_TRUE(program_.Running());

  // And it closes the settings window, which ends the program and writes
  // the choices into the settings file, keeping what was there.
  ASSERT_TRUE(session_->Keys(settings_, {"alt+F4"}));
  EXPECT_EQ(program_.WaitExit(), 0);
  EXPECT_THAT(folder_->ReadFile("Config.ini").value_or(""),
              MatchesRegex("\\[options\\]\r\nfonecolor=65535\r\nmanShowing=0\r\nDelay=10\r\n"
                           "\\[font\\]\r\ncolor=8421504\r\nheight=-[0-9]+\r\n"
                           "name=Times New Roman\r\nsize=20\r\n"));
}

TEST_F(EndToEnd, AutoRunShowsAUtf8TextAsItsCp1251Twin) {
  // Three lines of clearly different widths, once in UTF-8 and once in Windows-1251; read as
  // Windows-1251, the UTF-8 bytes would be twice as many letters.
  const std::string utf8 =
      "\xd0\xa2\xd0\xb8\xd1\x85\xd0\xbe\n"
      "\xd0\xa2\xd0\xb8\xd1\x85\xd0\xb8\xd0\xb9 \xd1\x81\xd0\xb0\xd0\xb4\n"
      "\xd0\xa2\xd0\xb8\xd1\x85\xd0\xb8\xd0\xb9 \xd0\xb2\xd0\xb5\xd1\x87\xd0\xb5"
      "\xd1\x80 \xd0\xb2 \xd1\x81\xd0\xb0\xd0\xb4\xd1\x83\n";  // Тихо / Тихий сад / Тихий вечер в
                                                               // саду
  const std::string cp1251 =
      "\xd2\xe8\xf5\xee\r\n"
      "\xd2\xe8\xf5\xe8\xe9 \xf1\xe0\xe4\r\n"
      "\xd2\xe8\xf5\xe8\xe9 \xe2\xe5\xf7\xe5\xf0 \xe2 \xf1\xe0\xe4\xf3\r\n";
  // A slower pace, so that each line is on two screenshots in a row: a shot taken while the
  // label repaints does not count.
  folder_->WriteFile("Config.ini",
                     "[options]\r\nfonecolor=65535\r\nmanShowing=0\r\nDelay=40\r\n"
                     "[font]\r\ncolor=8421504\r\n");
  std::set<int> widths[2];
  for (const int run : {0, 1}) {
    const std::string path = folder_->WriteText(kTextName, run == 0 ? utf8 : cp1251);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    std::optional<WindowId> display;
    ASSERT_NO_FATAL_FAILURE(StartAutoRun(path, display));
    // The first steady width may be "Label1", the caption before the first tick on a busy
    // machine: widths count from the first change on, and the lines come round again.
    int last = -1;
    int first = -1;
    bool moved = false;
    WaitUntil(
        [&] {
          // Only the label's rows, read a row at a time: on a busy machine a slow look would
          // rarely catch one line on two shots in a row.
          const QRect window = session_->Geometry(*display);
          const int top = window.height() * 2 / 5;
          const QImage shot = session_->Grab(QRect(window.x() + 2, window.y() + top,
                                                   window.width() - 4, window.height() - top - 2));
          int left = shot.width(), right = -1;
          for (int y = 0; y < shot.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            for (int x = 0; x < shot.width(); ++x) {
              if (IsTextGrey(row[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
              }
            }
          }
          const int width = right - left + 1;
          if (right >= 0 && width == last) {
            if (first < 0) first = width;
            moved = moved || width != first;
            if (moved) widths[run].insert(width);
          }
          last = right >= 0 ? width : -1;
          return widths[run].size() >= 3;
        },
        milliseconds(60000));
    ASSERT_TRUE(session_->Keys(*display, {"alt+F4"}));
    ASSERT_TRUE(session_->WaitGone(*display));
    ASSERT_TRUE(session_->Keys(settings_, {"alt+F4"}));
    ASSERT_EQ(program_.WaitExit(), 0);
    ASSERT_EQ(widths[run].size(), 3u) << "run " << run << " did not show three lines";
  }
  EXPECT_EQ(widths[0], widths[1]);
}

TEST_F(EndToEnd, DisplayOpensAgainAfterAManualRunWithNoFile) {
  const std::string path = folder_->WriteText(kTextName, kText);
  ASSERT_NO_FATAL_FAILURE(StartProgram());

  // Three Tabs reach "Старт"; in the Manual mode with no file chosen the
  // display opens with an empty caption.
  ASSERT_TRUE(session_->Keys(settings_, {"Tab", "Tab", "Tab", "Return"}));
  const auto manual = WaitForDisplay([](WindowId) { return true; });
  ASSERT_TRUE(manual) << "Enter on \"Старт\" opened no display window";
  // The title bar shows nothing: the program puts an invisible zero-width
  // space there, since an empty title would show the program's name.
  EXPECT_EQ(session_->WindowName(*manual), "\u200B");
  EXPECT_TRUE(WaitUntil([&] { return session_->GrabWindow(*manual).pixel(5, 5) == kBackground; }))
      << "the panel never showed the background colour";
  ASSERT_TRUE(session_->Keys(*manual, {"alt+F4"}));
  ASSERT_TRUE(session_->WaitGone(*manual));

  // With the mouse: "Auto", then "Старт" opens the display again, now with
  // the text's path.
  ASSERT_TRUE(session_->Click(settings_, kAutoItem));
  ASSERT_TRUE(session_->Click(settings_, kStartButton));
  const auto automatic =
      WaitForDisplay([&](WindowId window) { return session_->WindowName(window) == path; });
  ASSERT_TRUE(automatic) << "no display window captioned " << path;
  ASSERT_TRUE(session_->Keys(*automatic, {"alt+F4"}));
  EXPECT_TRUE(session_->WaitGone(*automatic));
  EXPECT_TRUE(program_.Running());
}

using velmora::test::InkBounds;

// The smallest rectangle holding every pixel of exactly `colour` within `area`.
QRect AreaOf(const QImage& image, const QRect& area, QRgb colour) {
  QRect found;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) found |= QRect(x, y, 1, 1);
    }
  }
  return found;
}

TEST_F(OnDesktop, DisplayOpensMaximisedOnTheScreenOfTheSettingsWindow) {
  ASSERT_NO_FATAL_FAILURE(Open({.screens = {QSize(1280, 800), QSize(1024, 768)}}));
  if (IsSkipped()) return;
  const std::vector<QRect> screens = session_->Screens();
  ASSERT_EQ(screens.size(), 2u);
  ASSERT_NO_FATAL_FAILURE(StartProgram());

  // The user moves the settings window onto the second screen: the display opens there at its
  // first showing ...
  const auto moveTo = [&](QPoint at) {
    ASSERT_TRUE(session_
                    ->Run({"xdotool", "windowmove", std::to_string(settings_),
                           std::to_string(at.x()), std::to_string(at.y())})
                    .Ok());
    ASSERT_TRUE(WaitUntil([&] {
      const QRect client = session_->Geometry(settings_);
      return screens[at.x() >= screens[1].x() ? 1 : 0].contains(client.center());
    })) << "the settings window did not move to "
        << at.x() << "," << at.y();
  };
  ASSERT_NO_FATAL_FAILURE(moveTo(screens[1].topLeft() + QPoint(300, 200)));
  const auto second = StartMaximisedOn(screens[1]);
  ASSERT_TRUE(second);
  ASSERT_TRUE(session_->Keys(*second, {"alt+F4"}));
  ASSERT_TRUE(session_->WaitGone(*second));

  // ... and, the settings window back on the first, it opens again there.
  ASSERT_NO_FATAL_FAILURE(moveTo(screens[0].topLeft() + QPoint(383, 196)));
  const auto first = StartMaximisedOn(screens[0]);
  ASSERT_TRUE(first);
  ASSERT_TRUE(session_->Keys(settings_, {"alt+F4"}));
  EXPECT_EQ(program_.WaitExit(), 0);
}

TEST_F(OnDesktop, SettingsWindowScalesWithTheDesktopsResolutionAndItsFileStaysTheSame) {
  // The settings file the program writes on a desktop of 96 pixels per inch; then the same
  // file read on desktops of 144 and 192, where the window, its controls and its fonts are
  // 1.5 and 2 times as large, and written back unchanged.
  struct Resolution {
    int dpi;
    double scale;
  };
  const Resolution resolutions[] = {{96, 1}, {144, 1.5}, {192, 2}};
  int inkAt96 = 0;
  std::string writtenAt96;
  for (const Resolution& r : resolutions) {
    SCOPED_TRACE(std::to_string(r.dpi) + " pixels per inch");
    // Room for the window at its place, 383, 196 logical pixels, at twice the size.
    ASSERT_NO_FATAL_FAILURE(Open({.screens = {QSize(1920, 1200)}, .dpi = r.dpi}));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(StartProgram(nullptr, r.scale));

    const QRect client = session_->Geometry(settings_);
    EXPECT_EQ(client.size(), Scaled(QRect(0, 0, 292, 242), r.scale).size());

    // The sample label: its rectangle in the background colour, within a pixel of the scaled
    // one, and its caption's letters as much taller as the font.
    const QImage shot = session_->GrabWindow(settings_);
    const QRect expected = Scaled(kSample, r.scale);
    const QRect sample = AreaOf(shot, expected.adjusted(-4, -4, 4, 4), kBackground);
    EXPECT_LE(std::abs(sample.left() - expected.left()), 1) << sample.left();
    EXPECT_LE(std::abs(sample.top() - expected.top()), 1) << sample.top();
    EXPECT_LE(std::abs(sample.right() - expected.right()), 1) << sample.right();
    EXPECT_LE(std::abs(sample.bottom() - expected.bottom()), 1) << sample.bottom();
    const int ink = InkBounds(shot, sample.adjusted(1, 1, -1, -1), kBackground).height();
    if (r.dpi == 96) {
      inkAt96 = ink;
      EXPECT_GT(ink, 10);
    } else {
      EXPECT_NEAR(static_cast<double>(ink) / inkAt96, r.scale, 0.1)
          << "letters " << ink << " pixels tall against " << inkAt96 << " at 96";
    }

    ASSERT_TRUE(session_->Keys(settings_, {"alt+F4"}));
    ASSERT_EQ(program_.WaitExit(), 0);
    const std::string written = folder_->ReadFile("Config.ini").value_or("");
    EXPECT_THAT(written, HasSubstr("size=20\r\n"));
    if (r.dpi == 96) {
      writtenAt96 = written;
    } else {
      EXPECT_EQ(written, writtenAt96);
    }
  }
}

// An installed program folder: root's, mode 0755, so an ordinary user may not
// add a file to it, with a settings file everyone may write. The user's save
// writes the file where it is, and the program ends as it should.
TEST_F(EndToEnd, AnOrdinaryUserSavesIntoARootOwnedProgramFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a second account: the suite runs as an ordinary user";
  const Account user = folder_->OpenTo(65534, 65534);
  const std::string config = folder_->Path() + "/Config.ini";
  ASSERT_EQ(chown(folder_->Path().c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(folder_->Path().c_str(), 0755), 0);
  ASSERT_EQ(chown(config.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(config.c_str(), 0666), 0);
  struct stat before {};
  ASSERT_EQ(stat(config.c_str(), &before), 0);

  ASSERT_NO_FATAL_FAILURE(StartProgram(&user));
  ASSERT_TRUE(session_->Keys(settings_, {"Tab", "Tab", "Tab", "Tab", "space"}));
  EXPECT_EQ(program_.WaitExit(), 0);

  const std::string saved = folder_->ReadFile("Config.ini").value_or("");
  for (const char* line : {"fonecolor=65535\r\n", "Delay=10\r\n", "manShowing=0\r\n",
                           "color=8421504\r\n", "name=Times New Roman\r\n", "size=20\r\n"}) {
    EXPECT_THAT(saved, HasSubstr(line));
  }
  struct stat after {};
  ASSERT_EQ(stat(config.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_gid, 0u);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
}

// A program folder whose name is not UTF-8 (Windows-1251 bytes, as a folder copied from such
// a disc keeps them), with the settings file and one text, which an ordinary user runs from a
// folder of the user's own, as one unpacked in the home folder.
class OddProgramFolder : public EndToEnd {
 protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "needs a second account: the suite runs as an ordinary user";
    EndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string name = "\xcf\xf0\xee\xe3\xf0\xe0\xec\xec\xe0 \xff";  // "Программа я"
    folder_ = std::make_unique<ProgramFolder>(VELMORA_PROGRAM_DIR "/Velmora", name);
    folder_->WriteFile("Config.ini", kSettings);
    user_ = folder_->OpenTo(65534, 65534);
    for (const std::string& path :
         {folder_->Path(), folder_->Path() + "/Config.ini", folder_->Path() + "/To_read"}) {
      ASSERT_EQ(chown(path.c_str(), user_.uid, user_.gid), 0) << path;
    }
  }

  // Whether a caption is the path of the text `name` of the reading folder: the caption shows
  // bytes that are not UTF-8 as replacement characters, so its plain ends are compared.
  bool IsTextPath(const std::string& caption, const std::string& name) const {
    return caption.starts_with(folder_->Root() + "/") &&
           caption.ends_with("/To_read/" + QString::fromUtf8(name).toStdString());
  }

  // Closes the settings window once the display shows its text, and checks the program ended
  // with the choices saved into the program folder.
  void CloseOnceShown(WindowId display) {
    // Once the display has its text, the window manager is done giving it the focus, and the
    // close goes to the settings window.
    ASSERT_TRUE(WaitUntil([&] { return PanelPainted(session_->GrabWindow(display)); }))
        << "the display never showed the text";
    ASSERT_TRUE(session_->Keys(settings_, {"alt+F4"}));
    EXPECT_EQ(program_.WaitExit(), 0);
    const std::string saved = folder_->ReadFile("Config.ini").value_or("");
    EXPECT_THAT(saved, HasSubstr("Delay=10\r\n"));
    EXPECT_THAT(saved, HasSubstr("fonecolor=65535\r\n"));
  }

  Account user_;
};

// The program finds its settings file and its reading folder there, shows no error, an Auto run
// reads the folder's text, and the save at closing goes into the folder.
TEST_F(OddProgramFolder, HoldsTheSettingsAndTheTextsOfTheAutoMode) {
  folder_->WriteText("text.txt", kText);
  ASSERT_NO_FATAL_FAILURE(StartProgram(&user_));
  EXPECT_TRUE(OutlineIs(session_->GrabWindow(settings_), kSample, kBackground))
      << "the sample does not have the settings file's colour";
  EXPECT_EQ(session_->Windows(), std::vector<WindowId>{settings_}) << "an error was reported";

  std::optional<WindowId> display;
  ASSERT_NO_FATAL_FAILURE(StartAutoRun(
      [&](const std::string& caption) { return IsTextPath(caption, "text.txt"); }, display));
  ASSERT_NO_FATAL_FAILURE(CloseOnceShown(*display));
}

// The open dialog starts in that folder's To_read and lists its one text, whose name is in
// Windows-1251 too; chosen from the list with the keyboard, it is loaded by its bytes, and the
// Manual run shows it.
TEST_F(OddProgramFolder, TheOpenDialogListsAndLoadsATextWhoseNameIsNotUtf8) {
  const std::string name = "\xcf\xf0\xee\xe1\xe0.txt";  // "Проба.txt"
  folder_->WriteText(name, kText);
  ASSERT_NO_FATAL_FAILURE(StartProgram(&user_));
  // The focus starts on "Обзор...": Enter opens the dialog, with the focus in its name box;
  // Shift+Tab goes to the list, Space chooses its one entry, Enter confirms it.
  ASSERT_TRUE(session_->Keys(settings_, {"Return"}));
  const auto dialog = session_->WaitForWindow(
      [&](WindowId window) { return session_->TransientFor(window) == settings_; });
  ASSERT_TRUE(dialog) << "Enter at start opened no dialog";
  ASSERT_TRUE(session_->Keys(*dialog, {"shift+Tab", "space", "Return"}));
  ASSERT_TRUE(session_->WaitGone(*dialog));
  EXPECT_EQ(session_->Windows(), std::vector<WindowId>{settings_}) << "an error was reported";

  // Three Tabs from "Обзор..." reach "Старт".
  ASSERT_TRUE(session_->Keys(settings_, {"Tab", "Tab", "Tab", "Return"}));
  const auto display = WaitForDisplay(
      [&](WindowId window) { return IsTextPath(session_->WindowName(window), name); });
  ASSERT_TRUE(display) << "no display window with the text's path as its caption";
  ASSERT_NO_FATAL_FAILURE(CloseOnceShown(*display));
}

TEST_F(EndToEnd, ClosingTheSettingsWindowWhileTheDisplayIsOpenEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // Three Tabs reach "Старт", which opens the display.
  ASSERT_TRUE(session_->Keys(settings_, {"Tab", "Tab", "Tab", "Return"}));
  const auto display = WaitForDisplay([](WindowId) { return true; });
  ASSERT_TRUE(display) << "Enter on \"Старт\" opened no display window";
  ASSERT_TRUE(WaitUntil([&] { return session_->GrabWindow(*display).pixel(5, 5) == kBackground; }))
      << "the panel never showed the background colour";

  // The window manager closes the settings window: the program ends, both
  // windows go, and the choices are saved.
  ASSERT_TRUE(session_->Keys(settings_, {"alt+F4"}));
  EXPECT_EQ(program_.WaitExit(), 0);
  EXPECT_TRUE(session_->WaitGone(*display));
  EXPECT_TRUE(session_->WaitGone(settings_));
  EXPECT_THAT(folder_->ReadFile("Config.ini").value_or(""), HasSubstr("Delay=10"));
}

TEST_F(EndToEnd, TheReaderPausesResumesAndReadsInFullScreenWithRealKeys) {
  const std::string path = folder_->WriteText(kTextName, kText);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  std::optional<WindowId> display;
  ASSERT_NO_FATAL_FAILURE(StartAutoRun(path, display));
  ASSERT_TRUE(WaitUntil([&] { return PanelPainted(session_->GrabWindow(*display)); }))
      << "the display was never painted in the background colour with text";
  const QSize size = session_->Geometry(*display).size();
  const QRect labelArea(2, size.height() * 2 / 5, size.width() - 4,
                        size.height() - size.height() * 2 / 5 - 2);
  const auto label = [&] { return session_->GrabWindow(*display).copy(labelArea); };

  // Space pauses: the lines, which change every 100 ms while running, hold
  // still for 300 ms, and then for a whole second more.
  ASSERT_TRUE(session_->Keys(*display, {"space"}));
  QImage still = label();
  auto since = Clock::now();
  ASSERT_TRUE(WaitUntil([&] {
    const QImage now = label();
    if (now != still) {
      still = now;
      since = Clock::now();
    }
    return Clock::now() - since >= milliseconds(300);
  })) << "the text never stopped changing";
  EXPECT_FALSE(WaitUntil([&] { return label() != still; }, milliseconds(1000)))
      << "the text changed while paused";

  // Space again: the lines go on.
  ASSERT_TRUE(session_->Keys(*display, {"space"}));
  EXPECT_TRUE(WaitUntil([&] { return label() != still; }))
      << "the text did not go on after the resume";

  // F11: the window covers the whole screen, without a frame, and the
  // window manager holds it full screen.
  const QRect screen(QPoint(0, 0), session_->ScreenSize());
  const auto has = [&](const char* atom) {
    const auto state = session_->WindowState(*display);
    return std::count(state.begin(), state.end(), atom) > 0;
  };
  ASSERT_TRUE(session_->Keys(*display, {"F11"}));
  EXPECT_TRUE(WaitUntil([&] {
    return has("_NET_WM_STATE_FULLSCREEN") && session_->Geometry(*display) == screen &&
           session_->FrameExtents(*display) == QMargins();
  })) << "not full screen: client "
      << testing::PrintToString(session_->Geometry(*display));
  EXPECT_TRUE(WaitUntil([&] { return PanelPainted(session_->GrabWindow(*display)); }));

  // Escape: back to the maximised window, its frame covering the screen.
  const auto maximised = [&] {
    return !has("_NET_WM_STATE_FULLSCREEN") && has("_NET_WM_STATE_MAXIMIZED_VERT") &&
           has("_NET_WM_STATE_MAXIMIZED_HORZ") &&
           session_->Geometry(*display).marginsAdded(session_->FrameExtents(*display)) == screen;
  };
  ASSERT_TRUE(session_->Keys(*display, {"Escape"}));
  EXPECT_TRUE(WaitUntil(maximised)) << "not maximised again";
  EXPECT_EQ(session_->Geometry(*display).size(), size);

  // Closed in full screen, the display opens maximised at the next run start
  // (Enter, on "Старт" still).
  ASSERT_TRUE(session_->Keys(*display, {"F11"}));
  ASSERT_TRUE(WaitUntil([&] { return has("_NET_WM_STATE_FULLSCREEN"); }));
  ASSERT_TRUE(session_->Keys(*display, {"alt+F4"}));
  ASSERT_TRUE(session_->WaitGone(*display));
  ASSERT_TRUE(session_->Keys(settings_, {"Return"}));
  display = WaitForDisplay([&](WindowId window) { return session_->WindowName(window) == path; });
  ASSERT_TRUE(display) << "the display did not open again";
  EXPECT_TRUE(WaitUntil(maximised)) << "the display did not open maximised";
  // Its text label is laid out for the maximised window, not for the full screen it was closed in.
  ASSERT_TRUE(WaitUntil([&] { return PanelPainted(session_->GrabWindow(*display)); }));
  const QImage reopened = session_->GrabWindow(*display);
  EXPECT_EQ(reopened.size(), size);
  ExpectTextFromTwoFifths(reopened);

  ASSERT_TRUE(session_->Keys(*display, {"alt+F4"}));
  EXPECT_TRUE(session_->WaitGone(*display));
  EXPECT_TRUE(program_.Running());
}

// A line the display draws again where it changed shows on the screen as the same line
// drawn whole: a long line after a short one and a short one after a long one, paused and
// stepped with the keys, each then drawn whole after full screen and back.
TEST_F(EndToEnd, ALineDrawnWhereItChangedShowsAsTheSameLineDrawnWhole) {
  // "Пример мира" forty times, "Пример", and "мира, Пример" forty times: the long lines wrap
  // over many rows.
  std::string longFirst, longOther;
  for (int i = 0; i < 40; ++i) {
    longFirst += "\xcf\xf0\xe8\xec\xe5\xf0 \xec\xe8\xf0\xe0 ";
    longOther += "\xec\xe8\xf0\xe0, \xcf\xf0\xe8\xec\xe5\xf0 ";
  }
  const std::string path = folder_->WriteText(
      kTextName, longFirst + "\r\n\xcf\xf0\xe8\xec\xe5\xf0\r\n" + longOther + "\r\n");
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  std::optional<WindowId> display;
  ASSERT_NO_FATAL_FAILURE(StartAutoRun(path, display));
  ASSERT_TRUE(WaitUntil([&] { return PanelPainted(session_->GrabWindow(*display)); }));
  const QSize size = session_->Geometry(*display).size();
  const QRect labelArea(2, size.height() * 2 / 5, size.width() - 4,
                        size.height() - size.height() * 2 / 5 - 2);
  // The text label once it has held still for 300 ms.
  const auto settled = [&] {
    QImage still = session_->GrabWindow(*display).copy(labelArea);
    auto since = Clock::now();
    EXPECT_TRUE(WaitUntil([&] {
      const QImage now = session_->GrabWindow(*display).copy(labelArea);
      if (now != still) {
        still = now;
        since = Clock::now();
      }
      return Clock::now() - since >= milliseconds(300);
    }));
    return still;
  };
  const auto drawnWhole = [&] {
    const auto fullScreen = [&] {
      const auto state = session_->WindowState(*display);
      return std::count(state.begin(), state.end(), "_NET_WM_STATE_FULLSCREEN") > 0;
    };
    EXPECT_TRUE(session_->Keys(*display, {"F11"}));
    EXPECT_TRUE(WaitUntil(fullScreen));
    EXPECT_TRUE(session_->Keys(*display, {"Escape"}));
    EXPECT_TRUE(
        WaitUntil([&] { return !fullScreen() && session_->Geometry(*display).size() == size; }));
    return settled();
  };
  ASSERT_TRUE(session_->Keys(*display, {"space", "Home"}));
  const QImage first = settled();
  ASSERT_TRUE(session_->Keys(*display, {"Right"}));
  const QImage shortAfterLong = settled();
  EXPECT_NE(shortAfterLong, first);
  ASSERT_TRUE(session_->Keys(*display, {"Right"}));
  const QImage longAfterShort = settled();
  EXPECT_NE(longAfterShort, first);
  EXPECT_TRUE(longAfterShort == drawnWhole()) << "the long line after the short one";
  ASSERT_TRUE(session_->Keys(*display, {"Left"}));
  EXPECT_TRUE(settled() == shortAfterLong);
  EXPECT_TRUE(shortAfterLong == drawnWhole()) << "the short line after the long one";
}

// With a Cyrillic layout switched on, the key I, which types "ш" there, still toggles the
// progress line: the display keys go by the key, not by the letter.
TEST_F(EndToEnd, TheKeyITogglesTheProgressLineUnderACyrillicLayout) {
  const CommandResult layout = session_->Run({"setxkbmap", "-layout", "us,ru"});
  ASSERT_TRUE(layout.Ok()) << "setxkbmap: " << layout.err;
  const std::string path = folder_->WriteText(kTextName, kText);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  std::optional<WindowId> display;
  ASSERT_NO_FATAL_FAILURE(StartAutoRun(path, display));
  ASSERT_TRUE(WaitUntil([&] { return PanelPainted(session_->GrabWindow(*display)); }));
  // The progress line stands at the top right, above the text label.
  const auto progressInk = [&] {
    const QImage shot = session_->GrabWindow(*display);
    const QRect above(shot.width() / 2, 3, shot.width() / 2 - 6, shot.height() * 2 / 5 - 6);
    return CountPixels(shot, above,
                       [](QRgb pixel) { return (pixel & 0xffffff) != (kBackground & 0xffffff); });
  };
  ASSERT_EQ(progressInk(), 0);

  ASSERT_TRUE(session_->LockKeyboardGroup(1)) << "the Russian layout could not be switched on";
  // The Russian layout's "ш" lies on the key I alone; xdotool types it with that key in the
  // layout's group, as the keyboard does.
  ASSERT_TRUE(session_->Keys(*display, {"Cyrillic_sha"}));
  EXPECT_TRUE(WaitUntil([&] { return progressInk() > 0; })) << "the progress line did not show";
  ASSERT_TRUE(session_->Keys(*display, {"Cyrillic_sha"}));
  EXPECT_TRUE(WaitUntil([&] { return progressInk() == 0; })) << "the progress line did not go";
  ASSERT_TRUE(session_->LockKeyboardGroup(0));
}

// The locale the programs a test starts take from their environment, for as long as it lives.
class LocaleEnvironment {
 public:
  explicit LocaleEnvironment(const char* lang) {
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      ::unsetenv(name);
    }
    ::setenv("LANG", lang, 1);
  }
  ~LocaleEnvironment() {
    ::unsetenv("LANG");
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

struct LocaleCase {
  const char* name;
  const char* lang;
  const char* openTitle;  // the open dialog's title, Qt's own word
};

class InLocale : public EndToEnd, public testing::WithParamInterface<LocaleCase> {};

// Started under the user's locale, the program shows Qt's open dialog in the locale's language
// (Qt's Russian words come with Debian's qt6-translations-l10n), and its own captions as they
// are in every language.
TEST_P(InLocale, TheOpenDialogSpeaksTheLocalesLanguageBesideTheSameCaptions) {
  const LocaleCase& locale = GetParam();
  if (std::string(locale.lang).starts_with("ru") &&
      !QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm")) {
    GTEST_SKIP() << "Qt's Russian translations are not installed";
  }
  const LocaleEnvironment environment(locale.lang);
  ASSERT_NO_FATAL_FAILURE(StartProgram());  // the settings window "Velmora", its sample drawn
  ASSERT_TRUE(session_->Click(settings_, kBrowseButton.center()));  // "Обзор..."
  const auto dialog = session_->FindWindow(std::string("^") + locale.openTitle + "$");
  ASSERT_TRUE(dialog) << "no open dialog titled " << locale.openTitle;
  ASSERT_TRUE(session_->Keys(*dialog, {"Escape"}));
  EXPECT_TRUE(session_->WaitGone(*dialog));
  EXPECT_EQ(session_->WindowName(settings_), "Velmora");
}

INSTANTIATE_TEST_SUITE_P(Locales, InLocale,
                         testing::Values(LocaleCase{"Russian", "ru_RU.UTF-8", "Открыть"},
                                         LocaleCase{"English", "en_US.UTF-8", "Open"},
                                         LocaleCase{"German", "de_DE.UTF-8", "Open"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a frame showed in the band of the text's first rows: the picture, or the text.
bool ShowsPicture(const QImage& patch) {
  const int red = CountPixels(
      patch, patch.rect(), [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; });
  return red * 2 > patch.width() * patch.height();
}

// Whether the machine runs more than it has cores (the load of the last minute).
bool Busy() {
  std::ifstream loadavg("/proc/loadavg");
  double load = 0;
  loadavg >> load;
  return load > double(std::max(1u, std::thread::hardware_concurrency()));
}

// The completions one a line: the window, serial, frame and time, and what the frame showed.
std::string Describe(const std::vector<PresentProbe::Completion>& completions) {
  std::string text;
  for (const auto& c : completions) {
    text += std::to_string(c.window) + " " + std::to_string(c.serial) + " " +
            std::to_string(c.msc) + " " + std::to_string(c.ust) + (c.skipped ? " skipped" : "") +
            (c.pixmap ? "" : " counter");
    if (c.pixmap && !c.skipped) text += ShowsPicture(c.patch) ? " picture" : " text";
    text += "\n";
  }
  return text;
}

// The flashes the frames showed, each as the frames its picture stayed, in order.
std::vector<int> FlashLengths(const std::vector<PresentProbe::Completion>& completions) {
  return velmora::e2e::FlashLengths(completions, ShowsPicture);
}

class Frames : public EndToEnd, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {}
};

// The display window's frames, watched by an X client of the test's own: every flash lasts
// its whole frames, the first 100 ms and each later one 50 ms of the server's frame clock, and
// every line comes to the screen in one frame.
TEST_P(Frames, FlashesLastWholeFramesAndEveryLineCompletesOnce) {
  const int fps = GetParam();
  Desktop desktop;
  desktop.fps = fps;
  ASSERT_NO_FATAL_FAILURE(Open(desktop));
  // Pictures on, a line every 200 ms, and pictures of one colour that nothing else has.
  folder_->WriteFile("Config.ini",
                     "[options]\r\nfonecolor=65535\r\nmanShowing=1\r\nDelay=20\r\n"
                     "[font]\r\ncolor=8421504\r\n");
  std::filesystem::create_directories(folder_->Path() + "/mandals");
  for (const char* name : {"mandals/1.jpg", "mandals/2.jpg"}) {
    const auto jpeg = test::Flat(80, 40, {250, 0, 0, 0});
    folder_->WriteFile(name, std::string(jpeg.begin(), jpeg.end()));
  }
  std::string text;
  for (int i = 1; i <= 2000; ++i) text += "Line number " + std::to_string(i) + "\r\n";
  const std::string path = folder_->WriteText("lines.txt", text);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  std::optional<WindowId> display;
  ASSERT_NO_FATAL_FAILURE(StartAutoRun(path, display));
  ASSERT_TRUE(WaitUntil([&] { return Maximised(*display); }, milliseconds(3000)));
  const QRect client = session_->Geometry(*display);
  const QRect band(client.x() + 2, client.y() + client.height() * 2 / 5, client.width() - 4, 40);
  // The progress line, top right: a late frame would add " · late frames: 1" to it.
  ASSERT_TRUE(session_->Keys(*display, {"i"}));
  const QRect progress(client.width() / 2, 0, client.width() / 2 - 2, client.height() / 5);
  const auto progressWidth = [&] {
    const auto [left, right] = InkColumns(session_->GrabWindow(*display), progress, kBackground);
    return right < 0 ? -1 : right - left + 1;
  };
  int widthAtStart = -1;
  ASSERT_TRUE(WaitUntil([&] { return (widthAtStart = progressWidth()) > 0; }));

  std::string problem;
  const auto probe = PresentProbe::Watch(session_->Display(), *display, band, problem);
  ASSERT_TRUE(probe) << problem;
  // Three flashes: the program's first and two more. A picture tick flashes 7 times in 15.
  const bool flashed =
      probe->WaitFor([](const auto& completions) { return FlashLengths(completions).size() >= 3; },
                     milliseconds(240'000));
  const auto completions = probe->Completions();
  ASSERT_TRUE(flashed) << completions.size() << " completions, flashes of "
                       << testing::PrintToString(FlashLengths(completions)) << " frames\n"
                       << Describe(completions);
  const int first = fps == 120 ? 12 : 6;
  const int later = fps == 120 ? 6 : 3;
  const std::vector<int> lengths = FlashLengths(completions);
  // The progress line keeps its width, give or take the digits of the line's number, unless it
  // tells of late frames.
  int widthAtEnd = -1;
  EXPECT_TRUE(WaitUntil([&] { return (widthAtEnd = progressWidth()) > 0; }));
  const bool late = std::abs(widthAtEnd - widthAtStart) > 30;
  // A flash is exact unless the X server itself ran late, which happens only on a machine busier
  // than it has cores; then the program must have counted the late frames.
  const bool busy = Busy();
  int inexact = lengths[0] == first ? 0 : 1;
  for (std::size_t i = 1; i < lengths.size(); ++i) inexact += lengths[i] == later ? 0 : 1;
  if (!busy) {
    EXPECT_EQ(lengths[0], first);
    for (std::size_t i = 1; i < lengths.size(); ++i) EXPECT_EQ(lengths[i], later) << "flash " << i;
    EXPECT_FALSE(late) << "the progress line tells of late frames on an idle machine";
  } else if (inexact > 0) {
    EXPECT_TRUE(late) << "flashes of " << testing::PrintToString(lengths)
                      << " frames, and no late frame counted";
    std::cerr << "the machine is busy: flashes of " << testing::PrintToString(lengths)
              << " frames, late frames counted\n";
  }

  // Every frame of text shows a line the one before did not: one present a line. A frame that
  // changed only outside the text's rows (the progress line) is let pass once in a hundred.
  int texts = 0;
  std::vector<std::uint64_t> repeated;
  QImage last;
  for (const auto& c : completions) {
    if (!c.pixmap || c.skipped) continue;
    if (ShowsPicture(c.patch)) {
      last = QImage();
      continue;
    }
    if (c.patch == last) repeated.push_back(c.msc);
    last = c.patch;
    ++texts;
  }
  EXPECT_LE(repeated.size(), std::size_t(texts / 100))
      << "frames that show the text of the frame before: " << testing::PrintToString(repeated);
  // A line every 200 ms, give or take the line the flashes bring back.
  const std::uint64_t span = completions.back().ust - completions.front().ust;
  EXPECT_NEAR(texts, double(span) / 200'000, 3.0 + 2.0 * double(lengths.size()));
  // Nothing but the presents changed what the window shows.
  EXPECT_THAT(probe->ForeignChanges(), testing::IsEmpty());
  if (HasFailure()) std::cerr << "the frames:\n" << Describe(completions);
}

// At 192 pixels per inch the frames are made at the window's device pixels: the line is
// centred on the whole display and starts at two fifths of its height, as painted.
TEST_F(OnDesktop, TheDisplayIsPresentedAtItsDevicePixels) {
  ASSERT_NO_FATAL_FAILURE(Open({.screens = {QSize(1920, 1200)}, .dpi = 192}));
  if (IsSkipped()) return;
  const std::string path = folder_->WriteText(kTextName, kText);
  ASSERT_NO_FATAL_FAILURE(StartProgram(nullptr, 2));
  std::optional<WindowId> display;
  ASSERT_NO_FATAL_FAILURE(StartAutoRun(path, display, 2));
  ASSERT_TRUE(WaitUntil([&] { return Maximised(*display); }, milliseconds(3000)));
  int width = 0, height = 0, top = -1;
  std::pair<int, int> ink{-1, -1};
  EXPECT_TRUE(WaitUntil([&] {
    const QImage shot = session_->GrabWindow(*display);
    width = shot.width();
    height = shot.height();
    if (width < 100 || height < 100) return false;
    for (const QPoint at : {QPoint(10, 10), QPoint(width - 11, 10), QPoint(10, height - 11),
                            QPoint(width - 11, height - 11)}) {
      if (shot.pixel(at) != kBackground) return false;  // the run's colour not yet on show
    }
    const QRect inside(4, 4, width - 8, height - 8);
    top = TopTextRow(shot, inside, kBackground);
    ink = InkColumns(shot, QRect(4, height * 2 / 5, width - 8, height * 3 / 5 - 8), kBackground);
    return top >= 0 && ink.second >= 0 &&
           std::abs((ink.first + ink.second + 1) / 2 - width / 2) <= 4;
  })) << "ink from "
      << ink.first << " to " << ink.second << " on a display " << width << " wide";
  EXPECT_GE(top, height * 2 / 5 - 2);
  EXPECT_LE(top, height * 2 / 5 + 80);
}

INSTANTIATE_TEST_SUITE_P(FrameClock, Frames, testing::Values(60, 120),
                         [](const auto& info) { return std::to_string(info.param) + "Hz"; });

}  // namespace
}  // namespace velmora::e2e
