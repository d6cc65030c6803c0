// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Telling UTF-8 and UTF-16 texts from 8-bit ones: the scans against a plain reference, the
// kind across reloads, and 8-bit texts that must never pass for UTF-8.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <QString>

#include "store/text/TextStore.h"
#include "store/text/Unicode.h"
#include "support/ErrorOf.h"
#include "support/Harness.h"
#include "support/ReferenceText.h"

namespace velmora::store {
namespace {

using namespace std::string_literals;
using velmora::test::Loaded;
using velmora::test::MendedUtf8;
using velmora::test::TempFolder;

std::string Bytes(std::u8string_view text) {
  return velmora::test::Utf8Bytes(text);
}

// Bytes that are mostly pieces of UTF-8 (whole sequences of every length, their starts, stray
// continuation bytes, forms that are never well formed) and ASCII, so that well-formed runs
// long enough for the sixteen-byte steps alternate with every kind of fault.
std::string RandomUtf8ish(std::mt19937& random, std::size_t pieces) {
  static const std::vector<std::string> kPieces = {"a",
                                                   " ",
                                                   "\r\n",
                                                   Bytes(u8"ж"),
                                                   Bytes(u8"Ж"),
                                                   Bytes(u8"ё"),
                                                   Bytes(u8"—"),
                                                   Bytes(u8"€"),
                                                   Bytes(u8"\U0001F600"),
                                                   Bytes(u8"\U0010FFFF"),
                                                   Bytes(u8"\uFFFD"),
                                                   Bytes(u8"\u0800"),
                                                   "\xD0",
                                                   "\xE2\x80",
                                                   "\xF0\x9F\x98",
                                                   "\x80",
                                                   "\xBF",
                                                   "\xC0\xAF",
                                                   "\xC1\xBF",
                                                   "\xE0\x9F\xBF",
                                                   "\xED\xA0\x80",
                                                   "\xF4\x90\x80\x80",
                                                   "\xF5\x80",
                                                   "\xFF",
                                                   "\xE0\xA0",
                                                   "\xF0\x90"};
  // Three ways: any pieces; whole sequences with a rare fault; ASCII and two-byte sequences
  // only (what the fast steps take) with one fault among them.
  constexpr std::size_t kWhole = 12;   // the first pieces are whole sequences
  constexpr std::size_t kTwoByte = 6;  // of which these are ASCII or two bytes long
  std::string out;
  const unsigned way = random() % 3;
  const std::size_t fault = pieces > 0 ? random() % pieces : 0;
  for (std::size_t i = 0; i < pieces; ++i) {
    std::size_t piece = random() % kPieces.size();
    if (way == 1 && random() % 64 != 0) piece = random() % kWhole;
    if (way == 2)
      piece = i == fault ? kWhole + random() % (kPieces.size() - kWhole) : random() % kTwoByte;
    out += kPieces[piece];
  }
  return out;
}

TEST(Utf8ScanTest, ScanAndMendAgreeWithTheReference) {
  std::mt19937 random(7);
  for (int round = 0; round < 4000; ++round) {
    const std::string bytes = RandomUtf8ish(random, random() % 100);
    bool valid = false;
    const std::string mended = MendedUtf8(bytes, &valid);
    const bool multiByte = std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; });
    // Every start within a block of sixteen, so faults fall on every place of a step.
    for (std::size_t skip = 0; skip < std::min<std::size_t>(17, bytes.size() + 1); ++skip) {
      const std::string_view tail = std::string_view(bytes).substr(skip);
      bool tailValid = false;
      MendedUtf8(tail, &tailValid);
      const Utf8Scan scan = ScanUtf8(tail);
      ASSERT_EQ(scan.valid, tailValid) << "round " << round << ", from byte " << skip;
      if (scan.valid) {
        ASSERT_EQ(scan.multiByte,
                  std::any_of(tail.begin(), tail.end(), [](char c) { return c & 0x80; }));
      }
    }
    ASSERT_EQ(ScanUtf8(bytes), (Utf8Scan{valid, valid ? multiByte : true})) << "round " << round;
    ASSERT_EQ(MendUtf8(bytes), mended) << "round " << round;
  }
}

