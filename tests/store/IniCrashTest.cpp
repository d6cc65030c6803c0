// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Kills a process closing the settings window again and again, at random moments of its saves,
// and checks that the file it was writing is always whole: exactly the file before the close
// that was cut, or the file after it, with all seven keys written.

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "store/IniTempDir.h"
#include "store/files/IniFile.h"
#include "support/ReferenceIni.h"

namespace velmora::store {
namespace {

using test::IniTempDir;

constexpr int kRounds = 200;
constexpr std::size_t kMaxClosesBeforeKill = 5;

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

// The values of the n-th close of the endless sequence, of changing lengths, so that a file cut
// short or mixed from two versions cannot match either.
std::string ValueOf(std::size_t n, std::size_t key) {
  return std::to_string(n) + std::string((n * 7 + key) % 37, 'v');
}

// The save the n-th close makes: the seven keys at once, as the settings window writes them.
IniChanges CloseOf(std::size_t n) {
  IniChanges changes;
  for (std::size_t key = 0; key < kKeys.size(); ++key) {
    changes.WriteString(kKeys[key].section, kKeys[key].name, ValueOf(n, key));
  }
  return changes;
}

std::string After(std::string file, std::size_t n) {
  for (std::size_t key = 0; key < kKeys.size(); ++key) {
    file = WithValue(file, kKeys[key].section, kKeys[key].name, ValueOf(n, key));
  }
  return file;
}

// Makes the closes from close `first` on, one byte to `progress` after each completed save.
[[noreturn]] void CloseForever(const std::string& path, std::size_t first, int progress) {
  IniFile ini(path);
  for (std::size_t n = first; n < first + 100000; ++n) {
    try {
      ini.Save(CloseOf(n));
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
    EXPECT_THAT(name, testing::MatchesRegex("\\.Config\\.ini\\.[a-z0-9]{8}\\.tmp"));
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
             : testing::TempDir();
}

using Clock = std::chrono::steady_clock;

// How long one close's save takes here, on a file like the test's.
Clock::duration TimeOfASave(const IniTempDir& dir) {
  IniFile ini(dir.Path("timing.ini"));
  constexpr int kSaves = 20;
  const Clock::time_point start = Clock::now();
  for (int n = 0; n < kSaves; ++n) ini.Save(CloseOf(static_cast<std::size_t>(n)));
  const Clock::duration took = (Clock::now() - start) / kSaves;
  std::filesystem::remove(dir.Path("timing.ini"));
  return took;
}

TEST(IniCrashTest, KilledCloseLeavesOldOrNewFile) {
  IniTempDir dir(ScratchParent());
  std::string file = "; kept as it is\r\n[other]\r\nx=1\r\n";
  dir.Put(file);
  std::size_t done = 0;  // Closes of the sequence that the file holds.
  std::mt19937 random(20240607);
  std::uniform_int_distribution<std::size_t> closesBeforeKill(0, kMaxClosesBeforeKill);
  // The kill comes at a random moment of the save after the last one reported: the parent
  // spins for that long, which is no wait for a condition, only the choice of the moment.
  const auto save = TimeOfASave(dir);
  std::uniform_int_distribution<Clock::rep> momentInSave(0, save.count());
  int cutInside = 0;  // kills that left a save's temporary file: cut in the middle of it

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::array<int, 2> pipeFds;
    ASSERT_EQ(::pipe(pipeFds.data()), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      CloseForever(dir.Path(), done, pipeFds[1]);
    }
    ::close(pipeFds[1]);

    const std::size_t wanted = closesBeforeKill(random);
    const std::size_t seen = ReadBytes(pipeFds[0], wanted);
    const Clock::time_point moment = Clock::now() + Clock::duration(momentInSave(random));
    while (Clock::now() < moment) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::size_t completed = seen + ReadBytes(pipeFds[0], SIZE_MAX);
    ::close(pipeFds[0]);
    ASSERT_EQ(seen, wanted) << "the writer ended by itself with status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    // Every reported close is in the file; the next one may have been renamed in before the
    // kill, whole.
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
    // A cut save may leave its temporary file, never more than one, and nothing else.
    const std::size_t temporary = TemporaryFiles(dir);
    ASSERT_LE(temporary, 1u);
    cutInside += temporary == 1 ? 1 : 0;
  }

  EXPECT_GT(done, static_cast<std::size_t>(kRounds));
  EXPECT_GT(cutInside, 0) << "no kill came in the middle of a save";
  // The file reads as it should, and the next save clears what the killed writers left.
  IniFile ini(dir.Path());
  EXPECT_EQ(ini.ReadString("other", "x", ""), "1");
  EXPECT_EQ(ini.ReadString("font", "size", ""), ValueOf(done - 1, 6));
  ini.WriteString("other", "x", "2");
  EXPECT_EQ(TemporaryFiles(dir), 0u);
}

}  // namespace
}  // namespace velmora::store
