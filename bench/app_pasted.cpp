// Addresses pasted into the real window (offscreen) at a user's pace, 20 a
// second, each once the previous page's rows are in the list and its facts
// have been shown in the web view, so that every page is drawn; against a
// local server that answers at once. Beside it, the same with the web view
// hidden (its texts go in but are not drawn) and with no facts handed to the
// view at all (the window's own floor). Beside those, in the same run, two clients
// that only fetch: the same size query and GET per page over libcurl on one
// kept handle, and a Python client on one kept-alive connection (one GET per
// page), both as fast as they can.
//
// CPU per page is counted for this process and, apart, for the helper
// processes it started (the web view's renderer among them); the page server
// runs in a process of its own and is counted in neither.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "../tests/loop_wait.h"
#include "Entry.h"
#include "NpcPage.h"
#include "bench_app.h"
#include "bench_page_server.h"
#include "bench_support.h"
#include "hiMainForm_1FEF530.h"

namespace {

// An NPC page of about 3 KB with two loot items whose ids are made from the NPC id.
std::string NpcPage(const std::string& id) {
  return NpcPageOf({.title = "NPC " + id,
                    .facts = "<tr><td>Level: " + id + "</td></tr><tr><td>Patch Info: 1.0</td></tr>",
                    .loot = LootListview({{.id = id + "1", .pct = "5", .mia = "1", .mxa = "2", .name = "A"},
                                          {.id = id + "2", .pct = "-1", .mia = "1", .mxa = "1", .name = "B"}}),
                    .afterLoot = std::string(3000, ' ')});
}

TPageServer* g_server = nullptr;

// CPU seconds (user + system) of this process and of all its descendants.
struct TCpu {
  double Self = 0;
  double Helpers = 0;
};

double ProcessCpu(const std::string& statText) {
  // Fields after the command's closing parenthesis; utime and stime are 14 and 15.
  const size_t close = statText.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream in(statText.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; in >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);
    if (i == 15) break;
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TCpu CpuNow() {
  std::map<int, int> parent;
  std::map<int, double> cpu;
  if (DIR* dir = opendir("/proc")) {
    while (dirent* e = readdir(dir)) {
      const int pid = std::atoi(e->d_name);
      if (pid <= 0) continue;
      std::ifstream f(std::string("/proc/") + e->d_name + "/stat");
      std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      const size_t close = text.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(text.substr(close + 2));
      std::string state;
      int ppid = 0;
      rest >> state >> ppid;
      parent[pid] = ppid;
      cpu[pid] = ProcessCpu(text);
    }
    closedir(dir);
  }
  // A helper that has ended keeps the CPU it was last seen with, so that a
  // renderer that goes with its window takes nothing off the figures.
  static std::map<int, double> helpers;
  TCpu total;
  const int self = getpid();
  for (const auto& [pid, seconds] : cpu) {
    if (pid == g_server->Pid()) continue;
    if (pid == self) {
      timespec t{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
      total.Self = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
      continue;
    }
    for (int p = parent[pid], hops = 0; p > 1 && hops < 64; p = parent[p], ++hops) {
      if (p == self) {
        helpers[pid] = std::max(helpers[pid], seconds);
        break;
      }
    }
  }
  for (const auto& [pid, seconds] : helpers) total.Helpers += seconds;
  return total;
}

struct TFigures {
  double Seconds = 0;
  int64_t Pages = 0;
  TCpu Cpu;
  double PagesPerSecond() const { return Seconds > 0 ? static_cast<double>(Pages) / Seconds : 0; }
  double SelfMsPerPage() const { return Pages > 0 ? Cpu.Self * 1e3 / static_cast<double>(Pages) : 0; }
  double HelperMsPerPage() const { return Pages > 0 ? Cpu.Helpers * 1e3 / static_cast<double>(Pages) : 0; }
};
TFigures g_window, g_undrawn, g_noFacts, g_curl, g_python;

void Count(TFigures& f, double seconds, int64_t pages, const TCpu& before, const TCpu& after) {
  f.Seconds += seconds;
  f.Pages += pages;
  f.Cpu.Self += after.Self - before.Self;
  f.Cpu.Helpers += after.Helpers - before.Helpers;
}

constexpr int kPagesPerRun = 200;
constexpr int kShownPages = 100;
constexpr int kPagePeriodMs = 50;  // 20 pages a second

// What becomes of each page's facts: drawn in the view (what a user sees),
// put into a hidden view (the text's way without its drawing), or not handed
// to the view at all (the window's floor: rows, fields and labels).
enum class TFacts { Drawn, Undrawn, None };

void ShownPages(benchmark::State& state, TFacts facts, TFigures& figures) {
  DisableDispatch();
  TClassMainForm_1FEF530 schema(g_server->Base());
  EnableDispatch();
  schema.MainForm->Control()->show();
  QLineEdit* url = schema.UrlEdit->Edit();
  int64_t id = 100000;
  // Texts the view has taken in: each ends its progress with 100, whether it
  // opened a document or went into the one shown.
  struct TShown {
    int Count = 0;
    void doProgress(TData& d, uint16_t) { Count += ValueToInteger(d) == 100; }
  } seen;
  schema.InfoView->onProgress = Link<&TShown::doProgress>(&seen);
  const int& shown = seen.Count;
  // One page first, so that the window, its views and the engine are up
  // before timing. Its text comes after the view's empty first document.
  url->setText(QString::fromStdString(g_server->Base() + std::to_string(id++)));
  if (!RunUntil([&] {
        return schema.DropList->LineCount() >= 2 && shown >= 2 && schema.InfoView->View() != nullptr &&
               !schema.InfoView->View()->page()->isLoading();
      }))
    state.SkipWithError("the first page was not shown");
  if (facts == TFacts::Undrawn) schema.InfoView->Control()->hide();
  if (facts == TFacts::None) schema.CutPatchInfo->onResult = {};
  const int textsPerPage = facts == TFacts::None ? 0 : 1;
  for (auto _ : state) {
    const TCpu before = CpuNow();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kShownPages; ++i) {
      const auto due = start + std::chrono::milliseconds(i * kPagePeriodMs);
      RunFor(static_cast<int>(std::max<int64_t>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now()).count())));
      const int rows = schema.DropList->LineCount() + 2, texts = shown + textsPerPage;
      url->setText(QString::fromStdString(g_server->Base() + std::to_string(id++)));
      if (!RunUntil([&] { return schema.DropList->LineCount() >= rows && shown >= texts; })) {
        state.SkipWithError("a page was not shown");
        break;
      }
    }
    RunFor(kPagePeriodMs);  // the last page is drawn too
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Count(figures, seconds, kShownPages, before, CpuNow());
    state.PauseTiming();
    TData none;
    schema.DropList->doClear(none, 0);
    state.ResumeTiming();
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kShownPages),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  RunFor(200);  // the last page's events settle before the window goes
  DisableDispatch();
}

