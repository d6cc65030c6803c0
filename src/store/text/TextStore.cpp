// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/text/TextStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "store/Error.h"
#include "store/files/UniqueFd.h"
#include "store/text/BusGuard.h"

namespace velmora::store {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

// The refusal of a text beyond the capacity, told from the other failures of a load, so that
// a file refused stays refused, without being read again, while it is as it was.
class CapacityExceeded : public Error {
 public:
  CapacityExceeded() : Error("Text exceeds memo capacity") {}
};

// Word-at-a-time scanning is plain C++ and still moves eight bytes per step; the scans that
// every line of a load passes through also have an AVX2 form of 64 bytes per step. Words
// assume the usual little-endian order, where the first byte in memory is the lowest.
static_assert(std::endian::native == std::endian::little, "byte scans assume little-endian");

std::uint64_t Load64(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Sets the high bit of every zero byte of `x`. A byte can be flagged wrongly only above a
// true zero byte, so the lowest flag is always exact.
std::uint64_t ZeroBytes(std::uint64_t x) {
  return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
}

// The offset of the first CR, LF or zero byte in p[0, n), or n when there is none; word by
// word.
std::size_t FindSpecialWords(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t w = Load64(p + i);
    const std::uint64_t hits =
        ZeroBytes(w) | ZeroBytes(w ^ 0x0A0A0A0A0A0A0A0AULL) | ZeroBytes(w ^ 0x0D0D0D0D0D0D0D0DULL);
    if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits) / 8);
  }
  for (; i < n; ++i) {
    if (p[i] == kCR || p[i] == kLF || p[i] == '\0') return i;
  }
  return n;
}

// The length of the longest common start of a[0, n) and b[0, n), word by word.
std::size_t CommonPrefixWords(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t diff = Load64(a + i) ^ Load64(b + i);
    if (diff != 0) return i + static_cast<std::size_t>(std::countr_zero(diff) / 8);
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

#if defined(__x86_64__) || defined(__i386__)
// Whether the processor has AVX2, asked once. The functions below that are compiled for it
// alone are called only when it has.
bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

// FindSpecialWords 64 bytes a step, in two 32-byte halves.
[[gnu::target("avx2")]] std::size_t FindSpecialAvx2(const char* p, std::size_t n) {
  const __m256i cr = _mm256_set1_epi8(kCR);
  const __m256i lf = _mm256_set1_epi8(kLF);
  const __m256i zero = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    const __m256i lowHits =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(low, cr), _mm256_cmpeq_epi8(low, lf)),
                        _mm256_cmpeq_epi8(low, zero));
    const __m256i highHits =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(high, cr), _mm256_cmpeq_epi8(high, lf)),
                        _mm256_cmpeq_epi8(high, zero));
    const __m256i hits = _mm256_or_si256(lowHits, highHits);
    if (!_mm256_testz_si256(hits, hits)) {
      const std::uint64_t bits =
          std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(lowHits))} |
          std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(highHits))} << 32;
      return i + static_cast<std::size_t>(std::countr_zero(bits));
    }
  }
  return i + FindSpecialWords(p + i, n - i);
}

// How far ahead of a long compare both texts are fetched: a page, which keeps more of the
// memory's bandwidth busy than the processor's own guessing does, as that stops at the end of
// each page. A fetch is a hint only and never faults, even past the end of a text.
constexpr std::size_t kFetchAhead = 4096;

// CommonPrefixWords 64 bytes a step, in two 32-byte halves.
[[gnu::target("avx2")]] std::size_t CommonPrefixAvx2(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    _mm_prefetch(a + i + kFetchAhead, _MM_HINT_T0);
    _mm_prefetch(b + i + kFetchAhead, _MM_HINT_T0);
    const __m256i low =
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)));
    const __m256i high =
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i + 32)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i + 32)));
    if (_mm256_movemask_epi8(_mm256_and_si256(low, high)) != -1) {
      const std::uint64_t equal =
          std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
          std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
      return i + static_cast<std::size_t>(std::countr_one(equal));
    }
  }
  return i + CommonPrefixWords(a + i, b + i, n - i);
}

// 64 bytes in two registers, and the bit mask of the bytes that equal another 64 or a value.
struct Block {
  __m256i low, high;
};

[[gnu::target("avx2")]] inline Block LoadBlock(const char* p) {
  return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))};
}

[[gnu::target("avx2")]] inline std::uint64_t EqualBits(const Block& a, const Block& b) {
  return std::uint64_t{
             static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a.low, b.low)))} |
         std::uint64_t{
             static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a.high, b.high)))}
             << 32;
}

[[gnu::target("avx2")]] inline std::uint64_t EqualBits(const Block& a, char value) {
  const __m256i v = _mm256_set1_epi8(value);
  return EqualBits(a, Block{v, v});
}

