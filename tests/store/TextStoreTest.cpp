// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The text store: normalising breaks, counting and cutting lines, reloading, and failing.

#include "store/text/TextStore.h"
#include "support/AsUser.h"
#include "support/ErrorOf.h"
#include "support/Harness.h"
#include "support/ReferenceText.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

// Counts every allocation made through operator new in this test program, so a test can
// check that a piece of work allocates nothing. Every unaligned form is replaced, not only
// the plain pair: under AddressSanitizer the forms left alone are the sanitizer's own, which
// do not forward to these, and a nothrow new of the sanitizer's (Qt uses them) freed here
// would be reported as a mismatch. The deletes are kept out of line, where the compiler
// cannot see the pairing of new and free that it would otherwise warn about.
// The bytes held through them are counted too.
namespace {
std::atomic<long> gAllocations{0};
std::atomic<long> gHeldBytes{0};
std::atomic<long> gPeakHeldBytes{0};  // the most held at once since a test last set it

void* Allocate(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) {
    const long held =
        gHeldBytes.fetch_add(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed) +
        static_cast<long>(malloc_usable_size(p));
    long peak = gPeakHeldBytes.load(std::memory_order_relaxed);
    while (held > peak && !gPeakHeldBytes.compare_exchange_weak(peak, held)) {
    }
  }
  return p;
}

void Free(void* p) {
  if (p != nullptr) {
    gHeldBytes.fetch_sub(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
  }
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  Free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  Free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  Free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  Free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  Free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Free(p);
}

namespace velmora::store {
namespace {

using namespace std::string_literals;

using velmora::test::ErrorOf;
using velmora::test::Normalised;
using TempFolder = velmora::test::TempFolder;
using CurrentDirectoryGuard = velmora::test::KeepCurrentDirectory;

// Equality of two long texts, reported by where they first differ rather than in full.
testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  const auto at =
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first;
  return testing::AssertionFailure()
         << "the store holds " << actual.size() << " bytes, " << expected.size()
         << " expected; they differ from byte " << (at - actual.begin());
}

// The lines of a normal text, found by its CR LF pairs; the empty line after a last break is
// not one.
std::vector<std::string> LinesOfText(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> LinesOf(const TextStore& store) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(store.Count()));
  for (int i = 0; i < store.Count(); ++i) lines.emplace_back(store.Line(i));
  return lines;
}

TEST(TextStoreTest, StartsEmpty) {
  const TextStore store;
  EXPECT_EQ(store.Text(), "");
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.Line(0), "");
}

// One raw text and what the store makes of it.
struct TextCase {
  std::string name;
  std::string raw;
  std::string text;
  std::vector<std::string> lines;
};

void PrintTo(const TextCase& c, std::ostream* out) {
  *out << c.name;
}

class TextStoreCaseTest : public testing::TestWithParam<TextCase> {
 protected:
  static void ExpectStoreHolds(const TextStore& store, const TextCase& c) {
    EXPECT_EQ(store.Text(), c.text);
    EXPECT_EQ(store.Count(), static_cast<int>(c.lines.size()));
    EXPECT_EQ(LinesOf(store), c.lines);
    // Past either end there is an empty line, never an error.
    EXPECT_EQ(store.Line(store.Count()), "");
    EXPECT_EQ(store.Line(store.Count() + 1), "");
    EXPECT_EQ(store.Line(INT_MAX), "");
    EXPECT_EQ(store.Line(-1), "");
    EXPECT_EQ(store.Line(INT_MIN), "");
  }
};

TEST_P(TextStoreCaseTest, LoadFromFile) {
  const TempFolder folder;
  TextStore store;
  store.LoadFromFile(folder.Write("text.txt", GetParam().raw));
  ExpectStoreHolds(store, GetParam());
}

TEST_P(TextStoreCaseTest, SetText) {
  TextStore store;
  store.SetText(GetParam().raw);
  ExpectStoreHolds(store, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    TextStore, TextStoreCaseTest,
    testing::Values(
        TextCase{"Empty", "", "", {}}, TextCase{"OneByte", "a", "a", {"a"}},
        TextCase{"OneByteAndBreak", "a\r\n", "a\r\n", {"a"}},
        TextCase{"OneByteAndTwoBreaks", "a\r\n\r\n", "a\r\n\r\n", {"a", ""}},
        TextCase{"ThreeBreaksOnly", "\r\n\r\n\r\n", "\r\n\r\n\r\n", {"", "", ""}},
        TextCase{"LoneLineFeedsOnly", "\n\n\n", "\r\n\r\n\r\n", {"", "", ""}},
        TextCase{"LoneCarriageReturnsOnly", "\r\r", "\r\n\r\n", {"", ""}},
        TextCase{"LineFeedThenCarriageReturnIsTwoBreaks", "\n\r", "\r\n\r\n", {"", ""}},
        TextCase{"MixedBreaks", "a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd", {"a", "b", "c", "d"}},
        TextCase{
            "BlankLinesInside", "a\n\nb\r\r\nc", "a\r\n\r\nb\r\n\r\nc", {"a", "", "b", "", "c"}},
        TextCase{"TrailingLoneCarriageReturn", "a\r", "a\r\n", {"a"}},
        TextCase{"ZeroByteInTheMiddle", "ab\ncd\0ef\ngh"s, "ab\r\ncd", {"ab", "cd"}},
        TextCase{"ZeroByteFirst", "\0abc"s, "", {}},
        TextCase{"ZeroByteAfterCarriageReturn", "a\r\0\nb"s, "a\r\n", {"a"}},
        TextCase{"EightBitBytesKept",
                 "\xcf\xf0\xe8\xe2\xe5\xf2\n\t\x01\xff",
                 "\xcf\xf0\xe8\xe2\xe5\xf2\r\n\t\x01\xff",
                 {"\xcf\xf0\xe8\xe2\xe5\xf2", "\t\x01\xff"}}),
    [](const auto& info) { return info.param.name; });

TEST(TextStoreTest, LongLinesAreCutTo4096Bytes) {
  const std::vector<std::size_t> lengths = {4095, 4096, 4097, 5000};
  std::string raw;
  for (std::size_t length : lengths) raw += std::string(length, 'x') + "\r\n";
  raw += "short";
  TextStore store;
  store.SetText(raw);
  ASSERT_EQ(store.Count(), 5);
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    EXPECT_EQ(store.Line(static_cast<int>(i)),
              std::string(std::min(lengths[i], std::size_t{4096}), 'x'))
        << "line " << i;
  }
  EXPECT_EQ(store.Line(4), "short");
  EXPECT_TRUE(SameText(store.Text(), raw)) << "the content keeps the whole line";
}

