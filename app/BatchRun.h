// A walk of an NPC list without a window. The schema, built in its batch
// mode, is fed the way the window's user feeds it: the list loaded as
// "Открыть базу" loads it, the zero-drop text and the interval put into their
// fields, the walk started as "Запустить перебор" starts it. When the walk
// ends (or SIGINT/SIGTERM ends it early) the whole script, as "Копировать всё"
// gives it, goes to standard output or a file; progress and a summary go to
// standard error.
#pragma once

#include <QSocketNotifier>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ScriptOutput.h"
#include "Share.h"

class TClassMainForm_1FEF530;

struct TBatchOptions {
  std::string List;          // a file name, or "-" for standard input
  bool ListIsText = false;   // List is (or is to become) the list's text itself: the sample list
  std::string Output;        // empty or "-": standard output
  int32_t IntervalMs = 6000;
  std::string Zero = "0.001";
  bool Quiet = false;        // only errors on standard error
};

// Exit codes of a batch run.
constexpr int kExitDone = 0;           // every page fetched
constexpr int kExitWriteFailed = 1;    // the script could not be put in place
constexpr int kExitUsage = 2;          // bad usage or an unreadable list; nothing written
constexpr int kExitPagesFailed = 3;    // the script was written, some pages failed
constexpr int kExitInterrupted = 130;  // SIGINT or SIGTERM; what was collected is written

class TBatchRun {
 public:
  TBatchRun(TBatchOptions options, std::string baseUrl);
  ~TBatchRun();
  TBatchRun(const TBatchRun&) = delete;
  TBatchRun& operator=(const TBatchRun&) = delete;

  // Runs the walk on the QApplication that must exist; returns the exit code.
  int Run();

  // ---- event points the schema's getter is linked to
  void doPageBytes(TData& d, uint16_t index);  // Integer: bytes of the page received so far
  void doPageEnd(TData& d, uint16_t index);    // a page's download has ended

 private:
  struct TPage {
    std::string Id;
    size_t Lines = 0;     // lines it added to the SQL list
    bool Failed = false;
    std::string Reason;   // why it failed
  };

  bool LoadList(std::string& error);
  void StartWalk();
  void NextTick();
  void EndWalk(bool interrupted);
  void Report(const TPage& page);
  void PrintSummary(double seconds) const;
  void Note(const std::string& line, bool error) const;
  int Finish();

  TBatchOptions options_;
  std::string baseUrl_;
  TScriptOutput output_;
  std::unique_ptr<TClassMainForm_1FEF530> schema_;
  std::unique_ptr<QSocketNotifier> signalNotifier_;
  std::chrono::steady_clock::time_point started_;

  size_t entries_ = 0;
  size_t pagesDone_ = 0;
  size_t pagesFetched_ = 0;
  std::vector<std::string> failedIds_;
  size_t linesBefore_ = 0;     // SQL list lines when the current page began
  int64_t pageBytes_ = 0;      // bytes of the current page
  int64_t totalBytes_ = 0;
  bool pageHadContent_ = false;
  bool interrupted_ = false;
  bool ended_ = false;
  bool tty_ = false;
  mutable bool progressShown_ = false;  // an updating progress line is on the terminal
};

// Runs a batch walk with the given options; the entry's way in.
int RunBatch(const TBatchOptions& options, const std::string& baseUrl);