// Passes the 64-byte blocks of raw[k, n) that normalise to exactly the content from m on and
// whose breaks are lone LFs, advancing k and m past them; stops at the first block that does
// not, or that the content is too short for. How a text saved with LF breaks is compared at
// the speed of memory: the bytes of a line that follows j lone LFs of the block equal the
// content j bytes on, and at each LF's place the content has its CR. The content's LF after
// that CR needs no looking at, as every CR of the content is followed by one. Neither do the
// block's other bytes need sorting out first: a zero byte never equals the content, and a CR
// of the file that equals one of the content is followed in the block by a byte that is
// compared with the content's LF, which no byte of the compared block equals. A CR can
// therefore pass only as the block's last byte, where the content's next byte is its LF,
// which is how the bytewise compare after the blocks takes it. Blocks of up to two breaks,
// which lines of ordinary length give, are compared without a branch; more go line by line.
[[gnu::target("avx2")]] void PassLoneLineFeedBlocks(const char* raw, std::size_t n, std::size_t& k,
                                                    const char* content, std::size_t size,
                                                    std::size_t& m) {
  // Worked on in registers: through the references, every step would wait for the last
  // step's store.
  std::size_t at = k;
  std::size_t to = m;
  const __m256i lf = _mm256_set1_epi8(kLF);
  const __m256i lfToCr = _mm256_set1_epi8(kLF ^ kCR);
  while (at + 64 <= n) {
    _mm_prefetch(raw + at + kFetchAhead, _MM_HINT_T0);
    _mm_prefetch(content + to + kFetchAhead, _MM_HINT_T0);
    const Block block = LoadBlock(raw + at);
    const Block feedBytes{_mm256_cmpeq_epi8(block.low, lf), _mm256_cmpeq_epi8(block.high, lf)};
    // The block with each LF turned into the CR the content must have in its place.
    const Block expected{_mm256_xor_si256(block.low, _mm256_and_si256(feedBytes.low, lfToCr)),
                         _mm256_xor_si256(block.high, _mm256_and_si256(feedBytes.high, lfToCr))};
    std::uint64_t feeds =
        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(feedBytes.low))} |
        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(feedBytes.high))} << 32;
    const auto count = static_cast<std::size_t>(std::popcount(feeds));
    if (size - to < 66 + count) break;
    std::uint64_t wrong = 0;
    if (count <= 2) {
      // The bits up to and with the first and the second LF; every bit when there is none.
      const std::uint64_t first = feeds & -feeds;
      const std::uint64_t rest = feeds & (feeds - 1);
      const std::uint64_t second = rest & -rest;
      const std::uint64_t upToFirst = first | (first - 1);
      const std::uint64_t upToSecond = second | (second - 1);
      wrong = (upToFirst & ~EqualBits(expected, LoadBlock(content + to))) |
              (upToSecond & ~upToFirst & ~EqualBits(expected, LoadBlock(content + to + 1))) |
              (~upToSecond & ~EqualBits(expected, LoadBlock(content + to + 2)));
    } else {
      std::uint64_t done = 0;  // the bytes of the lines already compared
      for (std::size_t shift = 0;; ++shift) {
        // The bytes up to and with the next lone LF are compared `shift` bytes on.
        const std::uint64_t next = feeds & -feeds;
        const std::uint64_t upTo = next | (next - 1);
        wrong |= upTo & ~done & ~EqualBits(expected, LoadBlock(content + to + shift));
        if (feeds == 0) break;
        done |= upTo;
        feeds &= feeds - 1;
      }
    }
    if (wrong != 0) break;
    at += 64;
    to += 64 + count;
  }
  k = at;
  m = to;
}

// Passes the 64-byte blocks of raw[k, n) that are already normal (every CR followed by an LF
// within the block, every LF preceded by a CR, no zero byte), writing the output offset after
// each of their LFs to `starts`; raw[p] goes to output offset `base` + p. Returns the offset of
// the first block that is not normal, or of the last bytes too few for a block.
[[gnu::target("avx2")]] std::size_t IndexNormalBlocks(const char* raw, std::size_t n, std::size_t k,
                                                      std::size_t base,
                                                      std::vector<std::uint32_t>& starts) {
  for (; k + 64 <= n; k += 64) {
    const Block block = LoadBlock(raw + k);
    const std::uint64_t returns = EqualBits(block, kCR);
    std::uint64_t feeds = EqualBits(block, kLF);
    if (feeds != returns << 1 || (returns >> 63) != 0 || EqualBits(block, '\0') != 0) break;
    for (; feeds != 0; feeds &= feeds - 1) {
      starts.push_back(static_cast<std::uint32_t>(
          base + k + static_cast<std::size_t>(std::countr_zero(feeds)) + 1));
    }
  }
  return k;
}
#endif

// The offset of the first CR, LF or zero byte in p[0, n), or n when there is none.
std::size_t FindSpecial(const char* p, std::size_t n) {
#if defined(__x86_64__) || defined(__i386__)
  return HasAvx2() ? FindSpecialAvx2(p, n) : FindSpecialWords(p, n);
#else
  return FindSpecialWords(p, n);
#endif
}

// The length of the longest common start of a[0, n) and b[0, n). Equal bytes are passed 64
// at a time, so the difference at every line of a file whose breaks are not CR LF is found
// within a step or two, and a long equal run goes at the speed of memory.
std::size_t CommonPrefix(const char* a, const char* b, std::size_t n) {
#if defined(__x86_64__) || defined(__i386__)
  return HasAvx2() ? CommonPrefixAvx2(a, b, n) : CommonPrefixWords(a, b, n);
#else
  return CommonPrefixWords(a, b, n);
#endif
}

// Asks the system to back a large new buffer with huge pages. Filling fresh memory costs a
// page fault every 4 KiB, which on some virtual machines makes building a large text take
// many times longer than reading it; with 2 MiB pages the faults all but vanish.
void AdviseHugePages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (bytes < 2 * kHuge) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
  if (last > first) {
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // only a hint
  }
#else
  (void)data;
  (void)bytes;
#endif
}