// An unchanged text of `size` bytes or more, its lines ended by `lineEnd`, each line a word
// and a number, after a leading `mark`.
struct UnchangedCase {
  std::string name;
  std::size_t size;
  std::string lineEnd;
  std::string word = "line ";
  std::string mark = "";
  bool utf16 = false;  // the whole written in UTF-16 with its mark
};

// UTF-8 text as UTF-16, little-endian, after its mark.
std::string AsUtf16(const std::string& text) {
  return velmora::test::Utf16WithMark(
      QString::fromUtf8(text.data(), qsizetype(text.size())).toStdU16String(), false);
}

void PrintTo(const UnchangedCase& c, std::ostream* out) {
  *out << c.name;
}

class TextStoreUnchangedTest : public testing::TestWithParam<UnchangedCase> {};

// Read in several pieces below the mapping's threshold, compared through the mapping above
// it; with CR LF breaks, the file is the content byte for byte, otherwise it normalises to it.
TEST_P(TextStoreUnchangedTest, ReloadAllocatesNothingAndLeavesTheStoreUntouched) {
  const TempFolder folder;
  std::string raw = GetParam().mark;
  for (int i = 0; raw.size() < GetParam().size; ++i) {
    raw += GetParam().word + std::to_string(i) + GetParam().lineEnd;
  }
  if (GetParam().utf16) raw = AsUtf16(raw);
  const std::string path = folder.Write("text.txt", raw);
  TextStore store;
  store.LoadFromFile(path);
  store.LoadFromFile(path);  // the first compare in place maps the file
  const std::uint64_t version = store.Version();
  const char* data = store.Text().data();
  const TextKind kind = store.Kind();

  const long before = gAllocations.load();
  for (int i = 0; i < 3; ++i) store.LoadFromFile(path);
  const long allocations = gAllocations.load() - before;

  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(store.Version(), version);
  EXPECT_EQ(store.Text().data(), data);
  EXPECT_EQ(store.Kind(), kind);
  const velmora::test::LoadedText loaded = velmora::test::Loaded(raw);
  EXPECT_TRUE(SameText(store.Text(), loaded.content));
  EXPECT_EQ(kind, loaded.utf8 ? TextKind::kUtf8 : TextKind::kEightBit);
}

INSTANTIATE_TEST_SUITE_P(
    TextStore, TextStoreUnchangedTest,
    testing::Values(UnchangedCase{"ReadInPieces", 3 * TextStore::kReadChunk, "\r\n"},
                    UnchangedCase{"ReadInPiecesWithLineFeeds", 3 * TextStore::kReadChunk, "\n"},
                    UnchangedCase{"InPlace", TextStore::kMapThreshold, "\r\n"},
                    UnchangedCase{"InPlaceWithLineFeeds", TextStore::kMapThreshold, "\n"},
                    UnchangedCase{"InPlaceWithCarriageReturns", TextStore::kMapThreshold, "\r"},
                    UnchangedCase{"Utf8InPieces", 3 * TextStore::kReadChunk, "\n", "строка "},
                    UnchangedCase{"Utf8InPlace", TextStore::kMapThreshold, "\r\n", "строка "},
                    UnchangedCase{"Utf8WithMarkInPieces", 3 * TextStore::kReadChunk, "\r\n",
                                  "строка ", "\xEF\xBB\xBF"},
                    UnchangedCase{"Utf8WithMarkInPlace", TextStore::kMapThreshold, "\n", "строка ",
                                  "\xEF\xBB\xBF"},
                    UnchangedCase{"AsciiWithMarkInPlace", TextStore::kMapThreshold, "\r\n", "line ",
                                  "\xEF\xBB\xBF"},
                    UnchangedCase{"Utf16InPieces", 3 * TextStore::kReadChunk, "\r\n", "строка ", "",
                                  true},
                    UnchangedCase{"Utf16InPiecesWithLineFeeds", 3 * TextStore::kReadChunk, "\n",
                                  "строка ", "", true}),
    [](const auto& info) { return info.param.name; });

