// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Each table of the text store's byte scans against the scans written the obvious way, on
// random bytes rich in CRs, LFs and high bytes, at every length up to a few blocks and from
// starts of every alignment; and the table the store runs is the one the run asks for.

#include "store/text/ByteKernels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/ReferenceText.h"

namespace velmora::store {
namespace {

constexpr int kRounds = 3000;

// Random bytes, one in four a CR or an LF, one in four a high byte, some zero bytes and ASCII.
std::string RandomBytes(std::mt19937& random, std::size_t n) {
  static constexpr char kPick[] = {'\r',   '\n', '\r', '\n', '\x80', '\xbf', '\xd0', '\xe2',
                                   '\xff', '\0', 'a',  ' ',  'x',    'Z',    '1',    '\t'};
  std::string bytes(n, '\0');
  for (char& b : bytes) {
    b = random() % 4 == 0 ? static_cast<char>(random()) : kPick[random() % sizeof kPick];
  }
  return bytes;
}

// Bytes placed at a random offset into a buffer that ends where they do, so that the scans
// meet every alignment and every tail, and a read past the end is one past the allocation.
struct Input {
  std::vector<char> buffer;
  std::size_t offset = 0;
  std::size_t size = 0;
  const char* data() const { return buffer.data() + offset; }
  std::string_view view() const { return {data(), size}; }
};

Input Placed(std::string_view bytes, std::mt19937& random) {
  Input in;
  in.offset = random() % 64;
  in.size = bytes.size();
  in.buffer.assign(in.offset, '\x55');
  in.buffer.insert(in.buffer.end(), bytes.begin(), bytes.end());
  return in;
}

// A length from 0 to 200.
Input RandomInput(std::mt19937& random) {
  return Placed(RandomBytes(random, random() % 201), random);
}

// Random normal text: no zero byte, and every CR followed by an LF and every LF preceded by one.
std::string NormalText(std::mt19937& random, std::size_t n) {
  std::string text;
  while (text.size() < n) {
    const unsigned pick = random() % 8;
    if (pick == 0) {
      text += "\r\n";
    } else if (pick == 1) {
      text += static_cast<char>(0x80 + random() % 0x80);
    } else {
      text += static_cast<char>('a' + random() % 26);
    }
  }
  return text;
}

class ByteKernelsTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    kernels_ = GetParam() ? Avx2Kernels() : &PlainKernels();
    if (kernels_ == nullptr) GTEST_SKIP() << "the processor has no AVX2";
  }
  const ByteKernels& K() const { return *kernels_; }

  std::mt19937 random_{20261217};

 private:
  const ByteKernels* kernels_ = nullptr;
};

TEST_P(ByteKernelsTest, FindSpecialFindsTheFirstBreakOrZero) {
  for (int round = 0; round < kRounds; ++round) {
    const Input in = RandomInput(random_);
    const std::size_t expected = in.view().find_first_of(std::string_view("\r\n\0", 3));
    ASSERT_EQ(K().findSpecial(in.data(), in.size),
              expected == std::string_view::npos ? in.size : expected)
        << "round " << round;
  }
}

TEST_P(ByteKernelsTest, CommonPrefixEndsAtTheFirstDifference) {
  for (int round = 0; round < kRounds; ++round) {
    const Input a = RandomInput(random_);
    std::string other(a.view());
    if (!other.empty() && random_() % 4 != 0) {
      char& byte = other[random_() % other.size()];
      byte = static_cast<char>(static_cast<unsigned char>(byte) ^ (1U << (random_() % 8)));
    }
    const Input b = Placed(other, random_);
    std::size_t expected = 0;
    while (expected < a.size && a.data()[expected] == b.data()[expected]) ++expected;
    ASSERT_EQ(K().commonPrefix(a.data(), b.data(), a.size), expected) << "round " << round;
  }
}

