// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Faults from outside during a run: the text file, the reading folder, the
// pictures and the settings file going wrong and being mended, on the manual clock.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "kit/pictures/Placement.h"
#include "support/Harness.h"
#include "support/JpegFixtures.h"

#include <jerror.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;

// Holds an exclusive lock on a file, as a writer that shares the store's
// locking would while it rewrites the file.
class WriterLock {
 public:
  explicit WriterLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) Release();
  }
  ~WriterLock() { Release(); }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  bool Held() const { return fd_ >= 0; }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

class FaultTest : public test::AppFixture {
 protected:
  std::string ReadingFolder() const { return folder.Path() + "To_read"; }
  static std::string CannotOpen(const std::string& path, const std::string& reason) {
    return "Cannot open file \"" + path + "\". " + reason + ".";
  }
};

// The text of an Auto run, as a user or another program meddles with it.

constexpr const char* kFiveLines = "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\n";

TEST_F(FaultTest, TheAutoTextDeletedTruncatedAndRewrittenTheRunGoesOnByItself) {
  const std::string path = WriteText("a.txt", kFiveLines);
  MakeWindows();
  SetMode(0);
  Start();
  EXPECT_EQ(Shown(3), (Lines{"l1", "l2", "l3"}));

  // Deleted: one box, its repeats counting the ticks after the first; the
  // label keeps its line and the index stays.
  fs::remove(path);
  EXPECT_EQ(Shown(50), Lines(50, "l3"));
  EXPECT_EQ(Index(), 3);
  EXPECT_EQ(ReportTexts(), Lines{CannotOpen(path, "No such file or directory")});
  EXPECT_EQ(report->boxes.back().repeats, 49);

  // Back while the box is still open: the run goes on from where it stood.
  WriteText("a.txt", kFiveLines);
  EXPECT_EQ(Shown(1), Lines{"l4"});
  EXPECT_EQ(report->boxes.size(), 1u);
  EXPECT_EQ(report->boxes.back().repeats, 49);
  report->CloseBox();

  // Cut mid-line to fewer lines than the index (4): no line there for one
  // tick, then the presentation starts again from the first line.
  fs::resize_file(path, 5);  // "l1\r\nl"
  EXPECT_EQ(Shown(4), (Lines{"", "l1", "l", "l1"}));

  // Cut to nothing: empty text at every tick, the index held at 0.
  fs::resize_file(path, 0);
  EXPECT_EQ(Shown(3), Lines(3, ""));
  EXPECT_EQ(Index(), 0);

  // Rewritten with new content: the new lines show from the next tick.
  WriteText("a.txt", "n1\r\nn2\r\nn3\r\n");
  EXPECT_EQ(Shown(4), (Lines{"n1", "n2", "n3", "n1"}));
  EXPECT_EQ(report->boxes.size(), 1u);
}

TEST_F(FaultTest, ARewrittenAutoTextShowsAtTheNextTickHoweverItWasWritten) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> rewrite;
    Lines shown;  // the two ticks after the rewrite, at index 2
  };
  const std::string newText = "b1\r\nb2\r\nb3\r\nb4\r\n";
  const Case cases[] = {
      {"in place", [&](const std::string&) { WriteText("a.txt", newText); }, {"b3", "b4"}},
      {"through a new file renamed over it",
       [&](const std::string& path) { fs::rename(WriteText("a.txt~", newText), path); },
       {"b3", "b4"}},
      {"with lone LF breaks",
       [&](const std::string&) { WriteText("a.txt", "b1\nb2\nb3\nb4\n"); },
       {"b3", "b4"}},
      // A copy that keeps the old file's times and size hides the change from
      // any look at the file's metadata: only its bytes tell.
      {"with the same size and the old modification time",
       [&](const std::string& path) {
         const auto modified = fs::last_write_time(path);
         WriteText("a.txt", newText);
         fs::last_write_time(path, modified);
       },
       {"b3", "b4"}},
      {"appended to",
       [&](const std::string& path) { std::ofstream(path, std::ios::app) << "a5\r\n"; },
       {"a3", "a4"}},
  };
  WriteText("a.txt", "a1\r\na2\r\na3\r\na4\r\n");
  MakeWindows();
  SetMode(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteText("a.txt", "a1\r\na2\r\na3\r\na4\r\n");
    Start();
    ASSERT_EQ(Shown(2), (Lines{"a1", "a2"}));
    c.rewrite(path);
    EXPECT_EQ(Shown(2), c.shown);
    Form2->Close();  // rewinds for the next case
  }
  EXPECT_EQ(Shown(1), Lines{"a4"});  // closed: the label keeps its last line
  EXPECT_TRUE(report->boxes.empty());
}