// A text loaded after another, and whether the store had to change.
struct ReloadCase {
  std::string name;
  std::string first;
  std::string second;
};

void PrintTo(const ReloadCase& c, std::ostream* out) {
  *out << c.name;
}

class TextStoreReloadTest : public testing::TestWithParam<ReloadCase> {};

TEST_P(TextStoreReloadTest, ReplacesOnlyWhatDiffers) {
  const TempFolder folder;
  TextStore store;
  store.LoadFromFile(folder.Write("first.txt", GetParam().first));
  const std::uint64_t version = store.Version();
  const bool changed = Normalised(GetParam().first) != Normalised(GetParam().second);

  store.LoadFromFile(folder.Write("second.txt", GetParam().second));

  EXPECT_EQ(store.Text(), Normalised(GetParam().second));
  EXPECT_EQ(store.Version(), changed ? version + 1 : version);
  TextStore fresh;
  fresh.SetText(GetParam().second);
  EXPECT_EQ(LinesOf(store), LinesOf(fresh)) << "the line index follows the new content";
}

INSTANTIATE_TEST_SUITE_P(
    TextStore, TextStoreReloadTest,
    testing::Values(
        ReloadCase{"Same", "a\r\nb", "a\r\nb"},
        ReloadCase{"SameWithLineFeeds", "a\r\n\r\nb", "a\n\nb"},
        ReloadCase{"SameWithCarriageReturns", "a\r\n\r\nb\r\n", "a\r\rb\r"},
        ReloadCase{"SameBeforeAZeroByte", "ab\r\n", "ab\n\0cd"s},
        ReloadCase{"SameEmpty", "", "\0x"s}, ReloadCase{"FirstByteDiffers", "abc", "xbc"},
        ReloadCase{"LastByteDiffers", "abc", "abd"}, ReloadCase{"Longer", "abc", "abcd"},
        ReloadCase{"Shorter", "abcd", "abc"}, ReloadCase{"CutByAZeroByte", "abc", "ab\0c"s},
        ReloadCase{"CutAfterABreak", "a\r\nb", "a\r\0b"s}, ReloadCase{"BreakAdded", "a", "a\n"},
        ReloadCase{"BreakRemoved", "a\r\n", "a"},
        ReloadCase{"LineFeedCarriageReturnIsTwoBreaks", "a\r\nb", "a\n\rb"},
        ReloadCase{"ExtraCarriageReturn", "a\r\nb", "a\r\r\nb"},
        ReloadCase{"EmptyAfterText", "abc", ""}, ReloadCase{"TextAfterEmpty", "", "abc"}),
    [](const auto& info) { return info.param.name; });

// A long text changed in one byte must be seen as changed wherever that byte lies: at the
// start or end of a read, or anywhere within the blocks the comparison steps through.
TEST(TextStoreTest, ReloadSeesASingleChangedByteAnywhere) {
  std::string raw;
  for (int i = 0; raw.size() < 2 * TextStore::kReadChunk; ++i)
    raw += std::to_string(i) + " a line\r\n";
  const TempFolder folder;
  TextStore store;
  store.LoadFromFile(folder.Write("text.txt", raw));
  const std::size_t chunk = TextStore::kReadChunk;
  for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8},
                         std::size_t{255}, std::size_t{256}, std::size_t{257}, std::size_t{1000},
                         chunk - 1, chunk, chunk + 300, raw.size() - 1}) {
    std::string changed = raw;
    changed[at] = changed[at] == '#' ? '%' : '#';
    const std::uint64_t version = store.Version();
    store.LoadFromFile(folder.Write("text.txt", changed));
    EXPECT_EQ(store.Version(), version + 1) << "byte " << at;
    EXPECT_TRUE(SameText(store.Text(), Normalised(changed))) << "byte " << at;
  }
}

TEST(TextStoreTest, ALargeTextIsComparedInPlaceAndAChangeOfTheSameSizeIsSeen) {
  std::string raw;
  for (int i = 0; raw.size() < (std::size_t{5} << 20); ++i)
    raw += std::to_string(i) + " a longer line of text\r\n";
  const TempFolder folder;
  TextStore store;
  const std::string path = folder.Write("large.txt", raw);
  store.LoadFromFile(path);
  const std::uint64_t version = store.Version();
  store.LoadFromFile(path);
  EXPECT_EQ(store.Version(), version);
  for (std::size_t at : {std::size_t{0}, raw.size() / 2, raw.size() - 3}) {
    while (raw[at] == '\r' || raw[at] == '\n') ++at;  // a letter, not a break
    std::string changed = raw;
    changed[at] = changed[at] == '#' ? '%' : '#';
    store.LoadFromFile(folder.Write("large.txt", changed));
    EXPECT_TRUE(SameText(store.Text(), changed)) << "byte " << at;
  }
  // The same size with other breaks is no longer the same text.
  std::string lineFeeds = raw;
  std::replace(lineFeeds.begin(), lineFeeds.end(), '\r', '\n');
  store.LoadFromFile(folder.Write("large.txt", lineFeeds));
  EXPECT_EQ(store.Count(), 2 * std::count(raw.begin(), raw.end(), '\n'));
}

