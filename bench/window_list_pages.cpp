// The window's SQL list receiving a walk's rows page by page (60 rows a page)
// up to 500,000 rows: the GUI-thread CPU time of one page, from its first
// added row until the view shows its rows and has painted them, at the start
// (the floor: the list holds only its header) and at the end (500,000 rows and
// more), the same for a user's click, keys and wheel in the list, and the
// memory a kept row costs besides its text.
//
// The list is shown in a window on the platform QT_QPA_PLATFORM names
// (offscreen when it names none; xcb on a real X server). Each measured page
// comes after a pause, as the pages of a walk do.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "../tests/loop_wait.h"
#include "Share.h"
#include "WindowViews.h"
#include "bench_support.h"
#include "hiListBox.h"

namespace {

constexpr int kRowsPerPage = 60;
constexpr int kFilledRows = 500000;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The resident set size now, in bytes.
double RssBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0;
}

// One row as a walk adds it; rows differ as real ones do.
std::string Row(long n) {
  return "(" + std::to_string(200000 + n / kRowsPerPage) + "," + std::to_string(100000 + n % kRowsPerPage) + "," +
         std::to_string(n % 40) + ".25,1," + std::to_string(1 + n % 3) + "),";
}

struct TWindow {
  QWidget form;
  THIListBox list{&form};
  long added = 0;
  size_t textBytes = 0;

  TWindow() {
    form.resize(760, 340);
    list.Left = 15;
    list.Top = 100;
    list.Width = 370;
    list.Height = 225;
    list.Color = 0xFF000005;
    list.Font.Name = "MS Sans Serif";
    list.Strings = "CREATE TABLE IF NOT EXISTS `droplist` (\r\n) ;\r\n\r\nINSERT INTO droplist VALUES";
    list.Init();
    form.show();
    RunUntil([&] { return form.isVisible(); });
  }
  QListView* View() { return static_cast<QListView*>(list.Control()); }
  // Adds one page of rows through the list's add point.
  void AddPage() {
    for (int i = 0; i < kRowsPerPage; ++i) {
      const std::string row = Row(added++);
      textBytes += row.size();
      FireString(Link<&THIListBox::doAdd>(&list), row);
    }
  }
  bool WaitShown() {
    return RunUntil([&] { return View()->model()->rowCount() == list.LineCount(); });
  }
};

TWindow* g_window = nullptr;
double g_start = 0, g_end = 0, g_bytesPerRow = 0, g_textPerRow = 0;
double g_handStart = 0, g_handEnd = 0;

// What a user does in the list, each step with its repaint: a click on a row,
// the keys up, page up, end and home, a wheel turn; the median time of a step.
double UserSteps(int rounds) {
  QListView* view = g_window->View();
  QWidget* port = view->viewport();
  std::vector<double> seconds;
  const auto step = [&](auto&& act) {
    const double t0 = ThreadSeconds();
    act();
    QCoreApplication::processEvents();
    seconds.push_back(ThreadSeconds() - t0);
  };
  const auto key = [&](Qt::Key k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
  };
  for (int i = 0; i < rounds; ++i) {
    step([&] {
      const QPointF at(40, 30 + i % 5 * 10);
      QMouseEvent press(QEvent::MouseButtonPress, at, port->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, at, port->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      QApplication::sendEvent(port, &press);
      QApplication::sendEvent(port, &release);
    });
    step([&] { key(Qt::Key_Up); });
    step([&] { key(Qt::Key_PageUp); });
    step([&] { key(Qt::Key_Home); });
    step([&] { key(Qt::Key_End); });
    step([&] {
      const QPointF at(40, 40);
      QWheelEvent wheel(at, port->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(port, &wheel);
    });
  }
  // Back at the end, so that the list follows its rows again.
  view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

// One page as the GUI thread handles it: added, shown, painted.
void MeasuredPages(benchmark::State& state, double& median) {
  TWindow& w = *g_window;
  std::vector<double> seconds;
  for (auto _ : state) {
    RunFor(20);
    const double t0 = ThreadSeconds();
    w.AddPage();
    if (!w.WaitShown()) {
      state.SkipWithError("rows not shown");
      break;
    }
    QCoreApplication::processEvents();  // the repaint the new rows asked for
    const double t = ThreadSeconds() - t0;
    state.SetIterationTime(t);
    seconds.push_back(t);
  }
  const QScrollBar* bar = w.View()->verticalScrollBar();
  if (bar->value() != bar->maximum()) state.SkipWithError("the view stopped following the end");
  std::sort(seconds.begin(), seconds.end());
  median = seconds.empty() ? 0 : seconds[seconds.size() / 2];
  state.counters["rows"] = static_cast<double>(w.list.LineCount());
}

void BM_PageAtStart(benchmark::State& state) {
  MeasuredPages(state, g_start);
  g_handStart = UserSteps(20);
}

void BM_PageAtEnd(benchmark::State& state) {
  TWindow& w = *g_window;
  // Filling: pages one after the other without a pause, as fast as the list
  // takes them.
  const double rss0 = RssBytes();
  const size_t text0 = w.textBytes;
  const long rows0 = w.added;
  while (w.added < kFilledRows) {
    w.AddPage();
    QCoreApplication::processEvents();
  }
  if (!w.WaitShown()) state.SkipWithError("rows not shown");
  const double rows = static_cast<double>(w.added - rows0);
  g_bytesPerRow = (RssBytes() - rss0) / rows;
  g_textPerRow = static_cast<double>(w.textBytes - text0) / rows;
  MeasuredPages(state, g_end);
  g_handEnd = UserSteps(20);
}

BENCHMARK(BM_PageAtStart)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageAtEnd)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  InstallWindowViews();
  QApplication app(argc, argv);
  EnableDispatch();
  TWindow window;
  g_window = &window;
  const int result = RunBenchmarks(argc, argv);
  DisableDispatch();
  if (result != 0) return result;
  std::printf("\nthe SQL list on %s, pages of %d rows, GUI-thread CPU time per page (median)\n",
              qPrintable(QApplication::platformName()), kRowsPerPage);
  std::printf("at the start (header only)        %7.3f ms\n", g_start * 1e3);
  std::printf("at the end (%d rows and more) %7.3f ms\n", kFilledRows, g_end * 1e3);
  std::printf("end - start = %.3f ms (goal: at most 2)\n", (g_end - g_start) * 1e3);
  std::printf("a click, a key or a wheel turn with its repaint: %.3f ms at the start, %.3f ms at the end\n",
              g_handStart * 1e3, g_handEnd * 1e3);
  std::printf("memory per kept row = %.1f bytes besides its text of %.1f (goal: at most 64)\n",
              g_bytesPerRow - g_textPerRow, g_textPerRow);
  return 0;
}
