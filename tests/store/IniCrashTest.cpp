// Kills a writing process at varied moments and checks that the file it was writing is always
// whole: exactly the file before the write that was cut, or the file after it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "store/IniTempDir.h"
#include "store/files/IniFile.h"

namespace velmora::store {
namespace {

using testing::IniTempDir;

constexpr int kRounds = 200;
constexpr std::size_t kMaxWritesBeforeKill = 5;

struct Key {
  const char* section;
  const char* name;
};

// The keys a close of the settings window writes, in its order.
constexpr std::array<Key, 7> kKeys = {{{"options", "fonecolor"},
                                       {"options", "Delay"},
                                       {"options", "manShowing"},
                                       {"font", "color"},
                                       {"font", "height"},
                                       {"font", "name"},
                                       {"font", "size"}}};

// The n-th write of the endless sequence: values of changing length, so that a file cut short or
// mixed from two versions cannot match either.
const Key& KeyOf(std::size_t n) {
  return kKeys[n % kKeys.size()];
}
std::string ValueOf(std::size_t n) {
  return std::to_string(n) + std::string(n % 37, 'v');
}

std::string After(const std::string& file, std::size_t n) {
  return WithValue(file, KeyOf(n).section, KeyOf(n).name, ValueOf(n));
}

// Writes the sequence from write `first` on, one byte to `progress` after each completed write.
[[noreturn]] void WriteForever(const std::string& path, std::size_t first, int progress) {
  IniFile ini(path);
  for (std::size_t n = first; n < first + 100000; ++n) {
    try {
      ini.WriteString(KeyOf(n).section, KeyOf(n).name, ValueOf(n));
    } catch (...) {
      ::_exit(3);
    }
    if (::write(progress, "w", 1) != 1) ::_exit(4);
  }
  ::_exit(0);
}

// Reads up to `count` bytes from `fd`, waiting for them; fewer only when the writer has gone.
std::size_t ReadBytes(int fd, std::size_t count) {
  std::size_t got = 0;
  std::array<char, 256> buffer;
  while (got < count) {
    const ssize_t n = ::read(fd, buffer.data(), std::min(buffer.size(), count - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

std::size_t TemporaryFiles(const IniTempDir& dir) {
  std::size_t count = 0;
  for (const std::string& name : dir.Names()) {
    if (name == "Config.ini") continue;
    EXPECT_THAT(name, ::testing::MatchesRegex("\\.Config\\.ini\\.[a-z0-9]{8}\\.tmp"));
    ++count;
  }
  return count;
}

// What a killed process leaves depends on the page cache, not on the disk, so a memory-backed
// folder tests the same thing without waiting for the disk at every flush.
std::string ScratchParent() {
  std::error_code ignored;
  return std::filesystem::is_directory("/dev/shm", ignored) && ::access("/dev/shm", W_OK) == 0
             ? "/dev/shm"
             : ::testing::TempDir();
}

TEST(IniCrashTest, KilledWriterLeavesOldOrNewFile) {
  IniTempDir dir(ScratchParent());
  std::string file = "; kept as it is\r\n[other]\r\nx=1\r\n";
  dir.Put(file);
  std::size_t done = 0;  // Writes of the sequence that the file holds.
  std::mt19937 random(20240607);
  std::uniform_int_distribution<std::size_t> writesBeforeKill(0, kMaxWritesBeforeKill);

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::array<int, 2> pipeFds;
    ASSERT_EQ(::pipe(pipeFds.data()), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      WriteForever(dir.Path(), done, pipeFds[1]);
    }
    ::close(pipeFds[1]);

    const std::size_t wanted = writesBeforeKill(random);
    const std::size_t seen = ReadBytes(pipeFds[0], wanted);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::size_t completed = seen + ReadBytes(pipeFds[0], SIZE_MAX);
    ::close(pipeFds[0]);
    ASSERT_EQ(seen, wanted) << "the writer ended by itself with status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    // Every reported write is in the file; the next one may have been renamed in before the kill.
    std::string expected = file;
    for (std::size_t n = done; n < done + completed; ++n) expected = After(expected, n);
    const std::string oneMore = After(expected, done + completed);
    const std::string found = dir.Get();
    if (found == oneMore) {
      file = oneMore;
      done += completed + 1;
    } else {
      ASSERT_EQ(found, expected) << "the file is neither the old one nor the new one";
      file = expected;
      done += completed;
    }
    // A cut write may leave its temporary file, never more than one, and nothing else.
    ASSERT_LE(TemporaryFiles(dir), 1u);
  }

  EXPECT_GT(done, static_cast<std::size_t>(kRounds));
  // The file reads as it should, and the next write clears what the killed writers left.
  IniFile ini(dir.Path());
  EXPECT_EQ(ini.ReadString("other", "x", ""), "1");
  ini.WriteString("other", "x", "2");
  EXPECT_EQ(TemporaryFiles(dir), 0u);
}

}  // namespace
}  // namespace velmora::store
