// THIWalk: the state of a walk through the NPC list, and what the window (or
// any other driver) learns about it.
//
// A walk starts with doStart (doWalk starts one when none runs and stops the
// one that runs), or with doStartAt to go on after the entries a stopped walk
// had done. Starting counts the entries: the lines of Array that are
// not blank, each entry once (a line that repeats an earlier entry is passed
// over when its tick comes, and counted in Repeats). Without any the walk ends at once with onEnd and fetches
// nothing; otherwise onStart starts the timer for LinesToWalk lines. Each
// tick's counter comes to doLine, which turns it into the list line to read
// (onLine); that line arrives at doEntry: a blank line is passed over; any other goes on, without its
// surrounding blanks and tabs, through onEntry to become the page address,
// and the tick is held (onHold) until that page has ended at doPageEnd (the
// getter's onEnd). A page that failed adds one SQL comment line (onComment)
// naming its id and the reason; then onRelease lets the timer go on. The
// timer's stop after the last tick, at doFinish, ends the walk: onEnd.
//
// doStop stops the timer (onHalt) and fetches nothing more; the page in
// flight still finishes and counts, and then the stopped walk ends with
// onStopped. Rows pass through doRow to onRow, so that the walk counts the
// rows each page adds; the rows of the page in flight are held back until the
// page has ended, so that an attempt that is fetched again adds none.
//
// Retries: a page that failed for a passing reason (no connection, no answer,
// a body cut off, HTTP 408, 429, 500, 502, 503, 504) is fetched again, up to
// Retries more times, after RetryFirstMs, then twice that each time (at most
// RetryMostMs); a Retry-After of a 429 or 503 (dataRetryAfter, seconds, 600
// at most) sets the wait instead. The wait is the retry timer's (onWait with
// the milliseconds, its tick comes to doRetry; onWaitCancel stops it); the
// tick stays held meanwhile, and a stop during the wait ends the walk at once
// without the page. Only the last attempt counts.
//
// Blocked pages: a page below HTTP 400 that holds neither loot data nor a
// "Quick Facts" block (doContent sees the body) has failed as no NPC page.
// A site that does not answer: a page that still failed after its retries
// with no connection, no answer or a 5xx status. After BlockedInARow pages in
// a row that failed in either way (403, 429, no NPC page, no answer), the
// walk stops by itself: onBlocked with the message ("сайт не отвечает" when
// every one of them went unanswered), then onStopped. The pages of that row
// are the walk's StopRun last pages: a walk that goes on fetches them again.
//
// Every change of the figures is shown through onProgress, the caption of the
// start control through onCaption; the figures and the report of every page
// can also be read directly (Figures, Pages) by a driver without a window.
// Once two pages have ended, the progress text gives the pace between the
// ends of the last PaceWindow of them (the first page of a walk comes at
// once, the others after their pause) in pages a minute, and the time the
// entries left take at that pace.
//
// onLog gives one line for every request that ended: its address, status,
// bytes (and the bytes that travelled, when they differ), time, the proxy it
// went through, and what the walk made of it (rows, the failure, a retry and
// its wait, or that no walk asked for it).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Share.h"

class THIWalk {
 public:
  enum class TState { Idle, Walking, Stopping, Finished, Stopped };

  // One page of the walk, reported when it has ended.
  struct TPage {
    std::string Id;        // the NPC id of the page
    int32_t Rows = 0;      // VALUES rows it added
    int32_t Comments = 0;  // comment lines its rows gave (rows that were not plain numbers)
    int32_t Status = 0;    // HTTP status, 0 without a response
    int32_t Bytes = 0;     // body bytes received
    std::string Failure;   // why the page failed; empty when it was delivered whole
    std::string Entry;     // the list entry, without its surrounding blanks
    int32_t Attempts = 0;  // requests sent for it (0: it could not be fetched at all)
  };

  struct TFigures {
    int32_t Entries = 0;    // entries of the list at the start
    int32_t Done = 0;       // pages ended, delivered or failed
    int32_t Rows = 0;       // VALUES rows added
    int32_t Comments = 0;   // comment lines added by rows
    int32_t Failed = 0;     // pages failed
    int64_t Bytes = 0;      // body bytes received
    int32_t Repeats = 0;    // entries passed over: an earlier entry of the list was the same
    int64_t WireBytes = 0;  // bytes that travelled for the requests of this walk, every attempt
  };

