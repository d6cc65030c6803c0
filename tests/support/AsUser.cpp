// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/AsUser.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string_view>

namespace velmora::test {

namespace {

// A child still running after this many seconds is taken to hang and killed.
constexpr unsigned kChildSeconds = 60;

// One assertion result on its way from the child to the parent.
struct Part {
  // Fixed widths, so child and parent read the same sizes; both run on one machine, so its own
  // byte order serves.
  std::int32_t type = 0;  // a testing::TestPartResult::Type
  std::int32_t line = -1;
  std::string file;
  std::string message;
};

// Writes all `size` bytes, retrying after an interrupting signal and resuming after a partial
// write; on any other error, or a write of nothing, it stops and the rest is lost unreported.
void WriteBytes(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// A 32-bit length, then the bytes: "ab" goes out as the four bytes of 2, then 'a' and 'b'.
void WriteText(int fd, const std::string& text) {
  const auto size = static_cast<std::uint32_t>(text.size());
  WriteBytes(fd, &size, sizeof size);
  WriteBytes(fd, text.data(), text.size());
}

void Send(int fd, const Part& part) {
  WriteBytes(fd, &part.type, sizeof part.type);
  WriteBytes(fd, &part.line, sizeof part.line);
  WriteText(fd, part.file);
  WriteText(fd, part.message);
}

// Reported at this file and line, so a failure of the harness itself is told apart from one of the
// test body.
void SendFailure(int fd, const std::string& message) {
  Send(fd, {testing::TestPartResult::kFatalFailure, __LINE__, __FILE__, message});
}

// Reads what the child sent, up to the end of the pipe.
std::vector<Part> Receive(int fd) {
  // Everything is read before decoding, so this returns only once every write end is closed, at
  // the child's exit.
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  std::vector<Part> parts;
  std::string_view rest = bytes;
  const auto take = [&rest](void* out, std::size_t size) {
    if (rest.size() < size) return false;
    std::memcpy(out, rest.data(), size);
    rest.remove_prefix(size);
    return true;
  };
  const auto takeText = [&](std::string& out) {
    std::uint32_t size = 0;
    if (!take(&size, sizeof size) || rest.size() < size) return false;
    out.assign(rest.substr(0, size));
    rest.remove_prefix(size);
    return true;
  };
  // Decoding stops at the first part that is not whole, so a child that died mid-write loses only
  // its last, partial part.
  for (Part part; take(&part.type, sizeof part.type) && take(&part.line, sizeof part.line) &&
                  takeText(part.file) && takeText(part.message);) {
    parts.push_back(part);
  }
  return parts;
}

// Both ways out call _exit, so the child never returns into the parent's test or runs its
// destructors.
[[noreturn]] void RunChild(const std::function<void()>& body, const std::vector<gid_t>& groups,
                           int out) {
  ::alarm(kChildSeconds);
  // Supplementary groups first, then the group, then the user: once the user id is dropped the
  // process may no longer change its groups. Without a second account nothing is changed.
  if (SecondAccount() && (::setgroups(groups.size(), groups.data()) != 0 ||
                          ::setresgid(kUserGroup, kUserGroup, kUserGroup) != 0 ||
                          ::setresuid(kUserId, kUserId, kUserId) != 0)) {
    SendFailure(out, std::string("cannot drop to uid 65534: ") + std::strerror(errno));
    ::_exit(1);
  }
  // The child holds a copy of the parent's test result; counting its parts now lets only those the
  // body adds be sent back.
  const testing::TestResult* result =
      testing::UnitTest::GetInstance()->current_test_info()->result();
  const int before = result->total_part_count();
  try {
    body();
  } catch (const std::exception& error) {
    SendFailure(out, std::string("the child raised: ") + error.what());
  } catch (...) {
    SendFailure(out, "the child raised an exception of unknown type");
  }
  // Every new part is sent, successes too; the parent keeps only skips and failures.
  for (int i = before; i < result->total_part_count(); ++i) {
    const testing::TestPartResult& part = result->GetTestPartResult(i);
    Send(out, {static_cast<std::int32_t>(part.type()), part.line_number(),
               part.file_name() ? part.file_name() : "", part.message()});
  }
  ::_exit(0);
}

std::string UserTag() {
  return "as uid " + std::to_string(ActingUser()) + ": ";
}

}  // namespace

bool SecondAccount() {
  return ::geteuid() == 0;
}

uid_t ActingUser() {
  return SecondAccount() ? kUserId : ::geteuid();
}

gid_t ActingGroup() {
  return SecondAccount() ? kUserGroup : ::getegid();
}

void AsUser(const std::function<void()>& body, const std::vector<gid_t>& groups) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  // What the parent has buffered is not printed twice by the child.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    RunChild(body, groups, fds[1]);
  }
  ::close(fds[1]);
  // The parent closed its own write end first; otherwise the pipe would never report its end and
  // this read would wait forever.
  const std::vector<Part> parts = Receive(fds[0]);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  bool skipped = false;
  std::string skipMessage;
  // Failures are replayed at their own file and line; of several skips, the last one's message is
  // kept.
  for (const Part& part : parts) {
    if (part.type == testing::TestPartResult::kSkip) {
      skipped = true;
      skipMessage = part.message;
    } else if (part.type != testing::TestPartResult::kSuccess) {
      ADD_FAILURE_AT(part.file.c_str(), part.line) << UserTag() << part.message;
    }
  }
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << UserTag() << "the child was ended by signal " << WTERMSIG(status)
                  << (WTERMSIG(status) == SIGALRM ? " (it ran past its time, hanging)" : "");
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << UserTag() << "the child ended with status " << status;
  }
  // A skip in the child ended only the child's body; here it skips the parent's test too, after
  // any failures were added.
  if (skipped) GTEST_SKIP() << skipMessage;
}

// From /a/b it checks /, /a and /a/b in turn; a folder others may not pass through, or a part that
// cannot be stat'ed, makes the answer false.
bool ReachableByOthers(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  std::filesystem::path folder;
  for (const auto& part : full) {
    folder /= part;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return false;
    if (S_ISDIR(info.st_mode) && (info.st_mode & S_IXOTH) == 0) return false;
  }
  return true;
}

UserFolder::UserFolder() {
  std::string parent = testing::TempDir();
  if (!ReachableByOthers(parent)) parent = "/tmp";
  if (parent.empty() || parent.back() != '/') parent += '/';
  std::string pattern = parent + "velmora-user-XXXXXX";
  // mkdtemp replaces the X's and makes the folder with mode 0700, which is widened to 0755 below
  // so the acting user can enter it.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp in " << parent << ": " << std::strerror(errno);
    return;
  }
  path_ = std::filesystem::canonical(pattern).string();
  ::chmod(path_.c_str(), 0755);
}

UserFolder::~UserFolder() {
  if (path_.empty()) return;
  // The user's files may sit in folders the user took write access from.
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Owner access to every folder lets remove_all list and empty it; symlinks are skipped, so no
    // folder outside has its mode changed.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      ::chmod(it->path().c_str(), 0700);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string UserFolder::Path(const std::string& name) const {
  return name.empty() ? path_ : path_ + "/" + name;
}

}  // namespace velmora::test