// The mapping kept between reloads holds a deleted file's disc space: it goes when the store
// is told to let go, and when a load finds the mapped file with no name left.
TEST(TextStoreTest, TheMappingOfADeletedTextIsLetGo) {
  std::string raw;
  for (int i = 0; raw.size() < 2 * TextStore::kMapThreshold; ++i)
    raw += std::to_string(i) + " line\r\n";
  const TempFolder folder;
  const std::string path = folder.Write("large.txt", raw);
  TextStore store;
  const auto loadTwice = [&](const std::string& name) {
    store.LoadFromFile(name);
    store.LoadFromFile(name);  // the reload compares in place, through the mapping
  };
  loadTwice(path);
  ASSERT_TRUE(velmora::test::MapsFile(path));
  store.ReleaseFile();
  EXPECT_FALSE(velmora::test::MapsFile(path));
  EXPECT_EQ(store.Text(), raw);

  // Deleted while it is open under another name: the same file, with no link left.
  loadTwice(path);
  const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_TRUE(velmora::test::MapsFile(path));
  store.LoadFromFile("/proc/self/fd/" + std::to_string(held));
  EXPECT_FALSE(velmora::test::MapsFile(path));
  EXPECT_EQ(store.Text(), raw);
  ::close(held);
}

// The mapping kept between reloads belongs to one file at one size: a file renamed into the
// path's place, or the same file shortened or grown, is read afresh.
TEST(TextStoreTest, ALargeTextReplacedOrResizedUnderTheSamePathIsSeen) {
  std::string raw;
  for (int i = 0; raw.size() < 2 * TextStore::kMapThreshold; ++i)
    raw += std::to_string(i) + " line\r\n";
  const TempFolder folder;
  const std::string path = folder.Write("large.txt", raw);
  TextStore store;
  store.LoadFromFile(path);
  store.LoadFromFile(path);

  std::string renamed = raw;
  renamed[raw.size() / 3] = '#';
  std::filesystem::rename(folder.Write("other.txt", renamed), path);
  store.LoadFromFile(path);
  EXPECT_TRUE(SameText(store.Text(), renamed)) << "renamed over";
  store.LoadFromFile(path);
  EXPECT_TRUE(SameText(store.Text(), renamed)) << "renamed over, reloaded";

  std::filesystem::resize_file(path, raw.size() / 2);
  store.LoadFromFile(path);
  EXPECT_TRUE(SameText(store.Text(), Normalised(renamed.substr(0, raw.size() / 2)))) << "shortened";

  std::filesystem::resize_file(path, raw.size());  // grown again with zero bytes, which end it
  const std::uint64_t version = store.Version();
  store.LoadFromFile(path);
  EXPECT_EQ(store.Version(), version) << "grown by zero bytes only";

  std::filesystem::remove(path);
  EXPECT_NE(ErrorOf([&] { store.LoadFromFile(path); }), "(no error)") << "removed";
  EXPECT_TRUE(SameText(store.Text(), Normalised(renamed.substr(0, raw.size() / 2))));
}

// Bytes placed so that the first read ends just inside them.
struct BoundaryCase {
  std::string name;
  std::string around;
};

void PrintTo(const BoundaryCase& c, std::ostream* out) {
  *out << c.name;
}

class TextStoreChunkBoundaryTest : public testing::TestWithParam<BoundaryCase> {};

TEST_P(TextStoreChunkBoundaryTest, BreaksAcrossReadsAreNormalisedAndCompared) {
  std::string raw(TextStore::kReadChunk - 1, 'x');
  raw += GetParam().around;
  const std::string text = Normalised(raw);
  const TempFolder folder;
  const std::string rawPath = folder.Write("raw.txt", raw);

  TextStore store;
  store.LoadFromFile(rawPath);
  EXPECT_TRUE(SameText(store.Text(), text)) << "loaded into an empty store";

  TextStore normal;
  normal.LoadFromFile(folder.Write("normal.txt", text));
  const std::uint64_t version = normal.Version();
  normal.LoadFromFile(rawPath);
  EXPECT_EQ(normal.Version(), version) << "the same text with other breaks changes nothing";
  EXPECT_TRUE(SameText(normal.Text(), text));
}

INSTANTIATE_TEST_SUITE_P(TextStore, TextStoreChunkBoundaryTest,
                         testing::Values(BoundaryCase{"CarriageReturnThenLineFeed", "\r\nyy"},
                                         BoundaryCase{"LoneCarriageReturn", "\ryy"},
                                         BoundaryCase{"CarriageReturnThenCarriageReturn", "\r\ryy"},
                                         BoundaryCase{"CarriageReturnEndsTheFile", "\r"},
                                         BoundaryCase{"CarriageReturnThenZeroByte", "\r\0yy"s},
                                         BoundaryCase{"LoneLineFeedAfterTheBoundary", "x\nyy"},
                                         BoundaryCase{"LineFeedsOnBothSides", "\n\nyy"}),
                         [](const auto& info) { return info.param.name; });

// Rewrites a normal text with each break as CR LF, CR or LF at random, avoiding a CR break
// followed straight away by an LF break, which would read as one break.
std::string WithRandomBreaks(const std::string& text, std::mt19937& random) {
  std::string out;
  bool loneCR = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      loneCR = false;
      continue;
    }
    ++i;  // the LF of the pair
    const unsigned style = random() % (loneCR ? 2 : 3);
    out += style == 0 ? "\r\n" : style == 1 ? "\r" : "\n";
    loneCR = style == 1;
  }
  return out;
}

