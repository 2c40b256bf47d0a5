// A big NPC page fired into the content hub of the real window, shown, until
// its last row is in the SQL list and the list has painted it, beside the same
// loot path wired from the components alone and beside one plain pass that
// writes the same rows. Peak memory is the process's maximum resident size.
// Each runs several times, one run of each in turn, so that a machine busy
// with other work for a while slows all three alike; the figures at the end
// are the medians of the runs and the medians of the ratios of runs made one
// after the other, with their spread.
//
// The window runs on the platform QT_QPA_PLATFORM names (offscreen when it
// names none; xcb on an X server with a window manager is what a user has).
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QListView>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include "../tests/loop_wait.h"
#include "../tests/text_loot_wiring.h"
#include "Entry.h"
#include "NpcPage.h"
#include "Stream.h"
#include "WindowParts.h"
#include "WindowViews.h"
#include "bench_support.h"
#include "hiMainForm_1FEF530.h"
#include "hiWebBrowser.h"

namespace {

constexpr int kRuns = 7;    // runs of each benchmark and page
constexpr int kPages = 30;  // pages a run

std::string BigPage(size_t items, size_t targetBytes) {
  std::vector<TLootItem> list;
  for (size_t i = 0; i < items; ++i)
    list.push_back({.id = std::to_string(110000000 + i),
                    .pct = i % 7 == 0 ? "-1" : "12.5",
                    .mia = "1",
                    .mxa = std::to_string(1 + i % 5),
                    .name = "Item with a fairly long name number " + std::to_string(i),
                    .more = ",\"q\":2,\"lvl\":14,\"classs\":4,\"subclass\":2,\"slot\":7"});
  const std::string loot = LootListview(list, {.cols = "\"level\",\"name\""}) + "\n";
  std::string page = "<html><head><title>Big NPC</title></head><body>\n";
  page +=
      "<div class=\"map-box middle\"><table><tr><th>Quick Facts</th></tr><tr><td>Level 1</td></tr>"
      "<tr><td>Patch Info: 1.0</td></tr></table></div>\n";
  const size_t filler = targetBytes > loot.size() + page.size() ? targetBytes - loot.size() - page.size() : 0;
  page += "<div>" + std::string(filler / 2, 'x') + "</div>\n<script>" + loot + "</script>\n";
  page += std::string(filler - filler / 2, ' ') + "</body></html>";
  return page;
}

// Every page comes a while after the last one, as the pages of a walk do, in
// all three benchmarks alike: the list shows rows that come after a display
// frame at the next pass of the loop instead of waiting for the next frame,
// and an idle wait cools the caches the same for each.
void AfterAPause() { RunFor(20); }

// CPU seconds of the whole process (every thread: the software renderer's
// too), and of the calling thread.
double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Counts the rows a list view's model had when its viewport last painted.
class TPaintWatch : public QObject {
 public:
  explicit TPaintWatch(const QListView* view) : view_(view) { view->viewport()->installEventFilter(this); }
  int RowsPainted() const { return rows_; }
  void Forget() { rows_ = -1; }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) rows_ = view_->model()->rowCount();
    return false;
  }

 private:
  const QListView* view_;
  int rows_ = -1;
};

