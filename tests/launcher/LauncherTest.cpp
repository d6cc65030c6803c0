// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The `velmora` command the package installs, run as an ordinary user (uid 65534) against an
// installed folder of the test's own, whose "program" only notes how it was started: the
// user's program folder it makes, the copy of the program it keeps current, and what of the
// user's it leaves alone; where it runs the program from when the home does not let programs
// run; and the window it shows for each failure it cannot work around (the fake installation's
// notice only notes what it was asked to show; the real one's texts are checked at the end).

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/Harness.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string ReadAll(const fs::path& path) {
  return velmora::test::ReadFile(path.string());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The program the fake installation holds: it writes where it runs from into the home.
std::string FakeProgram(const std::string& version) {
  return "#!/bin/sh\n# " + version + "\necho \"$0 $#\" > \"$HOME/ran\"\n";
}

// The fake installation's notice: it writes what it was to show beside the home.
constexpr const char* kFakeNotice = "#!/bin/sh\necho \"$@\" >> \"$NOTICES\"\n";

constexpr const char* kFirstSettings =
    "[options]\r\nfonecolor=0\r\nDelay=10\r\nmanShowing=1\r\n[font]\r\ncolor=16777215\r\n"
    "height=-27\r\nname=Times New Roman\r\nsize=20\r\n";

class Launcher : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "acting as uid 65534 needs root";
    root_ = fs::temp_directory_path() / ("velmora-launcher-" + std::to_string(getpid()));
    fs::create_directories(root_ / "usr/bin");
    fs::create_directories(root_ / "usr/lib/velmora/To_read");
    fs::create_directories(root_ / "usr/lib/velmora/mandals");
    fs::create_directories(Home());
    fs::copy_file(VELMORA_SOURCE_DIR "/packaging/velmora", Command());
    fs::permissions(Command(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    InstallProgram("first");
    WriteAll(Installed() / "velmora-notice", kFakeNotice);
    fs::permissions(Installed() / "velmora-notice",
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::copy_file(VELMORA_SOURCE_DIR "/packaging/Config.ini", Installed() / "Config.ini");
    WriteAll(Installed() / "To_read/Sample.txt", "a sample\r\n");
    WriteAll(Installed() / "To_read/Другой.txt", "another\r\n");
    WriteAll(Installed() / "mandals/1.jpg", "picture");
    fs::create_directories(root_ / "notes");
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    ASSERT_EQ(chown(Home().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown((root_ / "notes").c_str(), kNobody, kNobody), 0);
  }

  void TearDown() override {
    if (mounted_) ::umount2(Home().c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  // Makes the home a file system that lets no program run, as a home may be.
  void MountNoexecHome() {
    ASSERT_EQ(::mount("tmpfs", Home().c_str(), "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV,
                      "size=4m,mode=0755,uid=65534,gid=65534"),
              0)
        << "mount: " << std::strerror(errno);
    mounted_ = true;
  }

  // The user's runtime folder, as a desktop session provides it.
  fs::path Runtime() const { return root_ / "run"; }
  void MakeRuntime() const {
    fs::create_directories(Runtime());
    fs::permissions(Runtime(), fs::perms::owner_all);
    ASSERT_EQ(chown(Runtime().c_str(), kNobody, kNobody), 0);
  }

  // Where the fake notice writes: a folder of the user's beside the home.
  fs::path NoticesPath() const { return root_ / "notes/notices"; }
  // What the notice was asked to show, a line a notice.
  std::string Notices() const { return ReadAll(NoticesPath()); }
  // The environment of a start on a desktop: a display, and where the fake notice writes.
  std::string OnDesktop() const { return "DISPLAY=:99 NOTICES='" + (NoticesPath()).string() + "'"; }

  fs::path Home() const { return root_ / "home"; }
  fs::path Command() const { return root_ / "usr/bin/velmora"; }
  fs::path Installed() const { return root_ / "usr/lib/velmora"; }
  fs::path Folder() const { return Home() / ".local/share/velmora"; }

  void InstallProgram(const std::string& version) const {
    WriteAll(Installed() / "Velmora", FakeProgram(version));
    fs::permissions(Installed() / "Velmora", fs::perms::owner_all | fs::perms::group_read |
                                                 fs::perms::group_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);
  }

  // Runs the command as uid 65534 with the test's home; `environment` goes before it and
  // `arguments` after. Returns its exit status.
  int Run(const std::string& environment = "", const std::string& arguments = "") const {
    const std::string command =
        "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups "
        "/usr/bin/env -u XDG_DATA_HOME HOME='" +
        Home().string() + "' " + environment + " '" + Command().string() + "' " + arguments +
        " > '" + (root_ / "out").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path root_;
  bool mounted_ = false;
};

TEST_F(Launcher, FirstStartMakesTheUsersProgramFolderAndRunsTheProgramFromIt) {
  ASSERT_EQ(Run(), 0) << ReadAll(root_ / "out");
  EXPECT_EQ(ReadAll(Home() / "ran"), (Folder() / "Velmora").string() + " 0\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Folder() / "Velmora")));
  EXPECT_EQ(ReadAll(Folder() / "Velmora"), FakeProgram("first"));
  EXPECT_EQ(fs::read_symlink(Folder() / "mandals"), fs::canonical(Installed() / "mandals"));
  EXPECT_EQ(ReadAll(Folder() / "To_read/Sample.txt"), "a sample\r\n");
  EXPECT_EQ(ReadAll(Folder() / "To_read/Другой.txt"), "another\r\n");
  struct stat info {};
  ASSERT_EQ(stat((Folder() / "To_read").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  // Readable first settings: white text on black, the rest as the program's own defaults.
  EXPECT_EQ(ReadAll(Folder() / "Config.ini"), kFirstSettings);
  ASSERT_EQ(stat((Folder() / "Config.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // Nothing half-made is left beside them.
  for (const auto& entry : fs::directory_iterator(Folder())) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

TEST_F(Launcher, FirstSettingsComeOnlyWithANewFolder) {
  // A folder made before, whose settings the user removed: the program's own defaults stay.
  ASSERT_EQ(Run(), 0) << ReadAll(root_ / "out");
  fs::remove(Folder() / "Config.ini");
  ASSERT_EQ(Run(), 0) << ReadAll(root_ / "out");
  EXPECT_FALSE(fs::exists(Folder() / "Config.ini"));
}

TEST_F(Launcher, AHomeThatLetsNoProgramRunRunsTheProgramFromTheRuntimeFolder) {
  MountNoexecHome();
  MakeRuntime();
  ASSERT_EQ(Run("XDG_RUNTIME_DIR='" + Runtime().string() + "' " + OnDesktop()), 0)
      << ReadAll(root_ / "out");
  const fs::path run = Runtime() / "velmora";
  EXPECT_EQ(ReadAll(Home() / "ran"), (run / "Velmora").string() + " 0\n");
  EXPECT_EQ(ReadAll(run / "Velmora"), FakeProgram("first"));
  // The settings and the texts are the home's, through links; the pictures the installed ones.
  EXPECT_EQ(fs::read_symlink(run / "Config.ini"), Folder() / "Config.ini");
  EXPECT_EQ(fs::read_symlink(run / "To_read"), Folder() / "To_read");
  EXPECT_EQ(fs::read_symlink(run / "mandals"), fs::canonical(Installed() / "mandals"));
  EXPECT_EQ(ReadAll(run / "Config.ini"), kFirstSettings);
  EXPECT_EQ(ReadAll(run / "To_read/Sample.txt"), "a sample\r\n");
  EXPECT_EQ(Notices(), "");

  // An upgrade reaches that copy too, and the links stay.
  InstallProgram("second");
  ASSERT_EQ(Run("XDG_RUNTIME_DIR='" + Runtime().string() + "'"), 0) << ReadAll(root_ / "out");
  EXPECT_EQ(ReadAll(run / "Velmora"), FakeProgram("second"));
  EXPECT_EQ(fs::read_symlink(run / "Config.ini"), Folder() / "Config.ini");

  // Without a runtime folder there is nowhere to run from: the user is told.
  EXPECT_EQ(Run(OnDesktop()), 4) << ReadAll(root_ / "out");
  EXPECT_EQ(Notices(), "no-exec " + Folder().string() + "\n");
}

TEST_F(Launcher, EveryFailureItCannotWorkAroundIsShownInAWindow) {
  struct Case {
    const char* name;
    std::function<void()> arrange;  // run as root before the start
    int status;
    std::string notice;  // what the window was to show
  };
  const fs::path share = Home() / ".local/share";
  const Case cases[] = {
      {"a home that cannot be written",
       [&] { fs::permissions(Home(), fs::perms::owner_read | fs::perms::owner_exec); }, 1,
       "unwritable " + Folder().string() + " " + Home().string()},
      {"a dangling ~/.local/share",
       [&] {
         fs::create_directories(Home() / ".local");
         fs::create_directory_symlink("/nowhere/share", share);
       },
       1, "dangling-link " + share.string() + " /nowhere/share"},
      {"a data folder that is a file",
       [&] {
         fs::create_directories(share);
         WriteAll(Folder(), "not a folder");
       },
       1, "not-a-folder " + Folder().string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::permissions(Home(), fs::perms::owner_all, ignored);
    fs::remove_all(Home() / ".local", ignored);
    fs::remove(NoticesPath(), ignored);
    c.arrange();
    fs::path parent = Folder();
    while (parent != Home()) {
      parent = parent.parent_path();
      chown(parent.c_str(), kNobody, kNobody);
    }
    EXPECT_EQ(Run(OnDesktop()), c.status) << ReadAll(root_ / "out");
    EXPECT_EQ(Notices(), c.notice + "\n");
    // Standard error says it too, for a start from a terminal.
    EXPECT_NE(ReadAll(root_ / "out").find("velmora: "), std::string::npos);
    EXPECT_FALSE(fs::exists(Home() / "ran"));
    fs::permissions(Home(), fs::perms::owner_all, ignored);
  }
  // Without a display, standard error alone.
  std::error_code ignored;
  fs::remove(NoticesPath(), ignored);
  EXPECT_EQ(Run("NOTICES='" + (NoticesPath()).string() + "'"), 1);
  EXPECT_FALSE(fs::exists(NoticesPath()));
}

TEST_F(Launcher, APicturesLinkLeftByAMovedInstallationIsRepaired) {
  ASSERT_EQ(Run(), 0) << ReadAll(root_ / "out");
  fs::remove(Folder() / "mandals");
  fs::create_directory_symlink("/usr/lib/velmora-gone/mandals", Folder() / "mandals");
  ASSERT_EQ(Run(), 0) << ReadAll(root_ / "out");
  EXPECT_EQ(fs::read_symlink(Folder() / "mandals"), fs::canonical(Installed() / "mandals"));
}

TEST(LauncherNotice, SpeaksTheUsersLanguage) {
  struct Case {
    const char* lang;
    const char* says;
  };
  for (const Case& c : {Case{"ru_RU.UTF-8", "Велмора не может создать папку"},
                        Case{"en_US.UTF-8", "Velmora cannot make its folder"},
                        Case{"de_DE.UTF-8", "Velmora cannot make its folder"}}) {
    SCOPED_TRACE(c.lang);
    const std::string command = std::string("env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=") +
                                c.lang + " '" VELMORA_NOTICE "' --print unwritable /h/v /h";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    EXPECT_EQ(::pclose(out), 0);
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
}

TEST_F(Launcher, LaterStartsRenewTheProgramAndLeaveTheUsersFilesAlone) {
  ASSERT_EQ(Run(), 0) << ReadAll(root_ / "out");
  // The user edits a sample, removes another, and keeps pictures of their own; the package is
  // upgraded.
  WriteAll(Folder() / "To_read/Sample.txt", "mine\r\n");
  fs::remove(Folder() / "To_read/Другой.txt");
  fs::remove(Folder() / "mandals");
  fs::create_directory(Folder() / "mandals");
  WriteAll(Folder() / "mandals/1.jpg", "my picture");
  WriteAll(Folder() / "Config.ini", "[options]\r\nDelay=5\r\n");
  InstallProgram("second");

  ASSERT_EQ(Run(), 0) << ReadAll(root_ / "out");
  EXPECT_EQ(ReadAll(Folder() / "Velmora"), FakeProgram("second"));
  EXPECT_EQ(ReadAll(Folder() / "To_read/Sample.txt"), "mine\r\n");
  EXPECT_FALSE(fs::exists(Folder() / "To_read/Другой.txt"));
  EXPECT_EQ(ReadAll(Folder() / "mandals/1.jpg"), "my picture");
  EXPECT_EQ(ReadAll(Folder() / "Config.ini"), "[options]\r\nDelay=5\r\n");
}

TEST_F(Launcher, FolderFollowsAnAbsoluteDataHomeAndTheCommandTakesNoArguments) {
  struct Case {
    const char* name;
    std::string environment;
    std::string arguments;
    int status;
    fs::path folder;  // where the program folder is made; empty: nowhere
  };
  const Case cases[] = {
      {"absolute", "XDG_DATA_HOME='" + Home().string() + "/data'", "", 0, Home() / "data/velmora"},
      {"relative, so ignored", "XDG_DATA_HOME=data", "", 0, Folder()},
      {"an argument", "", "notes.txt", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(Home() / "data", ignored);
    fs::remove_all(Home() / ".local", ignored);
    fs::remove(Home() / "ran", ignored);
    EXPECT_EQ(Run(c.environment, c.arguments), c.status) << ReadAll(root_ / "out");
    if (c.folder.empty()) {
      EXPECT_FALSE(fs::exists(Home() / "ran"));
      EXPECT_FALSE(fs::exists(Folder()));
    } else {
      EXPECT_EQ(ReadAll(Home() / "ran"), (c.folder / "Velmora").string() + " 0\n");
    }
  }
}

}  // namespace