  // ---- properties: the texts shown
  std::string StartCaption = "Запустить перебор";
  std::string StopCaption = "Остановить перебор";
  // ---- properties: retries and the stop on blocked pages
  int32_t Retries = 2;            // more attempts after a passing failure; 0: none
  int32_t RetryFirstMs = 2000;    // the first wait; each further one doubles
  int32_t RetryMostMs = 60000;    // the longest doubled wait
  int32_t RetryAfterMostS = 600;  // the longest wait a Retry-After can ask for
  int32_t BlockedInARow = 5;      // blocked pages in a row that stop the walk; 0: never
  int32_t PaceWindow = 20;        // the pages the pace is measured over
  std::string Note;               // said in the progress text while a walk runs (robots.txt's warning)
  // The clock of the pace (for tests).
  std::function<std::chrono::steady_clock::time_point()> Now = &std::chrono::steady_clock::now;
  static constexpr size_t MaxEntry = 2000;  // a longer entry is no address: not fetched

  // ---- event points
  TPointLink onStart;       // NULL: a walk with entries begins (set the tick limit, start the timer)
  TPointLink onLine;        // Integer: the index of the list line the tick reads
  TPointLink onHalt;        // NULL: stop the timer
  TPointLink onEntry;       // String: the tick's entry, to become the page address
  TPointLink onHold;        // NULL: the tick's work goes on until onRelease
  TPointLink onRelease;     // NULL: the held tick's page has ended
  TPointLink onRow;         // the line that came to doRow, unchanged
  TPointLink onComment;     // String: the comment line of a failed page
  TPointLink onPage;        // String: the report line of a page that ended
  TPointLink onCaption;     // String: the caption of the start control
  TPointLink onProgress;    // String: the progress text
  TPointLink onEnd;         // NULL: the walk went through its whole list
  TPointLink onStopped;     // NULL: a stopped walk has ended (its page in flight is done)
  TPointLink onWait;        // Integer: ms until the page is fetched again (start the retry timer)
  TPointLink onWaitCancel;  // NULL: stop the retry timer
  TPointLink onRetry;       // String: the report of a page that waits to be fetched again
  TPointLink onBlocked;     // String: why the walk stopped by itself (before onStopped)
  TPointLink onLog;         // String: the line of a request that ended

  // ---- data points
  TPointLink dataArray;       // the NPC list
  TPointLink dataURL;         // the address of the download being delivered, or of the last one asked for
  TPointLink dataId;          // the NPC id of the page being delivered
  TPointLink dataStatus;      // Integer: its HTTP status
  TPointLink dataFailure;     // Integer: the getter's failure code
  TPointLink dataTotal;       // Integer: its body bytes
  TPointLink dataRetryAfter;  // Integer: its Retry-After in seconds, -1 without one
  TPointLink dataWireBytes;   // Integer: the bytes of its response as they travelled
  TPointLink dataElapsedMs;   // Integer: the milliseconds it took
  TPointLink dataRoute;       // String: the proxy it went through, empty for none

  // ---- methods
  void doWalk(TData& d, uint16_t index);   // start when no walk runs, else stop
  void doStart(TData& d, uint16_t index);  // a new walk (a walk running is stopped first)
  // As doStart, but the first Integer k entries (lines that are not blank) count
  // as done already: entries k+1 ... N are fetched and Done counts from k. k <= 0
  // is doStart; k >= N ends the walk at once.
  void doStartAt(TData& d, uint16_t index);
  void doLine(TData& d, uint16_t index);    // Integer: the tick's counter, 0 for the first tick
  void varLines(TData& d, uint16_t index);  // Integer: LinesToWalk
  void doStop(TData& d, uint16_t index);    // stops a running walk; otherwise nothing
  void doEntry(TData& d, uint16_t index);
  void doRow(TData& d, uint16_t index);
  void doPageEnd(TData& d, uint16_t index);
  void doFinish(TData& d, uint16_t index);
  void doContent(TData& d, uint16_t index);  // the body of the page being delivered
  // A line that goes before a page's rows (not a row itself): held back with
  // the rows of the page in flight, not counted; otherwise passed on to onRow.
  void doHead(TData& d, uint16_t index);
  // Integer: 0 when the body of the download being delivered is no NPC page
  // (neither loot data nor "Quick Facts"), else 1.
  void varNpcPage(TData& d, uint16_t index);
  void doRetry(TData& d, uint16_t index);  // the retry timer's tick: fetch the waiting page again

  // The rows and failed pages a walk started with doStartAt counts from (the
  // lines already in the list), instead of none; for the next start only.
  void CarryFigures(int32_t rows, int32_t failed);

