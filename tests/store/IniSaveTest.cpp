// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A save of several writes in one: the file it leaves is the one the writes would leave one
// after another, replaced at once or written in place, for files of any shape and size, a
// sparse file's holes kept.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "store/Error.h"
#include "store/IniTempDir.h"
#include "store/files/IniFile.h"
#include "support/ReferenceIni.h"

namespace velmora::store {
namespace {

using test::IniTempDir;

using Write = std::array<std::string, 3>;  // section, key, value

IniChanges Changes(const std::vector<Write>& writes) {
  IniChanges changes;
  for (const auto& [section, key, value] : writes) changes.WriteString(section, key, value);
  return changes;
}

// What the writes give one after another, by the rules on the bytes.
std::string OneAfterAnother(std::string file, const IniChanges& changes) {
  for (const IniChanges::Change& change : changes.List()) {
    file = WithValue(file, change.section, change.key, change.value);
  }
  return file;
}

// The seven keys a close of the settings window writes, in its order.
IniChanges TheClose(const std::string& delay = "42") {
  return Changes({{"options", "fonecolor", "-16777201"},
                  {"options", "Delay", delay},
                  {"options", "manShowing", "1"},
                  {"font", "color", "0"},
                  {"font", "height", "-27"},
                  {"font", "name", "Times New Roman"},
                  {"font", "size", "20"}});
}

std::vector<Write> CloseWrites() {
  const IniChanges close = TheClose();
  std::vector<Write> writes;
  for (const auto& change : close.List())
    writes.push_back({change.section, change.key, change.value});
  return writes;
}

enum class Way { kReplaced, kInPlace };

void PrintTo(Way way, std::ostream* os) {
  *os << (way == Way::kReplaced ? "Replaced" : "InPlace");
}

// The file to save, with a second name where the save is to go in place: a hard link keeps
// a rename from replacing it.
class SavedFile {
 public:
  explicit SavedFile(Way way, const std::string& parent = testing::TempDir())
      : dir_(parent), way_(way) {}
  ~SavedFile() = default;
  SavedFile(const SavedFile&) = delete;
  SavedFile& operator=(const SavedFile&) = delete;

  const IniTempDir& Dir() const { return dir_; }
  std::string Path() const { return dir_.Path(); }

  // Call once the file is laid out.
  void Ready() {
    struct stat info {};
    if (::stat(Path().c_str(), &info) == 0) inode_ = info.st_ino;
    if (way_ == Way::kInPlace) std::filesystem::create_hard_link(Path(), dir_.Path("other.ini"));
  }

  // The save went the way asked for and left nothing else behind.
  void ExpectItsWay() const {
    struct stat info {};
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    if (way_ == Way::kInPlace) {
      EXPECT_EQ(info.st_ino, inode_) << "written in place";
      EXPECT_EQ(info.st_nlink, 2u);
    }
    const std::set<std::string> names = way_ == Way::kInPlace
                                            ? std::set<std::string>{"Config.ini", "other.ini"}
                                            : std::set<std::string>{"Config.ini"};
    EXPECT_EQ(dir_.Names(), names);
  }

