// A batch walk of 2,000 NPC pages with --interval 0 against a loopback server
// that answers at once, beside the floor: the curl program given the same
// addresses in one process, which fetches them one after the other on one
// kept-alive connection; and beside its peer, the script a user would write
// instead (batch_peer.py: Python's http.client on one kept-alive connection and
// a regular expression over the loot data), checked first to give the same
// rows as the program.
//
// Each run is a child process; its CPU time and peak RSS come from wait4, its
// time to the first request from the server's log. After the runs the program
// prints pages/s, CPU seconds per page, peak RSS and time to first request of
// each, and the batch/curl and batch/peer ratios of pages/s, to standard
// output and with --output (the journal on); and, as the floor
// of the program's start, what `dropminer --version` costs: its libraries
// loaded, no application object made.
//
// The start on its own, many times over with its spread: from the spawn of
// the process to the server seeing its first request, for the walk of the
// 2,000-page list to standard output and with --output, and for curl asking
// for one page, the three in turn so that they meet the same load of the
// machine. Each walk is ended once its first request has come.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "NpcPage.h"
#include "bench_batch.h"
#include "bench_support.h"

#ifndef DM_DROPMINER
#define DM_DROPMINER "dropminer"
#endif

namespace {

constexpr int kPages = 2000;

// A page with a facts block, twenty loot items and filler: fillerBytes of
// 40000 give about the size of a real NPC page.
std::string Page(const std::string& id, size_t fillerBytes) {
  std::vector<TLootItem> loot;
  for (int i = 0; i < 20; ++i)
    loot.push_back({.id = std::to_string(100000 + i),
                    .pct = std::to_string(i) + ".5",
                    .mia = "1",
                    .mxa = std::to_string(1 + i % 3),
                    .name = "Item " + std::to_string(i),
                    .more = ",\"q\":2,\"lvl\":10"});
  return NpcPageOf({.title = "NPC " + id,
                    .facts = "<tr><td>Level: 10</td></tr><tr><td>Patch Info: 1.0</td></tr>",
                    .loot = LootListview(loot),
                    .beforeLoot = std::string(fillerBytes * 3 / 4, ' '),
                    .afterLoot = std::string(fillerBytes / 4, ' ')});
}

// Ids from kSmallIds on get the small page.
constexpr int kSmallIds = 500000;

TPageServer* g_server = nullptr;
std::string g_list, g_smallList;  // the NPC list files

struct TTotals {
  int Runs = 0;
  double Seconds = 0, CpuSeconds = 0, FirstRequestSeconds = 0;
  long PeakRssKb = 0;
  int Pages = 0;
  double PagesPerSecond() const { return Seconds > 0 ? Pages / Seconds : 0; }
};
TTotals g_batch, g_batchFile, g_batchBeside, g_curl, g_peer, g_batchSmall, g_curlSmall;
// Run by run: the pages/s of a walk with --output over those of the walk to
// standard output just before it.
std::vector<double> g_fileOverStdout;
std::string g_output;  // the script file of the walks with --output

// timed: the run's time is the iteration's.
bool RunChild(const std::vector<std::string>& args, TTotals& totals, benchmark::State& state, bool timed = true) {
  g_server->Reset();
  const TChildRun run = RunQuiet(args);
  if (timed) state.SetIterationTime(run.Seconds);
  if (!run.Ok || g_server->Requests() != kPages) return false;
  ++totals.Runs;
  totals.Seconds += run.Seconds;
  totals.Pages += kPages;
  totals.CpuSeconds += static_cast<double>(run.Usage.ru_utime.tv_sec + run.Usage.ru_stime.tv_sec) +
                       static_cast<double>(run.Usage.ru_utime.tv_usec + run.Usage.ru_stime.tv_usec) / 1e6;
  totals.FirstRequestSeconds += std::chrono::duration<double>(g_server->FirstRequest() - run.Start).count();
  totals.PeakRssKb = std::max(totals.PeakRssKb, run.Usage.ru_maxrss);
  return true;
}

std::vector<std::string> BatchArgs(const std::string& list) {
  return {DM_DROPMINER, "--list", list, "--interval", "0", "--base-url", g_server->Base(), "--quiet"};
}

std::vector<std::string> PeerArgs(const std::string& list) {
  return {"/usr/bin/python3", DM_BENCH_DIR "/batch_peer.py", g_server->Base(), list};
}

void BatchWalk(benchmark::State& state, const std::string& list, TTotals& totals) {
  const std::vector<std::string> args = BatchArgs(list);
  for (auto _ : state)
    if (!RunChild(args, totals, state)) state.SkipWithError("the batch run failed");
  state.counters["pages/s"] = totals.PagesPerSecond();
}

// The same walk into a file: every page journaled beside it, the script put
// in place at the end. Each run starts without the file and its journal, and
// follows a run of the same walk to standard output, so that the two are
// compared under the same load of the machine.
void BM_BatchWalkToFile(benchmark::State& state) {
  const std::vector<std::string> plain = BatchArgs(g_list);
  std::vector<std::string> args = plain;
  args.insert(args.end(), {"--output", g_output});
  for (auto _ : state) {
    const double plainBefore = g_batchBeside.Seconds, fileBefore = g_batchFile.Seconds;
    if (!RunChild(plain, g_batchBeside, state, false)) state.SkipWithError("the batch run failed");
    std::remove(g_output.c_str());
    std::remove((g_output + ".journal").c_str());
    if (!RunChild(args, g_batchFile, state)) state.SkipWithError("the batch run with --output failed");
    if (g_batchFile.Seconds > fileBefore && g_batchBeside.Seconds > plainBefore)
      g_fileOverStdout.push_back((g_batchBeside.Seconds - plainBefore) / (g_batchFile.Seconds - fileBefore));
  }
  state.counters["pages/s"] = g_batchFile.PagesPerSecond();
}

void CurlFloor(benchmark::State& state, int firstId, TTotals& totals) {
  std::vector<std::string> args{"/usr/bin/curl", "-s", "-f", "--noproxy", "*"};
  for (int i = 0; i < kPages; ++i) args.push_back(g_server->Base() + std::to_string(firstId + i));
  for (auto _ : state)
    if (!RunChild(args, totals, state)) state.SkipWithError("curl failed");
  state.counters["pages/s"] = totals.PagesPerSecond();
}

void BM_PythonPeer(benchmark::State& state) {
  const std::vector<std::string> args = PeerArgs(g_list);
  for (auto _ : state)
    if (!RunChild(args, g_peer, state)) state.SkipWithError("the Python peer failed");
  state.counters["pages/s"] = g_peer.PagesPerSecond();
}

void BM_CurlFloor(benchmark::State& state) { CurlFloor(state, 200000, g_curl); }
void BM_BatchWalk(benchmark::State& state) { BatchWalk(state, g_list, g_batch); }
void BM_CurlFloorSmallPages(benchmark::State& state) { CurlFloor(state, kSmallIds, g_curlSmall); }
void BM_BatchWalkSmallPages(benchmark::State& state) { BatchWalk(state, g_smallList, g_batchSmall); }

// The floor of a start: the program loading its libraries and saying its
// version, with no application object and no schema.
struct TStart {
  int Runs = 0;
  double Seconds = 0;
  long PeakRssKb = 0;
};
TStart g_libraries;

void BM_LibrariesOnly(benchmark::State& state) {
  for (auto _ : state) {
    const TChildRun run = RunQuiet({DM_DROPMINER, "--version"});
    if (!run.Ok) {
      state.SkipWithError("dropminer --version failed");
      break;
    }
    state.SetIterationTime(run.Seconds);
    ++g_libraries.Runs;
    g_libraries.Seconds += run.Seconds;
    g_libraries.PeakRssKb = std::max(g_libraries.PeakRssKb, run.Usage.ru_maxrss);
  }
}

// The first requests of the starts, in milliseconds from the spawn.
struct TFirstRequests {
  std::vector<double> Ms;
  double Quantile(double q) const {
    std::vector<double> sorted = Ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5)];
  }
};
TFirstRequests g_startPlain, g_startFile, g_startCurl;

