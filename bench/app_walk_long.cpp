// A night's walk in the shown window: 20,000 NPC entries at the 10 ms
// interval, walked through the window's own controls from a page server on
// 127.0.0.1 (a process of its own that answers at once), the window on an X
// server with a window manager: the one DISPLAY names, or an Xvfb and openbox
// of the benchmark's own when it names none.
//
// For every block of 2,000 pages it prints the time the block took, the
// program's CPU per page (this process, every thread), the web engine
// helpers' CPU per page, the program's threads by name, and the resident
// memory of the program and of the helpers. Then the last
// block's time beside the first's (goal: at most 1.2 times), the helpers' CPU
// per page at the end beside the start, and the program's CPU per page shown
// (goal: at most 4 ms) beside the same walk whose facts are not handed to the
// web view (the window's own share, the floor). DM_NIGHT_ENTRIES=N walks N
// entries instead, for a quick look.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "../tests/loop_wait.h"
#include "EngineProcesses.h"
#include "Entry.h"
#include "ModalAnswerer.h"
#include "NpcPage.h"
#include "WindowParts.h"
#include "WindowSession.h"
#include "WindowViews.h"
#include "bench_page_server.h"
#include "bench_support.h"
#include "hiMainForm_1FEF530.h"
#include "hiWebBrowser.h"

namespace {

const int kEntries = qEnvironmentVariableIsSet("DM_NIGHT_ENTRIES") ? qEnvironmentVariableIntValue("DM_NIGHT_ENTRIES")
                                                                   : 20000;
constexpr int kFloorEntries = 2000;
constexpr int kBlock = 2000;
constexpr int kItemsPerPage = 20;
constexpr const char* kIntervalMs = "10";

// An NPC page of about 6 KB with twenty loot items whose ids are made from the
// NPC id, and facts that name it.
std::string NpcPage(const std::string& id) {
  std::vector<TLootItem> items;
  for (int i = 0; i < kItemsPerPage; ++i)
    items.push_back({.id = id + std::to_string(10 + i),
                     .pct = i % 5 == 0 ? "-1" : "12.5",
                     .mia = "1",
                     .mxa = "2",
                     .name = "Item " + std::to_string(i)});
  return NpcPageOf({.title = "NPC " + id,
                    .facts = "<tr><td>Level: " + id + "</td></tr><tr><td>Patch Info: 1.0</td></tr>",
                    .loot = LootListview(items),
                    .afterLoot = std::string(3000, ' ')});
}

// An X server and a window manager of the benchmark's own, for a run with no
// DISPLAY; they end with it.
class TDesktop {
 public:
  TDesktop() {
    int fds[2];
    if (pipe(fds) != 0) return;
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
                  fds[1]);
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char number[16] = {};
    if (xvfb_ > 0 && poll(&p, 1, 20000) == 1 && read(fds[0], number, sizeof number - 1) > 0)
      display_ = ":" + std::to_string(std::atoi(number));
    close(fds[0]);
    if (display_.empty()) return;
    setenv("DISPLAY", display_.c_str(), 1);
    wm_ = Spawn({"openbox"}, -1);
    // The window manager has taken the screen once it names itself.
    for (int i = 0; i < 200 && !Managed(); ++i) usleep(50000);
  }
  ~TDesktop() {
    for (pid_t pid : {wm_, xvfb_}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  TDesktop(const TDesktop&) = delete;
  TDesktop& operator=(const TDesktop&) = delete;
  const std::string& Display() const { return display_; }

 private:
  static pid_t Spawn(const std::vector<std::string>& args, int keepFd) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != keepFd) close(fd);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  static bool Managed() { return std::system("wmctrl -m >/dev/null 2>&1") == 0; }

  pid_t xvfb_ = -1, wm_ = -1;
  std::string display_;
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds of this process's threads so far, by thread name without its
// number (the renderer's fifteen "llvmpipe-N" are one "llvmpipe"). A thread
// that has ended keeps what it was last seen with.
class TThreadCpu {
 public:
  std::map<std::string, double> Now() {
    const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    if (DIR* dir = opendir("/proc/self/task")) {
      while (dirent* e = readdir(dir)) {
        const int tid = std::atoi(e->d_name);
        if (tid <= 0) continue;
        std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/stat");
        const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 > stat.size()) continue;
        std::string name = stat.substr(open + 1, close - open - 1);
        while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '-'))
          name.pop_back();
        std::istringstream fields(stat.substr(close + 2));
        std::string skip;
        long utime = 0, stime = 0;
        for (int i = 0; i < 11; ++i) fields >> skip;
        fields >> utime >> stime;
        TSeen& seen = threads_[tid];
        seen.Name = name;
        seen.Seconds = std::max(seen.Seconds, static_cast<double>(utime + stime) * tick);
      }
      closedir(dir);
    }
    std::map<std::string, double> byName;
    for (const auto& [tid, seen] : threads_) byName[seen.Name] += seen.Seconds;
    return byName;
  }

 private:
  struct TSeen {
    std::string Name;
    double Seconds = 0;
  };
  std::map<int, TSeen> threads_;
};