TEST(Utf8ScanTest, PrefixCountsCharactersAndNeverSplitsASequence) {
  const std::string text = Bytes(u8"aж—\U0001F600b");
  const std::size_t ends[] = {0, 1, 3, 6, 10, 11, 11};
  for (std::size_t characters = 0; characters < std::size(ends); ++characters) {
    EXPECT_EQ(Utf8Prefix(text, characters), ends[characters]) << characters << " characters";
  }
}

TEST(Utf16DecoderTest, PiecesOfAnySizeDecodeAsTheWhole) {
  std::mt19937 random(11);
  const char16_t units[] = {u'a',   u'\r',  u'\n',  u'ж',   0x20AC, 0xD83D,
                            0xDE00, 0xD800, 0xDC00, 0xDBFF, 0xFFFF, 0};
  for (int round = 0; round < 500; ++round) {
    std::string raw;
    for (std::size_t n = random() % 30; n > 0; --n) {
      const char16_t unit = units[random() % (std::size(units) - (round % 5 == 0 ? 0 : 1))];
      raw += static_cast<char>(unit >> 8);
      raw += static_cast<char>(unit & 0xFF);
    }
    if (round % 3 == 0) raw += 'x';  // an odd byte count
    const std::string expected = velmora::test::Utf16AsUtf8(raw, true);

    Utf16Decoder decoder(true);
    std::string out;
    std::vector<char> buffer(Utf16Decoder::MaxOutput(raw.size()));
    bool open = true;
    for (std::size_t at = 0; open && at < raw.size();) {
      const std::size_t piece = std::min<std::size_t>(raw.size() - at, 1 + random() % 5);
      std::size_t written = 0;
      open = decoder.Feed(raw.data() + at, piece, buffer.data(), written);
      ASSERT_LE(written, Utf16Decoder::MaxOutput(piece));
      out.append(buffer.data(), written);
      at += piece;
    }
    if (open) out.append(buffer.data(), decoder.Finish(buffer.data()));
    ASSERT_EQ(out, expected) << "round " << round;
  }
}

// A text loaded after another whose content is the same or not: the kind and the version
// after the second load, and that a third load of the same file changes nothing.
struct KindChange {
  const char* name;
  std::string first;
  std::string second;
  TextKind kind;
  bool changed;
};

void PrintTo(const KindChange& c, std::ostream* out) {
  *out << c.name;
}

class TextKindReloadTest : public testing::TestWithParam<KindChange> {};

TEST_P(TextKindReloadTest, KindFollowsEachLoad) {
  const KindChange& c = GetParam();
  const TempFolder folder;
  TextStore store;
  store.LoadFromFile(folder.Write("first.txt", c.first));
  const std::uint64_t version = store.Version();
  const std::string path = folder.Write("second.txt", c.second);
  store.LoadFromFile(path);
  EXPECT_EQ(store.Kind(), c.kind);
  EXPECT_EQ(store.Version(), c.changed ? version + 1 : version);
  EXPECT_EQ(store.Text(), Loaded(c.second).content);
  store.LoadFromFile(path);
  EXPECT_EQ(store.Version(), c.changed ? version + 1 : version) << "the same file again";
}

