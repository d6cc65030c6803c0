// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the text store's loader: any bytes, loaded into a store that may already hold text.
//
// Input: a control byte, two parameter bytes, then the bytes of the file. The control byte
// picks what the store holds before the load (bits 0-1: a text of its own, the file's text cut
// short, the file's text with one byte changed, or nothing), whether the file is led by filler
// so that its bytes straddle the loader's read-chunk boundary (bit 2; after a UTF-8 mark, and
// not for UTF-16), whether the store's capacity is the parameter instead of the default (bit
// 3), and whether the file is written as UTF-16 with its mark, one code unit a byte of the
// input and the high bytes of the units taken from the parameter (bits 4-5: as it is, little-
// or big-endian). After each load the store must hold exactly the kind and content that a
// plain decoding and normalisation give, or, where the load failed or found nothing new,
// exactly what it held before; a UTF-8 content must be well formed; and its lines must agree
// with its content.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "FuzzSupport.h"
#include "store/Error.h"
#include "store/text/TextStore.h"
#include "support/ReferenceText.h"

namespace {

using velmora::fuzz::Fail;
using velmora::fuzz::Require;
using velmora::store::TextKind;
using velmora::store::TextStore;
using velmora::test::Loaded;
using velmora::test::LoadedText;

// The bytes of the first 4096 characters of a line: bytes of an 8-bit text, whole sequences
// (counted by their first bytes) of a UTF-8 one.
std::size_t CutLength(std::string_view line, TextKind kind) {
  if (kind == TextKind::kEightBit) return std::min(line.size(), TextStore::kMaxLineLength);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
    if (++characters > TextStore::kMaxLineLength) return i;
  }
  return line.size();
}

// The content's own rules, and Count and Line checked against the content. The scans go by
// memchr, which is not instrumented: a byte-by-byte loop here would cost more than the load.
void CheckStore(const TextStore& store) {
  const std::string& text = store.Text();
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  Require(std::memchr(begin, '\0', text.size()) == nullptr, "a zero byte in the content");
  for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\r', end - p)));) {
    Require(++p < end && *p == '\n', "a lone CR in the content");
  }
  int lines = 0;
  for (const char* start = begin; start < end; ++lines) {
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', end - start));
    Require(lf == nullptr || (lf > begin && lf[-1] == '\r'), "a lone LF in the content");
    const char* stop = lf ? lf - 1 : end;
    const std::string_view line(start, static_cast<std::size_t>(stop - start));
    const std::string_view given = store.Line(lines);
    Require(given == line.substr(0, CutLength(line, store.Kind())), "Line(i) is not line i");
    start = lf ? lf + 1 : end;
  }
  // The loop counts every line that has at least one byte or a break after it, which leaves out
  // exactly the empty last line.
  Require(store.Count() == lines, "Count() disagrees with the content");
  Require(store.Line(store.Count()).empty(), "Line(Count()) is not empty");
  Require(store.Line(-1).empty(), "Line(-1) is not empty");
  if (store.Kind() == TextKind::kUtf8 && text.size() <= 65536) {
    bool valid = false;
    velmora::test::MendedUtf8(text, &valid);
    Require(valid, "a UTF-8 content that is not well formed");
  }
}

TextKind KindOf(const LoadedText& text) {
  return text.utf8 ? TextKind::kUtf8 : TextKind::kEightBit;
}

// Loads the file and checks the store against what the load should have done.
void LoadAndCheck(TextStore& store, const std::string& path, const LoadedText& expected) {
  const std::string before = store.Text();
  const TextKind kindBefore = store.Kind();
  const std::uint64_t version = store.Version();
  const bool same = expected.content == before && KindOf(expected) == kindBefore;
  try {
    store.LoadFromFile(path);
  } catch (const velmora::Error& error) {
    Require(std::string_view(error.what()) == "Text exceeds memo capacity",
            "a load failed with an unexpected message");
    Require(!same && expected.content.size() > store.Capacity(),
            "a load failed that fits the capacity");
    Require(store.Text() == before && store.Kind() == kindBefore && store.Version() == version,
            "a failed load changed the store");
    return;
  }
  Require(expected.content.size() <= store.Capacity() || expected.content == before,
          "a text beyond the capacity was taken");
  Require(store.Text() == expected.content, "the content is not the decoded, normalised file");
  Require(store.Kind() == KindOf(expected), "the kind is not the file's");
  Require(store.Version() == version + (same ? 0 : 1),
          "Version did not tell whether the content changed");
  CheckStore(store);
}

// The input's bytes as UTF-16 code units after the mark: each byte the low half of a unit,
// the high halves taken in turn from the two parameter bytes (0xD8 to 0xDF give surrogates).
std::string AsUtf16(const std::string& bytes, bool bigEndian, std::size_t param) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char high = static_cast<char>(param >> (8 * (i % 2)));
    const char low = bytes[i];
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static velmora::fuzz::MemFile file;
  if (size < 3) return -1;  // not worth keeping in the corpus
  const unsigned control = data[0];
  const std::size_t param = std::size_t{data[1]} | std::size_t{data[2]} << 8;
  std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  if ((control & 0x30) != 0) bytes = AsUtf16(bytes, (control & 0x30) == 0x20, param);

  LoadedText loaded = Loaded(bytes);
  std::string& expected = loaded.content;
  // The filler goes after a UTF-8 mark, and in no UTF-16 text.
  const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  const std::size_t mark = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  // Where the content held before the load ends or differs from the file's: the parameter, or,
  // with filler, the high byte of the parameter as a place around the chunk boundary.
  std::size_t at = param;
  if ((control & 4) && !utf16) {
    // LF breaks, so that the filler itself is rewritten while it is compared or built. It holds
    // neither CR nor zero bytes, so it normalises on its own; both forms are made once.
    constexpr std::size_t kFillerLine = 1024;  // bytes with the LF
    static const auto [filler, normalisedFiller] = [] {
      const std::string line = std::string(kFillerLine - 1, 'f');
      std::string raw;
      std::string normal;
      while (raw.size() < TextStore::kReadChunk) {
        raw += line + "\n";
        normal += line + "\r\n";
      }
      return std::pair(raw, normal);
    }();
    const std::size_t length = TextStore::kReadChunk - 1 - (param & 0xFF);
    const std::size_t normalLength = length + length / kFillerLine;
    bytes.insert(mark, filler, 0, length);
    expected.insert(0, normalisedFiller, 0, normalLength);
    at = normalLength - 128 + (param >> 8);
    // What tells a UTF-8 text may be a sign beside the filler's last letter.
    loaded.utf8 = Loaded(bytes).utf8;
  }
  file.Write(bytes);

  TextStore store((control & 8) ? param : TextStore::kDefaultCapacity);
  try {
    switch (control & 3) {
      case 0:
        store.SetText("Earlier text\r\n\r\nwith three lines");
        break;
      case 1:
        store.SetText(expected.substr(0, at));
        break;
      case 2:
        if (!expected.empty()) {
          std::string changed = expected;
          changed[at % changed.size()] ^= 0x20;
          store.SetText(changed);
        }
        break;
      default:
        break;  // a fresh store
    }
  } catch (const velmora::Error&) {
    Require(store.Text().empty() && store.Version() == 0, "a failed SetText changed the store");
  }
  CheckStore(store);

  // The second load of the same bytes must find nothing new, the first having taken them.
  LoadAndCheck(store, file.Path(), loaded);
  LoadAndCheck(store, file.Path(), loaded);
  return 0;
}
