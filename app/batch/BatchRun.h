// A walk of an NPC list without a window. The schema, built in its batch
// mode, is fed the way the window's user feeds it: the list loaded as
// "Открыть базу" loads it, the zero-drop text and the interval put into their
// fields, the walk started as "Запустить перебор" starts it. When the walk
// ends (or SIGINT/SIGTERM ends it early) the whole script, as "Копировать всё"
// gives it, goes to standard output or a file; progress and a summary go to
// standard error.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QSocketNotifier>

#include "ScriptOutput.h"
#include "Share.h"

class TClassMainForm_1FEF530;

struct TBatchOptions {
  std::string List;         // a file name, or "-" for standard input
  bool ListIsText = false;  // List is (or is to become) the list's text itself: the sample list
  std::string Output;       // empty or "-": standard output
  int32_t IntervalMs = 6000;
  std::string Zero = "0.001";
  bool Quiet = false;    // only errors on standard error
  bool Replace = false;  // the script deletes the delivered NPCs' rows before inserting
  bool Names = false;    // rows carry item names, each NPC's rows its page title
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

  // ---- event points the schema's walk is linked to
  void doPage(TData& d, uint16_t index);     // a page has ended: its report is the walk's last
  void doWalkEnd(TData& d, uint16_t index);  // the walk has ended, whole or stopped
  // With no pause the run paces the walk in place of the timer:
  void doPaceStart(TData& d, uint16_t index);    // the walk begins
  void doPaceHold(TData& d, uint16_t index);     // the tick's page is in flight
  void doPaceRelease(TData& d, uint16_t index);  // the tick's page has ended

 private:
  bool LoadList(std::string& error);
  void StartWalk();
  void Tick();
  void AfterTick();
  void EndWalk(bool interrupted);
  void PrintSummary(double seconds) const;
  void Note(const std::string& line, bool error) const;
  int Finish();

  TBatchOptions options_;
  std::string baseUrl_;
  TScriptOutput output_;
  std::unique_ptr<TClassMainForm_1FEF530> schema_;
  std::unique_ptr<QSocketNotifier> signalNotifier_;
  QObject context_;  // calls posted to the loop go with it
  std::chrono::steady_clock::time_point started_;

  int32_t ticksLeft_ = 0;  // paced walk: ticks still to come, one a list line
  bool held_ = false;      // paced walk: the current tick has a page in flight
  bool interrupted_ = false;
  bool ended_ = false;
  bool tty_ = false;
  mutable bool progressShown_ = false;  // an updating progress line is on the terminal
};

// Runs a batch walk with the given options; the entry's way in.
int RunBatch(const TBatchOptions& options, const std::string& baseUrl);
