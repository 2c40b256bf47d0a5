// The loot path (page stream to SQL rows) on generated NPC pages, beside a
// single memchr pass over the same page and a plain Python script doing the
// same text surgery.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "../tests/text_loot_wiring.h"
#include "NpcPage.h"
#include "Stream.h"
#include "bench_support.h"

namespace {

// A page of about `bytes` bytes whose loot section holds `items` items,
// padded with ordinary page text before and after the script.
std::string MakePage(size_t bytes, int items) {
  std::vector<TLootItem> list;
  for (int i = 0; i < items; ++i) {
    // Every seventh item, starting with item 0, gets "-1"; the others get a varying decimal, so
    // item 8 has "8.8" and item 100 has "3.0".
    const std::string pct = i % 7 == 0 ? "-1" : std::to_string(i % 97) + "." + std::to_string(i % 10);
    list.push_back({.id = std::to_string(110000000 + i),
                    .pct = pct,
                    .mia = "1",
                    .mxa = std::to_string(1 + i % 5),
                    .name = "Item number " + std::to_string(i) + " of the generated page",
                    .more = R"(,"q":)" + std::to_string(i % 6) + R"(,"lvl":)" + std::to_string(i % 80) +
                            R"(,"side":3,"slot":)" + std::to_string(i % 20) +
                            R"(,"source":[2],"sourcemore":[{"z":1}])"});
  }
  const std::string loot = LootListview(list, {.more = R"(,"name":"Drops")", .cols = R"("level","name","count")"});
  const std::string line = "<div class=\"row\"><a href=\"/item/1\">filler text of the page</a></div>\r\n";
  std::string page = "<!DOCTYPE html>\r\n<html><head><title>Generated NPC - Database</title></head><body>\r\n";
  std::string tail = "</body></html>\r\n";
  // The 40 roughly allows for the script tags added below, so the final size is close to the
  // requested one but not exact.
  const size_t fixed = page.size() + loot.size() + tail.size() + 40;
  // The sizes are unsigned, so the test prevents a wrap to a huge filler. When the loot alone
  // exceeds the requested size, the page gets no filler and comes out longer.
  const size_t fill = bytes > fixed ? bytes - fixed : 0;
  std::string filler;
  while (filler.size() + line.size() <= fill) filler += line;
  // The cut may fall inside a filler line. The second half resumes at the same offset, so no
  // filler is lost and the loot sits near the middle.
  page += filler.substr(0, filler.size() / 2);
  page += "<script type=\"text/javascript\">\r\n" + loot + "\r\n</script>\r\n";
  page += filler.substr(filler.size() / 2);
  page += tail;
  return page;
}

struct TPageSpec {
  const char* name;
  size_t bytes;
  int items;
};
// Each name also serves as the benchmark label, the file name given to Python and the key of its
// result. RunPeer matches by substring, so no name may contain another.
constexpr TPageSpec kPages[] = {{"300KB_300items", 300 * 1024, 300}, {"5MB_20000items", 5 * 1024 * 1024, 20000}};

const std::string& Page(size_t i) {
  // Both pages are built on the first call and kept, so the loot path, the memchr pass and the
  // Python script all work on the same bytes.
  static std::string pages[2] = {MakePage(kPages[0].bytes, kPages[0].items),
                                 MakePage(kPages[1].bytes, kPages[1].items)};
  return pages[i];
}

void BM_LootPath(benchmark::State& state) {
  EnableDispatch();
  const std::string& page = Page(static_cast<size_t>(state.range(0)));
  TMemoryStream stream(page);
  TLootPath path("215644", "0.001");
  // Room for the expected rows is reserved before the loop, to keep growth of the list out of the
  // timing.
  path.DropList.texts.reserve(static_cast<size_t>(kPages[state.range(0)].items));
  int64_t rows = 0;
  for (auto _ : state) {
    path.DropList.texts.clear();
    path.Page(&stream);
    rows += static_cast<int64_t>(path.DropList.texts.size());
  }
  // The list is cleared at the start of each pass, so this checks the rows of the last pass, while
  // rows counts those of all passes.
  if (path.DropList.texts.size() != static_cast<size_t>(kPages[state.range(0)].items)) {
    state.SkipWithError("wrong row count");
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
  state.SetLabel(kPages[state.range(0)].name);
}
// The arguments are indexes into kPages and become part of the run's name, as in "BM_LootPath/1",
// which main uses to look up the median.
BENCHMARK(BM_LootPath)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MemchrFloor(benchmark::State& state) {
  const std::string& page = Page(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const void* p = std::memchr(page.data(), '\x01', page.size());  // absent: one full pass
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
  state.SetLabel(kPages[state.range(0)].name);
}
BENCHMARK(BM_MemchrFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Writes the pages for the Python script and returns its seconds per page.
std::map<std::string, double> RunPeer() {
  std::map<std::string, double> result;
  const auto dir = std::filesystem::temp_directory_path() / "dm_bench_loot";
  std::filesystem::create_directories(dir);
  std::string command = "python3 '" DM_BENCH_DIR "/loot_peer.py'";
  for (size_t i = 0; i < 2; ++i) {
    const auto file = dir / (std::string(kPages[i].name) + ".html");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(file, std::ios::binary) << Page(i);
    command += " '" + file.string() + "'";
  }
  FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) return result;
  char path[4096];
  double secs = 0;
  long rows = 0;
  // Expects a path, seconds and a row count per result, and stops at the end of output or at the
  // first text that does not fit. The width 4095 leaves room for the terminating zero.
  while (std::fscanf(out, "%4095s %lf %ld", path, &secs, &rows) == 3) {
    const std::string p(path);
    for (size_t i = 0; i < 2; ++i) {
      if (p.find(kPages[i].name) != std::string::npos) result[kPages[i].name] = secs;
    }
    // A count matching neither page is only reported on standard error; its time stays in the
    // result.
    if (rows != kPages[0].items && rows != kPages[1].items) std::fprintf(stderr, "peer: %ld rows in %s\n", rows, path);
  }
  ::pclose(out);
  std::filesystem::remove_all(dir);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  TRunTimes times;
  if (RunBenchmarks(argc, argv, &times) != 0) return 1;

  // Runs after the benchmarks have finished, so the Python process does not compete with them for
  // the processor.
  const auto peer = RunPeer();
  std::printf("\n%-16s %12s %12s %12s %10s %10s\n", "page", "C++ ms", "memchr ms", "Python ms", "vs Python",
              "vs memchr");
  for (size_t i = 0; i < 2; ++i) {
    const std::string arg = "/" + std::to_string(i);
    const double cpp = times.Median("BM_LootPath" + arg);
    const double floor = times.Median("BM_MemchrFloor" + arg);
    const auto py = peer.find(kPages[i].name);
    // Median gives 0 for a benchmark that was filtered out or failed; skipping the page also
    // avoids dividing by zero below.
    if (cpp == 0.0 || floor == 0.0) continue;
    const double pyMs = py == peer.end() ? 0.0 : py->second * 1e3;
    // The ratios run in opposite directions: Python time over C++ time, then C++ time over memchr
    // time. With 2 ms for C++, 50 ms for Python and 0.01 ms for memchr they print 25.0x and
    // 200.0x. A page without a Python result shows 0 in both Python columns.
    std::printf("%-16s %12.3f %12.4f %12.3f %9.1fx %9.1fx\n", kPages[i].name, cpp * 1e3, floor * 1e3, pyMs,
                pyMs > 0 ? py->second / cpp : 0.0, cpp / floor);
  }
  return 0;
}