// Resident memory of a process now, in MB; 0 when it is gone.
double ProcessMb(const std::string& pid) {
  std::ifstream statm("/proc/" + pid + "/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// CPU seconds of the web engine's helpers so far (one that has ended keeps
// what it was last seen with), and their resident memory now.
class THelpers {
 public:
  double Cpu() {
    helpersMb_ = 0;
    for (const TEngineProcess& p : EngineProcesses()) {
      seen_[p.Pid] = std::max(seen_[p.Pid], p.CpuMs / 1e3);
      if (!p.Ended) helpersMb_ += ProcessMb(std::to_string(p.Pid));
    }
    double total = 0;
    for (const auto& [pid, seconds] : seen_) total += seconds;
    return total;
  }
  // As of the last Cpu().
  double ResidentMb() const { return helpersMb_; }

 private:
  std::map<int, double> seen_;
  double helpersMb_ = 0;
};

struct TMark {
  int Pages = 0;
  int Drawn = 0;
  double Seconds = 0;
  double Cpu = 0;
  double Helpers = 0;
  double Mb = 0, HelpersMb = 0;  // resident memory
  std::map<std::string, double> Threads;
};

struct TWalkFigures {
  std::vector<TMark> Marks;  // at the start and after every block
  int Pages = 0, Drawn = 0;
  double Seconds = 0, Cpu = 0, Helpers = 0;
};

TPageServer* g_server = nullptr;
TWalkFigures g_walk, g_floor;

// One walk of the entries in a shown window made as the program makes it;
// with facts false, the page views get nothing for the web view.
void Walk(benchmark::State& state, int entries, bool facts, TWalkFigures& figures) {
  QTemporaryDir folder;
  DisableDispatch();
  const std::unique_ptr<TClassMainForm_1FEF530> window = MakeWindowSchema(g_server->Base());
  TClassMainForm_1FEF530& schema = *window;
  TWindowSession::TPlaces places;
  places.RecoveryFolder = folder.path();
  places.SettingsPath = folder.filePath(QStringLiteral("dropminer.conf"));
  places.KeepSettings = false;
  TWindowSession session(schema, places, {});
  session.ApplyFields();
  // The start box and the end box are answered as a user would.
  TModalAnswerer<QMessageBox> boxes([](QMessageBox* box) { box->done(QMessageBox::Ok); });
  schema.MainForm->Start();
  session.Begin();
  QWidget* form = schema.MainForm->Control();
  if (!RunUntil([&] { return form != nullptr && form->isVisible() && schema.InfoView->View() != nullptr; }))
    state.SkipWithError("the window did not show");
  if (!facts) schema.CutPatchInfo->onResult = {};
  struct TShown {
    int Count = 0;
    void doProgress(TData& d, uint16_t) { Count += ValueToInteger(d) == 100; }
  } drawn;
  schema.InfoView->onProgress = Link<&TShown::doProgress>(&drawn);

  std::string list;
  for (int i = 0; i < entries; ++i) list += "/" + std::to_string(300000 + i) + "\r\n";
  schema.BaseList->SetStrings(list);
  FireString(Link<&THIEdit::doText>(schema.IntervalEdit.get()), kIntervalMs);
  TThreadCpu threads;
  THelpers helpers;
  const auto start = std::chrono::steady_clock::now();
  const auto mark = [&](int pages) {
    TMark m;
    m.Pages = pages;
    m.Drawn = drawn.Count;
    m.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.Cpu = ProcessCpuSeconds();
    m.Helpers = helpers.Cpu();
    m.HelpersMb = helpers.ResidentMb();
    m.Mb = ProcessMb("self");
    m.Threads = threads.Now();
    figures.Marks.push_back(std::move(m));
  };
  for (auto _ : state) {
    mark(0);
    schema.StartButton->Button()->click();
    int next = kBlock;
    const bool ended = RunUntil(
        [&] {
          const int done = schema.Walk->Figures().Done;
          if (done >= next && next <= entries) {
            mark(done);
            next += kBlock;
          }
          return schema.Walk->State() != THIWalk::TState::Walking;
        },
        3600 * 1000);
    if (!ended || schema.Walk->Figures().Done != entries) state.SkipWithError("the walk did not end");
    if (figures.Marks.back().Pages != schema.Walk->Figures().Done) mark(schema.Walk->Figures().Done);
  }
  const TMark& first = figures.Marks.front();
  const TMark& last = figures.Marks.back();
  figures.Pages = last.Pages;
  figures.Drawn = last.Drawn - first.Drawn;
  figures.Seconds = last.Seconds - first.Seconds;
  figures.Cpu = last.Cpu - first.Cpu;
  figures.Helpers = last.Helpers - first.Helpers;
  if (schema.Walk->Figures().Rows != entries * kItemsPerPage) state.SkipWithError("rows missing");
  state.counters["pages/s"] = figures.Seconds > 0 ? figures.Pages / figures.Seconds : 0;
  session.Closed();
  DisableDispatch();
}

void BM_NightWalk(benchmark::State& state) { Walk(state, kEntries, true, g_walk); }
BENCHMARK(BM_NightWalk)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_NightWalkNoFactsFloor(benchmark::State& state) { Walk(state, kFloorEntries, false, g_floor); }
BENCHMARK(BM_NightWalkNoFactsFloor)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

double PerPageMs(double seconds, int pages) { return pages > 0 ? seconds * 1e3 / pages : 0; }

void PrintBlocks(const TWalkFigures& f) {
  if (f.Marks.size() < 2) return;
  // The threads worth naming: those with at least 1 % of the program's CPU.
  const TMark& first = f.Marks.front();
  const TMark& end = f.Marks.back();
  std::vector<std::string> names;
  for (const auto& [name, seconds] : end.Threads) {
    const auto was = first.Threads.find(name);
    const double used = seconds - (was == first.Threads.end() ? 0 : was->second);
    if (used >= 0.01 * f.Cpu) names.push_back(name);
  }
  std::printf("\n%-13s %8s %8s %10s %10s %8s %10s", "pages", "s", "pages/s", "CPU ms/p", "helpers", "RSS MB",
              "helpers MB");
  for (const std::string& name : names) std::printf(" %15.15s", name.c_str());
  std::printf("\n");
  for (size_t i = 1; i < f.Marks.size(); ++i) {
    const TMark& a = f.Marks[i - 1];
    const TMark& b = f.Marks[i];
    const int pages = b.Pages - a.Pages;
    const double seconds = b.Seconds - a.Seconds;
    std::printf("%6d-%-6d %8.2f %8.1f %10.2f %10.2f %8.0f %10.0f", a.Pages, b.Pages, seconds, pages / seconds,
                PerPageMs(b.Cpu - a.Cpu, pages), PerPageMs(b.Helpers - a.Helpers, pages), b.Mb, b.HelpersMb);
    for (const std::string& name : names) {
      const auto before = a.Threads.find(name);
      const auto after = b.Threads.find(name);
      const double used = (after == b.Threads.end() ? 0 : after->second) -
                          (before == a.Threads.end() ? 0 : before->second);
      std::printf(" %15.2f", PerPageMs(used, pages));
    }
    std::printf("\n");
  }
  std::printf("(CPU, helpers and threads in ms a page; resident memory at the block's end)\n");
}

void PrintSummary() {
  std::printf("\nthe window on %s, %d entries at the %s ms interval, %d loot rows a page\n",
              qPrintable(QApplication::platformName()), kEntries, kIntervalMs, kItemsPerPage);
  PrintBlocks(g_walk);
  const std::vector<TMark>& m = g_walk.Marks;
  if (m.size() >= 3) {
    const double firstBlock = m[1].Seconds - m[0].Seconds;
    const double lastBlock = m.back().Seconds - m[m.size() - 2].Seconds;
    const int firstPages = m[1].Pages - m[0].Pages, lastPages = m.back().Pages - m[m.size() - 2].Pages;
    std::printf("last %d pages %.2f s, first %d pages %.2f s: %.2fx (goal: at most 1.2)\n", lastPages, lastBlock,
                firstPages, firstBlock, lastBlock / firstBlock);
    std::printf("helpers %.2f ms a page at the end, %.2f ms at the start (goal: flat)\n",
                PerPageMs(m.back().Helpers - m[m.size() - 2].Helpers, lastPages),
                PerPageMs(m[1].Helpers - m[0].Helpers, firstPages));
  }
  std::printf(
      "program %.2f ms CPU a page shown (goal: at most 4), helpers %.2f ms; every page's facts went to the view, "
      "%d of %d were in before the next overtook them (%.2f ms a page of those)\n",
      PerPageMs(g_walk.Cpu, g_walk.Pages), PerPageMs(g_walk.Helpers, g_walk.Pages), g_walk.Drawn, g_walk.Pages,
      PerPageMs(g_walk.Cpu, g_walk.Drawn));
  std::printf("floor, no facts for the view, %d pages: program %.2f ms CPU a page, helpers %.2f ms, %.1f pages/s\n",
              g_floor.Pages, PerPageMs(g_floor.Cpu, g_floor.Pages), PerPageMs(g_floor.Helpers, g_floor.Pages),
              g_floor.Seconds > 0 ? g_floor.Pages / g_floor.Seconds : 0);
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
  std::unique_ptr<TDesktop> desktop;
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    desktop = std::make_unique<TDesktop>();
    if (desktop->Display().empty()) {
      std::fprintf(stderr, "no DISPLAY and no Xvfb of its own\n");
      return 1;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  THIWebBrowser::PrepareEnvironment();
  InstallWindowViews();
  QApplication app(argc, argv);
  InstallWindowResources();
  if (RunBenchmarks(argc, argv) != 0) return 1;
  PrintSummary();
  return 0;
}
