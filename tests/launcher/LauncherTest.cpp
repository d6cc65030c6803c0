// The `velmora` command the package installs, run as an ordinary user (uid 65534) against an
// installed folder of the test's own, whose "program" only notes how it was started: the
// user's program folder it makes, the copy of the program it keeps current, and what of the
// user's it leaves alone.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/Harness.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string ReadAll(const fs::path& path) {
  return velmora::testing::ReadFile(path.string());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The program the fake installation holds: it writes where it runs from into the home.
std::string FakeProgram(const std::string& version) {
  return "#!/bin/sh\n# " + version + "\necho \"$0 $#\" > \"$HOME/ran\"\n";
}

class Launcher : public ::testing::Test {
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
    WriteAll(Installed() / "To_read/Sample.txt", "a sample\r\n");
    WriteAll(Installed() / "To_read/Другой.txt", "another\r\n");
    WriteAll(Installed() / "mandals/1.jpg", "picture");
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    ASSERT_EQ(chown(Home().c_str(), kNobody, kNobody), 0);
  }

  void TearDown() override {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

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
  // Nothing half-made is left beside them.
  for (const auto& entry : fs::directory_iterator(Folder())) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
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