  TState State() const { return state_; }
  bool Running() const { return state_ == TState::Walking; }
  const TFigures& Figures() const { return figures_; }
  const std::vector<TPage>& Pages() const { return pages_; }  // the pages of this walk, in order
  // The entries of this walk's failed pages, one a line ending in LF: an NPC
  // list that walks them again.
  std::string FailedList() const;
  // The list lines the walk's ticks go through: from the first line to walk to the end.
  int32_t LinesToWalk() const { return lines_ - firstLine_; }
  std::string ProgressText() const;
  // The pace of the last pages and the time left at it; empty before two
  // pages have ended and after the last.
  std::string Pace() const;
  bool Blocked() const { return blocked_; }  // the walk stopped by itself on blocked pages
  // After a stop by itself: the last pages that stopped it (0 otherwise), and
  // the lines they added to the script, in order.
  int32_t StopRun() const { return blocked_ ? blockedRow_ : 0; }
  const std::vector<std::string>& StopLines() const { return rowLines_; }
  // A page that failed this way counts towards a stop: the site does not answer.
  static bool Unanswered(int32_t failure, int32_t status);
  bool Waiting() const { return waiting_; }  // a page waits to be fetched again

  // A list line as the walk takes it: without its surrounding blanks and
  // tabs; empty for a line the walk passes over.
  static std::string_view TrimEntry(std::string_view line);
  // The entries a walk fetches, in order: each list line as TrimEntry gives
  // it, blank lines left out, and an entry that came before left out again.
  static std::vector<std::string> WalkedEntries(const std::vector<std::string>& lines);
  // The comment line of a failed page: "-- <id>: <reason>", control
  // characters of the id turned into spaces.
  static std::string CommentLine(const std::string& id, const std::string& reason);
  // A line that CommentLine made for a failed page: "-- <id>: " and one of
  // the reasons a page fails for.
  static bool IsFailureLine(std::string_view line);
  // The reason text for a getter failure code and HTTP status; empty when the
  // page counts as delivered.
  static std::string FailureText(int32_t failure, int32_t status);
  // A reason as the window and standard error show it, in the program's
  // language; the script's lines keep FailureText's.
  static std::string ShownReason(const std::string& reason);
  // The request log's line of a request that ended, in the messages'
  // language around the words of the wire (GET, the address, HTTP and its status).
  static std::string RequestLogLine(const std::string& url, int32_t status, int32_t total, int32_t wire, int32_t ms,
                                    const std::string& route);
  // A failure that may pass: the page is worth fetching again.
  static bool PassingFailure(int32_t failure, int32_t status);
  // The wait before attempt 1 + retry (retry 1 is the first retry), in ms.
  int32_t RetryWaitMs(int32_t retry, int32_t status, int32_t retryAfterS) const;
  // "10 стр/мин, осталось ≈ 3 ч 10 мин": a pace and the time left at it.
  static std::string PaceText(double pagesPerMinute, double secondsLeft);
  static const char* const NotNpcText;
  static const char* const LongEntryText;

 private:
  void Stop();
  void EndStopped();
  void CancelWait();
  void Fetch();
  // True when url is the page in flight's address (see asking_).
  bool IsFlight(const std::string& url);
  void EndPage(TPage page, bool unanswered = false, std::vector<std::string> lines = {});
  void FailEntry(const std::string& line, const std::string& reason);
  void CountBlocked(const TPage& page, bool unanswered, std::vector<std::string>& lines);
  void SetState(TState state);
  void ShowProgress();
  // The request line of onLog, with what the walk made of it.
  void Log(const std::string& decision);
  void Begin(int32_t done);
  // Counts the entries, the list's lines and the line of entry skip + 1.
  void CountEntries(int32_t skip);

  TState state_ = TState::Idle;
  TFigures figures_;
  std::vector<TPage> pages_;
  uint64_t walk_ = 0;      // advanced at every start
  int32_t lines_ = 0;      // lines of the list at the start
  int32_t firstLine_ = 0;  // the line of the first entry to fetch

  // The page in flight: its address, the walk it belongs to, what it gave so far.
  bool inFlight_ = false;
  std::string flightURL_;
  bool asking_ = false;  // its request is being made: a delivery now names its address
  uint64_t flightWalk_ = 0;
  TPage flight_;
  struct THeld {
    std::string Line;
    bool Row = true;  // a row (counted), or a line that goes before the rows
  };
  std::vector<THeld> flightRows_;      // its lines, held back until it has ended
  bool flightNpc_ = false;             // its body holds loot data or "Quick Facts"
  std::string contentURL_;             // the download whose body was seen last
  bool contentNpc_ = true;             // ... and whether it was an NPC page
  bool waiting_ = false;               // it waits for the retry timer
  std::string waitText_;               // the wait, for the progress text
  int32_t blockedRow_ = 0;             // pages in a row that looked blocked or went unanswered
  int32_t unansweredRow_ = 0;          // ... of them those that went unanswered
  std::vector<std::string> rowLines_;  // the lines those pages added
  std::deque<std::chrono::steady_clock::time_point> paceMarks_;  // when the last pages ended
  bool blocked_ = false;
  std::unordered_set<std::string> seen_;  // the entries this walk has had
  bool carry_ = false;                    // CarryFigures was called for the next start
  int32_t carryRows_ = 0, carryFailed_ = 0;
};
