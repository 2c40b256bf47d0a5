// Long batch walks: `dropminer --list` with --interval 0 over 1,000 and 8,000
// NPC pages of 60 loot rows each from a loopback server (8,000 pages keep
// 480,000 rows), beside the floor: 8,000 pages of the same size that give no
// row, which is the cost of the pages alone.
//
// Each run is a child process writing its script to /dev/null; its time and
// peak RSS come from wait4. After the runs the program prints, for each walk,
// the seconds, the peak RSS and the rows; then the time of 8,000 pages over
// the time of 1,000 (the goal: at most 9) and the memory a kept row adds: the
// growth of the peak RSS from 1,000 to 8,000 pages over the rows added, beside
// the bytes of the row's own text.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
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

constexpr int kRowsPerPage = 60;
constexpr int kNoRowIds = 900000;  // ids from here on get the page without rows

// A page with a facts block and kRowsPerPage loot items (or none), padded to
// about the size of a real NPC page.
std::string Page(bool rows) {
  std::vector<TLootItem> loot;
  for (int i = 0; rows && i < kRowsPerPage; ++i)
    loot.push_back({.id = std::to_string(100000 + i),
                    .pct = std::to_string(i % 40) + ".25",
                    .mia = "1",
                    .mxa = std::to_string(1 + i % 3),
                    .name = "Item " + std::to_string(i),
                    .more = ",\"q\":2,\"lvl\":10"});
  const std::string list = LootListview(loot);
  const size_t pad = list.size() < 30000 ? 30000 - list.size() : 0;
  return NpcPageOf({.title = "NPC",
                    .facts = "<tr><td>Level: 10</td></tr><tr><td>Patch Info: 1.0</td></tr>",
                    .loot = list,
                    .beforeLoot = std::string(pad * 3 / 4, ' '),
                    .afterLoot = std::string(pad / 4, ' ')});
}

TPageServer* g_server = nullptr;
QTemporaryDir* g_dir = nullptr;

struct TWalk {
  int Pages = 0;
  bool Rows = true;
  std::string List{};  // the NPC list file
  int Runs = 0;
  double Seconds = 0;
  long PeakRssKb = 0;
  double MeanSeconds() const { return Runs > 0 ? Seconds / Runs : 0; }
  long KeptRows() const { return Rows ? static_cast<long>(Pages) * kRowsPerPage : 0; }
};
TWalk g_short{.Pages = 1000}, g_long{.Pages = 8000}, g_floor{.Pages = 8000, .Rows = false};

std::string WriteList(int pages, int firstId) {
  static int n = 0;
  const std::string name = g_dir->filePath(QString("list-%1.txt").arg(++n)).toStdString();
  std::ofstream list(name, std::ios::binary);
  for (int i = 0; i < pages; ++i) list << "/" << firstId + i << "\r\n";
  return name;
}

// Runs one batch walk with its output and messages going nowhere; false when
// it did not end with exit status 0 after fetching every page.
bool RunWalk(TWalk& walk, benchmark::State& state) {
  g_server->Reset();
  const TChildRun run = RunQuiet(
      {DM_DROPMINER, "--list", walk.List, "--interval", "0", "--base-url", g_server->Base(), "--quiet"});
  state.SetIterationTime(run.Seconds);
  if (!run.Ok || g_server->Requests() != walk.Pages) return false;
  ++walk.Runs;
  walk.Seconds += run.Seconds;
  walk.PeakRssKb = std::max(walk.PeakRssKb, run.Usage.ru_maxrss);
  return true;
}

void Walk(benchmark::State& state, TWalk& walk) {
  for (auto _ : state)
    if (!RunWalk(walk, state)) state.SkipWithError("the batch run failed");
  state.counters["pages/s"] = walk.MeanSeconds() > 0 ? walk.Pages / walk.MeanSeconds() : 0;
}

void BM_Batch1000Pages(benchmark::State& state) { Walk(state, g_short); }
void BM_Batch8000Pages(benchmark::State& state) { Walk(state, g_long); }
void BM_Batch8000PagesNoRows(benchmark::State& state) { Walk(state, g_floor); }

BENCHMARK(BM_Batch1000Pages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Batch8000Pages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Batch8000PagesNoRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PrintWalk(const char* name, const TWalk& w) {
  if (w.Runs == 0) {
    std::printf("%-28s no successful run\n", name);
    return;
  }
  std::printf("%-28s %8.2f s  %8.1f MB peak RSS  %7ld rows\n", name, w.MeanSeconds(),
              static_cast<double>(w.PeakRssKb) / 1024.0, w.KeptRows());
}

void PrintSummary(size_t rowBytes) {
  std::printf("\nbatch walks, --interval 0, pages of %d rows on loopback\n", kRowsPerPage);
  PrintWalk("1,000 pages", g_short);
  PrintWalk("8,000 pages", g_long);
  PrintWalk("8,000 pages without rows", g_floor);
  if (g_short.MeanSeconds() > 0 && g_long.MeanSeconds() > 0)
    std::printf("time 8,000 / 1,000 pages = %.2f (goal: at most 9; without rows: %.2f)\n",
                g_long.MeanSeconds() / g_short.MeanSeconds(),
                g_short.MeanSeconds() > 0 ? g_floor.MeanSeconds() / g_short.MeanSeconds() : 0.0);
  const long rows = g_long.KeptRows() - g_short.KeptRows();
  if (g_short.Runs > 0 && g_long.Runs > 0 && rows > 0) {
    const double perRow = static_cast<double>(g_long.PeakRssKb - g_short.PeakRssKb) * 1024.0 / rows;
    std::printf("peak RSS per kept row = %.0f bytes, of which its text is %zu (goal: at most 64 more)\n", perRow,
                rowBytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  TPageServer server(Page(true), Page(false), kNoRowIds);
  g_server = &server;
  QTemporaryDir dir;
  g_dir = &dir;
  g_short.List = WriteList(g_short.Pages, 200000);
  g_long.List = WriteList(g_long.Pages, 200000);
  g_floor.List = WriteList(g_floor.Pages, kNoRowIds);
  if (RunBenchmarks(argc, argv) != 0) return 1;
  // A row as the walk writes it: "(200000,100000,12.25,1,2),".
  PrintSummary(std::string("(200000,100000,12.25,1,2),").size());
  return 0;
}