TEST_P(ByteKernelsTest, PassLoneLineFeedBlocksPassesExactlyTheBlocksThatMatch) {
  for (int round = 0; round < kRounds; ++round) {
    // The content, and a file of it whose breaks are mostly lone LFs, with now and then a byte
    // changed; the file is looked at from a break of the content on, or from one byte off it.
    const std::string content = NormalText(random_, random_() % 260);
    std::string raw;
    std::vector<std::size_t> at;  // the content offset of each byte of raw
    for (std::size_t i = 0; i < content.size(); ++i) {
      if (content[i] == '\r' && random_() % 5 != 0) continue;  // its LF stands alone
      at.push_back(i);
      raw += content[i];
    }
    if (!raw.empty() && random_() % 3 == 0)
      raw[random_() % raw.size()] = RandomBytes(random_, 1)[0];
    const std::size_t first = raw.empty() ? 0 : random_() % (raw.size() / 2 + 1);
    const std::size_t from = first < at.size() ? at[first] + (random_() % 8 == 0 ? 1 : 0) : 0;
    const Input file = Placed(raw, random_);
    const Input text = Placed(content, random_);

    std::size_t wantK = first;
    std::size_t wantM = std::min(from, content.size());
    while (wantK + 64 <= raw.size()) {
      std::size_t feeds = 0;
      for (std::size_t i = 0; i < 64; ++i) feeds += raw[wantK + i] == '\n' ? 1 : 0;
      if (content.size() - wantM < 66 + feeds) break;
      bool same = true;
      for (std::size_t i = 0, j = 0; i < 64 && same; ++i) {
        const char b = raw[wantK + i];
        same = content[wantM + i + j] == (b == '\n' ? '\r' : b);
        if (b == '\n') ++j;
      }
      if (!same) break;
      wantK += 64;
      wantM += 64 + feeds;
    }
    std::size_t k = first;
    std::size_t m = std::min(from, content.size());
    K().passLoneLineFeedBlocks(file.data(), file.size, k, text.data(), text.size, m);
    ASSERT_EQ(k, wantK) << "round " << round;
    ASSERT_EQ(m, wantM) << "round " << round;
  }
}

TEST_P(ByteKernelsTest, IndexNormalBlocksIndexesExactlyTheNormalBlocks) {
  for (int round = 0; round < kRounds; ++round) {
    std::string bytes = NormalText(random_, random_() % 201);
    if (!bytes.empty() && random_() % 2 == 0)
      bytes[random_() % bytes.size()] = RandomBytes(random_, 1)[0];
    const Input in = Placed(bytes, random_);
    const std::size_t from = random_() % 8;
    const std::size_t base = random_() % 1000;

    std::vector<std::uint32_t> want{7};
    std::size_t wantK = from;
    for (; wantK + 64 <= bytes.size(); wantK += 64) {
      const std::string_view block = std::string_view(bytes).substr(wantK, 64);
      bool normal = true;
      for (std::size_t i = 0; i < 64; ++i) {
        if (block[i] == '\0' || (block[i] == '\r' && (i == 63 || block[i + 1] != '\n')) ||
            (block[i] == '\n' && (i == 0 || block[i - 1] != '\r')))
          normal = false;
      }
      if (!normal) break;
      for (std::size_t i = 0; i < 64; ++i) {
        if (block[i] == '\n') want.push_back(static_cast<std::uint32_t>(base + wantK + i + 1));
      }
    }
    std::vector<std::uint32_t> starts{7};
    ASSERT_EQ(K().indexNormalBlocks(in.data(), in.size, from, base, starts), wantK)
        << "round " << round;
    ASSERT_EQ(starts, want) << "round " << round;
  }
}

TEST_P(ByteKernelsTest, CountBreaksCountsReturnsFeedsAndPairs) {
  for (int round = 0; round < kRounds; ++round) {
    const Input in = RandomInput(random_);
    BreakCounts want;
    want.lastCR = random_() % 2 == 0;
    BreakCounts counts = want;
    for (const char b : in.view()) {
      want.returns += b == '\r' ? 1 : 0;
      want.feeds += b == '\n' ? 1 : 0;
      want.pairs += b == '\n' && want.lastCR ? 1 : 0;
      want.lastCR = b == '\r';
    }
    K().countBreaks(in.data(), in.size, counts);
    ASSERT_EQ(counts.returns, want.returns) << "round " << round;
    ASSERT_EQ(counts.feeds, want.feeds) << "round " << round;
    ASSERT_EQ(counts.pairs, want.pairs) << "round " << round;
    ASSERT_EQ(counts.lastCR, want.lastCR) << "round " << round;
  }
}

