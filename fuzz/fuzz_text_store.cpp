// Fuzzes the text store's loader: any bytes, loaded into a store that may already hold text.
//
// Input: a control byte, two parameter bytes, then the bytes of the file. The control byte
// picks what the store holds before the load (bits 0-1: a text of its own, the file's text cut
// short, the file's text with one byte changed, or nothing), whether the file is led by filler
// so that its bytes straddle the loader's read-chunk boundary (bit 2), and whether the store's
// capacity is the parameter instead of the default (bit 3). After each load the store must
// hold exactly what a plain normalisation gives, or, where the load failed or found nothing
// new, exactly what it held before; and its lines must agree with its content.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "FuzzSupport.h"
#include "store/Error.h"
#include "store/TextStore.h"
#include "support/ReferenceText.h"

namespace {

using velmora::fuzz::Fail;
using velmora::fuzz::Require;
using velmora::store::TextStore;
using velmora::testing::Normalised;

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
    Require(given.size() <= TextStore::kMaxLineLength, "a line longer than the limit");
    Require(given == line.substr(0, TextStore::kMaxLineLength), "Line(i) is not line i");
    start = lf ? lf + 1 : end;
  }
  // The loop counts every line that has at least one byte or a break after it, which leaves out
  // exactly the empty last line.
  Require(store.Count() == lines, "Count() disagrees with the content");
  Require(store.Line(store.Count()).empty(), "Line(Count()) is not empty");
  Require(store.Line(-1).empty(), "Line(-1) is not empty");
}

// Loads the file and checks the store against what the load should have done.
void LoadAndCheck(TextStore& store, const std::string& path, const std::string& expected) {
  const std::string before = store.Text();
  const std::uint64_t version = store.Version();
  try {
    store.LoadFromFile(path);
  } catch (const velmora::Error& error) {
    Require(std::string_view(error.what()) == "Text exceeds memo capacity",
            "a load failed with an unexpected message");
    Require(expected != before && expected.size() > store.Capacity(),
            "a load failed that fits the capacity");
    Require(store.Text() == before && store.Version() == version,
            "a failed load changed the store");
    return;
  }
  Require(expected.size() <= store.Capacity() || expected == before,
          "a text beyond the capacity was taken");
  Require(store.Text() == expected, "the content is not the normalised file");
  Require(store.Version() == version + (expected == before ? 0 : 1),
          "Version did not tell whether the content changed");
  CheckStore(store);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static velmora::fuzz::MemFile file;
  if (size < 3) return -1;  // not worth keeping in the corpus
  const unsigned control = data[0];
  const std::size_t param = std::size_t{data[1]} | std::size_t{data[2]} << 8;
  std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);

  std::string expected = Normalised(bytes);
  // Where the content held before the load ends or differs from the file's: the parameter, or,
  // with filler, the high byte of the parameter as a place around the chunk boundary.
  std::size_t at = param;
  if (control & 4) {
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
    bytes.insert(0, filler, 0, length);
    expected.insert(0, normalisedFiller, 0, normalLength);
    at = normalLength - 128 + (param >> 8);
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
  LoadAndCheck(store, file.Path(), expected);
  LoadAndCheck(store, file.Path(), expected);
  return 0;
}