INSTANTIATE_TEST_SUITE_P(
    TextStore, TextKindReloadTest,
    testing::Values(KindChange{"Utf8GainsAMark", Bytes(u8"ёж"), "\xEF\xBB\xBF" + Bytes(u8"ёж"),
                               TextKind::kUtf8, false},
                    KindChange{"Utf8LosesItsMark", "\xEF\xBB\xBF" + Bytes(u8"ёж\r\n"),
                               Bytes(u8"ёж\n"), TextKind::kUtf8, false},
                    KindChange{"AsciiGainsAMark", "abc",
                               "\xEF\xBB\xBF"
                               "abc",
                               TextKind::kUtf8, true},
                    KindChange{"AsciiLosesItsMark",
                               "\xEF\xBB\xBF"
                               "abc",
                               "abc", TextKind::kEightBit, true},
                    KindChange{"Utf16ToUtf8", "\xFF\xFE\x51\x04\x36\x04\n\0"s, Bytes(u8"ёж\r\n"),
                               TextKind::kUtf8, false},
                    KindChange{"Utf16ChangesOrder", "\xFF\xFE\x36\x04"s, "\xFE\xFF\x04\x36"s,
                               TextKind::kUtf8, false},
                    KindChange{"AsciiToUtf16", "ab", "\xFE\xFF\0a\0b"s, TextKind::kUtf8, true},
                    KindChange{"EightBitGainsAMark", "\xe6\xe5", "\xEF\xBB\xBF\xe6\xe5",
                               TextKind::kUtf8, true},
                    KindChange{"MendedTextUnchanged",
                               "\xEF\xBB\xBF"
                               "a\xFFz",
                               "\xEF\xBB\xBF"
                               "a\xFFz",
                               TextKind::kUtf8, false},
                    KindChange{"MendedTextWrittenMended",
                               "\xEF\xBB\xBF"
                               "a\xFFz",
                               "\xEF\xBB\xBF"
                               "a\xEF\xBF\xBDz",
                               TextKind::kUtf8, false},
                    KindChange{"Utf8TurnsEightBitAtTheEnd", Bytes(u8"ёж"), Bytes(u8"ёж") + "\xe6",
                               TextKind::kEightBit, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Large texts are compared through a mapping: the mark is looked for there as well.
// A text changed after a start it shares with the content: the kind follows from the whole
// new text, wherever its non-ASCII bytes lie and wherever the change falls within a sequence.
// Each case runs on a short text, which is read, and behind enough ASCII lines to be compared
// and built through the mapping.
struct ChangedKindCase {
  const char* name;
  std::string before;
  std::string after;
  TextKind kind;
};

void PrintTo(const ChangedKindCase& c, std::ostream* out) {
  *out << c.name;
}

class TextKindChangeTest : public testing::TestWithParam<ChangedKindCase> {};

TEST_P(TextKindChangeTest, KindOfTheChangedTextIsThatOfItsNewBytes) {
  const ChangedKindCase& c = GetParam();
  std::string padding;
  while (padding.size() < TextStore::kMapThreshold) padding += "plain ASCII line\r\n";
  for (const std::string& start : {std::string(), padding}) {
    const TempFolder folder;
    TextStore store;
    store.LoadFromFile(folder.Write("text.txt", start + c.before));
    const std::string path = folder.Write("text.txt", start + c.after);
    store.LoadFromFile(path);
    EXPECT_EQ(store.Kind(), c.kind) << (start.empty() ? "read" : "mapped");
    EXPECT_EQ(store.Text(), Loaded(start + c.after).content);
    TextStore fresh;
    fresh.LoadFromFile(path);
    EXPECT_EQ(fresh.Kind(), c.kind) << "a fresh load of the same file";
  }
}

INSTANTIATE_TEST_SUITE_P(
    TextStore, TextKindChangeTest,
    testing::Values(ChangedKindCase{"MultiByteOnlyBeforeTheChange", Bytes(u8"ёж x\r\n"),
                                    Bytes(u8"ёж y\r\n"), TextKind::kUtf8},
                    ChangedKindCase{"MultiByteAddedByTheChange", "a x\r\n", Bytes(u8"a ёж\r\n"),
                                    TextKind::kUtf8},
                    ChangedKindCase{"MultiByteRemovedByTheChange", Bytes(u8"a x ёж\r\n"),
                                    "a y a\r\n", TextKind::kEightBit},
                    ChangedKindCase{"ChangeWithinASequence", Bytes(u8"a да\r\n"),
                                    Bytes(u8"a де\r\n"), TextKind::kUtf8},
                    // What tells lies before, after or across the place where they part.
                    ChangedKindCase{"ToldAfterTheChange", Bytes(u8"ж x ёж\r\n"),
                                    Bytes(u8"ж y ёж\r\n"), TextKind::kUtf8},
                    ChangedKindCase{"ToldNoMoreAfterTheChange", Bytes(u8"a ёж\r\n"),
                                    Bytes(u8"a ёx\r\n"), TextKind::kEightBit},
                    ChangedKindCase{"ToldByANeighbourTheChangeBrings", Bytes(u8"x « y\r\n"),
                                    Bytes(u8"x «y\r\n"), TextKind::kUtf8},
                    ChangedKindCase{"ToldByANeighbourTheChangeTakes", Bytes(u8"x «y\r\n"),
                                    Bytes(u8"x « y\r\n"), TextKind::kEightBit},
                    ChangedKindCase{"SequenceBrokenByTheChange", Bytes(u8"ж д\r\n"),
                                    Bytes(u8"ж ") + "\xD0" + "A\r\n", TextKind::kEightBit},
                    ChangedKindCase{"EightBitStaysEightBit", "\xe6 x\r\n", "\xe6 y\r\n",
                                    TextKind::kEightBit}),
    [](const auto& info) { return info.param.name; });

// The bytes of `text` in Windows-1251, for the letters and marks the cases below use.
std::string Cp1251(std::u8string_view text) {
  static const std::map<char32_t, unsigned char> kMarks = {
      {U'Ё', 0xA8}, {U'ё', 0xB8}, {U'Є', 0xAA}, {U'є', 0xBA}, {U'І', 0xB2}, {U'і', 0xB3},
      {U'Ї', 0xAF}, {U'ї', 0xBF}, {U'Ґ', 0xA5}, {U'ґ', 0xB4}, {U'Ў', 0xA1}, {U'ў', 0xA2},
      {U'«', 0xAB}, {U'»', 0xBB}, {U'—', 0x97}, {U'–', 0x96}, {U'…', 0x85}, {U'„', 0x84},
      {U'“', 0x93}, {U'”', 0x94}, {U'№', 0xB9}};
  std::string out;
  const std::string bytes = Bytes(text);
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      c = c << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    }
    i += length;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c >= U'А' && c <= U'я') {
      out += static_cast<char>(0xC0 + (c - U'А'));
    } else {
      out += static_cast<char>(kMarks.at(c));
    }
  }
  return out;
}