TEST(TextStoreTest, RandomTextsOverSeveralReadsMatchTheReference) {
  std::mt19937 random(20240601);
  const char alphabet[] = {'a', 'b', ' ', '\xe0', '\r', '\n'};
  const TempFolder folder;
  for (int round = 0; round < 8; ++round) {
    // Between a little under one read and a little over two.
    const std::size_t size =
        TextStore::kReadChunk - 512 + random() % (TextStore::kReadChunk + 1024);
    std::string raw(size, '\0');
    for (char& b : raw) b = alphabet[random() % sizeof alphabet];
    if (round % 4 == 3 && !raw.empty()) raw[random() % raw.size()] = '\0';
    const std::string text = Normalised(raw);

    TextStore store;
    store.LoadFromFile(folder.Write("raw.txt", raw));
    ASSERT_TRUE(SameText(store.Text(), text)) << "round " << round;

    const std::string restyled = WithRandomBreaks(text, random);
    ASSERT_TRUE(SameText(Normalised(restyled), text))
        << "the test's own restyling, round " << round;
    const std::uint64_t version = store.Version();
    store.LoadFromFile(folder.Write("restyled.txt", restyled));
    ASSERT_EQ(store.Version(), version) << "round " << round;

    std::string changed = restyled;
    if (!changed.empty()) changed[random() % changed.size()] = alphabet[random() % sizeof alphabet];
    store.LoadFromFile(folder.Write("changed.txt", changed));
    ASSERT_TRUE(SameText(store.Text(), Normalised(changed))) << "round " << round;
    ASSERT_EQ(store.Version(), Normalised(changed) == text ? version : version + 1);
  }
}

// A text saved with LF breaks is compared a block of 64 bytes at a time. A CR or a zero byte
// anywhere among its lines, at a block's edges above all, is seen for what it makes of the
// text, both in a file compared with the LF text's content and in the LF text compared with
// what the file made.
TEST(TextStoreTest, LineFeedTextsWithACarriageReturnOrZeroAnywhereAreComparedExactly) {
  std::string base;
  for (int i = 0; base.size() < 3000; ++i)
    base += std::string(1 + i % 70, static_cast<char>('a' + i % 26)) + "\n";
  const TempFolder folder;
  const std::string basePath = folder.Write("base.txt", base);
  for (std::size_t at : {0, 1, 31, 32, 62, 63, 64, 65, 127, 128, 129, 1000, 2047}) {
    const std::string before = base.substr(0, at);
    const std::vector<std::pair<const char*, std::string>> variants = {
        {"a CR in place of a byte", before + "\r" + base.substr(at + 1)},
        {"a CR before a byte", before + "\r" + base.substr(at)},
        {"CR LF before a byte", before + "\r\n" + base.substr(at)},
        {"a zero byte", before + '\0' + base.substr(at + 1)},
    };
    for (const auto& [name, raw] : variants) {
      TextStore store;
      store.LoadFromFile(basePath);
      const std::uint64_t version = store.Version();
      store.LoadFromFile(folder.Write("variant.txt", raw));
      ASSERT_TRUE(SameText(store.Text(), Normalised(raw))) << name << " at " << at;
      EXPECT_EQ(store.Version(), Normalised(raw) == Normalised(base) ? version : version + 1)
          << name << " at " << at;
      store.LoadFromFile(basePath);
      ASSERT_TRUE(SameText(store.Text(), Normalised(base))) << name << " at " << at << ", back";
    }
  }
}

// A text large enough to be compared in place through the mapping, its breaks written every
// way at random: it is seen to be the same text, and a byte changed anywhere, a break among
// them, is seen.
TEST(TextStoreTest, RandomBreaksOfALargeTextAreComparedInPlace) {
  std::mt19937 random(20261216);
  const TempFolder folder;
  std::string text;
  while (text.size() < TextStore::kMapThreshold + 4096) {
    text.append(random() % 150, static_cast<char>('a' + random() % 3));  // lines of 0 to 149
    text += "\r\n";
  }
  TextStore store;
  store.LoadFromFile(folder.Write("normal.txt", text));
  for (int round = 0; round < 4; ++round) {
    const std::string restyled = WithRandomBreaks(text, random);
    const std::string path = folder.Write("restyled.txt", restyled);
    const std::uint64_t version = store.Version();
    store.LoadFromFile(path);
    store.LoadFromFile(path);  // the second compares through the mapping
    ASSERT_EQ(store.Version(), version) << "round " << round;

    for (int change = 0; change < 4; ++change) {
      std::string changed = restyled;
      const std::size_t at = random() % changed.size();
      changed[at] = changed[at] == 'a' ? '\n' : 'a';
      store.LoadFromFile(folder.Write("changed.txt", changed));
      ASSERT_TRUE(SameText(store.Text(), Normalised(changed)))
          << "round " << round << " byte " << at;
      ASSERT_EQ(LinesOf(store), LinesOfText(Normalised(changed)))
          << "round " << round << " byte " << at;
      store.LoadFromFile(folder.Write("normal.txt", text));
    }
  }
}

// A failed load names the file by its full path and leaves the store as it was.
class TextStoreFailureTest : public testing::Test {
 protected:
  void SetUp() override {
    store_.SetText("keep\r\nme");
    version_ = store_.Version();
  }

  void ExpectKept() const {
    EXPECT_EQ(store_.Text(), "keep\r\nme");
    EXPECT_EQ(store_.Count(), 2);
    EXPECT_EQ(store_.Line(1), "me");
    EXPECT_EQ(store_.Version(), version_);
  }

