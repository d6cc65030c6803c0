// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Names compared regardless of the case of ASCII letters, and of no other byte.

#include "store/AsciiCase.h"

#include <gtest/gtest.h>

#include <compare>
#include <string_view>

namespace velmora::store {
namespace {

TEST(AsciiCaseTest, OrdersByFoldedBytesAndThenByLength) {
  using std::weak_ordering;
  struct Case {
    std::string_view a;
    std::string_view b;
    weak_ordering order;
  };
  const Case cases[] = {
      {"readme", "README", weak_ordering::equivalent},
      {"", "", weak_ordering::equivalent},
      {"a", "B", weak_ordering::less},
      {"B", "a", weak_ordering::greater},
      {"ab", "ABC", weak_ordering::less},  // a name before the longer names it begins
      {"b", "ABC", weak_ordering::greater},
      {"[", "A", weak_ordering::less},  // capitals fold to small letters, which sort after "["
      {"_", "a", weak_ordering::less},
      {"z", "\xE9", weak_ordering::less},     // bytes compare as unsigned
      {"\xC0", "\xE0", weak_ordering::less},  // no case beyond ASCII
      {"@", "`", weak_ordering::less},        // the neighbours of the letters stay themselves
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(CompareIgnoringCase(c.a, c.b) == c.order) << c.a << " / " << c.b;
    // An ordering compares with a literal 0, which clang-tidy 14 takes for a null pointer.
    // NOLINTBEGIN(modernize-use-nullptr)
    EXPECT_TRUE(CompareIgnoringCase(c.b, c.a) == 0 <=> c.order) << c.b << " / " << c.a;
    EXPECT_EQ(SameIgnoringCase(c.a, c.b), c.order == 0) << c.a << " / " << c.b;
    // NOLINTEND(modernize-use-nullptr)
  }
}

TEST(AsciiCaseTest, FoldsOnlyTheCapitalLetters) {
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    const char expected = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : byte;
    EXPECT_EQ(LowerAscii(byte), expected) << c;
  }
}

}  // namespace
}  // namespace velmora::store