void BM_ShownPages(benchmark::State& state) { ShownPages(state, TFacts::Drawn, g_window); }
BENCHMARK(BM_ShownPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ShownPagesUndrawn(benchmark::State& state) { ShownPages(state, TFacts::Undrawn, g_undrawn); }
BENCHMARK(BM_ShownPagesUndrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ShownPagesNoFactsFloor(benchmark::State& state) { ShownPages(state, TFacts::None, g_noFacts); }
BENCHMARK(BM_ShownPagesNoFactsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

size_t Collect(char* data, size_t size, size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}
size_t StopAtBody(char*, size_t, size_t, void*) { return 0; }

// The wire work alone: per page a GET whose body is not taken (the size query)
// and a GET read whole, on one kept handle.
void BM_CurlFloor(benchmark::State& state) {
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  std::string body;
  int64_t id = 500000;
  for (auto _ : state) {
    const TCpu before = CpuNow();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPagesPerRun; ++i) {
      const std::string url = g_server->Base() + std::to_string(id++);
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &StopAtBody);
      curl_easy_perform(easy);
      body.clear();
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
      if (curl_easy_perform(easy) != CURLE_OK || body.empty()) state.SkipWithError("curl failed");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Count(g_curl, seconds, kPagesPerRun, before, CpuNow());
  }
  curl_easy_cleanup(easy);
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPagesPerRun),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CurlFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The peer: Python's http.client, one kept-alive connection, one GET per page.
void BM_PythonPeer(benchmark::State& state) {
  const std::string script =
      "import http.client,sys,time\n"
      "c=http.client.HTTPConnection('127.0.0.1'," +
      std::to_string(g_server->Port()) +
      ")\n"
      "t=time.perf_counter()\n"
      "for i in range(" +
      std::to_string(kPagesPerRun) +
      "):\n"
      "  c.request('GET','/npc/'+str(700000+i)); r=c.getresponse(); r.read()\n"
      "print(time.perf_counter()-t)\n";
  const std::string command = "python3 -c \"" + script + "\"";
  for (auto _ : state) {
    const TCpu before = CpuNow();
    FILE* out = popen(command.c_str(), "r");
    char line[64] = {};
    const bool read = out != nullptr && std::fgets(line, sizeof line, out) != nullptr;
    if (out != nullptr) pclose(out);
    const TCpu after = CpuNow();
    if (!read) {
      state.SkipWithError("python3 failed");
      break;
    }
    const double seconds = std::atof(line);
    state.SetIterationTime(seconds);
    // The peer's own CPU is not counted: it ended before the second look.
    Count(g_python, seconds, kPagesPerRun, before, after);
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPagesPerRun),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PythonPeer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void PrintSummary() {
  std::printf("\n%-34s %10s %16s %18s\n", "", "pages/s", "CPU ms per page", "helpers ms per page");
  const auto line = [](const char* name, const TFigures& f, bool cpu) {
    if (cpu) {
      std::printf("%-34s %10.0f %16.2f %18.2f\n", name, f.PagesPerSecond(), f.SelfMsPerPage(), f.HelperMsPerPage());
    } else {
      std::printf("%-34s %10.0f %16s %18s\n", name, f.PagesPerSecond(), "-", "-");
    }
  };
  line("window, 20 pasted addresses a second", g_window, true);
  line("  the same, the view hidden", g_undrawn, true);
  line("  the same, no facts for the view", g_noFacts, true);
  line("curl, size query + GET, one handle", g_curl, true);
  line("python, GET, one connection", g_python, false);
  std::printf("window: %.2f ms CPU a page (goal: at most 4), helpers %.2f ms a page (goal: at most 10)\n",
              g_window.SelfMsPerPage(), g_window.HelperMsPerPage());
  std::printf("of it: the facts' way into the view %.2f ms, their drawing %.2f ms (program); helpers %.2f + %.2f ms\n",
              g_undrawn.SelfMsPerPage() - g_noFacts.SelfMsPerPage(),
              g_window.SelfMsPerPage() - g_undrawn.SelfMsPerPage(),
              g_undrawn.HelperMsPerPage() - g_noFacts.HelperMsPerPage(),
              g_window.HelperMsPerPage() - g_undrawn.HelperMsPerPage());
  std::printf("requests served: %ld\n", g_server->Requests());
}

}  // namespace

int main(int argc, char** argv) {
  TPageServer server(NpcPage);  // before any thread is started
  if (!server.Running()) {
    std::fprintf(stderr, "the page server did not start\n");
    return 1;
  }
  g_server = &server;
  QApplication app = OffscreenApplication(argc, argv);
  InstallWindowResources();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  if (RunBenchmarks(argc, argv) != 0) return 1;
  PrintSummary();
  return 0;
}