// A short text and the kind it must be taken for.
struct ShortText {
  const char* name;
  std::string bytes;
  TextKind kind;
};

void PrintTo(const ShortText& c, std::ostream* out) {
  *out << c.name;
}

class ShortTextKindTest : public testing::TestWithParam<ShortText> {};

// Short Windows-1251 texts whose bytes are well-formed UTF-8 by accident stay 8-bit, whether
// read fresh or built behind a start shared with the text before; UTF-8 texts in the same
// scripts and others are UTF-8.
TEST_P(ShortTextKindTest, IsTakenForItsKind) {
  const ShortText& c = GetParam();
  if (c.kind == TextKind::kEightBit) {
    ASSERT_TRUE(ScanUtf8(c.bytes).valid) << "not well-formed UTF-8, so no test of telling";
  }
  const TempFolder folder;
  TextStore fresh;
  fresh.LoadFromFile(folder.Write("text.txt", c.bytes));
  EXPECT_EQ(fresh.Kind(), c.kind) << "read fresh";
  EXPECT_EQ(fresh.Line(0), c.bytes);

  std::string padding;
  while (padding.size() < TextStore::kMapThreshold) padding += "plain ASCII line\r\n";
  TextStore changed;
  changed.LoadFromFile(folder.Write("text.txt", padding + "x"));
  changed.LoadFromFile(folder.Write("text.txt", padding + c.bytes));
  EXPECT_EQ(changed.Kind(), c.kind) << "changed after a long start";
}

