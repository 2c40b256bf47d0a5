// A 20 MB body over loopback: the threaded getter (the main thread doing
// nothing but handling its hand-overs), the synchronous getter (no hand-over),
// and the curl command-line program fetching the same address.
//
// After the runs the program prints the getter/curl throughput ratio and the
// cost of one hand-over, estimated as the threaded run's extra time over the
// synchronous run divided by the number of hand-overs (one per piece of at
// most 1025 bytes, plus the final progress, the content and the end).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include "../tests/loop_wait.h"
#include "../tests/netqt_server.h"  // the tests' loopback server
#include "Share.h"
#include "bench_support.h"
#include "hiHTTP_Get.h"

namespace {

constexpr size_t kBodyBytes = 20u * 1000 * 1000;

struct TServer {
  // The full answer is built once here, so the body is not generated again for each request. It
  // must stay declared before the server: members are initialised in order, and the server's
  // handler reads it through this.
  const std::string answer = HttpAnswer("200 OK", std::string(kBodyBytes, 'b'));
  TTestServer server{[this](const TTestServer::TRequest&) {
    TTestServer::TAnswer a;
    a.Bytes = answer;
    return a;
  }};
  std::string Url() const { return server.Url("/body"); }
};

// Set in main before the benchmarks run and points at main's local object, because a benchmark
// function receives nothing but its state.
TServer* g_server = nullptr;

struct TCounter {
  int64_t Events = 0;
  int64_t Bytes = 0;
  bool Ended = false;
  void doProgress(TData& d, uint16_t) {
    ++Events;
    // Assigned, not added: the value is taken as the running total, and the check against
    // kBodyBytes after each download relies on that.
    Bytes = ValueToInteger(d);
  }
  void doContent(TData&, uint16_t) { ++Events; }
  void doEnd(TData&, uint16_t) {
    ++Events;
    Ended = true;
  }
};

// Sums over every call of a benchmark function, including the library's shorter trial runs; time
// and bytes grow together, so the rate still holds.
struct TTotals {
  double Seconds = 0;
  int64_t Bytes = 0;
  int64_t Events = 0;
  double BytesPerSecond() const { return Seconds > 0 ? Bytes / Seconds : 0; }
};
TTotals g_threaded, g_synchronous, g_curl;

void RunGetter(benchmark::State& state, bool threaded, TTotals& totals) {
  THIHTTP_Get getter;
  TCounter counter;
  getter.onProgress = Link<&TCounter::doProgress>(&counter);
  getter.onContent = Link<&TCounter::doContent>(&counter);
  getter.onEnd = Link<&TCounter::doEnd>(&counter);
  getter.URL = g_server->Url();
  getter.Synchronous = threaded ? 0 : 1;
  for (auto _ : state) {
    // Reset in place, since the getter's links hold this object's address; a leftover Ended would
    // end the next wait at once.
    counter = TCounter{};
    const auto start = std::chrono::steady_clock::now();
    TData none;
    getter.doDownload(none, 0);
    // The same wait serves both modes, so a download that goes on after doDownload returns is
    // still timed up to its end event.
    if (!RunUntil([&] { return counter.Ended; }, 60000)) {
      state.SkipWithError("no end");
      break;
    }
    totals.Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (counter.Bytes != static_cast<int64_t>(kBodyBytes)) state.SkipWithError("short body");
    totals.Bytes += counter.Bytes;
    totals.Events += counter.Events;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodyBytes));
  // Shows the events of the last download alone, while the totals gather those of all completed
  // ones.
  state.counters["events"] = benchmark::Counter(static_cast<double>(counter.Events));
}

void BM_ThreadedGetter(benchmark::State& state) { RunGetter(state, true, g_threaded); }
void BM_SynchronousGetter(benchmark::State& state) { RunGetter(state, false, g_synchronous); }

void BM_CurlCommand(benchmark::State& state) {
  // The -f option turns an HTTP error status into a failing exit code, and --noproxy keeps proxy
  // settings from diverting the loopback request.
  const std::string command = "curl -s -f --noproxy '*' -o /dev/null " + g_server->Url();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    // The time covers starting the shell and curl as well as the transfer.
    g_curl.Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_curl.Bytes += static_cast<int64_t>(kBodyBytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodyBytes));
}

// Wall time is used because CPU time of the main thread would miss work done in other threads or
// in the curl process.
BENCHMARK(BM_ThreadedGetter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SynchronousGetter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void PrintSummary() {
  const double mb = 1e6;
  std::printf("\nthreaded getter   %8.1f MB/s\n", g_threaded.BytesPerSecond() / mb);
  std::printf("synchronous getter %7.1f MB/s\n", g_synchronous.BytesPerSecond() / mb);
  std::printf("curl command      %8.1f MB/s\n", g_curl.BytesPerSecond() / mb);
  if (g_curl.BytesPerSecond() > 0) {
    std::printf("threaded getter / curl = %.3f\n", g_threaded.BytesPerSecond() / g_curl.BytesPerSecond());
  }
  // A benchmark left out by the command line leaves its totals at zero, which would make the
  // divisions below meaningless.
  if (g_threaded.Events > 0 && g_synchronous.Bytes > 0 && g_threaded.Bytes > 0) {
    const double perByteThreaded = g_threaded.Seconds / static_cast<double>(g_threaded.Bytes);
    const double perByteSync = g_synchronous.Seconds / static_cast<double>(g_synchronous.Bytes);
    const double eventsPerByte = static_cast<double>(g_threaded.Events) / static_cast<double>(g_threaded.Bytes);
    // Extra seconds per byte divided by events per byte gives seconds per event. With 1.5 ns
    // against 1.0 ns per byte and 0.001 events per byte, the result is 0.50 us.
    std::printf("one hand-over ~ %.2f us\n", (perByteThreaded - perByteSync) / eventsPerByte * 1e6);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  EnableDispatch();
  TServer server;
  g_server = &server;
  if (RunBenchmarks(argc, argv) != 0) return 1;
  PrintSummary();
  return 0;
}
