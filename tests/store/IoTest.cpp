// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The reads that go on: after a signal, to the end of the file, up to a limit.

#include "store/files/Io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "store/files/UniqueFd.h"

namespace velmora::store {
namespace {

// A pipe's two ends, closed when it goes.
struct Pipe {
  // When pipe2 fails both ends become -1, so a test sees a negative Read() and the destructor
  // closes nothing.
  Pipe() {
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) ends = {-1, -1};
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    CloseWrite();
    if (ends[0] >= 0) ::close(ends[0]);
  }
  int Read() const { return ends[0]; }
  int Write() const { return ends[1]; }
  // The end is reset to -1 so that a later call or the destructor does not close it again; closing
  // it gives the reader end of file.
  void CloseWrite() {
    if (ends[1] >= 0) ::close(ends[1]);
    ends[1] = -1;
  }
  std::array<int, 2> ends{};
};

// Counts the runs of the handler; -1000 marks a failed write, so the count check below cannot
// pass.
std::atomic<int> signalled{0};
std::atomic<int> feedFd{-1};

// Interrupts the read, then gives it the byte it waits for.
void FeedOnSignal(int) {
  signalled.fetch_add(1);
  const char byte = 'x';
  if (::write(feedFd.load(), &byte, 1) != 1) signalled.store(-1000);
}

// Whether the thread `tid` of this process is blocked in read(2).
bool BlockedInRead(pid_t tid) {
  // This file begins with the number of the call the thread waits in; for a running thread the
  // number cannot be read, so the result is false.
  std::ifstream calls("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  return (calls >> number) && number == SYS_read;
}

// The reader blocks in ReadSome on an empty pipe; the signal breaks that read with EINTR, and only
// a ReadSome that reads again gets the handler's byte.
TEST(IoTest, ReadSomeGoesOnWhereASignalInterruptsTheRead) {
  Pipe pipe;
  ASSERT_GE(pipe.Read(), 0);
  feedFd.store(pipe.Write());
  signalled.store(0);
  struct sigaction action {};
  action.sa_handler = FeedOnSignal;
  action.sa_flags = 0;  // no SA_RESTART: the blocked read fails with EINTR
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  std::atomic<pid_t> readerTid{0};
  ssize_t got = -2;
  char byte = 0;
  std::thread reader([&] {
    // The thread id the kernel knows is needed for the /proc path, hence gettid rather than the
    // pthread handle.
    readerTid.store(static_cast<pid_t>(::syscall(SYS_gettid)));
    got = ReadSome(pipe.Read(), &byte, 1);
  });
  // Signalling before the reader waits in read(2) would leave the byte in the pipe with no EINTR
  // to go on after, so the loop waits for that state, for up to 30 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool blocked = false;
  while (!blocked && std::chrono::steady_clock::now() < deadline) {
    const pid_t tid = readerTid.load();
    blocked = tid != 0 && BlockedInRead(tid);
    if (!blocked) std::this_thread::yield();
  }
  if (blocked) {
    ::pthread_kill(reader.native_handle(), SIGUSR1);
  } else {
    // Without the signal the reader would block forever; the byte ends it, and the false flag
    // fails the test.
    FeedOnSignal(0);  // lets the reader end; the test fails below
  }
  reader.join();
  ::sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_TRUE(blocked) << "the reader never waited in read(2)";
  EXPECT_EQ(signalled.load(), 1);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(byte, 'x');
}

TEST(IoTest, ReadFullyFailsWhereTheFileEndsFirst) {
  // An anonymous file in memory, so no folder is needed.
  const UniqueFd fd(::memfd_create("io-test", MFD_CLOEXEC));
  ASSERT_TRUE(fd.valid());
  ASSERT_TRUE(WriteFully(fd.get(), "abcd", 0));
  std::string into(4, '\0');
  EXPECT_TRUE(ReadFully(fd.get(), into.data(), 4, 0));
  EXPECT_EQ(into, "abcd");
  EXPECT_TRUE(ReadFully(fd.get(), into.data(), 0, 4));
  // Each false case asks for bytes beyond the fourth and last byte of the file.
  EXPECT_FALSE(ReadFully(fd.get(), into.data(), 2, 3));
  EXPECT_FALSE(ReadFully(fd.get(), into.data(), 1, 4));
}

TEST(IoTest, ReadWholeReadsToTheEndUpToTheLimit) {
  struct Case {
    const char* name;
    bool pipe;  // a pipe has no size to guess the length by
    std::string content;
    std::size_t limit;
    int error;
  };
  // One hundred bytes under a limit of 1000: with no size to go by, ReadWhole must read again
  // until end of file.
  const std::string hundred(100, 'h');
  const Case cases[] = {
      {"an empty file", false, "", 5, 0},
      {"a file of the limit", false, "12345", 5, 0},
      {"a file beyond the limit", false, "123456", 5, EFBIG},
      {"an empty pipe", true, "", 5, 0},
      {"a pipe of the limit", true, "12345", 5, 0},
      {"a pipe beyond the limit", true, "123456", 5, EFBIG},
      {"a pipe read in growing pieces", true, hundred, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    // A pipe case leaves this holding -1, and a file case still makes the unused pipe.
    const UniqueFd file(c.pipe ? -1 : ::memfd_create("io-test", MFD_CLOEXEC));
    const int fd = c.pipe ? pipe.Read() : file.get();
    const int into = c.pipe ? pipe.Write() : file.get();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(into, c.content.data(), c.content.size()),
              static_cast<ssize_t>(c.content.size()));
    pipe.CloseWrite();
    if (!c.pipe) {
      // The write left the offset at the end; rewinding lets ReadWhole read from the first byte.
      ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    }
    // The old bytes show that ReadWhole replaces what the vector held rather than appending.
    std::vector<unsigned char> bytes{'o', 'l', 'd'};
    EXPECT_EQ(ReadWhole(fd, c.limit, bytes), c.error);
    if (c.error == 0) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content);
    }
  }
}

TEST(IoTest, ReadWholeGivesTheErrorOfTheFailedRead) {
  // read(2) on a folder fails with EISDIR, and ReadWhole hands that errno back.
  const UniqueFd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.valid());
  std::vector<unsigned char> bytes;
  EXPECT_EQ(ReadWhole(folder.get(), 5, bytes), EISDIR);
}

}  // namespace
}  // namespace velmora::store