INSTANTIATE_TEST_SUITE_P(
    TextStore, ShortTextKindTest,
    testing::Values(
        // Russian: a capital before a mark, and the two pairs the dictionaries hold.
        ShortText{"Cp1251RussianCapitalAndQuote", Cp1251(u8"В«"), TextKind::kEightBit},
        ShortText{"Cp1251RussianQuotes", Cp1251(u8"В«Я»"), TextKind::kEightBit},
        ShortText{"Cp1251RussianDashAndEllipsis", Cp1251(u8"В— Я…"), TextKind::kEightBit},
        ShortText{"Cp1251RussianYo", Cp1251(u8"Её, СЁ?"), TextKind::kEightBit},
        // Ukrainian: capitals alternating with І, Є, Ї (Ͳ Ҳ ǲ ...), small letters before
        // two of them (a letter of CJK, Hangul or the private planes).
        ShortText{"Cp1251UkrainianNo", Cp1251(u8"НІ"), TextKind::kEightBit},
        ShortText{"Cp1251UkrainianThoseFrom", Cp1251(u8"ТІ ЗІ"), TextKind::kEightBit},
        ShortText{"Cp1251UkrainianCapitalAndSmall", Cp1251(u8"Ні, Ті, Зі!"), TextKind::kEightBit},
        ShortText{"Cp1251UkrainianShadowsGrey", Cp1251(u8"ТІНІ СІРІ"), TextKind::kEightBit},
        ShortText{"Cp1251UkrainianRepeated", Cp1251(u8"ДІДІ ТІТІ ФІФІ НІ-НІ"), TextKind::kEightBit},
        ShortText{"Cp1251UkrainianMixedScripts", Cp1251(u8"РІТІ МІНІ ГІДІ ЛЄНІНІ"),
                  TextKind::kEightBit},
        ShortText{"Cp1251UkrainianSmall", Cp1251(u8"дії, мії, Лілії"), TextKind::kEightBit},
        ShortText{"Cp1251UkrainianName", Cp1251(u8"Сєрґєї"), TextKind::kEightBit},
        // Belarusian, with Ў and Ё.
        ShortText{"Cp1251BelarusianWhether", Cp1251(u8"ЦІ? Ці"), TextKind::kEightBit},
        ShortText{"Cp1251BelarusianWords", Cp1251(u8"ЦЁЦІ ЯЎКІ Еў"), TextKind::kEightBit},
        ShortText{"Cp1251BelarusianSmall", Cp1251(u8"вёў біў"), TextKind::kEightBit},
        // Bulgarian: one-letter words before its quotes and marks.
        ShortText{"Cp1251BulgarianQuotes", Cp1251(u8"В„Я“"), TextKind::kEightBit},
        ShortText{"Cp1251BulgarianMarks", Cp1251(u8"И… Е— С„"), TextKind::kEightBit},
        // The same scripts in UTF-8.
        ShortText{"Utf8Russian", Bytes(u8"Привет, мир!"), TextKind::kUtf8},
        ShortText{"Utf8RussianShort", Bytes(u8"Да. ёж. мВт"), TextKind::kUtf8},
        ShortText{"Utf8RussianQuotesAndDash", Bytes(u8"«Война и мир» — роман"), TextKind::kUtf8},
        ShortText{"Utf8UkrainianNo", Bytes(u8"НІ"), TextKind::kUtf8},
        ShortText{"Utf8UkrainianThoseFrom", Bytes(u8"ТІ ЗІ"), TextKind::kUtf8},
        ShortText{"Utf8UkrainianWords", Bytes(u8"Ні, тінь, їжак, ґанок"), TextKind::kUtf8},
        ShortText{"Utf8Belarusian", Bytes(u8"Ці ўсё? Беларусь"), TextKind::kUtf8},
        ShortText{"Utf8Bulgarian", Bytes(u8"„Здравей“, България"), TextKind::kUtf8},
        ShortText{"Utf8Kazakh", Bytes(u8"Қазақстан"), TextKind::kUtf8},
        ShortText{"Utf8Greek", Bytes(u8"Καλημέρα κόσμε"), TextKind::kUtf8},
        ShortText{"Utf8GreekCapitals", Bytes(u8"ΝΑΙ"), TextKind::kUtf8},
        ShortText{"Utf8Chinese", Bytes(u8"中文"), TextKind::kUtf8},
        ShortText{"Utf8ChineseWithPunctuation", Bytes(u8"你好，世界"), TextKind::kUtf8},
        ShortText{"Utf8Emoji", Bytes(u8"\U0001F44D"), TextKind::kUtf8},
        ShortText{"Utf8EmojiAfterAscii", Bytes(u8"OK \U0001F642"), TextKind::kUtf8},
        ShortText{"Utf8DashInAscii", Bytes(u8"yes \u2014 no"), TextKind::kUtf8},
        ShortText{"Utf8LatinLetters", Bytes(u8"café, Ärger"), TextKind::kUtf8},
        ShortText{"Utf8SignsBesideAscii", Bytes(u8"10°C «Hello»"), TextKind::kUtf8}),
    [](const auto& info) { return std::string(info.param.name); });

