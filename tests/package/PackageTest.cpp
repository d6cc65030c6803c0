// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package as a new user meets it: installed with apt-get, the `velmora` command run
// by an ordinary user (uid 65534, a home of its own) under an X server with a window manager,
// the settings kept in the user's own program folder across starts, an upgrade of the program
// taken at the next start, and the folder left as it is when the package goes; installed without
// its recommendations, started from the menu entry's command by a user whose home lets no
// program run, with a readable first start, one program however often it is started, and a
// window telling a user whose home cannot be written what to do. The package is built by
// ./package.sh; ./test.sh --package runs both.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <set>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "e2e/X11Session.h"
#include "support/Harness.h"
#include "support/Ink.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

constexpr uid_t kNobody = 65534;
constexpr milliseconds kAptTimeout{300000};

const QRgb kBackground = qRgb(255, 255, 0);  // fonecolor 65535, clYellow
const QRect kSample(8, 112, 273, 57);

std::string FindPackage() {
  const fs::path folder = fs::path(VELMORA_BINARY_DIR) / "packages";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("velmora_") && name.ends_with(".deb")) return entry.path().string();
  }
  return {};
}

std::string ReadAll(const fs::path& path) {
  return velmora::test::ReadFile(path.string());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

uid_t OwnerOf(const fs::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

using velmora::test::CountColour;

// The package names a dpkg status stanza depends on (Depends and Pre-Depends, every
// alternative, without versions or architectures).
std::set<std::string> DependsOf(const std::string& stanza) {
  std::set<std::string> names;
  static const std::regex field("(^|\n)(Pre-)?Depends: ([^\n]*)");
  for (auto it = std::sregex_iterator(stanza.begin(), stanza.end(), field);
       it != std::sregex_iterator(); ++it) {
    static const std::regex name("([a-z0-9][a-z0-9.+-]*)[^,|]*");
    const std::string list = (*it)[3].str();
    for (auto n = std::sregex_iterator(list.begin(), list.end(), name); n != std::sregex_iterator();
         ++n) {
      names.insert((*n)[1].str());
    }
  }
  return names;
}

// This machine's dpkg status as it would be without `package` and what depends on it.
std::string StatusWithout(const std::string& package) {
  const std::string status = ReadAll("/var/lib/dpkg/status");
  std::vector<std::string> stanzas;
  for (std::size_t at = 0; at < status.size();) {
    std::size_t end = status.find("\n\n", at);
    if (end == std::string::npos) end = status.size();
    if (end > at) stanzas.push_back(status.substr(at, end - at));
    at = end + 2;
  }
  const auto nameOf = [](const std::string& stanza) {
    std::smatch name;
    return std::regex_search(stanza, name, std::regex("^Package: (\\S+)")) ? name[1].str()
                                                                           : std::string();
  };
  std::set<std::string> gone = {package};
  for (bool grew = true; grew;) {
    grew = false;
    for (const std::string& stanza : stanzas) {
      const std::string name = nameOf(stanza);
      if (gone.count(name)) continue;
      for (const std::string& needed : DependsOf(stanza)) {
        if (gone.count(needed)) {
          gone.insert(name);
          grew = true;
          break;
        }
      }
    }
  }
  std::string kept;
  for (const std::string& stanza : stanzas) {
    if (!gone.count(nameOf(stanza))) kept += stanza + "\n\n";
  }
  return kept;
}

class Package : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "the package test installs the package with apt-get, which needs root";
    }
    package_ = FindPackage();
    if (package_.empty()) {
      GTEST_SKIP() << "no package in " VELMORA_BINARY_DIR
                      "/packages: ./package.sh builds it, "
                      "./test.sh --package builds and tests it";
    }
    std::string problem;
    bool noServer = false;
    session_ = X11Session::Start(problem, noServer);
    if (!session_ && noServer) GTEST_SKIP() << problem;
    ASSERT_TRUE(session_) << problem;
    if (session_->Run({"dpkg-query", "-W", "-f=${Status}", "velmora"}).out.find("installed") !=
        std::string::npos) {
      GTEST_SKIP() << "velmora is installed on this machine already: the test would replace it, "
                      "then remove it";
    }

    qpaBefore_ = Installed("qt6-qpa-plugins");
    // The user's home, and a runtime folder of its own, outside the build tree.
    root_ = fs::temp_directory_path() / ("velmora-package-" + std::to_string(getpid()));
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "run");
    for (const fs::path& path : {root_ / "home", root_ / "run"}) {
      ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
      fs::permissions(path, fs::perms::owner_all);
    }
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);

    const CommandResult install =
        session_->Run({"env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install", "-y", "-q",
                       "--no-install-recommends", package_},
                      kAptTimeout);
    installed_ = true;
    ASSERT_TRUE(install.Ok()) << "apt-get install " << package_ << " failed:\n"
                              << install.out << install.err;
  }

  void TearDown() override {
    program_.Kill();
    if (mounted_) ::umount2(Home().c_str(), MNT_DETACH);
    if (installed_) Remove();
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  void Remove() {
    installed_ = false;
    const CommandResult purge = session_->Run(
        {"env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "purge", "-y", "-q", "velmora"},
        kAptTimeout);
    EXPECT_TRUE(purge.Ok()) << "apt-get purge velmora failed:\n" << purge.out << purge.err;
  }

  bool Installed(const std::string& package) const {
    return session_->Run({"dpkg-query", "-W", "-f=${Status}", package}).out ==
           "install ok installed";
  }

  // Makes the home a fresh file system that lets no program run.
  void MountNoexecHome() {
    ASSERT_EQ(::mount("tmpfs", Home().c_str(), "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV,
                      "size=64m,mode=0700,uid=65534,gid=65534"),
              0)
        << "mount: " << std::strerror(errno);
    mounted_ = true;
  }

  // The command of the menu entry, split at its blanks.
  static std::vector<std::string> EntryCommand() {
    const std::string entry = ReadAll("/usr/share/applications/velmora.desktop");
    std::smatch exec;
    if (!std::regex_search(entry, exec, std::regex("\nExec=([^\n]*)"))) return {};
    std::vector<std::string> words;
    std::istringstream line(exec[1].str());
    for (std::string word; line >> word;) words.push_back(word);
    return words;
  }

  // Starts the menu entry's command as the ordinary user, on the desktop, without waiting.
  ChildProcess LaunchEntryAsUser(const std::string& log) const {
    std::vector<std::string> argv = {"/usr/bin/setpriv",
                                     "--reuid=65534",
                                     "--regid=65534",
                                     "--clear-groups",
                                     "/usr/bin/env",
                                     "-u",
                                     "XDG_DATA_HOME",
                                     "HOME=" + Home().string(),
                                     "XDG_RUNTIME_DIR=" + (root_ / "run").string()};
    for (const std::string& word : EntryCommand()) argv.push_back(word);
    return session_->Launch(argv, root_.string(), (root_ / log).string());
  }

  // The processes of the program the user runs.
  int ProgramsRunning() const {
    const CommandResult pgrep = session_->Run({"pgrep", "-u", "65534", "-x", "Velmora"});
    return static_cast<int>(std::count(pgrep.out.begin(), pgrep.out.end(), '\n'));
  }

  fs::path Home() const { return root_ / "home"; }
  fs::path Folder() const { return Home() / ".local/share/velmora"; }

  // Runs the installed command as the ordinary user, as the menu entry does, and waits for
  // its settings window; returns it.
  std::optional<WindowId> StartAsUser() {
    program_ =
        session_->Launch({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                          "/usr/bin/env", "-u", "XDG_DATA_HOME", "HOME=" + Home().string(),
                          "XDG_RUNTIME_DIR=" + (root_ / "run").string(), "velmora"},
                         Home(), (root_ / "velmora.log").string());
    EXPECT_TRUE(program_.Valid());
    const auto window = session_->FindWindow("^Velmora$");
    EXPECT_TRUE(window) << "no window \"Velmora\" appeared; the command said:\n"
                        << ReadAll(root_ / "velmora.log");
    return window;
  }

  std::string package_;
  std::unique_ptr<X11Session> session_;
  fs::path root_;
  bool installed_ = false;
  bool mounted_ = false;
  bool qpaBefore_ = false;
  ChildProcess program_;
};

// Client coordinates in the settings window.
const QRect kSampleLabel(8, 112, 273, 57);

int CountLight(const QImage& image, const QRect& area) {
  int count = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      count += qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
    }
  }
  return count;
}