// Tells the system that the pages wholly inside a large buffer no longer hold anything: it
// may take them whenever it needs memory, and until it does, writing to them again costs no
// page fault and no zeroing.
void GiveBackLazily(const void* data, std::size_t bytes) {
#ifdef MADV_FREE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_FREE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Gives the memory of `buffer` back. Assigning an empty string would not: a string keeps its
// memory when it is given one short enough to hold in place, and only its length changes.
template <typename Buffer>
void FreeBuffer(Buffer& buffer) {
  Buffer().swap(buffer);
}

// Buffers at least this large are kept as spares once they are replaced.
constexpr std::size_t kSpareThreshold = std::size_t{1} << 20;

// Makes `buffer`, a content or line index just replaced, the spare for the next change when
// it is large, its pages given back lazily (what they held is not to be read again); a small
// one is freed.
template <typename Buffer>
void KeepAsSpare(Buffer& spare, Buffer buffer) {
  FreeBuffer(spare);
  if (buffer.capacity() * sizeof(buffer[0]) < kSpareThreshold) return;
  GiveBackLazily(buffer.data(), buffer.capacity() * sizeof(buffer[0]));
  spare = std::move(buffer);
}

// Makes `out`, empty, hold room for `wanted` elements: in the spare when it has the room, and
// otherwise in a fresh buffer advised as every new large one is, the spare freed first.
template <typename Buffer>
void ReserveFromSpare(Buffer& out, Buffer& spare, std::size_t wanted) {
  if (spare.capacity() >= wanted) {
    out.swap(spare);
    out.clear();
  } else {
    FreeBuffer(spare);  // before the new buffer is taken, not beside it
    out.reserve(wanted);
    AdviseHugePages(out.data(), out.capacity() * sizeof(out[0]));
  }
  FreeBuffer(spare);
}

}  // namespace

// Normalises raw bytes fed in pieces and compares them with the current content as they
// come, switching to building a new content at the first difference.
//
// Normalisation is written so that it needs one bit of state between pieces: a CR gives CR
// at once and leaves an LF owed; the next byte pays it (an LF by being that LF, anything
// else by being preceded by an inserted LF), and so does the end of the text. A lone LF
// gives CR LF, and a zero byte ends the text.
//
// While comparing, a run of raw bytes that equals the content needs no normalising at all:
// the content has no zero byte, and every CR in it is followed by LF and every LF preceded
// by CR, so the run is already normal. Normalisation is only applied where the raw bytes
// and the content part, which for a file saved with CR LF breaks is nowhere.
class TextStore::Normaliser {
 public:
  // `sizeHint` is the expected number of raw bytes; for a file, `fd` is asked for its size
  // instead, and only once a new content is to be built.
  //
  // `currentStarts` is the current content's line index: a new content takes the entries of
  // the lines it shares with the current one from it, and indexes the rest as it is built.
  //
  // `spare` holds the memory of a content and index replaced before, which a new content is
  // built in when it has the room. `currentWellFormed` tells whether the current content is
  // well-formed UTF-8, which lets a new content skip scanning the start it shares with it.
  Normaliser(const std::string& current, const std::vector<std::uint32_t>& currentStarts,
             bool currentWellFormed, TextStore::Spare& spare, std::size_t capacity,
             std::size_t sizeHint, int fd = -1)
      : current_(current),
        currentStarts_(currentStarts),
        currentWellFormed_(currentWellFormed),
        spare_(spare),
        capacity_(capacity),
        sizeHint_(sizeHint),
        fd_(fd) {}

  // Feeds the next raw bytes. Returns false once a zero byte has ended the text, after which
  // nothing more is to be fed.
  bool Feed(const char* raw, std::size_t n) {
    std::size_t k = 0;
    if (!building_) {
      const Step step = Compare(raw, n, k);
      if (step == Step::kChunkDone) {
        fed_ += n;
        return true;
      }
      if (step == Step::kEnded) {
        EndWhileComparing();
        return false;
      }
      // The rest of the input usually normalises to as many bytes as it has.
      const std::size_t size = InputSize();
      const std::size_t used = fed_ + k;
      StartBuilding(matched_ + (size > used ? size - used : 0));
    }
    const bool ended = Build(raw, n, k);
    fed_ += n;
    CheckCapacity();
    ScanBuilt(false);
    return !ended;
  }

  // Called once after the last piece.
  void Finish() {
    if (!building_) {
      EndWhileComparing();
      return;
    }
    if (owedLF_) PutLF();
    owedLF_ = false;
    CheckCapacity();
  }

  bool Changed() const { return building_; }

  // The line index of the new content, in the form TextStore keeps: the start of every line,
  // then the end of the last one plus two. Called after TakeResult.
  std::vector<std::uint32_t> TakeStarts(const std::string& content) {
    if (content.empty()) return {};
    if (content.back() != kLF) starts_.push_back(static_cast<std::uint32_t>(content.size() + 2));
    // An estimate far above the count is given back; up to twice the need stays within the
    // memory a line may use.
    if (starts_.capacity() - starts_.size() > starts_.size() / 8 + 1024) starts_.shrink_to_fit();
    return std::move(starts_);
  }

  // The new content as UTF-8 from where its scan began. Called after Finish, before
  // TakeResult.
  TextStore::PartScan TakeScan() {
    ScanBuilt(true);
    return {scanFrom_, scan_};
  }

  std::string TakeResult() {
    // A text whose breaks were lone LFs outgrows the reservation made from the file size;
    // give the excess back, as the store is to hold its content once.
    if (out_.capacity() - out_.size() > out_.size() / 32 + 4096) Reallocate(out_.size());
    return std::move(out_);
  }

 private:
  enum class Step { kChunkDone, kEnded, kDiverged };