// FindUtf8Sign written the plain way: every character decoded, then weighed in turn from the
// first that starts at `from` or later.
std::size_t ReferenceSign(const std::string& text, std::size_t from) {
  std::vector<char32_t> characters;
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    while (i + length < text.size() && IsContinuationByte(text[i + length])) ++length;
    characters.push_back(QString::fromUtf8(text.data() + i, qsizetype(length)).toStdU32String()[0]);
    i += length;
    ends.push_back(i);
  }
  for (std::size_t k = 0; k < characters.size(); ++k) {
    if ((k == 0 ? 0 : ends[k - 1]) < from) continue;
    const char32_t before = k > 0 ? characters[k - 1] : 0;
    const char32_t after = k + 1 < characters.size() ? characters[k + 1] : 0;
    if (TellsUtf8(before, characters[k], after)) return ends[std::min(k + 1, ends.size() - 1)];
  }
  return kNoUtf8Sign;
}

// Texts of pieces that tell and that do not, with runs of ASCII long enough to be passed in
// blocks, searched from their start and from a later character.
TEST(TextKindTest, FindUtf8SignAgreesWithTheReference) {
  std::mt19937 random(17);
  const std::vector<std::string> pieces = {
      " ",           "ab",         "1",          Cp1251(u8"НІ"),    Cp1251(u8"В«"),
      Bytes(u8"ж"),  Bytes(u8"ё"), Bytes(u8"«"), Bytes(u8"é"),      Bytes(u8"Ҳ"),
      Bytes(u8"中"), Bytes(u8"—"), Bytes(u8"α"), Bytes(u8"\u0301"), std::string(70, 'a')};
  int told = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (std::size_t n = random() % 12; n > 0; --n) text += pieces[random() % pieces.size()];
    ASSERT_TRUE(ScanUtf8(text).valid);
    ASSERT_EQ(FindUtf8Sign(text), ReferenceSign(text, 0)) << "round " << round;
    ASSERT_EQ(FindUtf8Sign(text) != kNoUtf8Sign, velmora::test::TellsItsUtf8(text));
    told += FindUtf8Sign(text) != kNoUtf8Sign ? 1 : 0;
    std::size_t from = random() % (text.size() + 1);
    while (from < text.size() && IsContinuationByte(text[from])) ++from;
    ASSERT_EQ(FindUtf8Sign(text, from), ReferenceSign(text, from))
        << "round " << round << ", from " << from;
  }
  EXPECT_GT(told, 1000);
  EXPECT_LT(told, 2900);
}

