// Replace-all over a 1 MB text with 10,000 occurrences, beside one
// std::string::find scan of the same text, and the replace component on it.
// Each iteration copies the 1 MB input first; BM_CopyOnly is that copy alone.
#include <string>

#include <benchmark/benchmark.h>

#include "Share.h"
#include "hiReplace.h"

namespace {

constexpr size_t kSize = 1 << 20;
constexpr size_t kOccurrences = 10000;

const std::string& Text() {
  static const std::string text = [] {
    std::string t(kSize, 'x');
    const size_t step = kSize / kOccurrences;
    for (size_t i = 0; i < kOccurrences; ++i) t.replace(i * step, 2, "-1");
    return t;
  }();
  return text;
}

void BM_ReplaceAll(benchmark::State& state) {
  for (auto _ : state) {
    std::string t = Text();
    ReplaceAll(t, "-1", "0.001");
    benchmark::DoNotOptimize(t.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMicrosecond);

// A replacement no longer than the search text is made inside the text itself.
void BM_ReplaceAllShrinking(benchmark::State& state) {
  for (auto _ : state) {
    std::string t = Text();
    ReplaceAll(t, "-1", "0");
    benchmark::DoNotOptimize(t.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ReplaceAllShrinking)->Unit(benchmark::kMicrosecond);

void BM_CopyOnly(benchmark::State& state) {
  for (auto _ : state) {
    std::string t = Text();
    benchmark::DoNotOptimize(t.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CopyOnly)->Unit(benchmark::kMicrosecond);

void BM_FindScan(benchmark::State& state) {
  const std::string& t = Text();
  for (auto _ : state) {
    size_t count = 0;
    for (size_t p = t.find("-1"); p != std::string::npos; p = t.find("-1", p + 2)) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_FindScan)->Unit(benchmark::kMicrosecond);

struct Sink {
  size_t size = 0;
  void doTake(TData& d, uint16_t) { size = d.StrValue.size(); }
};

void BM_ReplaceComponent(benchmark::State& state) {
  THIReplace rep;
  Sink sink;
  rep.SubStr = "-1";
  rep.DestStr = "0.001";
  rep.onResult = Link<&Sink::doTake>(&sink);
  const TPointLink link = Link<&THIReplace::doReplace>(&rep);
  EnableDispatch();
  for (auto _ : state) FireString(link, Text());
  DisableDispatch();
  benchmark::DoNotOptimize(sink.size);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ReplaceComponent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