TEST_F(Package, ANewUserOnANoexecHomeGetsAReadableProgramThatRunsOnce) {
  // Installed without recommendations, the platform plugin came as a dependency.
  EXPECT_THAT(session_->Run({"dpkg-deb", "-f", package_, "Depends"}).out,
              HasSubstr("qt6-qpa-plugins"));
  EXPECT_TRUE(Installed("qt6-qpa-plugins"));
  if (qpaBefore_) {
    // The machine had it already (its other programs need it, so it stays): apt is asked what
    // it would install on the same machine without it.
    WriteAll(root_ / "status", StatusWithout("qt6-qpa-plugins"));
    const CommandResult simulated =
        session_->Run({"apt-get", "-s", "-o", "Dir::State::status=" + (root_ / "status").string(),
                       "install", "--no-install-recommends", package_},
                      kAptTimeout);
    EXPECT_THAT(simulated.out, HasSubstr("Inst qt6-qpa-plugins"))
        << "without qt6-qpa-plugins, the package would not pull it in:\n"
        << simulated.out << simulated.err;
  }
  ASSERT_FALSE(EntryCommand().empty()) << "the menu entry has no Exec line";
  ASSERT_NO_FATAL_FAILURE(MountNoexecHome());

  program_ = LaunchEntryAsUser("first.log");
  const auto settings = session_->FindWindow("^Velmora$");
  ASSERT_TRUE(settings) << "no settings window; the command said:\n"
                        << ReadAll(root_ / "first.log");
  // The sample shows the first settings: white text on black.
  EXPECT_TRUE(WaitUntil([&] {
    return CountLight(session_->GrabWindow(*settings), kSampleLabel) > 30;
  })) << "the sample shows no white text";
  EXPECT_EQ(fs::read_symlink(root_ / "run/velmora/Config.ini"), Folder() / "Config.ini");

  // A run in the Auto mode (eight Tabs reach the reading mode, Up and Space pick Auto, five
  // Shift+Tabs go back to "Старт"): the display shows a sample text in white.
  std::vector<std::string> keys(8, "Tab");
  keys.insert(keys.end(), {"Up", "space"});
  ASSERT_TRUE(session_->Keys(*settings, keys));
  keys.assign(5, "shift+Tab");
  keys.emplace_back("Return");
  ASSERT_TRUE(session_->Keys(*settings, keys));
  const auto display = session_->WaitForWindow([&](WindowId window) {
    return window != *settings && session_->WindowPid(window) == program_.Pid() &&
           !session_->TransientFor(window);
  });
  ASSERT_TRUE(display) << "no display window";
  EXPECT_TRUE(WaitUntil([&] {
    const QImage shot = session_->GrabWindow(*display);
    return CountLight(shot, shot.rect()) > 100;
  })) << "the run shows no white text";

  // A second start, from the menu again: the first comes to the front, and one program runs.
  ASSERT_TRUE(session_->Activate(*display));
  ChildProcess second = LaunchEntryAsUser("second.log");
  EXPECT_EQ(second.WaitExit(), 0) << ReadAll(root_ / "second.log");
  EXPECT_TRUE(WaitUntil([&] { return session_->ActiveWindow() == *settings; }))
      << "the settings window did not come to the front";
  EXPECT_EQ(ProgramsRunning(), 1);

  // Closing saves into the home.
  ASSERT_TRUE(session_->Keys(*settings, {"alt+F4"}));
  EXPECT_EQ(program_.WaitExit(), 0);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Folder() / "Config.ini")));
  EXPECT_THAT(ReadAll(Folder() / "Config.ini"), HasSubstr("color=16777215\r\n"));
  EXPECT_THAT(ReadAll(Folder() / "Config.ini"), HasSubstr("Delay=10\r\n"));
}