 private:
  IniTempDir dir_;
  Way way_;
  ino_t inode_ = 0;
};

// ---- The save is the writes one after another -------------------------------------------------

struct SaveCase {
  const char* name;
  std::string file;
  std::vector<Write> writes;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<SaveCase> SaveCases() {
  using namespace std::string_literals;
  const std::vector<Write> close = CloseWrites();
  return {
      {"CloseMakesTheFile", "", close},
      {"CloseOverItsOwnFile",
       "[options]\r\nfonecolor=0\r\nDelay=10\r\nmanShowing=0\r\n[font]\r\ncolor=255\r\n"
       "height=-15\r\nname=Arial\r\nsize=11\r\n",
       close},
      {"CloseWithTheSameValues",
       "[options]\r\nfonecolor=-16777201\r\nDelay=42\r\nmanShowing=1\r\n[font]\r\ncolor=0\r\n"
       "height=-27\r\nname=Times New Roman\r\nsize=20\r\n",
       close},
      {"CloseKeepsForeignLines",
       "; mine\n[other]\nx=1\n[font]\n; note\nname=Arial\n\n[options]\r\nDelay=1\r\n; end", close},
      {"CloseAfterLastLineWithoutBreak", "[options]\r\nDelay=10", close},
      {"CloseAfterHeaderWithoutBreak", "[font]", close},
      {"CloseAfterCommentWithoutBreak", "[options]\r\nDelay=10\r\n; end", close},
      {"CloseOverDuplicates", "[options]\nDelay=1\nDelay=2\n[font]\n[OPTIONS]\ndelay=3\n", close},
      {"CloseOverLoneCarriageReturns", "[font]\rname=Arial\r[options]\rDelay=1\r", close},
      {"CloseOverZeroBytes", "[options]\r\n\0\0\0=1\r\nDelay=\0\r\n\0\0"s, close},
      {"InsertBeforeAppend",
       "[s]\r\na=1",
       {{"t", "k", "1"}, {"s", "b", "2"}, {"t", "l", "3"}, {"s", "c", "4"}}},
      {"ReplaceLastLineThenAppend", "[s]\r\na=1", {{"s", "a", "2"}, {"t", "k", "1"}}},
      {"SameKeyAgainKeepsTheFirstSpelling",
       "",
       {{"s", "Key", "1"}, {"S", "KEY", "2"}, {"s", "key", "3"}}},
      {"EmptyNames", "", {{"", "", "1"}, {"", "", "2"}, {"s", "", "3"}}},
      // Names and values that do not read back make lines of other kinds for the writes
      // after them.
      {"SectionWithBracket", "[a]\r\n", {{"a]b", "k", "1"}, {"a", "k", "2"}, {"a]b", "k", "3"}}},
      {"SectionWithBlanks", "", {{" s ", "k", "1"}, {"s", "k", "2"}, {" s ", "k", "3"}}},
      {"KeyWithEquals", "[s]\r\n", {{"s", "k=v", "1"}, {"s", "k", "2"}, {"s", "k=v", "3"}}},
      {"KeyThatIsASectionLine",
       "[s]\r\na=1\r\n",
       {{"s", "[t", "1"}, {"t", "k", "2"}, {"s", "b", "3"}}},
      {"KeyThatIsAComment",
       "[s]\r\na=1\r\n",
       {{"s", ";c", "1"}, {"s", "b", "2"}, {"s", ";c", "3"}}},
      {"ValueWithLines",
       "[s]\r\na=1\r\n",
       {{"s", "a", "x\r\n[t]\r\nk=inner"}, {"t", "k", "2"}, {"s", "b", "3"}, {"t", "j", "4"}}},
      {"KeyEndingInCarriageReturn",
       "[s]\r\n",
       {{"s", "k\r", "1"}, {"s", "j", "\n2"}, {"s", "i", "3"}}},
  };
}

class IniSaveTest : public testing::TestWithParam<std::tuple<SaveCase, Way>> {};

TEST_P(IniSaveTest, LeavesWhatTheWritesGiveOneAfterAnother) {
  const auto& [c, way] = GetParam();
  SavedFile file(way);
  if (!c.file.empty() || way == Way::kInPlace) file.Dir().Put(c.file);
  file.Ready();
  const IniChanges changes = Changes(c.writes);
  IniFile(file.Path()).Save(changes);
  EXPECT_EQ(file.Dir().Get(), OneAfterAnother(c.file, changes));
  file.ExpectItsWay();
}

INSTANTIATE_TEST_SUITE_P(Ini, IniSaveTest,
                         testing::Combine(testing::ValuesIn(SaveCases()),
                                          testing::Values(Way::kReplaced, Way::kInPlace)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Way::kReplaced ? "_Replaced"
                                                                             : "_InPlace");
                         });

// A save that changes no byte, in place, writes nothing: the file keeps its time of change.
TEST(IniSaveInPlaceTest, ASaveOfTheSameValuesWritesNothing) {
  SavedFile file(Way::kInPlace);
  const std::string bytes = OneAfterAnother("; mine\r\n", TheClose());
  file.Dir().Put(bytes);
  const timespec past{1000000000, 0};
  const std::array<timespec, 2> times{past, past};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.Path().c_str(), times.data(), 0), 0);
  file.Ready();
  IniFile(file.Path()).Save(TheClose());
  struct stat info {};
  ASSERT_EQ(::stat(file.Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, past.tv_sec);
  EXPECT_EQ(file.Dir().Get(), bytes);
}

// ---- Sparse files -----------------------------------------------------------------------------

constexpr std::uint64_t kMiB = std::uint64_t{1024} * 1024;

// A file of `size` bytes holding `parts` at their offsets and holes between them.
void LayOut(const std::string& path,
            const std::vector<std::pair<std::uint64_t, std::string>>& parts, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  for (const auto& [at, bytes] : parts) {
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)),
              static_cast<ssize_t>(bytes.size()));
  }
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