  TempFolder folder_;
  TextStore store_;
  std::uint64_t version_ = 0;
};

TEST_F(TextStoreFailureTest, MissingFile) {
  const std::string path = folder_.Path() + "missing.txt";
  EXPECT_EQ(ErrorOf([&] { store_.LoadFromFile(path); }),
            "Cannot open file \"" + path + "\". No such file or directory");
  ExpectKept();
}

TEST_F(TextStoreFailureTest, FolderGivenAsTheFile) {
  std::filesystem::create_directory(folder_.Path() + "text.txt");
  const std::string path = folder_.Path() + "text.txt";
  EXPECT_EQ(ErrorOf([&] { store_.LoadFromFile(path); }),
            "Cannot open file \"" + path + "\". Is a directory");
  ExpectKept();
}

TEST_F(TextStoreFailureTest, FileLockedByAWriter) {
  const std::string path = folder_.Write("text.txt", "other\r\n");
  const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  const std::string error = ErrorOf([&] { store_.LoadFromFile(path); });
  ::close(writer);
  EXPECT_EQ(error, "Cannot open file \"" + path + "\". Resource temporarily unavailable");
  ExpectKept();
}

TEST_F(TextStoreFailureTest, RelativePathIsReportedInFull) {
  const CurrentDirectoryGuard guard;
  std::filesystem::create_directory(folder_.Path() + "sub");
  ASSERT_EQ(::chdir((folder_.Path() + "sub").c_str()), 0);
  EXPECT_EQ(ErrorOf([&] { store_.LoadFromFile(".//deeper/../../missing.txt"); }),
            "Cannot open file \"" + folder_.Path() + "missing.txt\". No such file or directory");
  ExpectKept();
}

// Root reads any file whatever its permission bits, so the unreadable file is met as an
// ordinary user.
TEST(TextStoreUserTest, UnreadableFile) {
  const velmora::test::UserFolder folder;
  const std::string readable = folder.Path("readable.txt");
  const std::string path = folder.Path("text.txt");
  std::ofstream(readable, std::ios::binary) << "keep\r\nme";
  std::ofstream(path, std::ios::binary) << "secret\r\n";
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  velmora::test::AsUser([&] {
    TextStore store;
    store.LoadFromFile(readable);
    EXPECT_EQ(ErrorOf([&] { store.LoadFromFile(path); }),
              "Cannot open file \"" + path + "\". Permission denied");
    EXPECT_EQ(store.Text(), "keep\r\nme");
    EXPECT_EQ(store.Count(), 2);
  });
}

// A text against a store of 16 bytes: whether it fits, and whatever it replaces.
struct CapacityCase {
  std::string name;
  std::string before;
  std::string raw;
  bool fits;
};

void PrintTo(const CapacityCase& c, std::ostream* out) {
  *out << c.name;
}

class TextStoreCapacityTest : public testing::TestWithParam<CapacityCase> {
 protected:
  void Check(const std::function<void(TextStore&)>& load) {
    TextStore store(16);
    store.SetText(GetParam().before);
    const std::uint64_t version = store.Version();
    const std::string error = ErrorOf([&] { load(store); });
    if (GetParam().fits) {
      EXPECT_EQ(error, "(no error)");
      EXPECT_EQ(store.Text(), Normalised(GetParam().raw));
    } else {
      EXPECT_EQ(error, "Text exceeds memo capacity");
      EXPECT_EQ(store.Text(), GetParam().before);
      EXPECT_EQ(store.Version(), version);
    }
  }
};

TEST_P(TextStoreCapacityTest, LoadFromFile) {
  const TempFolder folder;
  const std::string path = folder.Write("text.txt", GetParam().raw);
  Check([&](TextStore& store) { store.LoadFromFile(path); });
}

TEST_P(TextStoreCapacityTest, SetText) {
  Check([&](TextStore& store) { store.SetText(GetParam().raw); });
}

INSTANTIATE_TEST_SUITE_P(
    TextStore, TextStoreCapacityTest,
    testing::Values(
        CapacityCase{"Exactly", "keep", std::string(16, 'a'), true},
        CapacityCase{"OneByteOver", "keep", std::string(17, 'a'), false},
        CapacityCase{"OverOnceBreaksAreDoubled", "keep", "a\nb\nc\nd\ne\nf\n", false},
        CapacityCase{"CutByAZeroByteInTime", "keep", "abc\0"s + std::string(40, 'a'), true},
        CapacityCase{"GrowsPastAnEqualStart", std::string(16, 'a'), std::string(17, 'a'), false}),
    [](const auto& info) { return info.param.name; });

// The bytes this process has read from files so far, as the system counts them.
long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// A file whose text cannot fit a store of 1 MiB, and a change to it after which it fits.
struct OverCapacityCase {
  std::string name;
  std::function<void(int fd)> write;  // writes the file, open for writing, at its start
  std::function<void(int fd)> shorten;
};

