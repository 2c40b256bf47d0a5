// Cost of one hop of a tail-event chain, beside a plain direct call.
#include <vector>

#include <benchmark/benchmark.h>

#include "Share.h"

namespace {

constexpr int kChain = 1000;

// Hands the value it receives on to the next component, unchanged.
struct Passer {
  TPointLink onNext;
  void doPass(TData& d, uint16_t) { SetTail(d, onNext); }
};

struct Sink {
  int64_t sum = 0;
  void doTake(TData& d, uint16_t) { sum += ValueToInteger(d); }
};

void BM_TailChainHop(benchmark::State& state) {
  std::vector<Passer> chain(kChain);
  Sink sink;
  for (int i = 0; i + 1 < kChain; ++i) chain[i].onNext = Link<&Passer::doPass>(&chain[i + 1]);
  chain.back().onNext = Link<&Sink::doTake>(&sink);
  const TPointLink first = Link<&Passer::doPass>(&chain[0]);
  EnableDispatch();
  for (auto _ : state) FireInteger(first, 1);
  DisableDispatch();
  benchmark::DoNotOptimize(sink.sum);
  state.counters["per_hop"] = benchmark::Counter(
      static_cast<double>(kChain), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TailChainHop);

// The same number of calls, each a plain call through a function pointer
// that the compiler cannot see through.
__attribute__((noinline)) void PassOn(TData& d, int32_t& hops) {
  ++hops;
  benchmark::DoNotOptimize(d);
}

void BM_DirectCall(benchmark::State& state) {
  void (*volatile call)(TData&, int32_t&) = &PassOn;
  TData d;
  MakeInteger(d, 1);
  int32_t hops = 0;
  for (auto _ : state) {
    for (int i = 0; i < kChain; ++i) call(d, hops);
  }
  benchmark::DoNotOptimize(hops);
  state.counters["per_hop"] = benchmark::Counter(
      static_cast<double>(kChain), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DirectCall);

}  // namespace

BENCHMARK_MAIN();
