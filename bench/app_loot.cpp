// A big NPC page fired into the content hub of the real window (offscreen)
// until its last row is in the SQL list, beside the same loot path wired from
// the components alone. Peak memory is the process's maximum resident size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QLineEdit>

#include "../tests/text_loot_wiring.h"
#include "Stream.h"

#include "hiMainForm_1FEF530.h"

namespace {

std::string BigPage(size_t items, size_t targetBytes) {
  std::string loot = "new Listview({\"template\":\"item\",\"id\":\"loot\",\"data\":[";
  for (size_t i = 0; i < items; ++i) {
    if (i) loot += ',';
    loot += "{\"id\":" + std::to_string(110000000 + i) + ",\"pct\":" + (i % 7 == 0 ? "-1" : "12.5") +
            ",\"mia\":1,\"mxa\":" + std::to_string(1 + i % 5) +
            ",\"n\":\"Item with a fairly long name number " + std::to_string(i) +
            "\",\"q\":2,\"lvl\":14,\"classs\":4,\"subclass\":2,\"slot\":7}";
  }
  loot += "],\"cols\":[\"level\",\"name\"]});\n";
  std::string page = "<html><head><title>Big NPC</title></head><body>\n";
  page += "<div class=\"map-box middle\"><table><tr><th>Quick Facts</th></tr><tr><td>Level 1</td></tr>"
          "<tr><td>Patch Info: 1.0</td></tr></table></div>\n";
  const size_t filler = targetBytes > loot.size() + page.size() ? targetBytes - loot.size() - page.size() : 0;
  page += "<div>" + std::string(filler / 2, 'x') + "</div>\n<script>" + loot + "</script>\n";
  page += std::string(filler - filler / 2, ' ') + "</body></html>";
  return page;
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_WindowLootPath(benchmark::State& state) {
  const std::string page = BigPage(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
  DisableDispatch();
  TClassMainForm_1FEF530 schema("http://127.0.0.1:9/npc/");
  EnableDispatch();
  schema.IdEdit->Edit()->setText("215644");
  const TPointLink hub = Link<&THIHub::doEvent>(schema.ContentHub.get());
  for (auto _ : state) {
    state.PauseTiming();
    TData none;
    schema.DropList->doClear(none, 0);
    state.ResumeTiming();
    TMemoryStream stream(page);
    FireStream(hub, &stream);
    benchmark::DoNotOptimize(schema.DropList->LineCount());
  }
  if (schema.DropList->LineCount() != state.range(0)) state.SkipWithError("rows missing");
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(page.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
  DisableDispatch();
}
BENCHMARK(BM_WindowLootPath)->Args({20000, 5 << 20})->Args({300, 300 << 10})->Unit(benchmark::kMillisecond);

// The rows alone: the same components and links, ending in a plain vector.
void BM_ComponentLootPath(benchmark::State& state) {
  const std::string page = BigPage(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
  TLootPath path("215644", "0.001");
  EnableDispatch();
  for (auto _ : state) {
    path.DropList.rows.clear();
    TMemoryStream stream(page);
    path.Page(&stream);
  }
  DisableDispatch();
  if (path.DropList.rows.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("rows missing");
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(page.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ComponentLootPath)->Args({20000, 5 << 20})->Args({300, 300 << 10})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  THIWebBrowser::PrepareEnvironment();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
