// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What stands before the windows at a start: the claim of the program folder, which a second
// start on the same folder yields to by calling the first, and which a crash does not leave
// behind; and the texts telling the user why a start failed, in English and in Russian.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTranslator>
#include <chrono>
#include <filesystem>
#include <thread>

#include "kit/start/Notices.h"
#include "kit/start/SingleInstance.h"
#include "support/Harness.h"

namespace velmora::kit {
namespace {

namespace fs = std::filesystem;

// Lets the event loop deliver what is pending until `condition` holds; false after ten seconds.
template <class Condition>
bool ProcessEventsUntil(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class SingleInstanceTest : public velmora::test::AppFixture {
 protected:
  velmora::test::TempFolder runtime;
};

TEST_F(SingleInstanceTest, ASecondStartOnTheFolderCallsTheFirstAndYields) {
  TSingleInstance first("/home/someone/.local/share/velmora/", runtime.Path());
  ASSERT_TRUE(first.First());
  int calls = 0;
  first.OnCall([&] { ++calls; });

  // Another spelling of the same folder.
  const TSingleInstance second("/home/someone/.local/share/velmora", runtime.Path());
  EXPECT_FALSE(second.First());
  EXPECT_TRUE(ProcessEventsUntil([&] { return calls == 1; }));
  const TSingleInstance third("/home/someone/.local/share/velmora//", runtime.Path());
  EXPECT_FALSE(third.First());
  EXPECT_TRUE(ProcessEventsUntil([&] { return calls == 2; }));

  // Another folder is another program's.
  const TSingleInstance elsewhere("/home/someone/Velmora", runtime.Path());
  EXPECT_TRUE(elsewhere.First());
}

TEST_F(SingleInstanceTest, TheFolderIsFreeAgainOnceItsProgramHasEndedEvenByACrash) {
  const std::string folder = "/opt/velmora";
  {
    const TSingleInstance first(folder, runtime.Path());
    ASSERT_TRUE(first.First());
  }
  EXPECT_TRUE(TSingleInstance(folder, runtime.Path()).First()) << "after an orderly end";

  // A program that dies with the folder claimed leaves its lock file and its pipe behind.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* claim = new TSingleInstance(folder, runtime.Path());  // never let go
    const char byte = claim->First() ? '1' : '0';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, '1');
  EXPECT_FALSE(TSingleInstance(folder, runtime.Path()).First()) << "while the other runs";
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  const std::string lock = TSingleInstance::LockPath(folder, runtime.Path());
  EXPECT_TRUE(fs::exists(lock));
  EXPECT_TRUE(TSingleInstance(folder, runtime.Path()).First()) << "after the crash";
}

TEST(Notices, EveryFailureOfTheCommandHasItsTextWithItsPaths) {
  struct Case {
    const char* kind;
    QStringList details;
    const char* says;  // a part of the English text
  };
  const Case cases[] = {
      {"no-home", {}, "neither HOME nor XDG_DATA_HOME is set"},
      {"dangling-link",
       {"/h/.local/share", "/gone"},
       "\u201c/h/.local/share\u201d is a link to "
       "\u201c/gone\u201d, which does not exist"},
      {"not-a-folder",
       {"/h/.local/share/velmora"},
       "\u201c/h/.local/share/velmora\u201d is a "
       "file"},
      {"unwritable", {"/h/.local/share/velmora", "/h"}, "you may not write in \u201c/h\u201d"},
      {"no-copy", {"/h/.local/share/velmora"}, "The disc may be full"},
      {"no-exec", {"/h/.local/share/velmora"}, "does not let programs run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto text = CommandNotice(QString::fromLatin1(c.kind), c.details);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QString::fromUtf8(c.says))) << text->toStdString();
    // Each says what to do.
    EXPECT_TRUE(text->contains(QLatin1String("\n\n"))) << text->toStdString();
  }
  EXPECT_FALSE(CommandNotice(QStringLiteral("unwritable"), {}));
  EXPECT_FALSE(CommandNotice(QStringLiteral("something else"), {QStringLiteral("/h")}));
}

TEST(Notices, AProgramFolderWhosePicturesLinkLeadsNowhereBelongsToAVanishedInstallation) {
  velmora::test::TempFolder folder;
  EXPECT_FALSE(VanishedInstallation(folder.Path())) << "no pictures at all";
  fs::create_directory(folder.Path() + "mandals");
  EXPECT_FALSE(VanishedInstallation(folder.Path())) << "a folder of pictures";
  fs::remove(folder.Path() + "mandals");
  fs::create_directory(folder.Path() + "installed");
  fs::create_directory_symlink(folder.Path() + "installed", folder.Path() + "mandals");
  EXPECT_FALSE(VanishedInstallation(folder.Path())) << "a link to the installed pictures";
  fs::remove(folder.Path() + "installed");
  const auto gone = VanishedInstallation(folder.Path());
  ASSERT_TRUE(gone);
  EXPECT_EQ(*gone, folder.Path() + "installed");
  EXPECT_TRUE(
      VanishedInstallationNotice(folder.Path(), *gone).contains(QString::fromStdString(*gone)));
}

}  // namespace
}  // namespace velmora::kit
