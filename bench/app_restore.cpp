// Restoring a killed window's 300,000 rows at the next start: how long after
// the session begins the question comes, and the longest time the window's
// event loop does not run (a 5 ms ticker counts the gaps) from the start to
// the rows in the list, beside the floor of reading the recovery file into
// lines with a plain getline loop, in the same run.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "Entry.h"
#include "LWinList.h"
#include "LineCutter.h"
#include "ModalAnswerer.h"
#include "RecoveryFile.h"
#include "WindowSession.h"
#include "bench_app.h"
#include "bench_support.h"
#include "hiMainForm_1FEF530.h"

namespace {

constexpr int kRows = 300000;

std::string RecoveryText() {
  std::string text;
  for (const std::string& line : TLineCutter::Split(LoadTextResource("Str1"), THILWinList::TextRules))
    text += line + "\n";
  for (int i = 0; i < kRows; ++i)
    text += "(" + std::to_string(200000 + i / 60) + ", " + std::to_string(110000000 + i) + ", 1.5, 1, 2),\n";
  return text;
}

double g_question = 0, g_stall = 0, g_floor = 0;

void BM_Restore(benchmark::State& state) {
  const std::string text = RecoveryText();
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    TWindowSession::TPlaces places;
    places.RecoveryFolder = dir.filePath("state");
    places.SettingsPath = dir.filePath("config/dropminer.conf");
    QDir().mkpath(places.RecoveryFolder);
    {
      QFile f(TRecoveryFile(places.RecoveryFolder).LinesPath(999999990));
      if (!f.open(QIODevice::WriteOnly)) state.SkipWithError("no recovery file");
      f.write(text.data(), static_cast<qint64>(text.size()));
      QFile floor(dir.filePath("floor.lines"));
      if (!floor.open(QIODevice::WriteOnly)) state.SkipWithError("no copy for the floor");
      floor.write(text.data(), static_cast<qint64>(text.size()));
    }
    DisableDispatch();
    auto schema = std::make_unique<TClassMainForm_1FEF530>("http://127.0.0.1:9/npc/");
    EnableDispatch();
    schema->MainForm->Control()->show();
    QCoreApplication::processEvents();
    auto session = std::make_unique<TWindowSession>(*schema, places, TWindowSettings::TValues{});
    state.ResumeTiming();

    QElapsedTimer clock;
    clock.start();
    double question = -1, stall = 0;
    qint64 lastTick = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      stall = std::max(stall, static_cast<double>(now - lastTick) / 1e6);
      lastTick = now;
    });
    ticker.start(5);
    TModalAnswerer<QMessageBox> yes(
        [&](QMessageBox* box) {
          if (question < 0) question = static_cast<double>(clock.nsecsElapsed()) / 1e6;
          box->button(QMessageBox::Yes)->click();
        },
        TModalAnswerer<QMessageBox>::Every, 1);
    session->Begin();
    // The rows are in; the first tick after them closes the last gap.
    const qint64 end = clock.nsecsElapsed();
    while (lastTick < end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (schema->DropList->LineCount() != 11 + kRows) state.SkipWithError("not every row came back");
    g_question = question;
    g_stall = stall;

    state.PauseTiming();
    session->Closed();
    session.reset();
    DisableDispatch();
    schema.reset();
    // The floor: the same file read into lines, nothing else.
    const auto t0 = std::chrono::steady_clock::now();
    std::ifstream in(dir.filePath("floor.lines").toStdString());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
    g_floor = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.ResumeTiming();
  }
  state.counters["question_ms"] = g_question;
  state.counters["stall_ms"] = g_stall;
  std::printf(
      "\n%d rows restored: the question after %.0f ms (at most 1000), the longest stall of the window %.0f ms "
      "(at most 200); the floor, reading the file into lines: %.0f ms\n",
      kRows, g_question, g_stall, g_floor);
}
BENCHMARK(BM_Restore)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app = OffscreenApplication(argc, argv);
  InstallResources();
  return RunBenchmarks(argc, argv);
}