std::string Laid(const std::vector<std::pair<std::uint64_t, std::string>>& parts,
                 std::uint64_t size) {
  std::string bytes(size, '\0');
  for (const auto& [at, part] : parts) bytes.replace(at, part.size(), part);
  return bytes;
}

std::uint64_t Allocated(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_blocks) * 512 : 0;
}

// The pages of `bytes` that hold anything but zeros: what a file of them needs on the disc.
std::uint64_t PagesOfData(std::string_view bytes) {
  std::uint64_t pages = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 4096) {
    const std::string_view page = bytes.substr(at, 4096);
    pages += page.find_first_not_of('\0') != std::string_view::npos ? 1 : 0;
  }
  return pages;
}

// Whether the file system under `dir` leaves a hole where nothing was written.
bool KeepsHoles(const IniTempDir& dir) {
  const std::string probe = dir.Path("probe");
  LayOut(probe, {{4 * kMiB, "x"}}, 4 * kMiB + 1);
  const bool holes = Allocated(probe) < kMiB;
  std::filesystem::remove(probe);
  return holes;
}

struct Layout {
  const char* name;
  std::vector<std::pair<std::uint64_t, std::string>> parts;
  std::uint64_t size;
};

void PrintTo(const Layout& layout, std::ostream* os) {
  *os << layout.name;
}

std::vector<Layout> Layouts() {
  const std::string options = "[options]\r\nDelay=10\r\n";
  const std::string font = "\r\n[font]\r\nname=Arial\r\n";
  const std::string other = "\r\n[other]\r\nx=1\r\n";
  const std::string longValues = "[options]\r\nDelay=" + std::string(3000, '1') + "\r\n";
  const std::string longName = "\r\n[font]\r\nname=" + std::string(5000, 'N') + "\r\n";
  return {
      {"HolesBetweenAndAfter", {{0, options}, {kMiB + 3, font}, {5 * kMiB - 7, other}}, 6 * kMiB},
      {"EndsInData", {{0, options}, {kMiB + 3, font}, {5 * kMiB - 7, other}}, 5 * kMiB + 10},
      {"WrittenZeros",
       {{0, options}, {options.size(), std::string(2 * kMiB, '\0')}, {3 * kMiB, font}},
       3 * kMiB + font.size()},
      {"LongLineOfData",
       {{0, options + std::string(300000, 'a')}, {2 * kMiB + 1, font}, {3 * kMiB, other}},
       3 * kMiB + other.size()},
      {"LongValues",
       {{0, longValues}, {kMiB, longName}, {3 * kMiB + 5, other}, {4 * kMiB, "[tail]\r\n"}},
       4 * kMiB + 8},
  };
}