  // Compares raw[k, n) with the content from matched_ on, advancing both past what is
  // equal. kEnded means a zero byte at raw[k] ended the text; kDiverged that the output
  // first differs from the content at matched_, with raw[k] the first byte not yet used.
  //
  // The break rule is applied only where the bytes part: an LF of the file against the
  // content's CR LF is a lone LF, and a byte after a matched CR against the content's LF is
  // a lone CR's inserted LF. Nothing needs to be carried from one piece to the next, as the
  // content itself tells whether its last matched byte is a CR owed its LF. Lines that end
  // in lone LFs are passed a block at a time, the rule applied within the block.
  Step Compare(const char* raw, std::size_t n, std::size_t& k) {
    const char* content = current_.data();
    const std::size_t size = current_.size();
    std::size_t m = matched_;
    Step step = Step::kChunkDone;
    while (k < n) {
#if defined(__x86_64__) || defined(__i386__)
      if (HasAvx2()) PassLoneLineFeedBlocks(raw, n, k, content, size, m);
#endif
      const std::size_t same = CommonPrefix(raw + k, content + m, std::min(n - k, size - m));
      k += same;
      m += same;
      if (k == n) break;
      if (m > 0 && content[m - 1] == kCR && m < size) {
        // The content's CR is followed by its LF, and raw[k] is not an LF (or it would have
        // matched): the LF inserted after a lone CR equals the content's.
        ++m;
        continue;
      }
      const char b = raw[k];
      if (b == kLF && size - m >= 2 && content[m] == kCR && content[m + 1] == kLF) {
        m += 2;
        ++k;
        continue;
      }
      step = b == '\0' ? Step::kEnded : Step::kDiverged;
      break;
    }
    matched_ = m;
    return step;
  }

  // Whether the output so far ends with a CR whose LF is still owed: the content is normal,
  // so that is when its last matched byte is a CR.
  bool OwesLineFeed() const {
    return matched_ > 0 && current_[matched_ - 1] == kCR;
  }

  // The text ended while the output still equalled the content up to matched_.
  void EndWhileComparing() {
    if (OwesLineFeed()) {
      if (matched_ < current_.size()) {
        ++matched_;  // the content's LF after the matched CR
      } else {
        StartBuilding(matched_ + 1);
        PutLF();
        return;
      }
    }
    if (matched_ != current_.size()) StartBuilding(matched_);
  }

  std::size_t InputSize() const {
    struct stat info;
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
      return static_cast<std::size_t>(info.st_size);
    }
    return sizeHint_;
  }

  // Starts the new content with the first matched_ bytes of the current one, which the
  // output has equalled so far, reserving room for `expected` bytes in all.
  void StartBuilding(std::size_t expected) {
    building_ = true;
    // A text beyond the capacity is refused as it passes it: nothing is reserved past that,
    // for the text nor for its lines.
    expected = std::min(expected, capacity_ + 1);
    // The shared start needs no scan when the current content is well formed: up to where a
    // sequence of it begins, it is whole sequences.
    if (currentWellFormed_) {
      std::size_t cut = std::min(matched_, current_.size());
      while (cut > 0 && IsContinuationByte(current_[cut])) --cut;
      scanFrom_ = scanned_ = cut;
    }
    ReserveFromSpare(out_, spare_.text, expected);
    out_.append(current_, 0, matched_);
    // Lines as many as the current content has for its size, and some to spare.
    const std::size_t lines = currentStarts_.empty() ? 0 : currentStarts_.size() - 1;
    const std::size_t reserve =
        current_.empty()
            ? expected / 32
            : static_cast<std::size_t>(static_cast<double>(lines) * static_cast<double>(expected) /
                                       static_cast<double>(current_.size()) * 1.05);
    ReserveFromSpare(starts_, spare_.starts, reserve + 1024);
    starts_.push_back(0);
    // The entries of the current content's lines that end within the shared start: a line
    // start after an LF at most at matched_.
    const auto shared =
        std::upper_bound(currentStarts_.begin() + (currentStarts_.empty() ? 0 : 1),
                         currentStarts_.end(), static_cast<std::uint32_t>(matched_));
    if (!currentStarts_.empty()) starts_.insert(starts_.end(), currentStarts_.begin() + 1, shared);
  }

  // Appends the normalised raw[k, n) to out_. Returns true when a zero byte ended the text.
  bool Build(const char* raw, std::size_t n, std::size_t k) {
    if (k < n && owedLF_) {
      PutLF();
      owedLF_ = false;
      if (raw[k] == kLF) ++k;
    }
    std::size_t run = k;  // start of the bytes that are copied as they are
    while (k < n) {
#if defined(__x86_64__) || defined(__i386__)
      if (HasAvx2()) k = IndexNormalBlocks(raw, n, k, out_.size() - run, starts_);
#endif
      k += FindSpecial(raw + k, n - k);
      if (k == n) break;
      const char b = raw[k];
      if (b == kCR) {
        if (k + 1 == n) {
          // The byte that decides about this CR comes with the next piece.
          Put(raw + run, n - run);
          owedLF_ = true;
          return false;
        }
        if (raw[k + 1] == kLF) {
          k += 2;  // a CR LF break is already normal
          starts_.push_back(static_cast<std::uint32_t>(out_.size() + (k - run)));
          continue;
        }
        Put(raw + run, k + 1 - run);
        PutLF();
        run = ++k;
      } else if (b == kLF) {
        Put(raw + run, k - run);
        Put("\r\n", 2);
        starts_.push_back(static_cast<std::uint32_t>(out_.size()));
        run = ++k;
      } else {
        Put(raw + run, k - run);
        return true;
      }
    }
    Put(raw + run, n - run);
    return false;
  }

  void Put(const char* bytes, std::size_t n) {
    if (out_.capacity() - out_.size() < n) {
      Reallocate(std::max(out_.size() + n, out_.capacity() + out_.capacity() / 4));
    }
    out_.append(bytes, n);
  }
  // Puts the LF that ends a line.
  void PutLF() {
    const char lf = kLF;
    Put(&lf, 1);
    starts_.push_back(static_cast<std::uint32_t>(out_.size()));
  }

  // Moves out_ into a fresh buffer of `capacity` bytes, advised as every new one is.
  void Reallocate(std::size_t capacity) {
    std::string moved;
    moved.reserve(capacity);
    AdviseHugePages(moved.data(), moved.capacity());
    moved.append(out_);
    out_.swap(moved);
  }

  // Scans as UTF-8 what has been built since the last scan, while it is still in the cache:
  // all of it at the end, else up to the last byte that may start a sequence, which is
  // scanned with the next piece. A split before such a byte parts no well-formed sequence,
  // so the pieces' scans add up to the whole one's; and more than three continuation bytes
  // in a row are ill formed wherever the split falls.
  void ScanBuilt(bool all) {
    if (!scan_.valid) return;  // nothing can make it well formed again
    const std::size_t size = out_.size();
    std::size_t end = size;
    if (!all) {
      for (std::size_t p = size; p > scanned_ && p + 4 > size; --p) {
        if (!IsContinuationByte(out_[p - 1])) {
          end = p - 1;
          break;
        }
      }
    }
    const Utf8Scan part = ScanUtf8(std::string_view(out_).substr(scanned_, end - scanned_));
    scan_.valid = part.valid;
    scan_.multiByte = scan_.multiByte || part.multiByte;
    scanned_ = end;
  }

  void CheckCapacity() {
    if (out_.size() > capacity_) {
      FreeBuffer(out_);  // before the report
      throw CapacityExceeded();
    }
  }

  const std::string& current_;
  const std::vector<std::uint32_t>& currentStarts_;
  const bool currentWellFormed_;
  TextStore::Spare& spare_;
  const std::size_t capacity_;
  const std::size_t sizeHint_;
  const int fd_;
  std::size_t fed_ = 0;      // raw bytes fed so far
  std::size_t matched_ = 0;  // content bytes equal to the output so far, while comparing
  bool owedLF_ = false;
  bool building_ = false;
  std::string out_;
  std::vector<std::uint32_t> starts_;  // the line index of out_, without its closing entry
  std::size_t scanFrom_ = 0;           // where the scan of out_ as UTF-8 began
  std::size_t scanned_ = 0;            // and how far it has come
  Utf8Scan scan_{true, false};
};