TEST_P(ByteKernelsTest, LineFeedsAreCountedAndIndexed) {
  for (int round = 0; round < kRounds; ++round) {
    // Now and then longer than the 255 blocks the AVX2 count sums at a time.
    const Input in = round % 100 == 0
                         ? Placed(RandomBytes(random_, 9000 + random_() % 300), random_)
                         : RandomInput(random_);
    std::vector<std::uint32_t> want;
    for (std::size_t i = 0; i < in.size; ++i) {
      if (in.data()[i] == '\n') want.push_back(static_cast<std::uint32_t>(i + 1));
    }
    ASSERT_EQ(K().countLineFeeds(in.data(), in.size), want.size()) << "round " << round;
    std::vector<std::uint32_t> starts(in.size + 1, 0);
    const std::uint32_t* end = K().writeLineStarts(in.data(), in.size, starts.data());
    starts.resize(static_cast<std::size_t>(end - starts.data()));
    ASSERT_EQ(starts, want) << "round " << round;
  }
}

TEST_P(ByteKernelsTest, ScanUtf8AgreesWithTheReference) {
  // Bytes that break a sequence, each before a continuation byte: a lone continuation, the
  // overlong leads C0 and C1, the leads whose second byte is bounded, leads of no sequence.
  static constexpr char kStray[] = {'\x80', '\xbf', '\xc0', '\xc1', '\xe0', '\xed',
                                    '\xf0', '\xf4', '\xf5', '\xff', '\xd0', '\xe2'};
  for (int round = 0; round < kRounds; ++round) {
    // Mostly well-formed text, now and then with a stray byte: in half the rounds of ASCII and
    // two-byte letters alone, which the scan passes a step at a time, in the others with
    // sequences of three and four bytes too.
    const bool wide = round % 4 >= 2;
    std::string bytes;
    const std::size_t n = random_() % 201;
    while (bytes.size() < n) {
      const unsigned pick = random_() % 16;
      if (pick < 6) {
        bytes += static_cast<char>('a' + random_() % 26);
      } else if (pick < 13 || (pick < 15 && !wide)) {
        bytes += velmora::test::EncodedUtf8(0x410 + random_() % 0x40);
      } else if (pick < 15) {
        bytes += velmora::test::EncodedUtf8(random_() % 2 == 0 ? 0x2014 : 0x1F600);
      } else {
        bytes += kStray[random_() % sizeof kStray];
        bytes += static_cast<char>(0x80 + random_() % 0x40);
      }
    }
    if (round % 2 == 0) bytes.resize(n);  // cut anywhere, even within a sequence
    const Input in = Placed(bytes, random_);
    bool valid = false;
    velmora::test::MendedUtf8(bytes, &valid);
    bool multiByte = false;
    for (const char b : bytes) multiByte = multiByte || (static_cast<unsigned char>(b) & 0x80) != 0;
    const Utf8Scan scan = K().scanUtf8(reinterpret_cast<const unsigned char*>(in.data()), in.size);
    ASSERT_EQ(scan.valid, valid) << "round " << round;
    if (valid) {
      ASSERT_EQ(scan.multiByte, multiByte) << "round " << round;
    }
  }
}

TEST_P(ByteKernelsTest, SkipAsciiStopsAtTheFirstHighByte) {
  for (int round = 0; round < kRounds; ++round) {
    std::string bytes(random_() % 201, 'a');
    for (char& b : bytes) b = static_cast<char>(random_() % 0x80);
    if (!bytes.empty() && random_() % 4 != 0) bytes[random_() % bytes.size()] = '\x80';
    const Input in = Placed(bytes, random_);
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t from = random_() % (in.size + 1);
    std::size_t expected = from;
    while (expected < in.size && p[expected] < 0x80) ++expected;
    ASSERT_EQ(K().skipAscii(p, from, in.size), expected) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(ByteKernels, ByteKernelsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Avx2" : "Plain";
                         });

// The store runs the table the run asks for: VELMORA_KERNELS=plain (the second run of the text
// suites), or else the best the processor has.
TEST(ByteKernelsChoiceTest, TheStoreRunsTheTableAsked) {
  const char* asked = std::getenv("VELMORA_KERNELS");
  if (asked != nullptr && std::string_view(asked) == "plain") {
    EXPECT_EQ(&Kernels(), &PlainKernels());
  } else {
    EXPECT_EQ(&Kernels(), Avx2Kernels() != nullptr ? Avx2Kernels() : &PlainKernels());
  }
}

}  // namespace
}  // namespace velmora::store