TEST(TextKindTest, ALargeTextGainingOrLosingItsMarkIsSeen) {
  std::string text;
  while (text.size() < TextStore::kMapThreshold) text += "plain ascii line\r\n";
  const TempFolder folder;
  TextStore store;
  const std::string path = folder.Write("text.txt", text);
  store.LoadFromFile(path);
  store.LoadFromFile(path);
  ASSERT_EQ(store.Kind(), TextKind::kEightBit);
  const char* const data = store.Text().data();

  store.LoadFromFile(folder.Write("text.txt", "\xEF\xBB\xBF" + text));
  EXPECT_EQ(store.Kind(), TextKind::kUtf8);
  EXPECT_EQ(store.Text().data(), data) << "the content is kept; only its kind changed";
  store.LoadFromFile(folder.Write("text.txt", text));
  EXPECT_EQ(store.Kind(), TextKind::kEightBit);
  EXPECT_EQ(store.Text().data(), data);
  EXPECT_EQ(store.Version(), 3u);
}

TEST(TextKindTest, SetTextKeepsTheKind) {
  const TempFolder folder;
  TextStore store;
  store.LoadFromFile(folder.Write("text.txt", Bytes(u8"ёж")));
  store.SetText("abc");
  EXPECT_EQ(store.Kind(), TextKind::kUtf8);
  store.LoadFromFile(folder.Write("text.txt", "\xe6"));
  store.SetText(Bytes(u8"ёж"));
  EXPECT_EQ(store.Kind(), TextKind::kEightBit);
  // The text set was scanned all the same: loading the same bytes keeps the content, and
  // tells them as UTF-8 from that scan.
  const std::uint64_t version = store.Version();
  store.LoadFromFile(folder.Write("text.txt", Bytes(u8"ёж")));
  EXPECT_EQ(store.Kind(), TextKind::kUtf8);
  EXPECT_EQ(store.Version(), version + 1);  // the kind changed, the content did not
}

TEST(TextKindTest, AMendedTextBeyondTheCapacityIsRefused) {
  const TempFolder folder;
  TextStore store(16);
  store.SetText("keep");
  // Ten bytes fit, but each becomes three once mended.
  const std::string path = folder.Write("text.txt", "\xEF\xBB\xBF" + std::string(10, '\xFF'));
  EXPECT_EQ(velmora::test::ErrorOf([&] { store.LoadFromFile(path); }),
            "Text exceeds memo capacity");
  EXPECT_EQ(store.Text(), "keep");
  EXPECT_EQ(store.Kind(), TextKind::kEightBit);
}

// Mixed texts of every kind, each over several reads, then the same reloaded with other
// breaks, then changed.
TEST(TextKindTest, RandomTextsOfEveryKindMatchTheReference) {
  std::mt19937 random(5);
  const TempFolder folder;
  TextStore store;
  for (int round = 0; round < 12; ++round) {
    std::string raw;
    while (raw.size() < TextStore::kReadChunk + 4096) raw += RandomUtf8ish(random, 64) + "\n";
    switch (round % 4) {
      case 1:
        raw.insert(0, "\xEF\xBB\xBF");
        break;
      case 2:
      case 3: {
        // Bytes as code units, pairs of surrogates among them.
        std::u16string units;
        for (const char c : raw) {
          const auto byte = static_cast<unsigned char>(c);
          units += byte >= 0xF0   ? char16_t{0xD83D}
                   : byte == 0xBF ? char16_t{0xDE00}
                                  : char16_t{byte};
        }
        raw = velmora::test::Utf16WithMark(units, round % 4 == 3);
        break;
      }
      default:
        break;
    }
    const velmora::test::LoadedText expected = Loaded(raw);
    store.LoadFromFile(folder.Write("text.txt", raw));
    ASSERT_EQ(store.Text(), expected.content) << "round " << round;
    ASSERT_EQ(store.Kind(), expected.utf8 ? TextKind::kUtf8 : TextKind::kEightBit)
        << "round " << round;
    const std::uint64_t version = store.Version();
    store.LoadFromFile(folder.Write("text.txt", raw));
    ASSERT_EQ(store.Version(), version) << "round " << round;
  }
}