namespace {

[[noreturn]] void ThrowCannotOpen(const std::string& path, int code) {
  throw CannotOpenFile(FullPath(path), code);
}

}  // namespace

TextStore::TextStore(std::size_t capacity)
    : capacity_(std::min(capacity, kMaxCapacity)),
      buffer_(std::make_unique_for_overwrite<char[]>(kReadChunk)) {}

void TextStore::LoadFromFile(const std::string& path) {
  // O_NONBLOCK keeps a FIFO without a writer from hanging the program; it changes nothing for
  // regular files.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    const int code = errno;
    map_.Release();  // the file it showed is gone from this path
    ThrowCannotOpen(path, code);
  }
  const UniqueFd file(fd);
  // A shared lock is the closest Linux has to denying others write access: it fails while a
  // cooperating writer holds the file locked, and keeps such a writer out while we read. A
  // file system without locks is read all the same.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) ThrowCannotOpen(path, errno);

  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const FileIdentity stamp = FileIdentity::OfStat(info);
  if (regular && refused_ == stamp) throw CapacityExceeded();
  try {
    // A file loaded before as it is now is known to fit; the unchanged reloads of the Auto
    // mode look no further.
    if (regular && fitted_ != stamp) CheckFits(fd, static_cast<std::uint64_t>(info.st_size));
    if (!LoadInPlace(fd, regular ? &info : nullptr)) ReadAndTake(fd, path);
  } catch (const CapacityExceeded&) {
    if (regular) refused_ = stamp;
    throw;
  }
  if (regular) fitted_ = stamp;
}

namespace {

// Reads up to n bytes, again after an interruption; 0 at the end of the file.
std::size_t ReadSome(int fd, const std::string& path, char* into, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, into, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    // A folder opens like a file; reading it fails with EISDIR, reported as any failed read.
    if (errno != EINTR) ThrowCannotOpen(path, errno);
  }
}

}  // namespace

void TextStore::ReadAndTake(int fd, const std::string& path) {
  char* buffer = buffer_.get();
  Normaliser normaliser(content_, starts_, scan_.valid, spare_, capacity_, 0, fd);
  // The first piece tells how the file is written; a mark is three bytes at most.
  std::size_t got = ReadSome(fd, path, buffer, kReadChunk);
  for (std::size_t more = got; more > 0 && got < 3;) {
    more = ReadSome(fd, path, buffer + got, kReadChunk - got);
    got += more;
  }
  const Source source = SourceOf(buffer, got);
  const std::size_t mark = MarkLength(source);

  const bool utf16 = source == Source::kUtf16LE || source == Source::kUtf16BE;
  Utf16Decoder decoder(source == Source::kUtf16BE);
  char* decoded = utf16 ? DecodeBuffer() : nullptr;
  // Feeds raw bytes, through the decoder for UTF-16; false once the text has ended.
  const auto feed = [&](const char* raw, std::size_t n) {
    if (!utf16) return normaliser.Feed(raw, n);
    std::size_t written = 0;
    const bool more = decoder.Feed(raw, n, decoded, written);
    return normaliser.Feed(decoded, written) && more;
  };
  bool open = got == 0 || feed(buffer + mark, got - mark);
  while (open) {
    got = ReadSome(fd, path, buffer, kReadChunk);
    if (got == 0) break;
    open = feed(buffer, got);
  }
  if (open && utf16) normaliser.Feed(decoded, decoder.Finish(decoded));
  TakeFrom(normaliser, source);
}

