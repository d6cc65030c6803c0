// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The reading-folder listing: which names it holds, in which order, and changing folder.

#include "store/files/FolderListing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/AsUser.h"
#include "support/ErrorOf.h"

namespace velmora::store {
namespace {

namespace fs = std::filesystem;
using velmora::test::ErrorOf;

std::string CurrentDirectory() {
  char cwd[PATH_MAX];
  return ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "(none)";
}

// Each test works in a fresh folder and gets the process's current directory back at its
// end, as the listing changes it.
class FolderListingTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(saved_, 0);
    std::string pattern = testing::TempDir() + "/velmora-listing-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern).string();
  }

  void TearDown() override {
    if (saved_ >= 0) {
      EXPECT_EQ(::fchdir(saved_), 0);
      ::close(saved_);
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void Touch(const std::string& name) const { std::ofstream(root_ + "/" + name) << "text"; }
  void Folder(const std::string& name) const { fs::create_directories(root_ + "/" + name); }

  // A listing created while `folder` is the current directory.
  FolderListing ListingIn(const std::string& folder) const {
    EXPECT_EQ(::chdir(folder.c_str()), 0);
    return FolderListing();
  }

  int saved_ = -1;
  std::string root_;
};

TEST_F(FolderListingTest, StartsOnTheCurrentDirectory) {
  Touch("one.txt");
  const FolderListing listing = ListingIn(root_);
  EXPECT_EQ(listing.Directory(), root_ + "/");
  EXPECT_EQ(listing.Mask(), "*.*");
  EXPECT_EQ(listing.Items(), std::vector<std::string>{"one.txt"});
}

TEST_F(FolderListingTest, HoldsOrdinaryFilesSortedRegardlessOfCase) {
  const std::string cp1251 = "\xcf\xf0\xe8\xe2\xe5\xf2.txt";
  const std::string utf8 = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt";
  for (const char* name :
       {"b.txt", "B.txt", "a b.txt", "A.TXT", "README", "zeta", ".hidden", "..dots"}) {
    Touch(name);
  }
  Touch(cp1251);
  Touch(utf8);
  Folder("sub");
  Touch("sub/inside.txt");
  Folder("folder.txt");
  fs::create_symlink(root_ + "/b.txt", root_ + "/link.txt");
  fs::create_directory_symlink(root_ + "/sub", root_ + "/folder-link");
  fs::create_symlink(root_ + "/nowhere", root_ + "/broken.txt");

  const FolderListing listing = ListingIn(root_);

  const std::vector<std::string> expected = {"a b.txt", "A.TXT", "B.txt", "b.txt", "link.txt",
                                             "README",  "zeta",  cp1251,  utf8};
  EXPECT_EQ(listing.Items(), expected);
  ASSERT_EQ(listing.Count(), static_cast<int>(expected.size()));
  EXPECT_EQ(listing.Item(0), "a b.txt");
  EXPECT_EQ(listing.Item(listing.Count() - 1), utf8);
}

TEST_F(FolderListingTest, IndexOutsideTheListRaises) {
  Touch("a.txt");
  Touch("b.txt");
  const FolderListing listing = ListingIn(root_);
  for (int index : {-1, 2, 3, INT_MIN, INT_MAX}) {
    EXPECT_EQ(ErrorOf([&] { listing.Item(index); }),
              "List index out of bounds (" + std::to_string(index) + ")");
  }
}

TEST_F(FolderListingTest, EmptyFolder) {
  Folder("empty");
  FolderListing listing = ListingIn(root_);
  listing.SetDirectory(root_ + "/empty/");
  EXPECT_EQ(listing.Count(), 0);
  EXPECT_EQ(ErrorOf([&] { listing.Item(0); }), "List index out of bounds (0)");
}

TEST_F(FolderListingTest, SettingTheFolderMakesItCurrent) {
  Folder("To_read");
  Folder("To_read/deeper");
  Touch("outside.txt");
  Touch("To_read/text.txt");
  for (const std::string& path : {root_ + "/To_read/", root_ + "/To_read", std::string("To_read"),
                                  std::string("./To_read//deeper/../")}) {
    FolderListing listing = ListingIn(root_);
    listing.SetDirectory(path);
    EXPECT_EQ(listing.Directory(), root_ + "/To_read/") << path;
    EXPECT_EQ(CurrentDirectory(), root_ + "/To_read") << path;
    EXPECT_EQ(listing.Items(), std::vector<std::string>{"text.txt"}) << path;
  }
}

TEST_F(FolderListingTest, RelativeFolderIsTakenFromTheListingsFolder) {
  Folder("To_read");
  Touch("To_read/text.txt");
  FolderListing listing = ListingIn(root_);
  ASSERT_EQ(::chdir("/"), 0);
  listing.SetDirectory("To_read");
  EXPECT_EQ(listing.Directory(), root_ + "/To_read/");
  EXPECT_EQ(listing.Items(), std::vector<std::string>{"text.txt"});
}

// What a file chooser shows of a folder: its folders, then the files its masks let through, by
// the names' bytes (Windows-1251 ones among them), and the current directory left alone.
TEST_F(FolderListingTest, EntriesAreTheFoldersThenTheMatchingFilesByTheirBytes) {
  const std::string cp1251 = "\xcf\xf0\xe8\xe2\xe5\xf2.txt";
  const std::string cp1251Folder = "\xcf\xe0\xef\xea\xe0";
  for (const std::string& name : {std::string("b.txt"), std::string("A.TXT"), std::string("c.jpg"),
                                  std::string("README"), std::string(".hidden.txt"), cp1251}) {
    Touch(name);
  }
  Folder("sub");
  Folder("Older.txt");
  Folder(".git");
  Folder(cp1251Folder);
  fs::create_symlink(root_ + "/b.txt", root_ + "/link.txt");
  fs::create_directory_symlink(root_ + "/sub", root_ + "/to-sub");
  fs::create_symlink(root_ + "/nowhere", root_ + "/broken.txt");
  ASSERT_EQ(::chdir("/"), 0);

  const std::vector<FolderEntry> txt = {{"Older.txt", true},  {"sub", true},    {"to-sub", true},
                                        {cp1251Folder, true}, {"A.TXT", false}, {"b.txt", false},
                                        {"link.txt", false},  {cp1251, false}};
  EXPECT_EQ(FolderEntries(root_, {"*.txt"}), txt);
  EXPECT_EQ(FolderEntries(root_ + "/", {"*.jpg", "READ*"}),
            (std::vector<FolderEntry>{{"Older.txt", true},
                                      {"sub", true},
                                      {"to-sub", true},
                                      {cp1251Folder, true},
                                      {"c.jpg", false},
                                      {"README", false}}));
  EXPECT_EQ(FolderEntries(root_, {}).size(), 4u) << "no mask lets folders alone through";
  EXPECT_EQ(FolderEntries(root_ + "/missing", {"*.*"}), std::vector<FolderEntry>{});
  EXPECT_EQ(CurrentDirectory(), "/");
}

TEST(MatchesMaskTest, WildcardsOverBytesWithAsciiCaseIgnored) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  const Case cases[] = {
      {"a.txt", "*.txt", true},
      {"A.TXT", "*.txt", true},
      {"a.txt.bak", "*.txt", false},
      {"a.txtx", "*.txt", false},
      {".txt", "*.txt", true},
      {"txt", "*.txt", false},
      {"README", "*.*", true},
      {"a.b.c", "*.*", true},
      {"README", "*.", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"\xcf\xf0.txt", "*.txt", true},
      {"\xcf\xf0.txt", "\xcf?.TXT", true},
      {"\xef.txt", "\xcf.txt", false},
      {"aXbXc", "a*b*c", true},
      {"abcbd", "a*b?", true},
      {"abcbdx", "a*b?", false},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
  }
}

// A folder that cannot be changed to leaves the listing on its folder, which it has just
// read again: a file added since the listing was created shows that first reading.
TEST_F(FolderListingTest, FailedChangeKeepsTheFolderItReadFirst) {
  Touch("old.txt");
  Touch("plain.txt");
  for (const std::string& path : {std::string("missing"), root_ + "/missing/deeper/",
                                  root_ + "/plain.txt", std::string("plain.txt/")}) {
    FolderListing listing = ListingIn(root_);
    Touch("new.txt");
    EXPECT_EQ(ErrorOf([&] { listing.SetDirectory(path); }), "File not found") << path;
    EXPECT_EQ(listing.Directory(), root_ + "/") << path;
    EXPECT_EQ(CurrentDirectory(), root_) << path;
    EXPECT_EQ(listing.Items(), (std::vector<std::string>{"new.txt", "old.txt", "plain.txt"}))
        << path;
    fs::remove(root_ + "/new.txt");
  }
}

// The working folder the program started from may have been removed since, or be one the user
// may enter but not list: its reading finds nothing, and the change to the reading folder goes
// on. Run as an ordinary user, whom a folder's mode binds.
TEST(FolderListingWorkingFolderTest, UnreadableWorkingFolderDoesNotStopTheChange) {
  struct Case {
    const char* name;
    bool removed;
    mode_t mode;
  };
  const Case cases[] = {{"removed after the start", true, 0755},
                        {"may be entered, not listed", false, 0711}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    velmora::test::UserFolder root;
    const std::string base = root.Path("base");
    fs::create_directories(base + "/work");
    fs::create_directories(base + "/To_read");
    std::ofstream(base + "/work/old.txt") << "text";
    std::ofstream(base + "/To_read/text.txt") << "text";
    for (const std::string& path :
         {base, base + "/work", base + "/To_read", base + "/To_read/text.txt"}) {
      ASSERT_EQ(::chown(path.c_str(), velmora::test::ActingUser(), velmora::test::ActingGroup()),
                0);
    }
    ASSERT_EQ(::chmod((base + "/work").c_str(), c.mode), 0);
    velmora::test::AsUser([&] {
      ASSERT_EQ(::chdir((base + "/work").c_str()), 0);
      FolderListing listing;
      if (c.removed) {
        ASSERT_EQ(::unlink("old.txt"), 0);
        ASSERT_EQ(::rmdir((base + "/work").c_str()), 0);
      }
      EXPECT_EQ(ErrorOf([&] { listing.SetDirectory(base + "/To_read/"); }), "(no error)");
      EXPECT_EQ(listing.Directory(), base + "/To_read/");
      EXPECT_EQ(listing.Items(), std::vector<std::string>{"text.txt"});
      EXPECT_EQ(CurrentDirectory(), base + "/To_read");
    });
  }
}

// A reading folder that may be entered but not listed: the change to it succeeds, its reading
// fails, and the listing then holds no names, not those of the folder it came from, which an
// Auto run would join with the reading folder's path. Run as an ordinary user.
TEST(FolderListingReadingFolderTest, AFolderEnteredButNotListedLeavesNoNames) {
  struct Case {
    const char* name;
    bool userOwns;  // the acting user owns the reading folder, else root does
    mode_t mode;
  };
  const Case cases[] = {{"others may only pass", false, 0311},
                        {"its owner may not list it", true, 0311},
                        {"no one may list it", false, 0111}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    velmora::test::UserFolder root;
    const std::string work = root.Path("work");
    const std::string reading = root.Path("To_read");
    fs::create_directories(work);
    fs::create_directories(reading);
    std::ofstream(work + "/here.txt") << "text";
    std::ofstream(reading + "/text.txt") << "text";
    if (c.userOwns) {
      ASSERT_EQ(::chown(reading.c_str(), velmora::test::ActingUser(), velmora::test::ActingGroup()),
                0);
    }
    ASSERT_EQ(::chmod(reading.c_str(), c.mode), 0);
    velmora::test::AsUser([&] {
      ASSERT_EQ(::chdir(work.c_str()), 0);
      FolderListing listing;
      ASSERT_EQ(listing.Items(), std::vector<std::string>{"here.txt"});
      EXPECT_EQ(ErrorOf([&] { listing.SetDirectory(reading + "/"); }), "File access denied");
      EXPECT_EQ(listing.Count(), 0);
      EXPECT_EQ(ErrorOf([&] { listing.Item(0); }), "List index out of bounds (0)");
      EXPECT_EQ(listing.Directory(), reading + "/");
      EXPECT_EQ(CurrentDirectory(), reading);
    });
  }
}

}  // namespace
}  // namespace velmora::store