// A new text is scanned as UTF-8 a piece at a time as it is built: whichever byte of a
// sequence the end of a piece falls on, the kind is that of the whole text, be it read fresh
// or built on the mapping of a text it shares a start with; and a sequence cut short at the
// very end still tells an 8-bit text.
TEST(TextKindTest, SequencesAcrossTheEndsOfPiecesScanAsTheWhole) {
  const std::string letters = Bytes(u8"ж中\U0001F600 ");  // 2, 3 and 4 bytes, and a space
  const TempFolder folder;
  for (std::size_t shift = 0; shift < letters.size(); ++shift) {
    std::string text(shift, 'a');
    while (text.size() < TextStore::kMapThreshold + TextStore::kReadChunk) {
      for (int i = 0; i < 6; ++i) text += letters;
      text += "\r\n";
    }
    for (const bool cutShort : {false, true}) {
      const std::string written = cutShort ? text + "\xE4\xB8" : text;
      const TextKind kind = cutShort ? TextKind::kEightBit : TextKind::kUtf8;
      TextStore fresh;
      fresh.LoadFromFile(folder.Write("text.txt", written));
      EXPECT_EQ(fresh.Kind(), kind) << "fresh, shift " << shift << ", cut short " << cutShort;
      // The same text changed early on, then back: each load is built on the mapping.
      std::string changed = written;
      changed[shift + 9] = 'b';  // the first space
      fresh.LoadFromFile(folder.Write("text.txt", changed));
      fresh.LoadFromFile(folder.Write("text.txt", written));
      EXPECT_EQ(fresh.Kind(), kind) << "rebuilt, shift " << shift << ", cut short " << cutShort;
      EXPECT_EQ(fresh.Text(), Loaded(written).content);
    }
  }
}

// Names of the shipped texts written in UTF-8; every other one is Windows-1251.
const char* const kUtf8Samples[] = {"Сад.txt"};

TEST(TextKindTest, ShippedSamplesAreOfTheirKind) {
  const TempFolder folder;
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VELMORA_SOURCE_DIR "/To_read")) {
    const std::string name = entry.path().filename().string();
    const bool utf8 = std::count(std::begin(kUtf8Samples), std::end(kUtf8Samples), name) > 0;
    TextStore store;
    store.LoadFromFile(entry.path().string());
    EXPECT_EQ(store.Kind(), utf8 ? TextKind::kUtf8 : TextKind::kEightBit) << name;
    EXPECT_GT(store.Count(), 0) << name;
    ++seen;
  }
  EXPECT_GE(seen, 4);
}

// A text holding every byte value of the code page is never UTF-8, in whatever order: bytes
// like 0xC0 and 0xFF occur in no UTF-8 text. Only a text that begins with a byte-order mark is
// taken for what the mark says. The zero byte would end the text, so it is left out.
TEST(TextKindTest, EveryByteValueInAnyOrderIsEightBit) {
  std::vector<char> bytes(255);
  std::iota(bytes.begin(), bytes.end(), char{1});
  std::mt19937 random(13);
  const TempFolder folder;
  TextStore store;
  for (int round = 0; round < 300; ++round) {
    std::shuffle(bytes.begin(), bytes.end(), random);
    const std::string text(bytes.begin(), bytes.end());
    store.LoadFromFile(folder.Write("text.txt", text));
    const bool marked = text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") ||
                        text.starts_with("\xFE\xFF");
    ASSERT_EQ(store.Kind(), marked ? TextKind::kUtf8 : TextKind::kEightBit) << "round " << round;
  }
}

}  // namespace
}  // namespace velmora::store