TEST_F(Package, AHomeThatCannotBeWrittenIsToldInAWindow) {
  fs::permissions(Home(), fs::perms::owner_read | fs::perms::owner_exec);
  program_ = LaunchEntryAsUser("velmora.log");
  const auto notice = session_->FindWindow("^Velmora$");
  ASSERT_TRUE(notice) << "no window told of the failure; the command said:\n"
                      << ReadAll(root_ / "velmora.log");
  const auto pid = session_->WindowPid(*notice);
  ASSERT_TRUE(pid);
  EXPECT_EQ(ReadAll("/proc/" + std::to_string(*pid) + "/comm"), "velmora-notice\n");
  ASSERT_TRUE(session_->Keys(*notice, {"Return"}));
  EXPECT_EQ(program_.WaitExit(), 1);
  EXPECT_THAT(ReadAll(root_ / "velmora.log"), HasSubstr("unwritable"));
  EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(Package, InstalledCommandKeepsTheSettingsInTheUsersOwnFolder) {
  // The desktop finds the entry, its icon, and the command.
  for (const char* path : {"/usr/share/applications/velmora.desktop",
                           "/usr/share/icons/hicolor/48x48/apps/velmora.png",
                           "/usr/share/icons/hicolor/256x256/apps/velmora.png",
                           "/usr/share/metainfo/velmora.metainfo.xml", "/usr/bin/velmora",
                           "/usr/share/man/man1/velmora.1.gz"}) {
    EXPECT_TRUE(fs::exists(path)) << path;
  }

  // The first start makes the user's program folder: a copy of the program, the pictures
  // through a link, the sample texts; the settings window shows, and closing it saves.
  auto settings = StartAsUser();
  ASSERT_TRUE(settings);
  const fs::path program = Folder() / "Velmora";
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(program)));
  EXPECT_EQ(ReadAll(program), ReadAll("/usr/lib/velmora/Velmora"));
  EXPECT_EQ(OwnerOf(program), kNobody);
  EXPECT_EQ(fs::canonical(Folder() / "mandals"), fs::path("/usr/lib/velmora/mandals"));
  EXPECT_TRUE(fs::exists(Folder() / "To_read/Lanterns.txt"));
  ASSERT_TRUE(session_->Keys(*settings, {"alt+F4"}));
  EXPECT_EQ(program_.WaitExit(), 0);
  const fs::path config = Folder() / "Config.ini";
  ASSERT_TRUE(fs::exists(config)) << "closing left no Config.ini in the user's folder";
  EXPECT_EQ(OwnerOf(config), kNobody);
  EXPECT_THAT(ReadAll(config), HasSubstr("fonecolor=0\r\n"));

  // The user's changes: a yellow background, a text of their own in place of a sample, and a
  // program copy that is not the installed one, as after an upgrade of the package.
  std::string changed = ReadAll(config);
  changed.replace(changed.find("fonecolor=0"), 11, "fonecolor=65535");
  WriteAll(config, changed);
  const std::string mine = "my own lines\r\n";
  WriteAll(Folder() / "To_read/Lanterns.txt", mine);
  WriteAll(program, "an older program\n");

  // The second start takes the installed program again and reads the settings back.
  settings = StartAsUser();
  ASSERT_TRUE(settings);
  EXPECT_EQ(ReadAll(program), ReadAll("/usr/lib/velmora/Velmora"));
  EXPECT_TRUE(WaitUntil([&] {
    return CountColour(session_->GrabWindow(*settings), kSample, kBackground) >
           kSample.width() * kSample.height() / 2;
  })) << "the sample does not show the saved yellow background";
  EXPECT_EQ(ReadAll(Folder() / "To_read/Lanterns.txt"), mine);
  ASSERT_TRUE(session_->Keys(*settings, {"alt+F4"}));
  EXPECT_EQ(program_.WaitExit(), 0);
  EXPECT_THAT(ReadAll(config), HasSubstr("fonecolor=65535\r\n"));

  // Removing the package leaves the user's folder as it is.
  Remove();
  EXPECT_FALSE(fs::exists("/usr/bin/velmora"));
  EXPECT_THAT(ReadAll(config), HasSubstr("fonecolor=65535\r\n"));
  EXPECT_EQ(ReadAll(Folder() / "To_read/Lanterns.txt"), mine);
}

}  // namespace
}  // namespace velmora::e2e
