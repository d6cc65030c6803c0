// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/files/IniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "store/Error.h"
#include "store/IniTempDir.h"
#include "store/files/IniScan.h"
#include "support/ReferenceIni.h"

namespace velmora::store {
namespace {

using test::IniTempDir;
using testing::ElementsAre;

// ---- Reading the text of a value --------------------------------------------------------------

struct ReadCase {
  // Each case's name becomes the last part of its test's name, through PrintTo and the
  // instantiation's naming lambda, so it must be unique and hold only letters, digits and
  // underscores, as gtest requires of parameter names.
  const char* name;
  // The whole file's bytes, line breaks included, since the cases cover CR LF, lone LF and lone
  // CR.
  std::string file;
  const char* section;
  const char* key;
  // No value means the rules find no key; a read through the file then returns the caller's
  // default, while an empty string is a found, empty value.
  std::optional<std::string> expected;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

// Built at run time, not as a constant table, because three cases rest on a value exactly
// kMaxValueLength bytes long.
std::vector<ReadCase> ReadCases() {
  // A value of exactly this length is kept whole; a longer one is cut to its first kMaxValueLength
  // bytes. In the quoted case the outer quotes are dropped before the cut: `"` + longValue + `b"`
  // reads as longValue, so the quote at the far end still counts.
  const std::string longValue(kMaxValueLength, 'a');
  return {
      {"Plain", "[s]\r\nk=v\r\n", "s", "k", "v"},
      {"SectionInOtherCase", "[OpTiOnS]\r\nk=v\r\n", "options", "k", "v"},
      {"KeyInOtherCase", "[s]\r\nDELAY=v\r\n", "s", "delay", "v"},
      {"BlanksAroundEverythingTrimmed", " \t[ s \v]\r\n \tk \v= \t v \v\t\r\n", "s", "k", "v"},
      {"BlanksInsideValueKept", "[s]\r\nk=a \t b\r\n", "s", "k", "a \t b"},
      {"BlanksInsideNamesCount", "[a b]\r\nx y=v\r\n", "a b", "x y", "v"},
      {"DoubleQuotesRemoved", "[s]\r\nk=\" a \"\r\n", "s", "k", " a "},
      {"SingleQuotesRemoved", "[s]\r\nk=' a '\r\n", "s", "k", " a "},
      {"QuotesAfterBlanksRemoved", "[s]\r\nk= \"a\" \r\n", "s", "k", "a"},
      {"OnlyOneOuterPairRemoved", "[s]\r\nk=\"\"a\"\"\r\n", "s", "k", "\"a\""},
      {"MismatchedQuotesKept", "[s]\r\nk=\"a'\r\n", "s", "k", "\"a'"},
      {"LoneQuoteKept", "[s]\r\nk=\"\r\n", "s", "k", "\""},
      {"EmptyQuotes", "[s]\r\nk=''\r\n", "s", "k", ""},
      {"CommentLineSkipped", "[s]\r\n;k=1\r\nk=2\r\n", "s", "k", "2"},
      {"IndentedCommentSkipped", "[s]\r\n \t;k=1\r\n", "s", "k", std::nullopt},
      {"HashIsNoComment", "[s]\r\n#k=1\r\n", "s", "#k", "1"},
      {"HashLineHoldsNoOtherKey", "[s]\r\n#k=1\r\n", "s", "k", std::nullopt},
      {"NoInlineComment", "[s]\r\na=diet ;x\r\n", "s", "a", "diet ;x"},
      {"TextAfterBracketIgnored", "[s] x]y=z\r\nk=v\r\n", "s", "k", "v"},
      {"SectionWithoutBracket", "[s\r\nk=v\r\n", "s", "k", "v"},
      {"SectionWithoutBracketTrimmed", "[ s \r\nk=v\r\n", "s", "k", "v"},
      {"SectionLineWithEqualsIsNoKey", "[s]\r\n[k=v\r\n", "s", "k", std::nullopt},
      {"FirstDuplicateSectionWins", "[s]\r\nk=1\r\n[S]\r\nk=2\r\n", "s", "k", "1"},
      {"LaterDuplicateSectionUnread", "[s]\r\na=1\r\n[s]\r\nk=2\r\n", "s", "k", std::nullopt},
      {"FirstDuplicateKeyWins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1"},
      {"KeyBeforeAnySectionUnreachable", "k=v\r\n[s]\r\n", "s", "k", std::nullopt},
      {"KeyOfNextSectionUnreachable", "[s]\r\n[t]\r\nk=v\r\n", "s", "k", std::nullopt},
      {"OtherSectionOnly", "[t]\r\nk=v\r\n", "s", "k", std::nullopt},
      {"LineWithoutEqualsIsNoKey", "[s]\r\nk\r\nk v\r\n", "s", "k", std::nullopt},
      {"LineWithoutEqualsSkipped", "[s]\r\nk\r\nk=v\r\n", "s", "k", "v"},
      {"SplitAtFirstEquals", "[s]\r\nk = a=b\r\n", "s", "k", "a=b"},
      {"ValueStartingWithEquals", "[s]\r\nk==v\r\n", "s", "k", "=v"},
      {"KeyIsTextBeforeFirstEquals", "[s]\r\nk=a=b\r\n", "s", "k=a", std::nullopt},
      {"KeyPrefixDoesNotMatch", "[s]\r\nkk=v\r\n", "s", "k", std::nullopt},
      {"EmptyValueIsText", "[s]\r\nk=\r\n", "s", "k", ""},
      {"BlankValueIsEmptyText", "[s]\r\nk= \t \r\n", "s", "k", ""},
      {"MissingKey", "[s]\r\na=1\r\n", "s", "k", std::nullopt},
      {"EmptyFile", "", "s", "k", std::nullopt},
      {"LineFeedEnds", "[s]\nk=v\n", "s", "k", "v"},
      {"CarriageReturnEnds", "[s]\rk=v\r", "s", "k", "v"},
      {"MixedEnds", "[t]\r\nk=1\r[s]\nk=2\r\n", "s", "k", "2"},
      {"CarriageReturnsMakeEmptyLines", "[s]\r\r\n\rk=v", "s", "k", "v"},
      {"LastLineWithoutBreak", "[s]\r\nk=v", "s", "k", "v"},
      {"ByteOrderMarkIsText", "\xEF\xBB\xBF[s]\r\nk=v\r\n", "s", "k", std::nullopt},
      {"EightBitBytesKept", "[s]\r\nk=\xCF\xF0\xE8\r\n", "s", "k", "\xCF\xF0\xE8"},
      {"LongestValueWhole", "[s]\r\nk=" + longValue + "\r\n", "s", "k", longValue},
      {"LongerValueCut", "[s]\r\nk=" + longValue + "bc\r\n", "s", "k", longValue},
      {"QuotedLongValueCutInside", "[s]\r\nk=\"" + longValue + "b\"\r\n", "s", "k", longValue},
  };
}

// Each ReadCase runs three ways: FindValue on the string, ReadString through a real file, and the
// block-fed KeyScan. All three must agree on every case.
class IniReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, FindsValue) {
  const ReadCase& c = GetParam();
  // FindValue applies the reading rules to text already in memory. It returns the value or
  // nothing, with no default involved.
  EXPECT_EQ(FindValue(c.file, c.section, c.key), c.expected);
}

// The lambda names each instance after its case, so a failure reads as, for example,
// Ini/IniReadTest.FindsValue/MismatchedQuotesKept.
INSTANTIATE_TEST_SUITE_P(Ini, IniReadTest, testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A read through the file finds what the rules find in its bytes, the default where they find
// nothing.
TEST_P(IniReadTest, FindsValueInTheFile) {
  const ReadCase& c = GetParam();
  // A fresh folder per case, so no file from an earlier case can be read.
  IniTempDir dir;
  dir.Put(c.file);
  // "(default)" is no case's value, so a found empty value and a missing key cannot be mistaken
  // for each other.
  EXPECT_EQ(IniFile(dir.Path()).ReadString(c.section, c.key, "(default)"),
            c.expected.value_or("(default)"));
}

// The text as the scan is given it from a file: in blocks that may end anywhere, a line break
// of CR LF split between two, and the runs of zeros a sparse file keeps as holes as counts.
std::optional<std::string> Scan(std::string_view file, std::string_view section,
                                std::string_view key, const std::vector<std::size_t>& cuts) {
  // The scan is told the section and key up front and then fed the file piece by piece. Enough()
  // reports that it needs no more input, so feeding stops early once the key is settled.
  KeyScan scan(section, key);
  std::size_t from = 0;
  // Feeds file[from, to), splitting it into runs of zero and nonzero bytes. Zero runs go to Zeros
  // as a bare count and the rest goes to Bytes as text. For "ab\0\0c" with to = 5 this makes
  // Bytes("ab"), Zeros(2), Bytes("c").
  const auto give = [&](std::size_t to) {
    while (from < to && !scan.Enough()) {
      const bool zeros = file[from] == '\0';
      std::size_t end = from;
      while (end < to && (file[end] == '\0') == zeros) ++end;
      if (zeros) {
        scan.Zeros(end - from);
      } else {
        scan.Bytes(file.substr(from, end - from));
      }
      from = end;
    }
  };
  // Each cut is clamped to the file's size. A cut not past `from` feeds nothing, since the loop's
  // condition fails at once, so cuts only take effect in rising order.
  for (const std::size_t cut : cuts) give(std::min(cut, file.size()));
  // Whatever follows the last cut goes in one final block.
  give(file.size());
  // Finish is required: it is what judges a last line that has no line break, as in
  // LastLineWithoutBreak.
  scan.Finish();
  // The key found carries its value; no key found gives nothing, matching FindValue's empty
  // result.
  if (!scan.Key()) return std::nullopt;
  return scan.Key()->value;
}

TEST_P(IniReadTest, ScanFindsValueWhereverTheBlocksEnd) {
  const ReadCase& c = GetParam();
  // Every single cut point is tried, including 0, which gives an empty first block, and the file's
  // size, which gives the whole file at once. A cut between CR and LF tests a line break split
  // across two blocks.
  for (std::size_t cut = 0; cut <= c.file.size(); ++cut) {
    ASSERT_EQ(Scan(c.file, c.section, c.key, {cut}), c.expected) << "cut at " << cut;
  }
  // Cuts at 1, 2, …, size hand the scan one byte per call, so no name, value or break ever arrives
  // whole.
  std::vector<std::size_t> everyByte(c.file.size());
  for (std::size_t i = 0; i < everyByte.size(); ++i) everyByte[i] = i + 1;
  EXPECT_EQ(Scan(c.file, c.section, c.key, everyByte), c.expected) << "a byte at a time";
}

// Zero bytes are ordinary characters, in names and values as in lines that hold no key, and
// a run of them is no line break.
TEST(IniScanTest, ZeroBytesAreCharacters) {
  using namespace std::string_literals;
  // The key is a std::string because some cases use zero bytes as the key's name. A const char*
  // section cannot hold them, which is why the "[\0]" header never matches "s".
  const struct {
    std::string file;
    const char* section;
    std::string key;
    std::optional<std::string> expected;
  } cases[] = {
      {"[s]\r\nk=\0\0\0\r\n"s, "s", "k", "\0\0\0"s},
      {"[s]\r\nk= \0 a \0\0 \r\n"s, "s", "k", "\0 a \0\0"s},
      {"[s]\r\nk='\0\0'\r\n"s, "s", "k", "\0\0"s},
      {"[s]\r\n\0\0\0\0\0\0\0k=1\r\nk=2"s, "s", "k", "2"},
      {"[s]\r\n\0\0=1\r\n"s, "s", "\0\0"s, "1"},
      {"[s]\0\0\0\0\r\nk=1\r\n"s, "s", "k", "1"},
      {"[\0]\r\nk=1\r\n"s, "s", "k", std::nullopt},
      {"[s]\r\nk=1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0[t]\r\n"s, "t", "k", std::nullopt},
      {"\0\0\0[s]\r\nk=1\r\n"s, "s", "k", std::nullopt},
      {"[s]\r\n"s + std::string(5000, '\0') + "=x\r\nk=1"s, "s", "k", "1"},
      {"[s]\r\nk="s + std::string(5000, '\0') + "'"s, "s", "k", std::string(kMaxValueLength, '\0')},
      {"[s]\r\nk='"s + std::string(5000, '\0') + "'"s, "s", "k",
       std::string(kMaxValueLength, '\0')},
  };
  for (const auto& c : cases) {
    // PrintToString escapes the zero bytes, so the trace shows which case failed.
    SCOPED_TRACE(testing::PrintToString(c.file));
    EXPECT_EQ(FindValue(c.file, c.section, c.key), c.expected) << "the rules";
    EXPECT_EQ(Scan(c.file, c.section, c.key, {}), c.expected) << "the scan";
    // The cut at 5 falls right after "[s]\r\n", so the next five bytes arrive one at a time. In
    // these cases that splits the key line or a run of zeros.
    EXPECT_EQ(Scan(c.file, c.section, c.key, {5, 6, 7, 8, 9, 10}), c.expected) << "cut up";
  }
}

// Lines far longer than any block: the scan passes them in whatever blocks they come, and a
// value that long is read from its first bytes, its end still deciding on the quotes.
TEST(IniScanTest, LinesLongerThanABlock) {
  // Over three MiB of 'j', far longer than a single block of the file read, so each long line
  // spans many blocks.
  const std::string junk(3 * 1024 * 1024 + 5, 'j');
  const std::string head(kMaxValueLength, 'v');
  IniTempDir dir;
  // In [s], the first junk line has no '=' and holds no key. The next line is a key named junk. k
  // is quoted with its closing quote millions of bytes on, followed by a blank. q is quoted and
  // followed by two blanks. n is unquoted. Finally [t] holds a k of junk.
  dir.Put("[s]\r\n" + junk + "\r\n" + junk + "=" + junk + "\r\nk=\"" + head + junk + "\" \r\n" +
          "q='" + head + "'  \r\n" + "n=" + head + junk + "\r\n[t]\r\nk=" + junk + "\r\n");
  const IniFile ini(dir.Path());
  // Quotes are removed because the trimmed line still ends in a quote, even though the value is
  // cut to its first kMaxValueLength bytes.
  EXPECT_EQ(ini.ReadString("s", "k", ""), head);
  EXPECT_EQ(ini.ReadString("s", "q", ""), head);
  EXPECT_EQ(ini.ReadString("s", "n", ""), head);
  // A long value of the second section is reached only after every long line of [s] has been
  // passed over.
  EXPECT_EQ(ini.ReadString("t", "k", ""), junk.substr(0, kMaxValueLength));
  // A key name itself longer than a block still matches. Its value is cut to the first
  // kMaxValueLength bytes like any other.
  EXPECT_EQ(ini.ReadString("s", junk, "(default)"), junk.substr(0, kMaxValueLength));
  // A missing key still gives the default after all those lines have been scanned.
  EXPECT_EQ(ini.ReadString("s", "missing", "(default)"), "(default)");
}

// ---- The integer form ---------------------------------------------------------------------------

struct IntegerCase {
  // The text exactly as ParseInteger receives it, after any quotes have been removed from the
  // value.
  const char* text;
  // No number means ReadInteger falls back to its default, as TypedReads shows for "abc", "10ms"
  // and "2147483648".
  std::optional<std::int32_t> expected;
};

// The text is printed between quotes so that a trailing blank, as in "12 ", shows in the failure
// message.
void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class IniParseIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(IniParseIntegerTest, Parses) {
  EXPECT_EQ(ParseInteger(GetParam().text), GetParam().expected);
}

// Decimal must fit the signed 32-bit range, while hexadecimal is a 32-bit pattern read as two's
// complement. So 0xFF00000F is 4278190095 − 4294967296 = −16777201, and leading zeros may push hex
// past eight digits. A sign negates the pattern: −$FFFFFFFF is −(−1) = 1, and −$80000000 wraps
// back to INT32_MIN.
INSTANTIATE_TEST_SUITE_P(
    Ini, IniParseIntegerTest,
    testing::Values(
        // Decimal, in the signed 32-bit range.
        IntegerCase{"0", 0}, IntegerCase{"10", 10}, IntegerCase{"+5", 5}, IntegerCase{"-0", 0},
        IntegerCase{"-16777201", -16777201}, IntegerCase{"000012", 12},
        IntegerCase{"2147483647", INT32_MAX}, IntegerCase{"-2147483648", INT32_MIN},
        IntegerCase{"2147483648", std::nullopt}, IntegerCase{"-2147483649", std::nullopt},
        IntegerCase{"99999999999999999999999", std::nullopt},
        // Hexadecimal after each prefix, up to FFFFFFFF as a 32-bit pattern.
        IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31}, IntegerCase{"$1F", 31},
        IntegerCase{"x1F", 31}, IntegerCase{"X1F", 31}, IntegerCase{"0xFF00000F", -16777201},
        IntegerCase{"$7FFFFFFF", INT32_MAX}, IntegerCase{"$80000000", INT32_MIN},
        IntegerCase{"0xFFFFFFFF", -1}, IntegerCase{"0x00000000FFFFFFFF", -1},
        IntegerCase{"0x100000000", std::nullopt}, IntegerCase{"$FFFFFFFFFFFFFFFFFF", std::nullopt},
        // A sign before hexadecimal negates the pattern.
        IntegerCase{"-$10", -16}, IntegerCase{"-0x10", -16}, IntegerCase{"+$10", 16},
        IntegerCase{"-$FFFFFFFF", 1}, IntegerCase{"-$80000000", INT32_MIN},
        // Leading blanks are allowed, nothing else around the number.
        IntegerCase{" \t\v12", 12}, IntegerCase{"  -$1F", -31}, IntegerCase{"12 ", std::nullopt},
        IntegerCase{"10ms", std::nullopt}, IntegerCase{"0x1G", std::nullopt},
        IntegerCase{"1.5", std::nullopt}, IntegerCase{"1e3", std::nullopt},
        IntegerCase{"- 5", std::nullopt}, IntegerCase{"--5", std::nullopt},
        IntegerCase{"$-5", std::nullopt}, IntegerCase{"0x0x1", std::nullopt},
        IntegerCase{"00x1F", std::nullopt}, IntegerCase{"abc", std::nullopt},
        IntegerCase{"false", std::nullopt},
        // No digits at all.
        IntegerCase{"", std::nullopt}, IntegerCase{"  ", std::nullopt},
        IntegerCase{"-", std::nullopt}, IntegerCase{"$", std::nullopt},
        IntegerCase{"0x", std::nullopt}, IntegerCase{"-x", std::nullopt}));

TEST(IniFormatIntegerTest, WritesSignedDecimalWithAsciiMinus) {
  // FormatInteger always writes plain signed decimal, never hexadecimal, even for values that were
  // read from hex.
  EXPECT_EQ(FormatInteger(0), "0");
  EXPECT_EQ(FormatInteger(31), "31");
  EXPECT_EQ(FormatInteger(-16777201), "-16777201");
  // The most negative value is written in full, with nothing lost to negation.
  EXPECT_EQ(FormatInteger(INT32_MIN), "-2147483648");
  EXPECT_EQ(FormatInteger(INT32_MAX), "2147483647");
}

// ---- Editing the bytes of a file ----------------------------------------------------------------

struct WriteCase {
  // Plain C strings, so no write case holds a zero byte.
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  // The file's full bytes after the single edit.
  const char* after;
};

// Prints a failing write case by its name only.
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

class IniWithValueTest : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWithValueTest, EditsFile) {
  const WriteCase& c = GetParam();
  // WithValue returns the edited text and leaves the input untouched, so cases can be compared
  // byte for byte.
  EXPECT_EQ(WithValue(c.before, c.section, c.key, c.value), c.after);
}

// A new section goes at the end, with a CR LF added first only when the last line has no break. A
// new key goes right after the last key line of the first matching section, ahead of trailing
// comments, blanks and lines without '='. A replaced line keeps the key's spelling from the file,
// drops the blanks, and ends in CR LF. The value is written as given, never quoted.
INSTANTIATE_TEST_SUITE_P(
    Ini, IniWithValueTest,
    testing::Values(
        WriteCase{"NewFile", "", "options", "Delay", "10", "[options]\r\nDelay=10\r\n"},
        WriteCase{"NewSectionAtEnd", "[t]\r\na=1\r\n", "s", "k", "v",
                  "[t]\r\na=1\r\n[s]\r\nk=v\r\n"},
        WriteCase{"NewSectionAfterMissingFinalBreak", "[t]\r\na=1", "s", "k", "v",
                  "[t]\r\na=1\r\n[s]\r\nk=v\r\n"},
        WriteCase{"NewSectionAfterFinalLineFeed", "[t]\na=1\n", "s", "k", "v",
                  "[t]\na=1\n[s]\r\nk=v\r\n"},
        WriteCase{"NewSectionAfterFinalCarriageReturn", "[t]\ra=1\r", "s", "k", "v",
                  "[t]\ra=1\r[s]\r\nk=v\r\n"},
        WriteCase{"NewSectionAfterBlankLines", "\r\n\r\n", "s", "k", "v", "\r\n\r\n[s]\r\nk=v\r\n"},
        WriteCase{"NewKeyBeforeTrailingComments", "[s]\r\na=1\r\n; note\r\n\r\n[t]\r\nb=2\r\n", "s",
                  "k", "v", "[s]\r\na=1\r\nk=v\r\n; note\r\n\r\n[t]\r\nb=2\r\n"},
        WriteCase{"NewKeyAfterCommentBetweenKeys", "[s]\na=1\n;c\nb=2\n\n", "s", "k", "v",
                  "[s]\na=1\n;c\nb=2\nk=v\r\n\n"},
        WriteCase{"NewKeyBeforeLineWithoutEquals", "[s]\r\na=1\r\njunk\r\n", "s", "k", "v",
                  "[s]\r\na=1\r\nk=v\r\njunk\r\n"},
        WriteCase{"NewKeyInKeylessSection", "[s]\r\n;k=1\r\n[t]\r\n", "s", "k", "v",
                  "[s]\r\nk=v\r\n;k=1\r\n[t]\r\n"},
        WriteCase{"NewKeyAfterHeaderAtEnd", "[s]", "s", "k", "v", "[s]\r\nk=v\r\n"},
        WriteCase{"NewKeyAfterLastLineWithoutBreak", "[s]\r\na=1", "s", "k", "v",
                  "[s]\r\na=1\r\nk=v\r\n"},
        WriteCase{"NewKeyUnderSectionOfOtherSpelling", "[ S ]x\r\n", "s", "k", "v",
                  "[ S ]x\r\nk=v\r\n"},
        WriteCase{"NewKeyInFirstDuplicateSection", "[s]\na=1\n[t]\n[s]\nk=2\n", "s", "k", "v",
                  "[s]\na=1\nk=v\r\n[t]\n[s]\nk=2\n"},
        WriteCase{"KeyBeforeAnySectionUntouched", "k=0\r\n", "s", "k", "v",
                  "k=0\r\n[s]\r\nk=v\r\n"},
        WriteCase{"ReplaceKeepsSpellingAndEveryOtherByte",
                  "top\n; c\r\n[X]\r[S] z\r\n \tKEY \t= old ;x\r\nz=1\n\n[t]\r\nkey=2\r\n", "s",
                  "key", "new", "top\n; c\r\n[X]\r[S] z\r\nKEY=new\r\nz=1\n\n[t]\r\nkey=2\r\n"},
        WriteCase{"ReplaceLineFeedLine", "[s]\nk=old\nz=1\n", "s", "k", "new",
                  "[s]\nk=new\r\nz=1\n"},
        WriteCase{"ReplaceLastLineWithoutBreak", "[s]\nk=old", "s", "k", "new", "[s]\nk=new\r\n"},
        WriteCase{"ReplaceFirstDuplicateKeyOnly", "[s]\nk=1\nk=2\n", "s", "k", "new",
                  "[s]\nk=new\r\nk=2\n"},
        WriteCase{"ReplaceEmptyValue", "[s]\r\nk=\r\n", "s", "k", "v", "[s]\r\nk=v\r\n"},
        WriteCase{"ValueWrittenAsGiven", "[s]\r\nk=1\r\n", "s", "k", " \"x\" ;y",
                  "[s]\r\nk= \"x\" ;y\r\n"},
        WriteCase{"EmptyValue", "[s]\r\nk=1\r\n", "s", "k", "", "[s]\r\nk=\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The edits read back, with every value of the other keys kept, over a run of edits.
TEST(IniWithValueTest, SuccessiveEditsReadBack) {
  // A comment line and an existing section that the edits must leave in place.
  std::string file = "; settings\r\n[font]\r\nname=Arial\r\n";
  file = WithValue(file, "options", "fonecolor", "-16777201");
  file = WithValue(file, "options", "Delay", "31");
  file = WithValue(file, "font", "size", "20");
  // Section and key are given in other spellings, yet the Delay line already written is replaced
  // rather than a second one added.
  file = WithValue(file, "OPTIONS", "delay", "32");
  EXPECT_EQ(file,
            "; settings\r\n[font]\r\nname=Arial\r\nsize=20\r\n"
            "[options]\r\nfonecolor=-16777201\r\nDelay=32\r\n");
  // The edited text reads back through the same rules that WithValue follows.
  EXPECT_EQ(FindValue(file, "options", "Delay"), "32");
  EXPECT_EQ(FindValue(file, "font", "name"), "Arial");
}

// ---- The file itself ----------------------------------------------------------------------------

class IniFileTest : public testing::Test {
 protected:
  // dir_ is declared before ini_, so it is built first and ini_ can take its path; the members'
  // order must stay as it is.
  IniTempDir dir_;
  IniFile ini_{dir_.Path()};
};

TEST_F(IniFileTest, KeepsItsPath) {
  // FileName returns exactly the path the IniFile was built with.
  EXPECT_EQ(ini_.FileName(), dir_.Path());
}

// No Config.ini exists yet in the fresh folder, so every read falls back to its default.
TEST_F(IniFileTest, MissingFileReadsDefaults) {
  EXPECT_EQ(ini_.ReadString("font", "name", "Times New Roman"), "Times New Roman");
  EXPECT_EQ(ini_.ReadInteger("options", "Delay", 10), 10);
  // ReadBool is checked with both defaults, so a fixed result cannot pass.
  EXPECT_TRUE(ini_.ReadBool("options", "manShowing", true));
  EXPECT_FALSE(ini_.ReadBool("options", "manShowing", false));
}

TEST_F(IniFileTest, TypedReads) {
  dir_.Put(
      "[options]\r\n"
      "Delay=0x1F\r\nbadDelay=abc\r\nhexColor=0xFF00000F\r\nfonecolor=-16777201\r\n"
      "dollar=$1F\r\nquoted=\"31\"\r\nbig=2147483648\r\ntrailing=10ms\r\nempty=\r\n"
      "two=2\r\nfalse=false\r\nzero=0\r\n"
      "[font]\r\nname=\r\n");
  // "0x1F" parses as hexadecimal: 31.
  EXPECT_EQ(ini_.ReadInteger("options", "Delay", 10), 31);
  EXPECT_EQ(ini_.ReadInteger("options", "badDelay", 10), 10);
  EXPECT_EQ(ini_.ReadInteger("options", "hexColor", 0), -16777201);
  EXPECT_EQ(ini_.ReadInteger("options", "fonecolor", 0), -16777201);
  EXPECT_EQ(ini_.ReadInteger("options", "dollar", 0), 31);
  // The quotes of "31" are removed before parsing, so it reads as 31.
  EXPECT_EQ(ini_.ReadInteger("options", "quoted", 0), 31);
  // One past INT32_MAX is refused rather than wrapped, giving the default.
  EXPECT_EQ(ini_.ReadInteger("options", "big", 10), 10);
  EXPECT_EQ(ini_.ReadInteger("options", "trailing", 10), 10);
  EXPECT_EQ(ini_.ReadInteger("options", "empty", 10), 10);
  // Any nonzero integer reads as true, whatever the default.
  EXPECT_TRUE(ini_.ReadBool("options", "two", true));
  EXPECT_TRUE(ini_.ReadBool("options", "two", false));
  // The word false is not an integer, so ReadBool returns its default.
  EXPECT_TRUE(ini_.ReadBool("options", "false", true));
  EXPECT_FALSE(ini_.ReadBool("options", "false", false));
  EXPECT_FALSE(ini_.ReadBool("options", "zero", true));
  // An empty value is found text, so it wins over the string default.
  EXPECT_EQ(ini_.ReadString("font", "name", "Times New Roman"), "");
}

TEST_F(IniFileTest, WritesEachTypeAndReadsItBack) {
  // No file exists yet: the first write creates it.
  ini_.WriteInteger("options", "fonecolor", -16777201);
  ini_.WriteInteger("options", "Delay", 31);
  ini_.WriteBool("options", "manShowing", false);
  ini_.WriteBool("options", "other", true);
  ini_.WriteString("font", "name", "Times New Roman");
  // Sections appear in the order of their first write and keys in the order written. Booleans are
  // stored as 0 and 1, and every line ends in CR LF.
  EXPECT_EQ(dir_.Get(),
            "[options]\r\nfonecolor=-16777201\r\nDelay=31\r\nmanShowing=0\r\nother=1\r\n"
            "[font]\r\nname=Times New Roman\r\n");
  EXPECT_EQ(ini_.ReadInteger("options", "fonecolor", 0), -16777201);
  EXPECT_EQ(ini_.ReadInteger("options", "Delay", 10), 31);
  EXPECT_FALSE(ini_.ReadBool("options", "manShowing", true));
  EXPECT_EQ(ini_.ReadString("font", "name", ""), "Times New Roman");
}

TEST_F(IniFileTest, WriteKeepsForeignContent) {
  // LF lines, a foreign section and a trailing comment around the one key that gets edited.
  const std::string before = "; mine\n[other]\nx=1\n[options]\r\nDelay=10\r\n; end\r\n";
  dir_.Put(before);
  ini_.WriteInteger("options", "Delay", 20);
  // Only the Delay line changes; every other byte, LF breaks included, comes back as it was.
  EXPECT_EQ(dir_.Get(), "; mine\n[other]\nx=1\n[options]\r\nDelay=20\r\n; end\r\n");
}

TEST_F(IniFileTest, WriteLeavesOnlyTheFile) {
  // Two writes in a row, so a temporary file left by either one would show up.
  ini_.WriteInteger("options", "Delay", 20);
  ini_.WriteInteger("options", "Delay", 21);
  EXPECT_THAT(dir_.Names(), ElementsAre("Config.ini"));
}

TEST_F(IniFileTest, WriteKeepsPermissionBits) {
  dir_.Put("[options]\r\n");
  // A mode that differs from the usual default, so keeping it can be told apart from making a new
  // file.
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0640), 0);
  ini_.WriteInteger("options", "Delay", 20);
  struct stat info {};
  ASSERT_EQ(::stat(dir_.Path().c_str(), &info), 0);
  // The written file ends up with the old file's mode, not one taken from the umask.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, NewFileTakesModeFromUmask) {
  // 0666 & ~027 = 0640, the mode expected for a newly made file.
  const mode_t old = ::umask(027);
  ini_.WriteInteger("options", "Delay", 20);
  ::umask(old);
  struct stat info {};
  ASSERT_EQ(::stat(dir_.Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, WriteThroughSymbolicLinkKeepsTheLink) {
  // The real data lives in real.ini, and Config.ini becomes a relative link to it.
  dir_.Put("[options]\r\nDelay=10\r\n", "real.ini");
  ASSERT_EQ(::symlink("real.ini", dir_.Path().c_str()), 0);
  ini_.WriteInteger("options", "Delay", 20);
  struct stat info {};
  // lstat looks at the link itself: it must still be a link, not a regular file written over it.
  ASSERT_EQ(::lstat(dir_.Path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(dir_.Get("real.ini"), "[options]\r\nDelay=20\r\n");
}

// A killed writer's temporary file goes at the next write; a live writer's, whose lock is
// held, stays, and so do files that only look alike.
TEST_F(IniFileTest, WriteRemovesOnlyStaleTemporaryFiles) {
  // A name of the form the writer uses, eight lowercase letters or digits between ".Config.ini."
  // and ".tmp", with no lock held: this one is removed.
  dir_.Put("partial", ".Config.ini.abcdefgh.tmp");
  dir_.Put("live", ".Config.ini.livelive.tmp");
  // Only three characters where eight are needed, so it does not match the pattern and is kept.
  dir_.Put("mine", ".Config.ini.bak.tmp");
  // No leading dot, so it does not match the pattern either and is kept.
  dir_.Put("mine", "Config.ini.abcdefgh.tmp");
  const int held = ::open(dir_.Path(".Config.ini.livelive.tmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // The exclusive lock is held across the write and released only after it. This is what marks the
  // file as belonging to a live writer.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ini_.WriteInteger("options", "Delay", 20);
  ::close(held);
  EXPECT_THAT(dir_.Names(), ElementsAre(".Config.ini.bak.tmp", ".Config.ini.livelive.tmp",
                                        "Config.ini", "Config.ini.abcdefgh.tmp"));
}

TEST_F(IniFileTest, NonRegularFileReadsDefaultsWithoutBlocking) {
  // A FIFO where the file should be. Opening it for reading could wait for a writer that never
  // comes, so the test would hang if the read blocked.
  ASSERT_EQ(::mkfifo(dir_.Path().c_str(), 0644), 0);
  EXPECT_EQ(ini_.ReadInteger("options", "Delay", 10), 10);
}

// ---- Refused writes -----------------------------------------------------------------------------

// What stands where the file should be, made in the test's folder.
struct RefusalCase {
  // Used as the case's printed name and test name.
  const char* name;
  // Sets up whatever stands where the file should be. An ASSERT inside it returns only from this
  // function, not from the test.
  void (*prepare)(const IniTempDir& dir);
  // The file's path relative to the test's folder, which can include a missing subfolder.
  const char* file;
  // What ReadInteger for Delay with default 10 gives after the refused write.
  std::int32_t delayRead;
};

// Prints a refusal case by its name only.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class IniRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(IniRefusalTest, RaisesAndLeavesTheFolderAsItWas) {
  IniTempDir dir;
  GetParam().prepare(dir);
  // The folder's names and the file's bytes are recorded first, so that neither a temporary file
  // nor a partial write can go unnoticed.
  const std::set<std::string> namesBefore = dir.Names();
  const std::string bytesBefore = dir.Get();
  IniFile ini(dir.Path(GetParam().file));
  try {
    // The write must throw; reaching the next line means it did not.
    ini.WriteInteger("options", "Delay", 20);
    FAIL() << "the write was not refused";
  } catch (const Error& error) {
    // The message names the full path that was given to the IniFile.
    EXPECT_STREQ(error.what(), ("Unable to write to " + dir.Path(GetParam().file)).c_str());
  }
  // The refused write leaves no temporary file or other name behind.
  EXPECT_EQ(dir.Names(), namesBefore);
  EXPECT_EQ(dir.Get(), bytesBefore);
  // Reading is not refused: the read-only file still reads, the others read as defaults.
  EXPECT_EQ(ini.ReadInteger("options", "Delay", 10), GetParam().delayRead);
}

// Each case puts something other than a writable file at the path, or removes the folder it would
// go in.
INSTANTIATE_TEST_SUITE_P(
    Ini, IniRefusalTest,
    testing::Values(
        // The mode bits are checked even for the superuser, who could rename over the file.
        RefusalCase{"ReadOnlyFile",
                    [](const IniTempDir& dir) {
                      dir.Put("[options]\r\nDelay=15\r\n");
                      // 0444 allows no writing, so the write is refused even though the folder
                      // itself stays writable.
                      ASSERT_EQ(::chmod(dir.Path().c_str(), 0444), 0);
                    },
                    "Config.ini", 15},
        RefusalCase{"FolderInPlaceOfFile",
                    [](const IniTempDir& dir) { ASSERT_EQ(::mkdir(dir.Path().c_str(), 0755), 0); },
                    "Config.ini", 10},
        RefusalCase{"FifoInPlaceOfFile",
                    [](const IniTempDir& dir) { ASSERT_EQ(::mkfifo(dir.Path().c_str(), 0644), 0); },
                    "Config.ini", 10},
        RefusalCase{"MissingFolder", [](const IniTempDir&) {}, "missing/Config.ini", 10}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::store