// Milliseconds from the spawn of args to the server seeing its first request;
// negative when none came. The program is then ended.
double FirstRequestMs(const std::vector<std::string>& args) {
  g_server->Reset();
  pid_t pid = 0;
  const TBenchClock::time_point start = TBenchClock::now();
  if (!SpawnQuiet(args, {}, pid)) return -1;
  const bool came = g_server->WaitFirstRequest(std::chrono::seconds(10));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return came ? std::chrono::duration<double, std::milli>(g_server->FirstRequest() - start).count() : -1;
}

void BM_FirstRequest(benchmark::State& state) {
  std::vector<std::string> toFile = BatchArgs(g_list);
  toFile.insert(toFile.end(), {"--output", g_output});
  const std::vector<std::string> curl{"/usr/bin/curl", "-s", "-f", "--noproxy", "*", g_server->Base() + "200000"};
  for (auto _ : state) {
    std::remove(g_output.c_str());
    std::remove((g_output + ".journal").c_str());
    const double plain = FirstRequestMs(BatchArgs(g_list)), file = FirstRequestMs(toFile), floor = FirstRequestMs(curl);
    if (plain < 0 || file < 0 || floor < 0) {
      state.SkipWithError("a start sent no request");
      break;
    }
    state.SetIterationTime(plain / 1e3);
    g_startPlain.Ms.push_back(plain);
    g_startFile.Ms.push_back(file);
    g_startCurl.Ms.push_back(floor);
  }
}

