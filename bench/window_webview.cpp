// Page after page shown in the web view (offscreen): how many renderer
// processes the engine starts for them and what each page costs in CPU, in
// this process (where the engine's browser side runs) and in its helper
// processes, beside a QLabel given the same text as rich text.
//
// Renderers are the helper processes forked by the engine's zygote; each is
// seen by scanning /proc after every page, so one that lives and dies between
// two pages is missed and the figures for many renderers are a lower bound.
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "Share.h"
#include "bench_app.h"
#include "bench_support.h"
#include "hiWebBrowser.h"

namespace {

constexpr int kPatienceMs = 30000;

// A page of about 15 KB in the shape of an NPC page's facts block.
std::string Page(int number) {
  std::string page = "<html><head><title>page " + std::to_string(number) +
                     "</title></head><body><table class=\"infobox\"><tr><th>Quick Facts</th></tr><tr><td><ul>";
  while (page.size() < 15000) {
    page += "<li>Level: 14 - 15</li><li>Classification: Elite</li><li>React: <span class=\"q10\">A</span></li><li>Health: " +
            std::to_string(page.size()) + "</li>";
  }
  return page + "</ul></td></tr><tr><td>Patch Info: Added in 1.3.0</td></tr></table></body></html>";
}

struct TProc {
  int Parent = 0;
  double CpuMs = 0;
  bool Engine = false;  // a helper process of the web engine
};

std::map<int, TProc> ScanProcesses() {
  std::map<int, TProc> all;
  const double tick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return all;
  while (dirent* entry = readdir(dir)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(text.substr(close + 2));
    std::string state;
    TProc p;
    long skip = 0, utime = 0, stime = 0;
    fields >> state >> p.Parent;
    for (int i = 0; i < 9; ++i) fields >> skip;
    fields >> utime >> stime;
    p.CpuMs = static_cast<double>(utime + stime) * tick;
    std::ifstream cmd("/proc/" + std::to_string(pid) + "/cmdline");
    std::string line((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
    p.Engine = line.find("QtWebEngineProcess") != std::string::npos;
    all[pid] = p;
  }
  closedir(dir);
  return all;
}

// Helper processes of this process as seen over a run: the most CPU each
// showed, and which of them the zygote forked (the renderers).
struct THelpers {
  std::map<int, double> CpuMs;
  std::set<int> Renderers;
  int RenderersAlive = 0;

  void Sample() {
    const std::map<int, TProc> all = ScanProcesses();
    const int self = static_cast<int>(getpid());
    RenderersAlive = 0;
    for (const auto& [pid, p] : all) {
      int up = p.Parent;
      while (up > 1 && up != self && all.count(up)) up = all.at(up).Parent;
      if (up != self || !p.Engine) continue;
      CpuMs[pid] = std::max(CpuMs[pid], p.CpuMs);
      const auto parent = all.find(p.Parent);
      if (parent != all.end() && parent->second.Engine) {  // forked by a zygote
        Renderers.insert(pid);
        ++RenderersAlive;
      }
    }
  }
  double TotalCpuMs() const {
    double sum = 0;
    for (const auto& [pid, ms] : CpuMs) sum += ms;
    return sum;
  }
};

double OwnCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// Runs the event loop until the condition holds or the time is up.
template <typename Condition>
bool RunUntil(Condition done, int ms = kPatienceMs) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;  // makes sure the loop comes back to look at the deadline
  wake.start(50);
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

struct TSeen {
  std::string Title;
  void doTitle(TData& d, uint16_t) { Title = ValueToString(d); }
};

struct TView {
  QWidget Form;
  THIWebBrowser Web{&Form};
  TSeen Seen;
  TView() {
    Form.resize(325, 265);
    Form.show();
    Web.Width = 325;
    Web.Height = 265;
    Web.Silent = 1;
    Web.onTitle = Link<&TSeen::doTitle>(&Seen);
    Web.Init();
  }
  bool Show(int number) {
    const std::string title = "page " + std::to_string(number);
    bool loaded = false;
    TData d;
    MakeString(d, Page(number));
    Web.doLoadText(d, 4);
    // The view is there once a text has been handed to it.
    if (!RunUntil([&] { return Web.View() != nullptr; })) return false;
    const QMetaObject::Connection done = QObject::connect(
        Web.View()->page(), &QWebEnginePage::loadFinished, [&](bool) { loaded = Seen.Title == title; });
    const bool shown = RunUntil([&] { return loaded; });
    QObject::disconnect(done);
    return shown;
  }
};

void BM_WebViewPages(benchmark::State& state) {
  EnableDispatch();
  TView view;
  THelpers helpers;
  int number = 0;
  // CPU of this process while a page is shown, leaving out the /proc scans.
  const auto showTimed = [&](double& own) {
    const double before = OwnCpuMs();
    const bool shown = view.Show(++number);
    own += OwnCpuMs() - before;
    return shown;
  };
  // The first page also starts the engine; it is measured on its own.
  helpers.Sample();
  double helper = helpers.TotalCpuMs();
  double firstOwn = 0;
  if (!showTimed(firstOwn)) state.SkipWithError("first page not shown");
  helpers.Sample();
  const double firstHelper = helpers.TotalCpuMs() - helper;

  double own = 0;
  helper = helpers.TotalCpuMs();
  int pages = 0;
  for (auto _ : state) {
    if (!showTimed(own)) {
      state.SkipWithError("page not shown");
      break;
    }
    state.PauseTiming();
    helpers.Sample();
    state.ResumeTiming();
    ++pages;
  }
  state.counters["own_cpu_ms/page"] = own / pages;
  state.counters["helper_cpu_ms/page"] = (helpers.TotalCpuMs() - helper) / pages;
  state.counters["first_own_cpu_ms"] = firstOwn;
  state.counters["first_helper_cpu_ms"] = firstHelper;
  state.counters["renderers_started"] = static_cast<double>(helpers.Renderers.size());
  state.counters["renderers_alive"] = helpers.RenderersAlive;
  DisableDispatch();
}
BENCHMARK(BM_WebViewPages)->Iterations(20)->Unit(benchmark::kMillisecond);

// The floor: the same texts laid out and painted by a label.
void BM_LabelPagesFloor(benchmark::State& state) {
  QWidget form;
  form.resize(325, 265);
  form.show();
  QLabel label(&form);
  label.resize(325, 265);
  label.show();
  int number = 0;
  const double own = OwnCpuMs();
  int pages = 0;
  for (auto _ : state) {
    const std::string page = Page(++number);
    label.setText(QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size())));
    label.repaint();
    ++pages;
  }
  state.counters["own_cpu_ms/page"] = (OwnCpuMs() - own) / pages;
}
BENCHMARK(BM_LabelPagesFloor)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app = OffscreenApplication(argc, argv);
  return RunBenchmarks(argc, argv);
}
