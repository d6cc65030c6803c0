// The Debian package as a new user meets it: installed with apt-get, the `velmora` command run
// by an ordinary user (uid 65534, a home of its own) under an X server with a window manager,
// the settings kept in the user's own program folder across starts, an upgrade of the program
// taken at the next start, and the folder left as it is when the package goes. The package is
// built by ./package.sh; ./test.sh --package runs both.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "e2e/X11Session.h"
#include "support/Harness.h"
#include "support/Ink.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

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
  return velmora::testing::ReadFile(path.string());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

uid_t OwnerOf(const fs::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

using velmora::testing::CountColour;

class Package : public ::testing::Test {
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
  ChildProcess program_;
};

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