BENCHMARK(BM_LibrariesOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_FirstRequest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(BM_CurlFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_BatchWalk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_BatchWalkToFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_PythonPeer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CurlFloorSmallPages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_BatchWalkSmallPages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void PrintRow(const char* name, const TTotals& t) {
  if (t.Runs == 0) {
    std::printf("%-22s no successful run\n", name);
    return;
  }
  std::printf("%-22s %8.0f pages/s  %8.3f ms CPU/page  %7.1f MB peak RSS  %7.1f ms to first request\n", name,
              t.PagesPerSecond(), t.CpuSeconds / t.Pages * 1e3, static_cast<double>(t.PeakRssKb) / 1024.0,
              t.FirstRequestSeconds / t.Runs * 1e3);
}

// A batch walk against the peer: pages/s, peak RSS, and its first request
// beside curl's.
void PrintAgainstPeer(const char* what, const TTotals& batch, const TTotals& curl, const TTotals& peer) {
  if (peer.PagesPerSecond() <= 0 || peer.PeakRssKb <= 0 || batch.Runs == 0) return;
  std::printf(
      "%s / Python pages/s = %.3f (goal: at least 1.25); peak RSS / Python = %.2f (goal: at most 1); "
      "first request %.1f ms, curl's %.1f ms (goal: at most 15)\n",
      what, batch.PagesPerSecond() / peer.PagesPerSecond(),
      static_cast<double>(batch.PeakRssKb) / static_cast<double>(peer.PeakRssKb),
      batch.FirstRequestSeconds / batch.Runs * 1e3, curl.Runs ? curl.FirstRequestSeconds / curl.Runs * 1e3 : 0.0);
}

void PrintPair(bool small, const TTotals& batch, const TTotals* toFile, const TTotals& curl, const TTotals* peer) {
  std::printf("\n%d pages of %zu bytes each, on loopback\n", kPages, g_server->PageBytes(small));
  PrintRow("dropminer --list", batch);
  if (toFile) PrintRow("dropminer --output", *toFile);
  PrintRow("curl, one process", curl);
  if (peer) PrintRow("Python http.client+re", *peer);
  if (curl.PagesPerSecond() > 0)
    std::printf("batch / curl pages/s = %.3f (goal: at least 0.5)\n", batch.PagesPerSecond() / curl.PagesPerSecond());
  if (peer) {
    PrintAgainstPeer("to standard output", batch, curl, *peer);
    if (toFile) PrintAgainstPeer("with --output", *toFile, curl, *peer);
  }
  if (toFile && toFile->Runs > 0 && g_batchBeside.PagesPerSecond() > 0 && !g_fileOverStdout.empty()) {
    PrintRow("  beside it, to stdout", g_batchBeside);
    // The median of the pairs, so that a run slowed by the rest of the machine
    // weighs no more than any other.
    std::vector<double> r = g_fileOverStdout;
    std::sort(r.begin(), r.end());
    const double median = r.size() % 2 ? r[r.size() / 2] : (r[r.size() / 2 - 1] + r[r.size() / 2]) / 2;
    std::printf(
        "--output / standard output pages/s: %.3f over all runs, median of %zu pairs %.3f (%.3f to %.3f) "
        "(goal: at least 0.9)\n",
        toFile->PagesPerSecond() / g_batchBeside.PagesPerSecond(), r.size(), median, r.front(), r.back());
  }
}

void PrintFirstRequests(const char* name, const TFirstRequests& t) {
  std::printf("  %-26s median %5.1f ms  (quartiles %.1f-%.1f, least %.1f, most %.1f)\n", name, t.Quantile(0.5),
              t.Quantile(0.25), t.Quantile(0.75), t.Quantile(0), t.Quantile(1));
}

void PrintSummary() {
  if (!g_startCurl.Ms.empty()) {
    std::printf("\nfirst request from the spawn, %zu starts each, in turn (goal: median at most 15 ms)\n",
                g_startCurl.Ms.size());
    PrintFirstRequests("dropminer --list (2,000)", g_startPlain);
    PrintFirstRequests("dropminer --output", g_startFile);
    PrintFirstRequests("curl, one page", g_startCurl);
  }
  PrintPair(false, g_batch, &g_batchFile, g_curl, &g_peer);
  if (g_libraries.Runs > 0)
    std::printf("dropminer --version (its libraries loaded, nothing else): %.1f ms start to end, %.1f MB peak RSS\n",
                g_libraries.Seconds / g_libraries.Runs * 1e3, static_cast<double>(g_libraries.PeakRssKb) / 1024.0);
  // With small pages the getter hands over few pieces a page: what remains is
  // the cost of a page as such.
  PrintPair(true, g_batchSmall, nullptr, g_curlSmall, nullptr);
}

// The VALUES rows of a script or of the peer's output, each without its
// closing "," or ";" and line end.
std::vector<std::string> RowsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ',' || line.back() == ';')) line.pop_back();
    if (!line.empty() && line.front() == '(') rows.push_back(line);
  }
  return rows;
}

