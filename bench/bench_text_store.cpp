// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The text store under the Auto mode's load: reloading a whole file at every tick.
//
// Each reload is measured beside the floor of reading the same file with read(2) into a
// buffer that is reused, in the same run and with the page cache warm for both, so the
// ratio shows what the comparison and normalisation add to the reading itself. The floor is
// the faster of two ways to read: the whole file at once into a buffer of its size, and
// piece by piece into a buffer the size of the store's own, which mostly wins because its
// buffer stays in the cache. Times are process CPU time, system time included, so that
// other programs sharing the machine weigh on the figures as little as possible.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/Error.h"
#include "store/text/TextStore.h"
#include "support/Table.h"

namespace {

using velmora::store::TextStore;

constexpr std::size_t kMiB = std::size_t{1024} * 1024;
constexpr int kRepetitions = 7;

using velmora::store::TextKind;

std::string SizeName(std::size_t size) {
  return std::to_string(size / kMiB) + " MiB";
}

enum class Encoding { kCp1251, kUtf8 };

// Text like the program is given: Cyrillic words in lines of 20 to 120 bytes, each ended by
// CR LF, or by LF alone when `lineFeeds` is set; the letters in Windows-1251, or in UTF-8 as
// two bytes each. A UTF-8 text ends on a whole letter, so that it stays well formed.
std::string MakeText(std::size_t size, unsigned seed, bool lineFeeds = false,
                     Encoding encoding = Encoding::kCp1251) {
  std::mt19937 random(seed);
  std::string text;
  text.reserve(size + 1);
  while (text.size() < size) {
    const std::size_t length = 20 + random() % 101;
    const std::size_t lineEnd = text.size() + length;
    while (text.size() < lineEnd) {
      const std::size_t word = 1 + random() % 9;
      for (std::size_t i = 0; i < word && text.size() < lineEnd; ++i) {
        const unsigned letter = random() % 32;  // а to я
        if (encoding == Encoding::kCp1251) {
          text.push_back(static_cast<char>(0xE0 + letter));
        } else {
          const unsigned code = 0x430 + letter;
          text.push_back(static_cast<char>(0xC0 | code >> 6));
          text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
      }
      if (text.size() < lineEnd) text.push_back(random() % 12 == 0 ? ',' : ' ');
    }
    text += lineFeeds ? "\n" : "\r\n";
  }
  text.resize(size);
  if (encoding == Encoding::kUtf8 && (static_cast<unsigned char>(text.back()) & 0xE0) == 0xC0) {
    text.back() = ' ';
  }
  return text;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const bool written =
      file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr && std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
  if (!written) throw std::runtime_error("cannot write " + path);
}

// Reads the file into `buffer`, all of it at once when `piece` is 0 (the buffer being large
// enough), otherwise `piece` bytes at a time over the buffer's start.
std::size_t ReadFile(const std::string& path, std::vector<char>& buffer, std::size_t piece) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  std::size_t total = 0;
  for (;;) {
    const std::size_t at = piece == 0 ? total : 0;
    const ssize_t got = ::read(fd, buffer.data() + at, piece == 0 ? buffer.size() - at : piece);
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return total;
}

// A text reloaded unchanged: its size, the name of its rows and its file.
struct UnchangedFile {
  std::size_t size;
  std::string name;
  std::string path;
  TextKind kind;
};

// Two texts of 128 MiB that differ in the middle byte, reloaded in turn.
struct ChangedPair {
  std::string a, b;
  TextKind kind;
};

// The files under test, in a folder of their own that is removed at the end.
struct Fixture {
  std::string folder;
  std::vector<UnchangedFile> unchanged;  // every size in Windows-1251, then in UTF-8
  std::string lineFeeds;                 // 16 MiB with LF breaks
  ChangedPair changed, changedUtf8;
  std::size_t largest = 128 * kMiB;
  std::vector<char> buffer;

  Fixture() {
    char pattern[] = "/tmp/velmora-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    try {
      Write();
    } catch (...) {
      Remove();
      throw;
    }
  }
  ~Fixture() { Remove(); }

  void Write() {
    for (const Encoding encoding : {Encoding::kCp1251, Encoding::kUtf8}) {
      const bool utf8 = encoding == Encoding::kUtf8;
      for (std::size_t size : {1 * kMiB, 16 * kMiB, 128 * kMiB}) {
        const std::string name = SizeName(size) + (utf8 ? " UTF-8" : "");
        const std::string path =
            folder + "/text-" + std::to_string(size / kMiB) + (utf8 ? "-utf8" : "") + ".txt";
        WriteFile(path, MakeText(size, static_cast<unsigned>(size), false, encoding));
        unchanged.push_back({size, name, path, utf8 ? TextKind::kUtf8 : TextKind::kEightBit});
      }
      ChangedPair& pair = utf8 ? changedUtf8 : changed;
      std::string text = MakeText(largest, 7, false, encoding);
      pair.a = folder + "/changed-a" + (utf8 ? "-utf8" : "") + ".txt";
      pair.b = folder + "/changed-b" + (utf8 ? "-utf8" : "") + ".txt";
      pair.kind = utf8 ? TextKind::kUtf8 : TextKind::kEightBit;
      WriteFile(pair.a, text);
      // An ASCII byte in place of another keeps a UTF-8 text well formed.
      const std::size_t middle = text.find(' ', text.size() / 2);
      text[middle] = ',';
      WriteFile(pair.b, text);
    }
    lineFeeds = folder + "/text-16-lf.txt";
    WriteFile(lineFeeds, MakeText(16 * kMiB, 16, true));
    buffer.resize(largest + 1);
  }

  void Remove() const {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Fixture* fixture = nullptr;

// Records the CPU time of every repetition by benchmark name, beside the usual console output.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      seconds_[run.run_name.function_name].push_back(
          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
    }
  }