std::vector<std::vector<Write>> SparseWrites() {
  return {
      CloseWrites(),
      // The start grows and a later line shrinks more: what lies between moves on, the end back.
      {{"options", "fonecolor", std::string(4000, '7')}, {"font", "name", "x"}},
      // The start shrinks and a later line grows more.
      {{"options", "Delay", "1"}, {"other", "x", std::string(6000, 'y')}, {"tail", "k", "v"}},
      // Only the end changes.
      {{"other", "x", "2"}, {"new", "k", "v"}},
  };
}

class IniSparseTest : public testing::TestWithParam<std::tuple<Layout, std::size_t, Way>> {};

TEST_P(IniSparseTest, MovesTheBytesAroundTheHolesAndKeepsThem) {
  const auto& [layout, writesIndex, way] = GetParam();
  SavedFile file(way);
  if (!KeepsHoles(file.Dir())) GTEST_SKIP() << "the file system keeps no holes";
  LayOut(file.Path(), layout.parts, layout.size);
  const std::uint64_t before = Allocated(file.Path());
  file.Ready();
  const IniChanges changes = Changes(SparseWrites()[writesIndex]);
  IniFile(file.Path()).Save(changes);
  const std::string expected = OneAfterAnother(Laid(layout.parts, layout.size), changes);
  const std::string found = file.Dir().Get();
  ASSERT_EQ(found.size(), expected.size());
  const auto differ = std::mismatch(found.begin(), found.end(), expected.begin());
  EXPECT_TRUE(differ.first == found.end())
      << "first difference at " << (differ.first - found.begin());
  // The file needs no more room than its data, give or take what file systems allot ahead; in
  // place, what does not move keeps the room it had.
  const std::uint64_t room = PagesOfData(expected) * 4096;
  EXPECT_LE(Allocated(file.Path()),
            (way == Way::kInPlace ? std::max(room, before) : room) + std::uint64_t{512} * 1024);
  file.ExpectItsWay();
}

INSTANTIATE_TEST_SUITE_P(Ini, IniSparseTest,
                         testing::Combine(testing::ValuesIn(Layouts()),
                                          testing::Range<std::size_t>(0, SparseWrites().size()),
                                          testing::Values(Way::kReplaced, Way::kInPlace)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_Writes" +
                                  std::to_string(std::get<1>(info.param)) +
                                  (std::get<2>(info.param) == Way::kReplaced ? "_Replaced"
                                                                             : "_InPlace");
                         });

// ---- A huge sparse file, in bounded memory ----------------------------------------------------

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_INI_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_INI_ASAN 1
#endif

std::uint64_t VirtualSize() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

