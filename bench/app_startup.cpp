// From process start to the main window drawn for the first time
// (offscreen): the real schema's window beside a window of plain widgets with
// the same layout (edits, buttons, labels, the SQL list, and a plain widget
// where the web view stands), and beside a process that only starts and says
// so. Each start is a fresh process (this program run with a child mode). All
// three share the program's libraries and so the same loading cost; the web
// engine is not among them: the schema's window loads it once it has been
// drawn.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "Entry.h"
#include "WindowParts.h"
#include "WindowViews.h"
#include "bench_support.h"
#include "hiMainForm_1FEF530.h"

namespace {

constexpr const char* kChildFlag = "--startup-child=";
int g_reportFd = -1;
std::string g_self;

// Tells the parent that the window has been drawn, once control is back in
// the event loop after the first paint, and ends the loop.
class TFirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, [] {
        if (::write(g_reportFd, "shown\n", 6) != 6) std::perror("report");
        QCoreApplication::exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

int RunSchema(int argc, char** argv) {
  THIWebBrowser::PrepareEnvironment();
  InstallWindowViews();
  QApplication app(argc, argv);
  InstallWindowResources();
  DisableDispatch();
  auto schema = MakeWindowSchema("http://127.0.0.1:9/npc/");
  schema->MainForm->onCreate = {};  // no start-up message: the window itself is measured
  TFirstPaint painted;
  schema->MainForm->Control()->installEventFilter(&painted);
  schema->MainForm->Start();
  const int code = QApplication::exec();
  DisableDispatch();
  schema.reset();
  return code;
}

int RunWidgets(int argc, char** argv) {
  THIWebBrowser::PrepareEnvironment();
  QApplication app(argc, argv);
  InstallWindowResources();
  QWidget form;
  form.setWindowTitle(QStringLiteral("Dropminer 2.0"));
  form.resize(760, 376);
  const auto place = [&form](QWidget* w, int x, int y, int width, int height) {
    w->setParent(&form);
    w->setGeometry(x, y, width, height);
    w->setFont(QFont(QStringLiteral("MS Sans Serif")));
  };
  place(new QLineEdit, 90, 5, 285, 20);
  place(new QPushButton(QStringLiteral("Запустить перебор")), 380, 5, 120, 20);
  place(new QPushButton(QStringLiteral("Открыть базу")), 505, 5, 90, 20);
  auto* list = new QListWidget;
  for (int i = 0; i < 11; ++i) list->addItem(QStringLiteral("CREATE TABLE IF NOT EXISTS `droplist` ("));
  place(list, 15, 100, 370, 225);
  place(new QLineEdit, 310, 30, 50, 20);
  place(new QPushButton(QStringLiteral("Загрузить дроп")), 605, 5, 120, 20);
  place(new QLineEdit(QStringLiteral("0.001")), 160, 30, 50, 20);
  place(new QLabel(QStringLiteral("ID монстра")), 245, 30, 61, 17);
  place(new QLabel(QStringLiteral("% выпадения нулевого дропа")), 5, 30, 153, 17);
  place(new QLineEdit(QStringLiteral("6000")), 310, 60, 50, 20);
  place(new QLabel(QStringLiteral("таймер перебора  в мс")), 185, 60, 121, 17);
  place(new QLabel(QStringLiteral("Ctrl+S: сохранить SQL")), 275, 325, 127, 17);
  place(new QLabel(QStringLiteral("0Kb Трафика")), 10, 10, 75, 15);
  auto* view = new QWidget;
  view->setAutoFillBackground(true);
  place(view, 400, 60, 325, 265);
  place(new QLabel, 400, 35, 320, 15);
  place(new QPushButton(QStringLiteral("INFO")), 115, 55, 55, 20);
  TFirstPaint painted;
  form.installEventFilter(&painted);
  form.show();
  return QApplication::exec();
}

// Starts this program in a child mode and returns the seconds until it
// reported its first paint; negative on failure.
double TimeChild(const char* mode) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string flag = std::string(kChildFlag) + mode + ":" + std::to_string(fds[1]);
    ::execl(g_self.c_str(), g_self.c_str(), flag.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(fds[1]);
  char buffer[16] = {};
  const ssize_t got = pid > 0 ? ::read(fds[0], buffer, sizeof buffer) : -1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::close(fds[0]);
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  const bool ok = got == 6 && std::strncmp(buffer, "shown\n", 6) == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return ok ? seconds : -1;
}

struct TStarts {
  int Runs = 0;
  double Seconds = 0;
  double MeanMs() const { return Runs ? Seconds / Runs * 1e3 : 0; }
};
TStarts g_schema, g_widgets, g_none;

void RunStarts(benchmark::State& state, const char* mode, TStarts& starts) {
  for (auto _ : state) {
    const double seconds = TimeChild(mode);
    if (seconds < 0) {
      state.SkipWithError("the child did not report its window");
      break;
    }
    state.SetIterationTime(seconds);
    ++starts.Runs;
    starts.Seconds += seconds;
  }
}

void BM_StartToShown_Schema(benchmark::State& state) { RunStarts(state, "schema", g_schema); }
void BM_StartToShown_PlainWidgets(benchmark::State& state) { RunStarts(state, "widgets", g_widgets); }
void BM_StartToShown_ProcessOnly(benchmark::State& state) { RunStarts(state, "none", g_none); }

void PrintSummary() {
  std::printf("\nstart to window drawn: schema %.1f ms, plain widgets %.1f ms, process only %.1f ms\n",
              g_schema.MeanMs(), g_widgets.MeanMs(), g_none.MeanMs());
  if (g_widgets.Runs && g_schema.Runs)
    std::printf("schema / plain widgets = %.2f (goal: at most 1.5)\n", g_schema.MeanMs() / g_widgets.MeanMs());
}
BENCHMARK(BM_StartToShown_Schema)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToShown_PlainWidgets)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToShown_ProcessOnly)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], kChildFlag, std::strlen(kChildFlag)) == 0) {
    const std::string arg = argv[1] + std::strlen(kChildFlag);
    const size_t colon = arg.find(':');
    g_reportFd = std::atoi(arg.c_str() + colon + 1);
    const std::string mode = arg.substr(0, colon);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int childArgc = 1;
    if (mode == "schema") return RunSchema(childArgc, argv);
    if (mode == "widgets") return RunWidgets(childArgc, argv);
    return ::write(g_reportFd, "shown\n", 6) == 6 ? 0 : 1;
  }
  char path[4096] = {};
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return 1;
  g_self.assign(path, static_cast<size_t>(length));
  if (RunBenchmarks(argc, argv) != 0) return 1;
  PrintSummary();
  return 0;
}