  // The median over the repetitions, in seconds; 0 when the benchmark did not run.
  double Median(const std::string& name) {
    std::vector<double>& all = seconds_[name];
    if (all.empty()) return 0;
    std::sort(all.begin(), all.end());
    return all[all.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> seconds_;
};

void ReloadUnchanged(benchmark::State& state, const std::string& path, TextKind kind) {
  TextStore store;
  store.LoadFromFile(path);
  const std::uint64_t version = store.Version();
  for (auto _ : state) store.LoadFromFile(path);
  if (store.Version() != version) state.SkipWithError("the reload changed the store");
  if (store.Kind() != kind) state.SkipWithError("the text was not taken for its kind");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(store.Text().size()));
}

void ReadFloor(benchmark::State& state, const std::string& path, std::size_t piece) {
  std::size_t size = 0;
  for (auto _ : state) {
    size = ReadFile(path, fixture->buffer, piece);
    benchmark::DoNotOptimize(fixture->buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

// Changes in turn, as when a text is edited while it is read: the first change, which finds
// no memory of an earlier one to build in, is made before the timing starts (its own row
// below measures it).
void ReloadChanged(benchmark::State& state, const ChangedPair& pair) {
  TextStore store;
  store.LoadFromFile(pair.a);
  store.LoadFromFile(pair.b);
  store.LoadFromFile(pair.a);
  bool onA = true;
  for (auto _ : state) {
    onA = !onA;
    store.LoadFromFile(onA ? pair.a : pair.b);
  }
  if (store.Version() != static_cast<std::uint64_t>(state.iterations()) + 3) {
    state.SkipWithError("a reload left the store unchanged");
  }
  if (store.Kind() != pair.kind) state.SkipWithError("the text was not taken for its kind");
}

// A store's first load of a text (`change` false), or its first change after that load: both
// build the text in memory fresh from the system.
void FirstLoadOrChange(benchmark::State& state, const ChangedPair& pair, bool change) {
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<TextStore>();
    if (change) store->LoadFromFile(pair.a);
    state.ResumeTiming();
    store->LoadFromFile(change ? pair.b : pair.a);
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}

// The exact compare's own floor: the file's bytes, mapped, compared with a copy of them.
void CompareFloor(benchmark::State& state, const std::string& path) {
  TextStore store;
  store.LoadFromFile(path);
  const std::string copy = store.Text();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  void* mapped = ::mmap(nullptr, copy.size(), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) {
    state.SkipWithError("cannot map the file");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(mapped, copy.data(), copy.size()));
  ::munmap(mapped, copy.size());
}

// The capacity of the store that the largest text is refused by.
constexpr std::size_t kRefusalCapacity = 64 * kMiB;

// A text beyond the capacity: refused at a first load (`again` false), each by a store of its
// own, or at the loads after that, of the file unchanged.
void RefuseBeyondCapacity(benchmark::State& state, const std::string& path, bool again) {
  const auto refused = [&](TextStore& store) {
    try {
      store.LoadFromFile(path);
    } catch (const velmora::Error&) {
      return true;
    }
    state.SkipWithError("a text beyond the capacity was taken");
    return false;
  };
  if (again) {
    TextStore store(kRefusalCapacity);
    refused(store);
    for (auto _ : state) {
      if (!refused(store)) break;
    }
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<TextStore>(kRefusalCapacity);
    state.ResumeTiming();
    if (!refused(*store)) break;
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}

// The floor of that first refusal: reading as many bytes as the capacity, piece by piece.
void ReadCapacityFloor(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t total = 0;
    while (total < kRefusalCapacity) {
      const ssize_t got = ::read(fd, fixture->buffer.data(), TextStore::kReadChunk);
      if (got <= 0) break;
      total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    benchmark::DoNotOptimize(fixture->buffer.data());
  }
}

// Random line numbers, drawn once so that both line benchmarks pay the same for them.
std::vector<int> RandomLines(int count) {
  std::mt19937 random(42);
  std::vector<int> lines(1 << 16);
  for (int& line : lines) line = static_cast<int>(random() % static_cast<unsigned>(count));
  return lines;
}

const std::string& LargestText() {
  return fixture->changed.a;
}

void LineLookup(benchmark::State& state) {
  TextStore store;
  store.LoadFromFile(LargestText());
  const std::vector<int> lines = RandomLines(store.Count());
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.Line(lines[i++ & (lines.size() - 1)]));
  }
}

// The same lookup without the store: a string and a vector of line starts.
void LineBaseline(benchmark::State& state) {
  TextStore store;
  store.LoadFromFile(LargestText());
  const std::string text = store.Text();
  std::vector<std::uint32_t> starts{0};
  for (std::size_t p = 0; (p = text.find('\n', p)) != std::string::npos;) {
    starts.push_back(static_cast<std::uint32_t>(++p));
  }
  const std::vector<int> lines = RandomLines(store.Count());
  const std::string_view view(text);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t line = static_cast<std::size_t>(lines[i++ & (lines.size() - 1)]);
    benchmark::DoNotOptimize(view.substr(starts[line], starts[line + 1] - starts[line] - 2));
  }
}

std::string Nanos(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3g ns", seconds * 1e9);
  return text;
}

double Ratio(double ours, double base) {
  return base > 0 ? ours / base : 0;
}

// Whether both figures of a row were measured: a filter may have left some benchmarks out.
bool Measured(double ours, double base) {
  return ours > 0 && base > 0;
}

// The benchmarks, with their table rows at the end.
int Run(int argc, char** argv) {
  // Repetitions of ours and of the floors run in a shuffled order, so that a slow spell of
  // the machine does not fall on one side only.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  Fixture files;
  fixture = &files;

  // Ours and the floor side by side for each file, so both meet the same cache and clock.
  const auto reload = [](const std::string& name, auto&&... function) {
    benchmark::RegisterBenchmark(name.c_str(), function...)
        ->Repetitions(kRepetitions)
        ->Unit(benchmark::kMillisecond);
  };
  const auto withFloors = [&](const std::string& name, const std::string& path, TextKind kind) {
    reload("reload unchanged/" + name, ReloadUnchanged, path, kind);
    reload("read whole/" + name, ReadFloor, path, std::size_t{0});
    reload("read pieces/" + name, ReadFloor, path, TextStore::kReadChunk);
  };
  for (const UnchangedFile& file : files.unchanged) withFloors(file.name, file.path, file.kind);
  withFloors("16 MiB LF", files.lineFeeds, TextKind::kEightBit);
  reload("reload changed/128 MiB", ReloadChanged, files.changed);
  reload("reload changed/128 MiB UTF-8", ReloadChanged, files.changedUtf8);
  reload("first load/128 MiB", FirstLoadOrChange, files.changed, false);
  reload("first change/128 MiB", FirstLoadOrChange, files.changed, true);
  for (const UnchangedFile& file : files.unchanged) {
    reload("compare floor/" + file.name, CompareFloor, file.path);
  }
  reload("refused/first", RefuseBeyondCapacity, files.changed.a, false);
  reload("refused/again", RefuseBeyondCapacity, files.changed.a, true);
  reload("refused/read floor", ReadCapacityFloor, files.changed.a);
  benchmark::RegisterBenchmark("line lookup/128 MiB", LineLookup)->Repetitions(kRepetitions);
  benchmark::RegisterBenchmark("line baseline/128 MiB", LineBaseline)->Repetitions(kRepetitions);

  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  const auto floor = [&](const std::string& name) {
    return std::min(recorder.Median("read whole/" + name), recorder.Median("read pieces/" + name));
  };
  // The floor, naming both ways of reading so that either ratio can be read off.
  const auto floorText = [&](const std::string& name) {
    return velmora::bench::Millis(floor(name) * 1e3) + " (whole " +
           velmora::bench::Millis(recorder.Median("read whole/" + name) * 1e3) + ", pieces " +
           velmora::bench::Millis(recorder.Median("read pieces/" + name) * 1e3) + ")";
  };

  for (const UnchangedFile& file : files.unchanged) {
    const std::string& name = file.name;
    const double ours = recorder.Median("reload unchanged/" + name);
    const double base = floor(name);
    if (Measured(ours, base))
      velmora::bench::AddRow("text reload unchanged " + name, velmora::bench::Millis(ours * 1e3),
                             floorText(name), Ratio(ours, base), "≤ 1.5");
  }
  {
    const double ours = recorder.Median("reload unchanged/16 MiB LF");
    const double base = floor("16 MiB LF");
    if (Measured(ours, base))
      velmora::bench::AddRow("text reload unchanged 16 MiB, LF breaks",
                             velmora::bench::Millis(ours * 1e3), floorText("16 MiB LF"),
                             Ratio(ours, base), "≤ 2.5");
  }
  for (const UnchangedFile& file : files.unchanged) {
    // An exact compare reads the file and the content, twice the bytes of reading the file, so
    // memcmp of the two is its floor; at 1 MiB, opening, locking and mapping the file weigh most.
    const double ours = recorder.Median("reload unchanged/" + file.name);
    const double base = recorder.Median("compare floor/" + file.name);
    if (Measured(ours, base))
      velmora::bench::AddRow(
          "text reload unchanged " + file.name + ", beside memcmp of the mapped file",
          velmora::bench::Millis(ours * 1e3), velmora::bench::Millis(base * 1e3), Ratio(ours, base),
          file.size >= 16 * kMiB ? "≤ 1.1" : "≤ 2.0");
  }
  {
    const double ours = recorder.Median("reload changed/128 MiB");
    const double base = floor("128 MiB");
    if (Measured(ours, base))
      velmora::bench::AddRow("text reload changed 128 MiB", velmora::bench::Millis(ours * 1e3),
                             velmora::bench::Millis(base * 1e3), Ratio(ours, base), "≤ 5");
  }
  {
    // The kind is decided on the whole of a changed text: for UTF-8 that is a scan of every
    // byte, where a Windows-1251 text gives itself away within its first letters.
    const double ours = recorder.Median("reload changed/128 MiB UTF-8");
    const double base = recorder.Median("reload changed/128 MiB");
    if (Measured(ours, base))
      velmora::bench::AddRow("text reload changed 128 MiB UTF-8",
                             velmora::bench::Millis(ours * 1e3),
                             velmora::bench::Millis(base * 1e3) + " (the same in Windows-1251)",
                             Ratio(ours, base), "≤ 1.2");
  }
  {
    const double ours = recorder.Median("first change/128 MiB");
    const double base = recorder.Median("first load/128 MiB");
    if (Measured(ours, base))
      velmora::bench::AddRow(
          "text first change after a load, 128 MiB", velmora::bench::Millis(ours * 1e3),
          velmora::bench::Millis(base * 1e3) + " (the first load)", Ratio(ours, base), "report");
  }
  {
    // Refused as soon as the bytes read show it cannot fit, which takes as many as the
    // capacity; then refused again without a byte read while the file is as it was.
    const double ours = recorder.Median("refused/first");
    const double base = recorder.Median("refused/read floor");
    if (Measured(ours, base))
      velmora::bench::AddRow("text beyond the capacity refused, 128 MiB in a store of 64 MiB",
                             velmora::bench::Millis(ours * 1e3),
                             velmora::bench::Millis(base * 1e3) + " (reading 64 MiB)",
                             Ratio(ours, base), "≤ 1.5");
    const double again = recorder.Median("refused/again");
    if (Measured(again, ours))
      velmora::bench::AddRow("text beyond the capacity refused again, unchanged", Nanos(again),
                             velmora::bench::Millis(ours * 1e3) + " (the first refusal)",
                             Ratio(again, ours), "≤ 0.01");
  }
  {
    const double ours = recorder.Median("line lookup/128 MiB");
    const double base = recorder.Median("line baseline/128 MiB");
    if (Measured(ours, base))
      velmora::bench::AddRow("text Line(i) random, 128 MiB", Nanos(ours), Nanos(base),
                             Ratio(ours, base), "O(1)");
  }
  {
    TextStore store;
    store.LoadFromFile(LargestText());
    const double file = static_cast<double>(files.largest);
    const double limit = (file + 8.0 * store.Count()) / file;
    char target[64];
    std::snprintf(target, sizeof target, "≤ %.3f (8 B a line)", limit);
    velmora::bench::AddRow("text store memory, 128 MiB",
                           velmora::bench::Mebibytes(static_cast<double>(store.MemoryUsage())),
                           velmora::bench::Mebibytes(file),
                           Ratio(static_cast<double>(store.MemoryUsage()), file), target);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A file the benchmarks cannot write or read stops the run, saying which.
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_text_store: %s\n", error.what());
    return 1;
  }
}
