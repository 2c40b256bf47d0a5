// Saving the script of a long walk's list ("Сохранить как…", the batch
// output): time and the memory the save takes beyond the list, beside the one
// whole copy of the script that "Копировать всё" makes for the clipboard.
// Memory is counted at the allocator: the most bytes held at once during the
// operation, above what was held when it began.
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "DropListMenu.h"
#include "SqlScript.h"
#include "bench_app.h"
#include "bench_support.h"
#include "hiMainForm_1FEF530.h"

namespace {

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

void Count(void* p) {
  const size_t now = g_live += malloc_usable_size(p);
  size_t peak = g_peak;
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}

// Runs the operation and gives the most bytes it held at once.
template <class F>
size_t PeakAbove(F&& operation) {
  const size_t before = g_live;
  g_peak = before;
  operation();
  return g_peak - before;
}

constexpr int kRows = 500000;

void BM_SaveLargeList(benchmark::State& state) {
  DisableDispatch();
  auto schema = std::make_unique<TClassMainForm_1FEF530>("http://127.0.0.1:9/npc/", TSchemaMode::Batch);
  EnableDispatch();
  for (int i = 0; i < kRows; ++i)
    FireString(Link<&THIWinList::doAdd>(schema->DropList.get()),
               "(" + std::to_string(200000 + i / 60) + ", " + std::to_string(110000000 + i) + ", 12.5, 1, 2),");
  QTemporaryDir dir;
  const QString path = dir.filePath("droplist.sql");
  size_t saveBytes = 0, copyBytes = 0, scriptBytes = 0;
  for (auto _ : state) {
    QString error;
    saveBytes = PeakAbove([&] {
      if (!schema->DropListMenu()->SaveTo(path, error)) state.SkipWithError("save failed");
    });
  }
  copyBytes = PeakAbove([&] { scriptBytes = WholeScript(schema->ScriptLines(), schema->ScriptOptions()).size(); });
  state.counters["script_KB"] = static_cast<double>(scriptBytes) / 1024;
  state.counters["save_peak_KB"] = static_cast<double>(saveBytes) / 1024;
  state.counters["copy_peak_KB"] = static_cast<double>(copyBytes) / 1024;
  std::printf(
      "\n%d rows, script %zu KB: the save holds at most %zu KB beyond the list; "
      "the whole copy (the peer) %zu KB\n",
      kRows, scriptBytes / 1024, saveBytes / 1024, copyBytes / 1024);
  DisableDispatch();
  schema.reset();
}
BENCHMARK(BM_SaveLargeList)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  Count(p);
  return p;
}
void operator delete(void* p) noexcept {
  if (p != nullptr) g_live -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

int main(int argc, char** argv) {
  QApplication app = OffscreenApplication(argc, argv);
  return RunBenchmarks(argc, argv);
}