TEST_F(FaultTest, AnAutoTextThatTurnsIntoSomethingElseIsReportedOrReadAsEmptyAndNeverBlocks) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> spoil;
    std::function<void(const std::string& path)> mend;
    std::string reason;  // empty: nothing to report, the text reads as empty
  };
  const std::string text = "a1\r\na2\r\na3\r\na4\r\n";
  std::unique_ptr<WriterLock> lock;
  int writer = -1;
  const Case cases[] = {
      {"a folder in its place",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
       },
       [&](const std::string& path) {
         fs::remove(path);
         WriteText("a.txt", text);
       },
       "Is a directory"},
      {"locked by a writer",
       [&](const std::string& path) {
         lock = std::make_unique<WriterLock>(path);
         ASSERT_TRUE(lock->Held());
       },
       [&](const std::string&) { lock.reset(); }, "Resource temporarily unavailable"},
      // The reading folder is also the process's current directory: the run
      // must not depend on it.
      {"its whole reading folder removed and made again",
       [&](const std::string&) { fs::remove_all(ReadingFolder()); },
       [&](const std::string&) { WriteText("a.txt", text); }, "No such file or directory"},
      // Pipes and a device that never ends: the run takes what they give at
      // once, or reports that nothing came, and never waits for more.
      {"a pipe in its place",
       [](const std::string& path) {
         fs::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
       },
       [&](const std::string& path) {
         fs::remove(path);
         WriteText("a.txt", text);
       },
       ""},
      {"a pipe held open by a writer that says nothing",
       [&](const std::string& path) {
         fs::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
         writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
         ASSERT_GE(writer, 0);
       },
       [&](const std::string& path) {
         ::close(writer);
         fs::remove(path);
         WriteText("a.txt", text);
       },
       "Resource temporarily unavailable"},
      {"a link to an endless device of zero bytes",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_symlink("/dev/zero", path);
       },
       [&](const std::string& path) {
         fs::remove(path);
         WriteText("a.txt", text);
       },
       ""},
  };
  WriteText("a.txt", text);
  MakeWindows();
  SetMode(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form2->Close();
    report->boxes.clear();
    Start();
    const std::string path = Form2->Caption();
    ASSERT_EQ(Shown(2), (Lines{"a1", "a2"}));
    c.spoil(path);
    if (c.reason.empty()) {
      // Empty text: nothing at the index, which then returns to 0.
      EXPECT_EQ(Shown(3), Lines(3, ""));
      EXPECT_EQ(Index(), 0);
      EXPECT_TRUE(report->boxes.empty());
      c.mend(path);
      EXPECT_EQ(Shown(2), (Lines{"a1", "a2"}));
    } else {
      EXPECT_EQ(Shown(3), Lines(3, "a2"));
      EXPECT_EQ(Index(), 2);
      EXPECT_EQ(ReportTexts(), Lines{CannotOpen(path, c.reason)});
      EXPECT_EQ(report->boxes.back().repeats, 2);
      c.mend(path);
      EXPECT_EQ(Shown(2), (Lines{"a3", "a4"}));
      EXPECT_EQ(report->boxes.size(), 1u);
      report->CloseBox();
    }
  }
}

// Failures of the text and of a picture at once: the box open counts the
// repeats of its own message, another waits its turn, and none is lost.
TEST_F(FaultTest, AReportRepeatedWhileItsBoxIsOpenIsCountedAndAnotherWaitsItsTurn) {
  const std::string text = WriteText("a.txt", "a1\r\na2\r\n");
  const test::Bytes picture = test::Flat(40, 40);
  folder.Write("mandals/1.jpg", picture);
  MakeWindows();
  SetMode(0);
  Start();
  EXPECT_EQ(Shown(1), Lines{"a1"});
  fs::remove(text);
  folder.Write("mandals/1.jpg", "no picture at all");
  random->next = {0};
  clock->Advance(7500 - clock->Now());  // 74 line ticks, then the picture tick
  const std::string textFailure = CannotOpen(text, "No such file or directory");
  const std::string pictureFailure = "JPEG error #" + std::to_string(JERR_NO_SOI) + ".";
  ASSERT_EQ(ReportTexts(), Lines{textFailure});
  EXPECT_EQ(report->boxes.back().repeats, 73);
  EXPECT_TRUE(Form2->Label1->Visible());  // the failed flash gave the text back
  EXPECT_EQ(Form2->Label1->Caption(), "a1");

  report->CloseBox();
  EXPECT_EQ(ReportTexts(), (Lines{textFailure, pictureFailure}));
  clock->Advance(1000);  // the text keeps failing behind the picture's box
  EXPECT_EQ(report->boxes.back().repeats, 0);
  report->CloseBox();
  EXPECT_EQ(ReportTexts(), (Lines{textFailure, pictureFailure, textFailure}));

  WriteText("a.txt", "a1\r\na2\r\n");
  EXPECT_EQ(Shown(2), (Lines{"a2", "a1"}));
  report->CloseBox();
  EXPECT_EQ(report->boxes.size(), 3u);
}

