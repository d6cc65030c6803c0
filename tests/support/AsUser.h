// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Acting as an ordinary user: a piece of a test run in a forked child that
// has dropped to uid and gid 65534, so that the system's permission checks
// bind it as they bind anyone at a desktop, whoever started the suite.
//
//   TEST(Settings, WritesInPlace) {
//     UserFolder folder;                       // reachable by the user
//     ... lay out files as root ...
//     AsUser([&] { EXPECT_EQ(ErrorOf(...), "(no error)"); }, {50});
//     ... inspect the result as root ...
//   }
//
// Assertions inside the child are carried back to the parent and reported
// there, at their own file and line, as failures of the running test; so is
// an exception or a signal that ends the child, and a child that has not
// ended after a minute, which is then killed (a watchdog timer, not a wait
// the test sleeps through). Nothing else comes back: the child's changes to
// memory are its own, its changes to files are what the parent then checks.
//
// A suite started by an ordinary user cannot drop to another account: the
// child then runs as that user, and SecondAccount() is false, so that cases
// needing files of another owner skip, saying so (kNoSecondAccount).

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace velmora::test {

inline constexpr uid_t kUserId = 65534;
inline constexpr gid_t kUserGroup = 65534;

// Whether the suite can act as a second account: it runs as root.
bool SecondAccount();
// Why a case that needs a second account is skipped.
inline constexpr const char* kNoSecondAccount =
    "needs a second account: the suite runs as an ordinary user, who cannot act as another";

// The ids the child of AsUser acts with: 65534, or the suite's own.
uid_t ActingUser();
gid_t ActingGroup();

// Runs `body` in a forked child as the acting user, with `groups` as its
// supplementary groups (ignored without a second account), and reports what
// went wrong in it as failures of the running test.
void AsUser(const std::function<void()>& body, const std::vector<gid_t>& groups = {});

// A fresh temporary folder that the acting user can reach, owned by root with
// mode 0755 until a test changes it; removed with everything in it at the end.
// Its parent is the test temporary folder when every folder above it lets
// others pass, else /tmp.
class UserFolder {
 public:
  UserFolder();
  ~UserFolder();
  UserFolder(const UserFolder&) = delete;
  UserFolder& operator=(const UserFolder&) = delete;

  // The folder, or a path inside it.
  std::string Path(const std::string& name = {}) const;

 private:
  std::string path_;
};

// Whether others may pass through every folder from the root to `path`.
bool ReachableByOthers(const std::string& path);

}  // namespace velmora::test
