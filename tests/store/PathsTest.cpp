// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Paths made full, joined and ended with a separator, from their text alone.

#include "store/files/Paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Harness.h"

namespace velmora::store {
namespace {

using TempFolder = velmora::test::TempFolder;
using CurrentDirectoryGuard = velmora::test::KeepCurrentDirectory;

struct PathCase {
  std::string path;
  std::string full;  // "@" stands for the current directory
};

// The guard puts the working folder back afterwards; a fresh one makes relative cases resolve
// against a known place, and "no/such" exists nowhere, so FullPath works on text alone.
TEST(FullPathTest, CleansAndCompletesPathsWithoutTheDisc) {
  const CurrentDirectoryGuard guard;
  const TempFolder folder;
  std::filesystem::create_directory(folder.Path() + "here");
  ASSERT_EQ(::chdir((folder.Path() + "here").c_str()), 0);
  const std::string cwd = folder.Path() + "here";
  const std::vector<PathCase> cases = {
      {"/a/b/../c", "/a/c"},
      {"/a/./b/", "/a/b"},
      {"//a//b", "/a/b"},
      {"/..", "/"},
      {"/a/../../b", "/b"},
      {"/", "/"},
      {"", ""},
      {"x/y", "@/x/y"},
      {".", "@"},
      {"../z", "@/../z"},
      {"no/such/../file", "@/no/file"},
  };
  for (const PathCase& c : cases) {
    std::string expected = c.full;
    // After the swap, normalising turns "@/../z" into the parent of "here" followed by "/z", and
    // "@" alone into the working folder.
    if (!expected.empty() && expected[0] == '@') {
      expected.replace(0, 1, cwd);
      expected = std::filesystem::path(expected).lexically_normal().string();
    }
    EXPECT_EQ(FullPath(c.path), expected) << c.path;
  }
}

TEST(JoinPathTest, PutsExactlyOneSeparatorBetweenFolderAndName) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  };
  // Separators at the end of the folder and the start of the name collapse to one, and an empty
  // folder still yields a leading "/".
  const Case cases[] = {
      {"/a", "b", "/a/b"},
      {"/a/", "b", "/a/b"},
      {"/a//", "//b", "/a/b"},
      {"a", "/b/c", "a/b/c"},
      {"/a", "b/", "/a/b/"},          // only the separators between the two go
      {"/a/b/..", "c", "/a/b/../c"},  // nothing else is cleaned
      {"/", "x", "/x"},
      {"", "x", "/x"},
      {"/a", "", "/a/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
  }
}

TEST(WithSeparatorTest, EndsAFolderWithOneSeparatorUnlessItHasOne) {
  // One separator is added only when the text does not already end in one, so "/a//" stays as it
  // is and "" becomes "/".
  const std::pair<const char*, const char*> cases[] = {
      {"/a", "/a/"}, {"/a/", "/a/"}, {"/a//", "/a//"}, {"a b", "a b/"}, {"/", "/"}, {"", "/"},
  };
  for (const auto& [folder, ended] : cases) EXPECT_EQ(WithSeparator(folder), ended) << folder;
}

}  // namespace
}  // namespace velmora::store
