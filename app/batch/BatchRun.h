// A walk of an NPC list without a window. The schema, built in its batch
// mode, is fed the way the window's user feeds it: the list loaded as
// "Открыть базу" loads it, the zero-drop text and the interval put into their
// fields, the walk started as "Запустить перебор" starts it. The run paces
// the walk itself: the first page at once, then the interval's pause after
// each page. When the walk has gone through its list the whole script, as
// "Копировать всё" gives it, goes to standard output or a file; progress and
// a summary go to standard error.
//
// Into a file, every ended page is journaled (BatchJournal.h) before the next
// one is asked for; a run that does not get through its list (SIGINT, SIGTERM,
// SIGHUP, blocked pages, a site that does not answer) leaves the file as it
// was and the journal for --resume, and so does a run in which no page came
// in whole. Standard output gets what was collected. One run at a time
// writes an output: the journal's lock says which.
//
// Signals: SIGTERM and SIGHUP, however often they come, and a first SIGINT
// end the walk the orderly way (the page in flight is given up). Only a
// second SIGINT a second or more after the first (a person's second Ctrl+C)
// ends the program at once, by that signal, leaving the journal as it is.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include "BatchJournal.h"
#include "DataRecords.h"
#include "NetSetup.h"
#include "ScriptOutput.h"
#include "Share.h"

class TClassMainForm_1FEF530;
class THIPageStore;
class TPageStore;

struct TBatchOptions {
  std::string List;         // a file name, or "-" for standard input
  bool ListIsText = false;  // List is (or is to become) the list's text itself: the sample list
  std::string Output;       // empty or "-": standard output
  int32_t IntervalMs = 6000;
  std::string Zero = "0.001";
  bool Quiet = false;                     // only errors on standard error
  bool Replace = false;                   // the script deletes the delivered NPCs' rows before inserting
  bool Names = false;                     // rows carry item names, each NPC's rows its page title
  std::string BaseUrl;                    // the NPC page base address (the run sets it)
  bool Demo = false;                      // against the built-in sample server, whose address changes from run to run
  bool Resume = false;                    // go on from the output's journal, or start when there is none
  bool Restart = false;                   // throw the output's journal away and start again
  std::string Failed;                     // where the entries of the failed pages go as a list; empty: nowhere
  int32_t Retries = 2;                    // more attempts for a page that failed for a passing reason
  int32_t TimeoutS = 60;                  // seconds without a byte before a request fails
  std::string Table;                      // the table the script names; empty: droplist as always
  bool NoCreate = false;                  // no CREATE TABLE in the script
  TDataFormat Format = TDataFormat::Sql;  // the rows as CSV or JSON Lines instead of a script
  std::string Store;                      // the page store file; empty: none
  bool Export = false;                    // the pages come from Store, none is fetched
  TNetCommand Net;                        // proxy, identity, cookies, compression, pace, robots.txt, request log
};

// The options that shape the script's bytes, as "key=value" lines: a journal
// is resumed only under the same ones. An option added later that changes the
// script is one more line here.
std::vector<std::string> ScriptShapingOptions(const TBatchOptions& options);

// Exit codes of a batch run.
constexpr int kExitDone = 0;          // every page fetched
constexpr int kExitWriteFailed = 1;   // the script could not be put in place
constexpr int kExitUsage = 2;         // bad usage or an unreadable list; nothing written
constexpr int kExitPagesFailed = 3;   // some pages failed, or the walk stopped itself, or none came in
constexpr int kExitSignalBase = 128;  // + the signal that interrupted the run: 130, 143, 129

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
  void doRetryWait(TData& d, uint16_t index);    // Integer: ms until the page in flight is fetched again
  void doRetryCancel(TData& d, uint16_t index);  // the wait is over: no retry
  void doRetryNote(TData& d, uint16_t index);    // String: a page waits to be fetched again
  void doBlocked(TData& d, uint16_t index);      // String: the walk stopped itself (blocked pages, no answers)

 private:
  bool LoadList(std::string& error);
  // The journal's part of the start: 0 and the entries done to go on from,
  // or an exit code.
  int OpenJournal(int32_t& done);
  void Replay(const std::vector<TJournalPage>& pages);
  // What the list has at each position, as a journal record must name it.
  std::vector<TBatchJournal::TExpected> Expected(const std::vector<std::string>& entries) const;
  void NoteOddList(const std::vector<std::string>& entries) const;
  void OnSignalByte();
  void JournalPage();
  void StartWalk(int32_t done);
  void Tick();
  void AfterTick(int32_t pauseMs);
  void EndWalk(bool interrupted);
  void PrintSummary(double seconds) const;
  // --robots: the site's robots.txt before the first page; 0 or an exit code.
  int CheckRobots();
  void SaveCookies();
  int Finish();
  bool WriteFailedList(std::string& error) const;
  int OpenStore();
  void KeepPage(const THIWalk::TPage& page);
  bool Journaling() const { return journal_ != nullptr; }
  std::vector<std::string> Entries() const;
  THIWalk::TFigures Totals() const;  // the journal's pages and this walk's

  TBatchOptions options_;
  std::string baseUrl_;
  TScriptOutput output_;
  std::unique_ptr<TClassMainForm_1FEF530> schema_;
  std::unique_ptr<TBatchJournal> journal_;
  std::vector<THIWalk::TPage> journaled_;       // the pages of the journal a resume began with
  int journaledLines_ = 0;                      // script lines journaled so far
  std::vector<std::string_view> journalLines_;  // those of the page being journaled
  std::string journalError_;                    // the journal could not be written: the run ends
  std::unique_ptr<TPageStore> store_;
  std::unique_ptr<THIPageStore> pageStore_;
  std::string storeError_;       // the page store could not be read or written: the run ends
  long long dataComments_ = -1;  // comment lines sent to standard error by a data format
  std::unique_ptr<QSocketNotifier> signalNotifier_;
  QObject context_;    // calls posted to the loop go with it
  QTimer retryTimer_;  // the wait before a page is fetched again
  std::chrono::steady_clock::time_point started_;
  std::shared_ptr<TNetOptions> net_;  // the getter's network options
  int32_t intervalMs_ = 0;            // the pause after a page (a Crawl-delay obeyed may lengthen it)
  bool cookiesLost_ = false;          // --cookie-jar could not be written

  int32_t ticksLeft_ = 0;  // paced walk: ticks still to come, one a list line
  bool held_ = false;      // paced walk: the current tick has a page in flight
  bool released_ = false;  // paced walk: the current tick's page has ended
  bool interrupted_ = false;
  int signal_ = 0;  // the signal that interrupted the run
  bool blocked_ = false;
  size_t stopRun_ = 0;  // the pages of the run of failures that stopped the walk itself
  bool ended_ = false;
};

// Runs a batch walk with the given options; the entry's way in.
int RunBatch(const TBatchOptions& options, const std::string& baseUrl);