namespace {

// Reads up to n bytes at `offset`, again after an interruption; 0 at the end of the file or
// when the file cannot be read, which the load itself then meets and reports.
std::size_t ReadAt(int fd, char* into, std::size_t n, std::uint64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(fd, into, n, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

// The offset of the first zero byte of p[0, n), or n.
std::size_t FindZero(const char* p, std::size_t n) {
  const void* zero = std::memchr(p, '\0', n);
  return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - p) : n;
}

// The offset of the first zero 16-bit unit of p[0, n), or n; the units start at p.
std::size_t FindZeroUnit(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t w = Load64(p + i);
    if (((w - 0x0001000100010001ULL) & ~w & 0x8000800080008000ULL) != 0) break;
  }
  for (; i + 2 <= n; i += 2) {
    if (p[i] == '\0' && p[i + 1] == '\0') return i;
  }
  return n;
}

// Counts the bytes that raw pieces normalise to: every byte up to the first zero, and one
// more for each lone CR and each lone LF, as each becomes CR LF.
class NormalLength {
 public:
  // Adds p[0, n); false once a zero byte has ended the text.
  bool Feed(const char* p, std::size_t n) {
    const std::size_t end = FindZero(p, n);
    std::uint64_t returns = 0;
    std::uint64_t feeds = 0;
    std::uint64_t pairs = 0;  // CR LF
    std::uint64_t carry = lastCR_ ? 1 : 0;
    std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    // 64 bytes a step, as bit masks of their CRs and LFs.
    const __m128i cr = _mm_set1_epi8(kCR);
    const __m128i lf = _mm_set1_epi8(kLF);
    for (; i + 64 <= end; i += 64) {
      std::uint64_t r = 0;
      std::uint64_t f = 0;
      for (int quarter = 0; quarter < 4; ++quarter) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i) + quarter);
        const int shift = 16 * quarter;
        r |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)))}
             << shift;
        f |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)))}
             << shift;
      }
      returns += static_cast<unsigned>(std::popcount(r));
      feeds += static_cast<unsigned>(std::popcount(f));
      pairs += static_cast<unsigned>(std::popcount(f & ((r << 1) | carry)));
      carry = r >> 63;
    }
#endif
    for (; i < end; ++i) {
      const std::uint64_t r = p[i] == kCR ? 1 : 0;
      const std::uint64_t f = p[i] == kLF ? 1 : 0;
      returns += r;
      feeds += f;
      pairs += f & carry;
      carry = r;
    }
    lastCR_ = carry != 0;
    length_ += end + returns + feeds - 2 * pairs;
    return end == n;
  }

  std::uint64_t Length() const {
    return length_;
  }

 private:
  std::uint64_t length_ = 0;
  bool lastCR_ = false;  // the last byte fed was a CR
};

}  // namespace

void TextStore::CheckFits(int fd, std::uint64_t size) {
  char start[3];
  const Source source = SourceOf(start, ReadAt(fd, start, sizeof start, 0));
  const bool utf16 = source == Source::kUtf16LE || source == Source::kUtf16BE;
  const std::uint64_t begin = MarkLength(source);
  // The first hole of a sparse file ends its text, as it reads as zero bytes. Asking moves
  // the file's offset, which the load reads on from.
  std::uint64_t end = size;
  const off_t hole = ::lseek(fd, static_cast<off_t>(begin), SEEK_HOLE);
  ::lseek(fd, 0, SEEK_SET);
  if (hole >= 0 && static_cast<std::uint64_t>(hole) < end) end = static_cast<std::uint64_t>(hole);
  if (end <= begin) return;
  // The longest text the bytes can make: every byte a lone break, every UTF-16 unit a
  // character of three bytes.
  const auto longest = [&] { return utf16 ? 3 * ((end - begin) / 2 + 1) : 2 * (end - begin); };
  if (longest() <= capacity_) return;
  char* const buffer = buffer_.get();

  // Every byte, and every UTF-16 unit, ahead of the first zero makes at least one byte of the
  // text: without a zero among the first that pass the capacity, the text cannot fit. This
  // is how a file far beyond it is refused, at the speed of reading.
  const std::uint64_t unit = utf16 ? 2 : 1;
  if ((end - begin) / unit > capacity_) {
    const std::uint64_t reach = begin + unit * (capacity_ + 1);
    for (std::uint64_t at = begin;;) {
      if (at >= reach) throw CapacityExceeded();
      const std::size_t got =
          ReadAt(fd, buffer,
                 static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunk, reach - at)), at);
      if (got == 0 || got % unit != 0) return;  // cut short since: the load tells
      const std::size_t zero = utf16 ? FindZeroUnit(buffer, got) : FindZero(buffer, got);
      if (zero < got) {
        end = at + zero;  // the text ends there
        break;
      }
      at += got;
    }
    if (longest() <= capacity_) return;
  }

  // Otherwise the text may fit, or pass the capacity by its lone breaks: it is measured as it
  // would be built, without being built. UTF-16 goes through a decoder a small piece at a
  // time, into a buffer on the stack.
  NormalLength length;
  Utf16Decoder decoder(source == Source::kUtf16BE);
  constexpr std::size_t kPiece = 4096;
  char decoded[Utf16Decoder::MaxOutput(kPiece)];
  bool open = true;
  for (std::uint64_t at = begin; open && at < end && length.Length() <= capacity_;) {
    const std::size_t got = ReadAt(
        fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunk, end - at)), at);
    if (got == 0) return;
    at += got;
    if (!utf16) {
      open = length.Feed(buffer, got);
      continue;
    }
    for (std::size_t k = 0; open && k < got; k += kPiece) {
      std::size_t written = 0;
      open = decoder.Feed(buffer + k, std::min(kPiece, got - k), decoded, written);
      length.Feed(decoded, written);
    }
  }
  if (open && utf16) length.Feed(decoded, decoder.Finish(decoded));
  if (length.Length() > capacity_) throw CapacityExceeded();
}

void TextStore::TakeFrom(Normaliser& normaliser, Source source) {
  normaliser.Finish();
  if (!normaliser.Changed()) {
    Keep(source);
    return;
  }
  const PartScan scanned = normaliser.TakeScan();
  std::string content = normaliser.TakeResult();
  std::vector<std::uint32_t> starts = normaliser.TakeStarts(content);
  Take(std::move(content), source, &starts, &scanned);
}

