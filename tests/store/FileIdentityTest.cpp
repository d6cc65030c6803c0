// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Who a file is on disc: each kind of change since it was read shows in its identity.

#include "store/files/FileIdentity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "store/files/UniqueFd.h"
#include "support/Harness.h"

namespace velmora::store {
namespace {

using TempFolder = velmora::test::TempFolder;

// Only the modification time changes: UTIME_OMIT in the first slot leaves the access time alone.
void SetModified(const std::string& path, timespec time) {
  const timespec times[2] = {{0, UTIME_OMIT}, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Each case changes a fresh three-byte file in one way and checks the field that must show it; the
// identities before and after must also differ as a whole.
TEST(FileIdentityTest, EachChangeToTheFileShowsInItsField) {
  struct Case {
    const char* name;
    std::function<void(const TempFolder&, const std::string&)> change;
    std::function<bool(const FileIdentity& before, const FileIdentity& after)> shows;
  };
  const Case cases[] = {
      {"bytes appended",
       [](const TempFolder&, const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::app) << "de";
       },
       [](const FileIdentity& before, const FileIdentity& after) {
         // Appending "de" adds two bytes, so the size goes from 3 to 5.
         return after.size == before.size + 2;
       }},
      {"modification time set",
       [](const TempFolder&, const std::string& path) {
         SetModified(path, {1000, 5});
       },
       [](const FileIdentity&, const FileIdentity& after) {
         // The modification time is kept in nanoseconds: 1000 s and 5 ns give 1000 × 1'000'000'000
         // + 5.
         return after.modified == 1'000'000'000'005;
       }},
      {"replaced by another file of the same size and time",
       [](const TempFolder& folder, const std::string& path) {
         struct stat old {};
         ASSERT_EQ(::stat(path.c_str(), &old), 0);
         // The new file has as many bytes as the old one and gets its modification time, so only
         // its inode can tell it apart from the old file.
         const std::string other = folder.Write("other.txt", "xyz");
         SetModified(other, old.st_mtim);
         // Renaming within the same folder replaces the file without changing its device.
         ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
       },
       [](const FileIdentity& before, const FileIdentity& after) {
         return after.device == before.device && after.inode != before.inode &&
                after.size == before.size && after.modified == before.modified;
       }},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so no case sees the changes an earlier one made.
    const TempFolder folder;
    const std::string path = folder.Write("text.txt", "abc");
    const std::optional<FileIdentity> before = FileIdentity::Of(path);
    ASSERT_TRUE(before) << c.name;
    EXPECT_EQ(before->size, 3) << c.name;
    c.change(folder, path);
    const std::optional<FileIdentity> after = FileIdentity::Of(path);
    ASSERT_TRUE(after) << c.name;
    EXPECT_TRUE(c.shows(*before, *after)) << c.name;
    EXPECT_NE(*before, *after) << c.name;
  }
}

TEST(FileIdentityTest, AnUntouchedFileKeepsItAndAnOpenFileHasTheSame) {
  const TempFolder folder;
  const std::string path = folder.Write("text.txt", "abc");
  const std::optional<FileIdentity> first = FileIdentity::Of(path);
  ASSERT_TRUE(first);
  // Asking again with no change in between gives an equal identity, and a descriptor opened on the
  // same file gives the same identity as its path.
  EXPECT_EQ(FileIdentity::Of(path), first);
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd.valid());
  EXPECT_EQ(FileIdentity::OfOpenFile(fd.get()), first);
}

// A removed file, an empty path and the descriptor -1 each give no identity at all, not an empty
// one.
TEST(FileIdentityTest, NoFileHasNone) {
  const TempFolder folder;
  const std::string path = folder.Write("text.txt", "abc");
  ASSERT_EQ(std::remove(path.c_str()), 0);
  EXPECT_EQ(FileIdentity::Of(path), std::nullopt);
  EXPECT_EQ(FileIdentity::Of(""), std::nullopt);
  EXPECT_EQ(FileIdentity::OfOpenFile(-1), std::nullopt);
}

}  // namespace
}  // namespace velmora::store