void BM_WindowLootPath(benchmark::State& state) {
  const std::string page = BigPage(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
  DisableDispatch();
  const std::unique_ptr<TClassMainForm_1FEF530> window = MakeWindowSchema("http://127.0.0.1:9/npc/");
  TClassMainForm_1FEF530& schema = *window;
  EnableDispatch();
  FireString(Link<&THIEdit::doText>(schema.IdEdit.get()), "215644");
  const TPointLink hub = Link<&THIHub::doEvent>(schema.ContentHub.get());
  // The window as a user has it: shown, the list laid out and painted.
  schema.MainForm->Control()->show();
  // The control itself, not ListWidget(), which would put the rows in.
  const auto* shown = static_cast<const QListView*>(schema.DropList->Control());
  if (!RunUntil([&] { return shown->isVisible() && shown->viewport()->width() > 0; }))
    state.SkipWithError("the window did not show");
  TPaintWatch painted(shown);
  // Every row in the view, the view at its end and its last rows painted.
  const auto rowsShown = [&] {
    const int rows = schema.DropList->LineCount();
    const QScrollBar* bar = shown->verticalScrollBar();
    return shown->model()->rowCount() >= rows && painted.RowsPainted() >= rows && bar->value() == bar->maximum();
  };
  // One page before the timing: the first page shown also loads and starts
  // the web engine, which is no cost of the page.
  {
    TMemoryStream stream(page);
    FireStream(hub, &stream);
    if (!RunUntil(rowsShown)) state.SkipWithError("rows not shown");
  }
  double processCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TData none;
    schema.DropList->doClear(none, 0);
    AfterAPause();
    painted.Forget();
    state.ResumeTiming();
    const double cpu0 = ProcessSeconds();
    TMemoryStream stream(page);
    FireStream(hub, &stream);
    // The rows reach the control once the event loop runs.
    if (!RunUntil(rowsShown)) {
      state.SkipWithError("rows not shown");
      break;
    }
    processCpu += ProcessSeconds() - cpu0;
    benchmark::DoNotOptimize(shown->model()->rowCount());
  }
  if (schema.DropList->LineCount() != state.range(0)) state.SkipWithError("rows missing");
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(page.size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
  state.counters["process_cpu_ms"] = processCpu * 1e3 / static_cast<double>(state.iterations());
  DisableDispatch();
}

// The rows alone: the same components and links, ending in a plain vector.
void BM_ComponentLootPath(benchmark::State& state) {
  const std::string page = BigPage(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
  TLootPath path("215644", "0.001");
  EnableDispatch();
  {
    TMemoryStream stream(page);  // one page before the timing, as the window has
    path.Page(&stream);
  }
  for (auto _ : state) {
    state.PauseTiming();
    path.DropList.texts.clear();
    AfterAPause();
    state.ResumeTiming();
    TMemoryStream stream(page);
    path.Page(&stream);
  }
  DisableDispatch();
  if (path.DropList.texts.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("rows missing");
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(page.size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

// The floor: one plain pass over the page's bytes that writes the same rows
// straight from each item's four numbers.
void OnePassRows(std::string_view page, std::string_view npc, std::string_view zero, std::vector<std::string>& rows) {
  constexpr std::string_view kLoot = "\"id\":\"loot\"", kLootEnd = "],\"cols\":[";
  constexpr std::string_view kItem = "{\"id\":", kItemEnd = ",\"n\":\"";
  constexpr std::string_view kKeys[] = {",\"pct\":", ",\"mia\":", ",\"mxa\":"};
  constexpr auto npos = std::string_view::npos;
  for (size_t at = page.find(kLoot); at != npos; at = page.find(kLoot, at)) {
    const size_t end = page.find(kLootEnd, at + kLoot.size());
    if (end == npos) return;
    const std::string_view section = page.substr(at, end - at);
    for (size_t i = section.find(kItem); i != npos; i = section.find(kItem, i)) {
      const size_t j = section.find(kItemEnd, i + kItem.size());
      if (j == npos) break;
      std::string_view item = section.substr(i + kItem.size(), j - i - kItem.size());
      std::string row = "(";
      row.reserve(npc.size() + item.size() + 8);
      row += npc;
      for (const std::string_view key : kKeys) {
        const size_t k = item.find(key);
        const std::string_view field = item.substr(0, k);
        row += ", ";
        row += key == kKeys[1] && field == "-1" ? zero : field;
        item.remove_prefix(k == npos ? item.size() : k + key.size());
      }
      row += ", ";
      row += item;
      row += "),";
      rows.push_back(std::move(row));
      i = j + kItemEnd.size();
    }
    at = end + kLootEnd.size();
  }
}

void BM_OnePassFloor(benchmark::State& state) {
  const std::string page = BigPage(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
  std::vector<std::string> rows;
  for (auto _ : state) {
    state.PauseTiming();
    rows.clear();
    AfterAPause();
    state.ResumeTiming();
    TMemoryStream stream(page);  // as the component path gets the page
    OnePassRows(stream.Bytes(), "215644", "0.001", rows);
  }
  TLootPath path("215644", "0.001");
  EnableDispatch();
  TMemoryStream stream(page);
  path.Page(&stream);
  DisableDispatch();
  if (rows != path.DropList.texts) state.SkipWithError("rows differ from the component path");
}

// The median of the runs' ratios and their spread, from the runs of two
// benchmarks paired in the order they ran.
struct TRatio {
  double median = 0, low = 0, high = 0;
};
TRatio RatioOf(const std::vector<double>& over, const std::vector<double>& under) {
  std::vector<double> ratios;
  for (size_t i = 0; i < over.size() && i < under.size(); ++i)
    if (under[i] > 0) ratios.push_back(over[i] / under[i]);
  if (ratios.empty()) return {};
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  return {TRunTimes::MedianOf(ratios), *low, *high};
}

// The window beside the components, the components beside the floor: the
// medians of the runs, and each ratio's median over the runs with its lowest
// and highest.
void PrintRatios(const TRunTimes& times) {
  std::printf("\n%-14s %4s %10s %12s %9s   %-28s %-22s\n", "page", "runs", "window ms", "component ms", "floor ms",
              "window/component (low-high)", "component/floor");
  // The goal for the shown window is the big page's: a small one is mostly
  // the window's cost of a page (its repaint, the page views), not its rows'.
  const struct {
    const char* args;
    const char* goal;
  } pages[] = {{"20000/5242880", "<=1.5"}, {"300/307200", "     "}};
  for (const auto& [args, goal] : pages) {
    const std::vector<double> window = times.Seconds(std::string("BM_WindowLootPath/") + args);
    const std::vector<double> component = times.Seconds(std::string("BM_ComponentLootPath/") + args);
    const std::vector<double> floor = times.Seconds(std::string("BM_OnePassFloor/") + args);
    if (window.empty() || component.empty() || floor.empty()) continue;
    const TRatio shown = RatioOf(window, component), rows = RatioOf(component, floor);
    std::printf("%-14s %4zu %10.2f %12.2f %9.2f   %5.2fx (%.2f-%.2f) %s     %5.2fx (%.2f-%.2f) <=4\n", args,
                std::min(window.size(), component.size()), TRunTimes::MedianOf(window) * 1e3,
                TRunTimes::MedianOf(component) * 1e3, TRunTimes::MedianOf(floor) * 1e3, shown.median, shown.low,
                shown.high, goal, rows.median, rows.low, rows.high);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  THIWebBrowser::PrepareEnvironment();
  InstallWindowViews();
  QApplication app(argc, argv);
  InstallWindowResources();
  // Round after round, a run of each on each page.
  const struct {
    const char* name;
    void (*function)(benchmark::State&);
  } benchmarks[] = {{"BM_WindowLootPath", BM_WindowLootPath},
                    {"BM_ComponentLootPath", BM_ComponentLootPath},
                    {"BM_OnePassFloor", BM_OnePassFloor}};
  const struct { int64_t items, bytes; } pages[] = {{20000, 5 << 20}, {300, 300 << 10}};
  for (const auto& page : pages)
    for (int run = 0; run < kRuns; ++run)
      for (const auto& b : benchmarks)
        benchmark::RegisterBenchmark(b.name, b.function)
            ->Args({page.items, page.bytes})
            ->Iterations(kPages)
            ->Unit(benchmark::kMillisecond);
  TRunTimes times;
  if (RunBenchmarks(argc, argv, &times) != 0) return 1;
  PrintRatios(times);
  return 0;
}