// Runs `body` in a forked child whose address space may grow by `headroom` bytes at most
// (where the sanitizer's own reservations allow a limit at all); returns what `body`
// returns, or why it did not return.
std::string InBoundedMemory(std::uint64_t headroom, const std::function<std::string()>& body) {
  std::array<int, 2> pipe{};
  if (::pipe(pipe.data()) != 0) return "pipe";
  const pid_t child = ::fork();
  if (child < 0) return "fork";
  if (child == 0) {
    ::close(pipe[0]);
    std::string result;
#ifndef VELMORA_INI_ASAN
    const rlimit limit{VirtualSize() + headroom, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) result = "setrlimit";
#endif
    try {
      if (result.empty()) result = body();
    } catch (const std::exception& e) {
      result = std::string("raised ") + e.what();
    }
    const ssize_t wrote = ::write(pipe[1], result.data(), result.size());
    ::_exit(wrote == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string result;
  std::array<char, 4096> buffer{};
  for (ssize_t got; (got = ::read(pipe[0], buffer.data(), buffer.size())) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    result.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (the child died)";
  return result;
}

class IniHugeFileTest : public testing::TestWithParam<Way> {};

// The settings window's reads and close on a 2 GiB sparse file holding [options] Delay=42:
// the values are the file's, the save makes the seven keys the rules make, the holes stay,
// and neither takes more than 64 MiB beside what the process had.
TEST_P(IniHugeFileTest, ReadsAndSavesInBoundedMemoryKeepingTheHoles) {
  constexpr std::uint64_t kSize = 2048 * kMiB;
  const std::string head = "[options]\r\nDelay=42\r\n";
  SavedFile file(GetParam());
  if (!KeepsHoles(file.Dir())) GTEST_SKIP() << "the file system keeps no holes";
  LayOut(file.Path(), {{0, head}}, kSize);
  file.Ready();

  EXPECT_EQ(InBoundedMemory(64 * kMiB,
                            [&] {
                              const IniFile ini(file.Path());
                              std::string read =
                                  std::to_string(ini.ReadInteger("options", "fonecolor", 7));
                              read += " " + std::to_string(ini.ReadInteger("options", "Delay", 10));
                              read += " " + ini.ReadString("font", "name", "Times New Roman");
                              IniFile(file.Path()).Save(TheClose("43"));
                              return read;
                            }),
            "7 42 Times New Roman");

  // What the writes make of the head and of the end, whatever the length of the zeros between.
  const std::string made = OneAfterAnother(head + '\0', TheClose("43"));
  const std::string newHead = made.substr(0, made.find('\0'));
  const std::string newEnd = made.substr(made.find('\0') + 1);
  const std::uint64_t zeros = kSize - head.size();
  struct stat info {};
  ASSERT_EQ(::stat(file.Path().c_str(), &info), 0);
  ASSERT_EQ(static_cast<std::uint64_t>(info.st_size), newHead.size() + zeros + newEnd.size());
  EXPECT_LT(Allocated(file.Path()), kMiB) << "the holes stay holes";
  // Every byte the file holds as data is the one it should be.
  const int fd = ::open(file.Path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const auto expectedAt = [&](std::uint64_t at) {
    if (at < newHead.size()) return newHead[at];
    if (at >= newHead.size() + zeros) return newEnd[at - newHead.size() - zeros];
    return '\0';
  };
  std::uint64_t checked = 0;
  for (off_t at = ::lseek(fd, 0, SEEK_DATA); at >= 0; at = ::lseek(fd, at, SEEK_DATA)) {
    const off_t end = ::lseek(fd, at, SEEK_HOLE);
    std::string bytes(static_cast<std::size_t>(end - at), '\0');
    ASSERT_EQ(::pread(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      ASSERT_EQ(bytes[i], expectedAt(static_cast<std::uint64_t>(at) + i)) << "at " << at + i;
    }
    checked += bytes.size();
    at = end;
  }
  ::close(fd);
  EXPECT_GE(checked, newHead.size() + newEnd.size());
  file.ExpectItsWay();
}

// A save that finds no memory for its work is refused with the program's message, the file
// left as it was: no message of the C++ library reaches the user.
TEST(IniOutOfMemoryTest, ASaveIsRefusedWithTheProgramsMessage) {
#ifdef VELMORA_INI_ASAN
  GTEST_SKIP() << "the sanitizer's reservations leave no room for a limit on memory";
#endif
  IniTempDir dir;
  dir.Put("[options]\r\nDelay=42\r\n");
  IniChanges huge;
  huge.WriteString("font", "name", std::string(24 * kMiB, 'n'));
  EXPECT_EQ(InBoundedMemory(4 * kMiB,
                            [&] {
                              IniFile ini(dir.Path());
                              std::string what;
                              try {
                                ini.Save(huge);
                                what = "saved";
                              } catch (const Error& error) {
                                what = error.what();
                              }
                              return what;
                            }),
            "Unable to write to " + dir.Path());
  EXPECT_EQ(dir.Get(), "[options]\r\nDelay=42\r\n");
}

INSTANTIATE_TEST_SUITE_P(Ini, IniHugeFileTest, testing::Values(Way::kReplaced, Way::kInPlace),
                         [](const auto& info) {
                           return std::string(info.param == Way::kReplaced ? "Replaced"
                                                                           : "InPlace");
                         });

}  // namespace
}  // namespace velmora::store