void PrintTo(const OverCapacityCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr std::size_t kSmallCapacity = std::size_t{1} << 20;

void WriteAt(int fd, const std::string& bytes, off_t at) {
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
}

std::string LinesOfBytes(std::size_t size, const char* lineEnd) {
  std::string text;
  while (text.size() < size) text += std::string("a line of the text") + lineEnd;
  return text;
}

class TextStoreOverCapacityTest : public testing::TestWithParam<OverCapacityCase> {};

// A text that cannot fit is refused as soon as its bytes read so far show it, building
// nothing and holding no more memory than before; refused again, unchanged, without a byte
// being read; and loaded once it is changed to fit.
TEST_P(TextStoreOverCapacityTest, IsRefusedWithoutBeingBuiltAndAgainWithoutBeingRead) {
  const TempFolder folder;
  const std::string path = folder.Write("text.txt", "");
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    GetParam().write(fd);
    ::close(fd);
  }
  TextStore store(kSmallCapacity);
  store.SetText("keep\r\n");
  const std::uint64_t version = store.Version();
  for (int tick = 0; tick < 3; ++tick) {
    const long read = BytesRead();
    const long held = gHeldBytes.load();
    gPeakHeldBytes.store(held);
    EXPECT_EQ(ErrorOf([&] { store.LoadFromFile(path); }), "Text exceeds memo capacity")
        << "tick " << tick;
    EXPECT_LE(gPeakHeldBytes.load() - held, 4096) << "tick " << tick;
    if (tick == 0) {
      // Up to the capacity, in UTF-16 two bytes a character, and the pieces it is read in.
      EXPECT_LE(BytesRead() - read,
                static_cast<long>(2 * kSmallCapacity + 3 * TextStore::kReadChunk));
    } else {
      EXPECT_LE(BytesRead() - read, 1024) << "read again at tick " << tick;
    }
    EXPECT_EQ(store.Text(), "keep\r\n");
    EXPECT_EQ(store.Version(), version);
  }
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    GetParam().shorten(fd);
    ::close(fd);
  }
  // Built in memory reserved for what the text can be, the capacity at most, not the file.
  const long held = gHeldBytes.load();
  gPeakHeldBytes.store(held);
  EXPECT_EQ(ErrorOf([&] { store.LoadFromFile(path); }), "(no error)");
  EXPECT_LE(gPeakHeldBytes.load() - held, static_cast<long>(4 * kSmallCapacity));
  EXPECT_EQ(store.Line(0), "a line of the text");
  EXPECT_EQ(store.Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    TextStore, TextStoreOverCapacityTest,
    testing::Values(
        // 1.5 GiB, sparse: text at its start, then a hole, which would end the text.
        OverCapacityCase{"SparseWithTextBeforeTheHole",
                         [](int fd) {
                           WriteAt(fd, LinesOfBytes(2 * kSmallCapacity, "\r\n"), 0);
                           ASSERT_EQ(::ftruncate(fd, off_t{3} << 29), 0);
                         },
                         [](int fd) { WriteAt(fd, "\n"s + '\0', 18); }},
        // Within the capacity as bytes, beyond it once every lone LF is CR LF.
        OverCapacityCase{"LineFeedsDoubled",
                         [](int fd) { WriteAt(fd, LinesOfBytes(kSmallCapacity - 100, "\n"), 0); },
                         [](int fd) { WriteAt(fd, "\n"s + '\0', 18); }},
        // UTF-16: each code unit at least one byte of the text.
        OverCapacityCase{
            "Utf16",
            [](int fd) {
              WriteAt(
                  fd,
                  velmora::test::Utf16WithMark(
                      u"a line of the text\n" + std::u16string(kSmallCapacity + 1, u'a'), false),
                  0);
            },
            [](int fd) { WriteAt(fd, "\0\0"s, 40); }}),
    [](const auto& info) { return info.param.name; });

// Whether a text fits is told to the byte, from the file alone: each random text, in a store
// of exactly its length and of one byte less, with breaks of every kind where the pieces it
// is read in meet, zero bytes, marks and UTF-16.
TEST(TextStoreTest, WhetherATextFitsIsToldToTheByte) {
  std::mt19937 random(23);
  const std::string pieces[] = {"a", "bc", "\r", "\n", "\r\n", "\n\r", "\xD0\xB6", "\xFF"};
  const TempFolder folder;
  for (int round = 0; round < 60; ++round) {
    std::string raw;
    const std::size_t size = round % 2 == 0 ? 300 : TextStore::kReadChunk + 300;
    while (raw.size() < size) raw += pieces[random() % std::size(pieces)];
    if (round % 5 == 1) raw[raw.size() - 1 - random() % 200] = '\0';
    if (round % 5 == 2) raw.insert(TextStore::kReadChunk % raw.size(), 1, '\0');
    if (round % 7 == 3) raw.insert(0, "\xEF\xBB\xBF");
    if (round % 7 == 4)
      raw = velmora::test::Utf16WithMark(std::u16string(raw.begin(), raw.end()), round % 2 == 0);
    const std::string path = folder.Write("text.txt", raw);
    const std::size_t length = velmora::test::Loaded(raw).content.size();
    if (length == 0) continue;
    TextStore exact(length);
    EXPECT_EQ(ErrorOf([&] { exact.LoadFromFile(path); }), "(no error)") << "round " << round;
    TextStore tooSmall(length - 1);
    EXPECT_EQ(ErrorOf([&] { tooSmall.LoadFromFile(path); }), "Text exceeds memo capacity")
        << "round " << round;
  }
}

