// Page after page shown in the web view (offscreen): how many renderer
// processes the engine starts for them and what each page costs in CPU, in
// this process (where the engine's browser side runs) and in its helper
// processes. The component puts a later text into the document it shows;
// beside it, in the same run: the component made to open a new document for
// every text (each text holds a <meta http-equiv>), the bare script that puts
// a text into the shown document, and a QLabel given the same text as rich
// text.
//
// Renderers are the helper processes forked by the engine's zygote; each is
// seen by scanning /proc after every page, so one that lives and dies between
// two pages is missed and the figures for many renderers are a lower bound.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <sys/resource.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "../tests/loop_wait.h"
#include "EngineProcesses.h"
#include "Share.h"
#include "bench_app.h"
#include "bench_support.h"
#include "hiWebBrowser.h"

namespace {

constexpr int kPatienceMs = 30000;

// A page of about 15 KB in the shape of an NPC page's facts block; head goes
// into its head.
std::string Page(int number, const std::string& head = {}) {
  std::string page = "<html><head>" + head + "<title>page " + std::to_string(number) +
                     "</title></head><body><table class=\"infobox\"><tr><th>Quick Facts</th></tr><tr><td><ul>";
  while (page.size() < 15000) {
    page +=
        "<li>Level: 14 - 15</li><li>Classification: Elite</li><li>React: <span "
        "class=\"q10\">A</span></li><li>Health: " +
        std::to_string(page.size()) + "</li>";
  }
  return page + "</ul></td></tr><tr><td>Patch Info: Added in 1.3.0</td></tr></table></body></html>";
}

// Helper processes of this process as seen over a run: the most CPU each
// showed, and which of them the zygote forked (the renderers).
struct THelpers {
  std::map<int, double> CpuMs;
  std::set<int> Renderers;
  int RenderersAlive = 0;

  void Sample() {
    RenderersAlive = 0;
    for (const TEngineProcess& p : EngineProcesses()) {
      CpuMs[p.Pid] = std::max(CpuMs[p.Pid], p.CpuMs);
      if (!p.Renderer) continue;
      Renderers.insert(p.Pid);
      ++RenderersAlive;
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

// What the component reported: the last title, and whether the latest text
// is in (its progress has come to 100).
struct TSeen {
  std::string Title;
  bool In = false;
  void doTitle(TData& d, uint16_t) { Title = ValueToString(d); }
  void doProgress(TData& d, uint16_t) { In = ValueToInteger(d) == 100; }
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
    Web.onProgress = Link<&TSeen::doProgress>(&Seen);
    Web.Init();
  }
  // The text handed to the component until it reports it in.
  bool ShowText(int number, const std::string& head) {
    const std::string title = "page " + std::to_string(number);
    Seen.In = false;
    TData d;
    MakeString(d, Page(number, head));
    Web.doLoadText(d, 4);
    return RunUntil([&] { return Seen.In && Seen.Title == title && !Web.View()->page()->isLoading(); }, kPatienceMs);
  }
  bool Show(int number) { return ShowText(number, {}); }
  // What a text cost when every one opened a document of its own.
  bool ShowInNewDocument(int number) {
    return ShowText(number, "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">");
  }
  // The floor of the component's route: the bare script that puts the text
  // into the document already shown, from the application's own script world.
  bool PutIntoDocument(int number) {
    const std::string page = Page(number);
    const QString json = QString::fromUtf8(
        QJsonDocument(QJsonArray{QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size()))})
            .toJson(QJsonDocument::Compact));
    bool done = false;
    Web.View()->page()->runJavaScript(
        QStringLiteral("document.documentElement.innerHTML = ") + json + QStringLiteral("[0]; document.title"),
        QWebEngineScript::ApplicationWorld, [&](const QVariant&) { done = true; });
    return RunUntil([&] { return done; }, kPatienceMs);
  }
};

// Each page after the first is shown by show(view, number).
void ShownPages(benchmark::State& state, bool (TView::*show)(int)) {
  EnableDispatch();
  TView view;
  THelpers helpers;
  int number = 0;
  // CPU of this process while a page is shown, leaving out the /proc scans.
  // The first page opens a document however the later ones are shown.
  const auto first = show == &TView::PutIntoDocument ? &TView::Show : show;
  const auto showTimed = [&](double& own) {
    const double before = OwnCpuMs();
    const bool shown = (view.*first)(++number);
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
    const double before = OwnCpuMs();
    const bool shown = (view.*show)(++number);
    own += OwnCpuMs() - before;
    if (!shown) {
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

void BM_WebViewPages(benchmark::State& state) { ShownPages(state, &TView::Show); }
BENCHMARK(BM_WebViewPages)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_WebViewNewDocuments(benchmark::State& state) { ShownPages(state, &TView::ShowInNewDocument); }
BENCHMARK(BM_WebViewNewDocuments)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_WebViewScriptFloor(benchmark::State& state) { ShownPages(state, &TView::PutIntoDocument); }
BENCHMARK(BM_WebViewScriptFloor)->Iterations(20)->Unit(benchmark::kMillisecond);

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
