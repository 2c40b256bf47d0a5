// The batch journal's cost on the walk's thread, apart from the walk: 2,000
// page records of twenty rows each appended to a journal (its sync thread
// running, syncs spaced as on a walk without pauses), beside the floor: the
// same records' bytes, encoded beforehand, written with one pwrite each into
// a file made as long beforehand, and nothing synced. Each runs several
// times, one run of each in turn; the figures at the end are the medians, in
// microseconds a record, and the median of the ratios of runs made one after
// the other, with their spread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BatchJournal.h"
#include "bench_support.h"

namespace {

constexpr int kRecords = 2000;
constexpr int kRuns = 9;

struct TRecords {
  std::vector<THIWalk::TPage> Pages;
  std::vector<std::vector<std::string>> Lines;
  std::vector<std::vector<std::string_view>> Views;
  std::string Bytes;  // every record, encoded
  TBatchJournal::THead Head;
};

TRecords MakeRecords() {
  TRecords r;
  std::vector<std::string> entries;
  for (int i = 0; i < kRecords; ++i) {
    const std::string id = std::to_string(200000 + i);
    entries.push_back("/" + id);
    r.Pages.push_back(
        {.Id = id, .Rows = 20, .Status = 200, .Bytes = 41671, .Failure = {}, .Entry = "/" + id, .Attempts = 1});
    std::vector<std::string> lines;
    for (int k = 0; k < 20; ++k)
      lines.push_back("(" + id + ", " + std::to_string(100000 + k) + ", " + std::to_string(k) + ".5, 1, " +
                      std::to_string(1 + k % 3) + "),");
    r.Lines.push_back(std::move(lines));
  }
  for (int i = 0; i < kRecords; ++i) {
    r.Views.emplace_back(r.Lines[i].begin(), r.Lines[i].end());
    r.Bytes += TBatchJournal::RecordText(static_cast<size_t>(i) + 1, {r.Pages[i], r.Lines[i]});
  }
  r.Head = {TBatchJournal::HashEntries(entries), kRecords, {"zero=0.001"}};
  return r;
}

const TRecords& Records() {
  static const TRecords records = MakeRecords();
  return records;
}

QTemporaryDir* g_dir = nullptr;

void BM_JournalAppend(benchmark::State& state) {
  const TRecords& r = Records();
  const std::string path = g_dir->filePath("drops.sql.journal").toStdString();
  for (auto _ : state) {
    ::unlink(path.c_str());
    TBatchJournal journal(path);
    pid_t holder = 0;
    std::string error;
    if (journal.Open(holder, error) != TBatchJournal::TOpen::Mine || !journal.Start(r.Head, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRecords; ++i)
      if (!journal.Append(r.Pages[i], r.Views[i], error)) state.SkipWithError(error.c_str());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!journal.Flush(error)) state.SkipWithError(error.c_str());
    journal.Close();
  }
}

void BM_WriteFloor(benchmark::State& state) {
  const TRecords& r = Records();
  const std::string path = g_dir->filePath("floor").toStdString();
  const std::string zeros(r.Bytes.size() + (size_t{1} << 20), '\0');
  const size_t each = r.Bytes.size() / kRecords;
  for (auto _ : state) {
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::pwrite(fd, zeros.data(), zeros.size(), 0) != static_cast<ssize_t>(zeros.size())) {
      state.SkipWithError("cannot make the floor's file");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < r.Bytes.size(); at += each) {
      const size_t n = std::min(each, r.Bytes.size() - at);
      if (::pwrite(fd, r.Bytes.data() + at, n, static_cast<off_t>(at)) != static_cast<ssize_t>(n))
        state.SkipWithError("the floor's write failed");
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ::close(fd);
  }
}

// One run of each in turn, kRuns times over.
void RegisterInTurn() {
  for (int run = 0; run < kRuns; ++run) {
    benchmark::RegisterBenchmark("BM_JournalAppend", BM_JournalAppend)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_WriteFloor", BM_WriteFloor)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dir;
  g_dir = &dir;
  Records();
  RegisterInTurn();
  TRunTimes times;
  if (RunBenchmarks(argc, argv, &times) != 0) return 1;
  const std::vector<double> journal = times.Seconds("BM_JournalAppend/"), floor = times.Seconds("BM_WriteFloor/");
  if (journal.empty() || journal.size() != floor.size()) return 0;
  std::vector<double> ratios;
  for (size_t i = 0; i < journal.size(); ++i) ratios.push_back(journal[i] / floor[i]);
  std::sort(ratios.begin(), ratios.end());
  const double us = 1e6 / kRecords;
  std::printf("\n%d records of %zu bytes, on the walk's thread\n", kRecords, Records().Bytes.size() / kRecords);
  std::printf("journal Append            %6.2f us a record (encoded, written, its sync thread told)\n",
              TRunTimes::MedianOf(journal) * us);
  std::printf("floor: one pwrite, no sync %6.2f us a record\n", TRunTimes::MedianOf(floor) * us);
  std::printf("Append / floor, run by run: median of %zu %.2f (%.2f to %.2f)\n", ratios.size(),
              TRunTimes::MedianOf(ratios), ratios.front(), ratios.back());
  return 0;
}