// The peer is a fair one only when it gives the program's rows.
bool PeerGivesTheSameRows(const QTemporaryDir& dir) {
  const std::string ours = dir.filePath("batch.out").toStdString(), theirs = dir.filePath("peer.out").toStdString();
  for (const auto& [args, out] : {std::pair{BatchArgs(g_list), ours}, std::pair{PeerArgs(g_list), theirs}}) {
    pid_t pid = 0;
    int status = 0;
    if (!SpawnQuiet(args, out, pid) || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
      return false;
  }
  const std::vector<std::string> a = RowsOf(ours), b = RowsOf(theirs);
  std::printf("rows: dropminer %zu, Python peer %zu, %s\n", a.size(), b.size(), a == b ? "the same" : "DIFFERENT");
  return !a.empty() && a == b;
}

}  // namespace

int main(int argc, char** argv) {
  TPageServer server(Page("1", 40000), Page("1", 0), kSmallIds);
  g_server = &server;
  QTemporaryDir dir;
  g_list = dir.filePath("npc-list.txt").toStdString();
  g_smallList = dir.filePath("npc-list-small.txt").toStdString();
  g_output = dir.filePath("droplist.sql").toStdString();
  {
    std::ofstream list(g_list, std::ios::binary), small(g_smallList, std::ios::binary);
    for (int i = 0; i < kPages; ++i) {
      list << "/" << 200000 + i << "\r\n";
      small << "/" << kSmallIds + i << "\r\n";
    }
  }
  // --serve: only the page server and the list, for running the program by
  // hand (under a profiler, say). It serves until standard input ends; each
  // line read there prints the requests served so far.
  if (argc > 1 && std::string(argv[1]) == "--serve") {
    std::printf("base %s\nlist %s\n", server.Base().c_str(), g_list.c_str());
    std::fflush(stdout);
    for (int c = 0; (c = std::getchar()) != EOF;) {
      if (c != '\n') continue;
      std::printf("requests %d\n", server.Requests());
      std::fflush(stdout);
    }
    return 0;
  }
  if (!PeerGivesTheSameRows(dir)) {
    std::fprintf(stderr, "the Python peer does not give the program's rows\n");
    return 1;
  }
  if (RunBenchmarks(argc, argv) != 0) return 1;
  PrintSummary();
  return 0;
}