TextStore::Source TextStore::SourceOf(const char* bytes, std::size_t n) {
  const std::string_view start(bytes, std::min<std::size_t>(n, 3));
  if (start == "\xEF\xBB\xBF") return Source::kUtf8Mark;
  if (start.starts_with("\xFF\xFE")) return Source::kUtf16LE;
  if (start.starts_with("\xFE\xFF")) return Source::kUtf16BE;
  return Source::kPlain;
}

std::size_t TextStore::MarkLength(Source source) {
  switch (source) {
    case Source::kPlain:
      return 0;
    case Source::kUtf8Mark:
      return 3;
    case Source::kUtf16LE:
    case Source::kUtf16BE:
      return 2;
  }
  return 0;
}

char* TextStore::DecodeBuffer() {
  if (!decoded_)
    decoded_ = std::make_unique_for_overwrite<char[]>(Utf16Decoder::MaxOutput(kReadChunk));
  return decoded_.get();
}

bool TextStore::LoadInPlace(int fd, const struct stat* regular) {
  // A file that has lost its last name keeps its disc space while it stays mapped.
  if (regular == nullptr || regular->st_nlink == 0) {
    map_.Release();
    return false;
  }
  const struct stat& info = *regular;
  // Normalising never shortens a text and at most doubles it (a lone break becomes two
  // bytes), so only a file of a size in that range, give or take a mark, can hold the content.
  const auto size = static_cast<std::size_t>(info.st_size);
  const std::size_t content = content_.size();
  if (size < kMapThreshold || size > content + 3 || 2 * size < content) {
    map_.Release();
    return false;
  }
  const char* bytes = map_.View(fd, info.st_dev, info.st_ino, size);
  if (bytes == nullptr) return false;
  Normaliser normaliser(content_, starts_, scan_.valid, spare_, capacity_, size);
  Source source = Source::kPlain;
  std::exception_ptr failure;
  // The mark is read within the guard too: the file may have been cut short since. A file
  // cut short while it is read is read again, from its start. The file goes through in pieces,
  // so that where it parts from the content, each piece of the new content is copied while it
  // is still in the cache from being looked through.
  const bool told = GuardedCompare([&] {
    source = SourceOf(bytes, size);
    // UTF-16 is compared as it is decoded, by reading.
    if (source == Source::kUtf16LE || source == Source::kUtf16BE) return false;
    try {
      for (std::size_t at = MarkLength(source); at < size; at += kReadChunk) {
        if (!normaliser.Feed(bytes + at, std::min(kReadChunk, size - at))) break;
      }
    } catch (...) {
      failure = std::current_exception();  // thrown on once the guard is undone
    }
    return true;
  });
  if (failure) std::rethrow_exception(failure);
  if (!told) return false;
  TakeFrom(normaliser, source);
  return true;
}

const char* TextStore::FileMap::View(int fd, std::uint64_t device, std::uint64_t inode,
                                     std::size_t size) {
  if (data_ != nullptr && device == device_ && inode == inode_ && size == size_) {
    return static_cast<const char*>(data_);
  }
  Release();
  // Shared, so that the view follows writes made to the file after it was mapped; filled in
  // at once, so that the compare meets no page faults.
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (data == MAP_FAILED) return nullptr;
  data_ = data;
  size_ = size;
  device_ = device;
  inode_ = inode;
  return static_cast<const char*>(data_);
}

void TextStore::FileMap::Release() {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

void TextStore::ReleaseFile() {
  map_.Release();
  FreeBuffer(spare_.text);
  FreeBuffer(spare_.starts);
}

void TextStore::SetText(std::string bytes) {
  Normaliser normaliser(content_, starts_, scan_.valid, spare_, capacity_, bytes.size());
  normaliser.Feed(bytes.data(), bytes.size());
  normaliser.Finish();
  if (!normaliser.Changed()) return;
  const PartScan scanned = normaliser.TakeScan();
  std::string content = normaliser.TakeResult();
  std::vector<std::uint32_t> starts = normaliser.TakeStarts(content);
  const Utf8Scan scan = ScanNew(content, &scanned);
  const std::size_t sign = SignOf(content, scan, scanned.from);
  Replace(std::move(content), kind_, scan, sign, &starts);
}

std::string_view TextStore::Line(int i) const {
  if (i < 0 || i >= count_) return {};
  const std::size_t start = starts_[static_cast<std::size_t>(i)];
  const std::size_t end = starts_[static_cast<std::size_t>(i) + 1] - 2;
  const std::string_view line = std::string_view(content_).substr(start, end - start);
  if (line.size() <= kMaxLineLength) return line;
  return line.substr(0,
                     kind_ == TextKind::kUtf8 ? Utf8Prefix(line, kMaxLineLength) : kMaxLineLength);
}

std::size_t TextStore::MemoryUsage() const {
  return content_.capacity() + starts_.capacity() * sizeof(std::uint32_t) + kReadChunk +
         (decoded_ ? Utf16Decoder::MaxOutput(kReadChunk) : 0);
}

void TextStore::Keep(Source source) {
  if (source == Source::kUtf8Mark && !scan_.valid) {
    // The same bytes, now behind a mark: they are UTF-8, mended.
    Take(content_, source);
    return;
  }
  const TextKind kind =
      source == Source::kPlain && sign_ == kNoUtf8Sign ? TextKind::kEightBit : TextKind::kUtf8;
  if (kind == kind_) return;
  kind_ = kind;
  ++version_;
}

namespace {

// Whether some byte of p[0, n) is not ASCII.
bool HasNonAscii(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    if ((Load64(p + i) & 0x8080808080808080ULL) != 0) return true;
  }
  for (; i < n; ++i) {
    if ((static_cast<unsigned char>(p[i]) & 0x80) != 0) return true;
  }
  return false;
}

}  // namespace