// The reading folder missing at start: the run start picks a name from the
// folder the program was started in, and the presentation begins by itself
// once the reading folder holds that file. Each case starts a program of its own.
struct MissingFolderCase {
  const char* id;
  bool fileInItsPlace;  // a plain file where the folder should be
  const char* reason;   // why the ticks cannot open the text
};

// Names the case where a failure shows its parameter; printing the struct's
// bytes would read its padding.
void PrintTo(const MissingFolderCase& c, std::ostream* out) {
  *out << c.id;
}

class MissingReadingFolderTest : public FaultTest,
                                 public testing::WithParamInterface<MissingFolderCase> {};

TEST_P(MissingReadingFolderTest, IsReportedAndTheRunBeginsWhenTheFolderComes) {
  const MissingFolderCase& c = GetParam();
  test::TempFolder work;
  work.Write("here.txt", "");
  fs::remove_all(ReadingFolder());
  if (c.fileInItsPlace) folder.Write("To_read", "not a folder");
  fs::current_path(work.Path());
  MakeWindows();
  EXPECT_EQ(ReportTexts(), Lines{"File not found."});
  report->CloseBox();
  ASSERT_EQ(Form1->FileListBox1->Items().Count(), 1);
  SetMode(0);
  Start();
  const std::string path = ReadingFolder() + "/here.txt";
  EXPECT_EQ(Form2->Caption(), path);
  EXPECT_EQ(Shown(3), Lines(3, "Label1"));
  EXPECT_EQ(ReportTexts(), (Lines{"File not found.", CannotOpen(path, c.reason)}));
  EXPECT_EQ(report->boxes.back().repeats, 2);

  fs::remove(ReadingFolder());
  WriteText("here.txt", "h1\r\nh2\r\n");
  EXPECT_EQ(Shown(3), (Lines{"h1", "h2", "h1"}));
  EXPECT_EQ(report->boxes.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    FaultTest, MissingReadingFolderTest,
    testing::Values(MissingFolderCase{"Missing", false, "No such file or directory"},
                    MissingFolderCase{"FileInItsPlace", true, "Not a directory"}),
    [](const auto& info) { return std::string(info.param.id); });

// A picture replaced between two flashes: the run start prepared the old
// one, and the flash must notice that the file is another now.
class PictureFaultTest : public FaultTest {
 protected:
  std::string PicturePath() const { return folder.Path() + "mandals/1.jpg"; }
  void WritePicture(const test::Bytes& bytes) { folder.Write("mandals/1.jpg", bytes); }
  QRgb CentrePixel() const {
    const QImage shown = Form2->Panel1->Widget().grab().toImage();
    return shown.pixel(Form2->Image1->Widget().geometry().center());
  }
  QRect Placement(int width, int height) const {
    const QSize area = Form2->Image1->Widget().size();
    return kit::PlacePicture(width, height, area.width(), area.height());
  }
};

test::Bytes BytesOf(const std::string& text) {
  return test::Bytes(text.begin(), text.end());
}

// `jpeg` followed by bytes after its end marker, which decoders never read,
// up to `size` bytes in all.
test::Bytes PaddedTo(test::Bytes jpeg, std::size_t size) {
  if (jpeg.size() < size) jpeg.resize(size, 0);
  return jpeg;
}

TEST_F(PictureFaultTest, APictureReplacedBetweenTwoFlashesIsReadAnew) {
  const test::Bytes wideRed = test::Flat(80, 40, {230, 20, 20, 0});
  const test::Bytes tallGreen = test::Flat(40, 80, {20, 230, 20, 0});
  const std::size_t size = std::max(wideRed.size(), tallGreen.size());
  const test::Bytes original = PaddedTo(wideRed, size);
  const test::Bytes scan = test::Encode(40, 80, [](int, int) {
    return test::Components{20, 230, 20, 0};
  });
  const std::size_t scanStart = test::FirstScan(scan);
  struct Case {
    const char* name;
    test::Bytes replacement;
    bool byRename;
    bool keepTimes;  // the old modification time put back, as a copy that keeps times does
    bool valid;
  };
  const Case cases[] = {
      {"garbage written in place", BytesOf("plain text, no picture"), false, false, false},
      {"garbage of the same size with the old times", BytesOf(std::string(size, 'x')), false, true,
       false},
      {"another picture renamed over it", tallGreen, true, false, true},
      {"another picture of the same size with the old times", PaddedTo(tallGreen, size), false,
       true, true},
      {"another picture cut short",
       test::CutAt(scan, scanStart + (scan.size() - scanStart) * 3 / 4), false, false, true},
  };
  WriteText("a.txt", "text\r\n");
  MakeWindows();
  Form1->Memo1->Lines().SetText("text\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WritePicture(original);
    Start();  // prepares the pictures
    PictureTick(0);
    ASSERT_TRUE(Flashing());
    ASSERT_EQ(Form2->Image1->PicturePlacement(), Placement(80, 40));
    clock->Advance(100);
    ASSERT_FALSE(Flashing());

    const auto modified = fs::last_write_time(PicturePath());
    if (c.byRename) {
      const std::string temp = folder.Write("mandals/1.jpg.new", c.replacement);
      fs::rename(temp, PicturePath());
    } else {
      WritePicture(c.replacement);
    }
    if (c.keepTimes) fs::last_write_time(PicturePath(), modified);
    report->boxes.clear();
    PictureTick(0);
    if (c.valid) {
      EXPECT_TRUE(Flashing());
      EXPECT_EQ(Form2->Image1->PicturePlacement(), Placement(40, 80));
      EXPECT_GT(qGreen(CentrePixel()), 180);
      EXPECT_LT(qRed(CentrePixel()), 80);
      EXPECT_TRUE(ReportTexts().empty());
    } else {
      EXPECT_EQ(ReportTexts(), Lines{"JPEG error #" + std::to_string(JERR_NO_SOI) + "."});
      // The text is back at once, not at a hide tick.
      EXPECT_TRUE(Form2->Label1->Visible());
      EXPECT_FALSE(Form2->Image1->Visible());
      EXPECT_FALSE(Form2->Timer3->Enabled());
      report->CloseBox();
    }
    clock->Advance(100);
    EXPECT_FALSE(Flashing());
  }
}

// The settings file made unwritable: the close is refused and the window
// stays, nothing is lost, and the first close after it is mended saves.
struct UnwritableCase {
  const char* id;
  bool throughLink;  // Config.ini a symbolic link to the read-only file
};

void PrintTo(const UnwritableCase& c, std::ostream* out) {
  *out << c.id;
}

class UnwritableSettingsTest : public FaultTest,
                               public testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableSettingsTest, TheCloseIsRefusedUntilTheFileIsWritableAgain) {
  const std::string config = folder.Path() + "Config.ini";
  const std::string before = "; mine\r\n[options]\r\nDelay=20\r\n";
  const std::string file = GetParam().throughLink ? folder.Write("settings/real.ini", before)
                                                  : folder.Write("Config.ini", before);
  if (GetParam().throughLink) fs::create_symlink(file, config);
  // No write permission for anyone: refused even for the superuser, whom
  // permission bits do not bind.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  MakeWindows();
  EXPECT_EQ(Form1->SpinEdit1->Value(), 20);
  Form1->SpinEdit1->SetValue(37);
  Form1->Memo1->Lines().SetText("one\r\ntwo\r\n");
  Start();

  for (int attempt = 0; attempt < 2; ++attempt) {
    Form1->Close();
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(ReportTexts(), Lines{"Unable to write to " + config + "."});
    report->CloseBox();
    report->boxes.clear();
  }
  EXPECT_EQ(ReadFile(file), before);
  for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
  }
  // The program runs on behind the refused close.
  EXPECT_EQ(Shown(2), (Lines{"one", "two"}));

  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
  Form1->Close();
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_TRUE(report->boxes.empty());
  const std::string after = ReadFile(config);
  EXPECT_EQ(after.rfind("; mine\r\n[options]\r\n", 0), 0u) << after;
  EXPECT_NE(after.find("Delay=37\r\n"), std::string::npos) << after;
  EXPECT_NE(after.find("[font]\r\n"), std::string::npos) << after;
  EXPECT_EQ(fs::is_symlink(config), GetParam().throughLink);
}

INSTANTIATE_TEST_SUITE_P(FaultTest, UnwritableSettingsTest,
                         testing::Values(UnwritableCase{"ReadOnly", false},
                                         UnwritableCase{"LinkToReadOnly", true}),
                         [](const auto& info) { return std::string(info.param.id); });

}  // namespace
}  // namespace velmora