// A sparse file of 1.5 GiB that is a hole from its start is an empty text: the zero bytes of
// the hole end it at once, and nothing more is read.
TEST(TextStoreTest, ALargeHoleIsAnEmptyTextAndIsNotRead) {
  const TempFolder folder;
  const std::string path = folder.Write("text.txt", "");
  ASSERT_EQ(::truncate(path.c_str(), off_t{3} << 29), 0);
  TextStore store;
  store.SetText("keep");
  const long read = BytesRead();
  store.LoadFromFile(path);
  EXPECT_LE(BytesRead() - read, static_cast<long>(TextStore::kReadChunk + 1024));
  EXPECT_EQ(store.Text(), "");
  EXPECT_EQ(store.Count(), 0);
}

// Large texts changed in turn are built in the memory of the content and index they
// replaced before; that memory starts each change empty, and a change that fails on the
// capacity, after taking it, leaves the content as it was.
TEST(TextStoreTest, ChangesInTurnReuseTheReplacedMemoryAndStillFailCleanly) {
  const TempFolder folder;
  const auto text = [](char letter, std::size_t lines) {
    std::string raw;
    for (std::size_t i = 0; i < lines; ++i) raw += std::string(1 + i % 9, letter) + "\n";
    return raw;
  };
  // Over a mebibyte of content and of line index each.
  const std::string a = text('a', 300000);
  const std::string b = text('b', 280000);  // shorter: the reused memory is larger than it
  const std::string tooLong = text('c', 450000);
  TextStore store(a.size() + a.size() / 2);
  for (const std::string* raw : {&a, &b, &a, &b, &tooLong, &a}) {
    const std::string path = folder.Write("text.txt", *raw);
    const std::string before = std::string(store.Text());
    const std::string error = ErrorOf([&] { store.LoadFromFile(path); });
    if (raw == &tooLong) {
      EXPECT_EQ(error, "Text exceeds memo capacity");
      EXPECT_EQ(store.Text(), before);
      continue;
    }
    ASSERT_EQ(error, "(no error)");
    ASSERT_EQ(store.Text(), Normalised(*raw));
    TextStore fresh;
    fresh.SetText(*raw);
    ASSERT_EQ(LinesOf(store), LinesOf(fresh)) << "the line index follows the new content";
  }
}

// A change built through the mapping that outgrows the capacity (lone LFs become CR LF) is
// refused like any other, and leaves the content, and the store able to load, as they were.
TEST(TextStoreTest, AChangeBuiltInPlaceBeyondTheCapacityLeavesTheContent) {
  const TempFolder folder;
  std::string text;
  while (text.size() < TextStore::kMapThreshold) text += "a line of the text\r\n";
  // A lone LF more and a letter less: the file is the size of the content, one byte over it
  // once normal.
  const std::size_t middle = text.size() / 2;
  const std::string longer = text.substr(1, middle - 1) + "\n" + text.substr(middle);
  TextStore store(text.size());
  store.LoadFromFile(folder.Write("text.txt", text));
  const std::uint64_t version = store.Version();
  EXPECT_EQ(ErrorOf([&] { store.LoadFromFile(folder.Write("text.txt", longer)); }),
            "Text exceeds memo capacity");
  EXPECT_TRUE(SameText(store.Text(), text));
  EXPECT_EQ(store.Version(), version);
  std::string changed = text;
  changed[text.size() / 2] = 'b';
  store.LoadFromFile(folder.Write("text.txt", changed));
  EXPECT_TRUE(SameText(store.Text(), changed));
  EXPECT_EQ(LinesOf(store), LinesOfText(changed));
}

// The memory kept from a change for the next one is given back when the store lets go of
// what it keeps for reloads.
TEST(TextStoreTest, ReleaseFileGivesTheKeptMemoryBack) {
  const TempFolder folder;
  std::string text;
  while (text.size() < 2 * TextStore::kMapThreshold) text += "a line of the text\r\n";
  std::string changed = text;
  changed[text.size() / 2] = 'b';
  const long before = gHeldBytes.load();
  {
    TextStore store;
    store.LoadFromFile(folder.Write("text.txt", text));
    store.LoadFromFile(folder.Write("text.txt", changed));
    const auto held = [&] { return static_cast<std::size_t>(gHeldBytes.load() - before); };
    EXPECT_GT(held(), store.MemoryUsage() + text.size() / 2) << "the replaced text is kept";
    store.ReleaseFile();
    EXPECT_LE(held(), store.MemoryUsage() + 65536);
  }
  EXPECT_LE(gHeldBytes.load() - before, 65536);
}

TEST(TextStoreTest, SetTextLeavesEqualContentUntouched) {
  TextStore store;
  store.SetText("a\nb");
  const std::uint64_t version = store.Version();
  store.SetText("a\r\nb");
  EXPECT_EQ(store.Version(), version);
  store.SetText("a\r\nbc");
  EXPECT_EQ(store.Version(), version + 1);
  EXPECT_EQ(store.Line(1), "bc");
}

TEST(TextStoreTest, MemoryIsTheContentAndFourBytesALine) {
  std::string raw;
  for (int i = 0; i < 10000; ++i) raw += "a line of some length\n";
  TextStore store;
  store.SetText(raw);
  const std::size_t content = store.Text().size();
  const std::size_t index = 4 * static_cast<std::size_t>(store.Count() + 1);
  EXPECT_LE(store.MemoryUsage(), content + content / 32 + 4096 + index + TextStore::kReadChunk);
}

}  // namespace
}  // namespace velmora::store