Utf8Scan TextStore::ScanNew(const std::string& content, const PartScan* scanned) const {
  if (scanned == nullptr) return ScanUtf8(content);
  // The start ahead of the scanned part is the current content's, and well formed: it only
  // needs looking at for a byte that is not ASCII, which a text with any is likely to show at
  // once.
  const Utf8Scan& rest = scanned->scan;
  const std::size_t cut = scanned->from;
  return {rest.valid,
          rest.multiByte || (cut > 0 && scan_.multiByte && HasNonAscii(content.data(), cut))};
}

std::size_t TextStore::SignOf(const std::string& content, const Utf8Scan& scan,
                              std::size_t shared) const {
  if (!scan.valid || !scan.multiByte) return kNoUtf8Sign;
  // What tells lies within the start shared with the current content: it tells again.
  if (sign_ != kNoUtf8Sign && sign_ <= shared) return sign_;
  // Nothing told in the shared start but for its last characters, whose neighbours may have
  // changed: a character that starts four bytes before its end or earlier, and so its
  // neighbours too, lie wholly within it.
  std::size_t from = shared >= 4 ? shared - 4 : 0;
  while (from > 0 && IsContinuationByte(content[from])) --from;
  return FindUtf8Sign(content, from);
}

void TextStore::Take(std::string content, Source source, std::vector<std::uint32_t>* starts,
                     const PartScan* scanned) {
  Utf8Scan scan = ScanNew(content, scanned);
  if (source == Source::kPlain) {
    const std::size_t sign = SignOf(content, scan, scanned != nullptr ? scanned->from : 0);
    Replace(std::move(content), sign != kNoUtf8Sign ? TextKind::kUtf8 : TextKind::kEightBit, scan,
            sign, starts);
    return;
  }
  if (!scan.valid) {
    // Only ill-formed UTF-8 behind a mark: mending may give back what the store holds, as
    // the comparison while reading saw the unmended bytes.
    content = MendUtf8(content);
    starts = nullptr;  // mending changes the offsets
    scan = Utf8Scan{true, true};
    if (content.size() > capacity_) throw CapacityExceeded();
    if (kind_ == TextKind::kUtf8 && content == content_) return;
    scanned = nullptr;  // the mended text shares no start with the content that is known
  }
  // Behind a mark the text is UTF-8 whatever it tells; what it tells is kept for a reload of
  // the same bytes without the mark.
  const std::size_t sign = SignOf(content, scan, scanned != nullptr ? scanned->from : 0);
  Replace(std::move(content), TextKind::kUtf8, scan, sign, starts);
}

void TextStore::Replace(std::string content, TextKind kind, Utf8Scan scan, std::size_t sign,
                        std::vector<std::uint32_t>* starts) {
  content_.swap(content);
  KeepAsSpare(spare_.text, std::move(content));
  kind_ = kind;
  scan_ = scan;
  sign_ = sign;
  if (starts != nullptr) {
    starts_.swap(*starts);
    KeepAsSpare(spare_.starts, std::move(*starts));
    count_ = starts_.empty() ? 0 : static_cast<int>(starts_.size() - 1);
  } else {
    RebuildIndex();
  }
  ++version_;
}

namespace {

// The number of LF bytes in text[0, size).
std::size_t CountBreaks(const char* text, std::size_t size) {
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  // Each compare gives -1 in a byte lane per LF; the lanes are summed into bytes for up to
  // 255 blocks, then into two 64-bit totals, so no bit count instruction is needed.
  const __m128i lf = _mm_set1_epi8(kLF);
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= size) {
    const std::size_t blocks = std::min<std::size_t>((size - i) / 16, 255);
    __m128i lanes = zero;
    for (std::size_t b = 0; b < blocks; ++b, i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, lf));
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; i < size; ++i) count += text[i] == kLF ? 1 : 0;
  return count;
}

// Writes the offset after every LF of text[0, size) to `out`, in order; returns the end.
std::uint32_t* WriteLineStarts(const char* text, std::size_t size, std::uint32_t* out) {
  std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  const __m128i lf = _mm_set1_epi8(kLF);
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    while (bits != 0) {
      *out++ = static_cast<std::uint32_t>(i + static_cast<std::size_t>(std::countr_zero(bits)) + 1);
      bits &= bits - 1;
    }
  }
#endif
  for (; i < size; ++i) {
    if (text[i] == kLF) *out++ = static_cast<std::uint32_t>(i + 1);
  }
  return out;
}

}  // namespace

void TextStore::RebuildIndex() {
  const char* text = content_.data();
  const std::size_t size = content_.size();
  // Every LF of the content ends a line; the text after the last LF is a line when it is
  // not empty. Counting first lets the index be allocated once, at its exact size.
  const std::size_t breaks = CountBreaks(text, size);
  const bool openLast = size > 0 && text[size - 1] != kLF;
  const std::size_t count = breaks + (openLast ? 1 : 0);

  std::vector<std::uint32_t> starts;
  if (count > 0) {
    // Sized without being filled first: every entry is written below.
    starts.reserve(count + 1);
    AdviseHugePages(starts.data(), starts.capacity() * sizeof(std::uint32_t));
    starts.resize(count + 1);
    starts[0] = 0;
    std::uint32_t* end = WriteLineStarts(text, size, starts.data() + 1);
    // The entry after the last counted line is its end plus two, as if a break followed it.
    if (openLast) *end = static_cast<std::uint32_t>(size + 2);
  }
  starts_.swap(starts);
  KeepAsSpare(spare_.starts, std::move(starts));
  count_ = static_cast<int>(count);
}

}  // namespace velmora::store
