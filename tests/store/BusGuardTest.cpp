// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing through a mapping of a file that is shortened meanwhile.

#include "store/text/BusGuard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "support/Harness.h"

namespace velmora::store {
namespace {

TEST(BusGuardTest, APageCutOffTheFileAnswersFalseAndTheSignalIsHandedBack) {
  const velmora::test::TempFolder folder;
  // Four whole pages, so that cutting the file to nothing takes every page of the mapping away and
  // the first byte memcmp reads lies past the end of the file.
  const std::size_t size = 4 * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::string bytes(size, 'a');
  const std::string path = folder.Write("mapped.txt", bytes);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Closing the descriptor right after mmap is allowed, because the mapping keeps its own hold on
  // the file.
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  ASSERT_NE(map, MAP_FAILED);
  // Reading a page of a shared mapping beyond the end of its file raises SIGBUS; the test expects
  // GuardedCompare to turn that into false instead of the signal ending the program.
  const auto compare = [&] { return std::memcmp(map, bytes.data(), size) == 0; };

  // The SIGBUS handler from before any guard, so the end of the test can check that each
  // GuardedCompare puts it back.
  struct sigaction before {};
  ::sigaction(SIGBUS, nullptr, &before);
  EXPECT_TRUE(GuardedCompare(compare)) << "the whole file is there";
  ::truncate(path.c_str(), 0);
  EXPECT_FALSE(GuardedCompare(compare)) << "its pages are gone";
  ::truncate(path.c_str(), static_cast<off_t>(size));  // zero bytes now
  EXPECT_FALSE(GuardedCompare(compare)) << "back at its size, with other bytes";
  // Bytes written through stdio show in the shared mapping, so memcmp sees the 'a's again.
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, size, file);
  std::fclose(file);
  EXPECT_TRUE(GuardedCompare(compare)) << "written again; a later guard still works";

  struct sigaction after {};
  ::sigaction(SIGBUS, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  ::munmap(map, size);
}

}  // namespace
}  // namespace velmora::store
