#include "BatchRun.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryFile>

#include "Language.h"
#include "Messages.h"
#include "NetLog.h"
#include "PageStore.h"
#include "RobotsCheck.h"
#include "Stream.h"
#include "hiMainForm_1FEF530.h"
#include "hiPageStore.h"

namespace {

// The signals only write their number into this pipe; the Qt loop reads it
// and ends the walk there, where the schema may be touched.
int g_signalPipe[2] = {-1, -1};
// When the first SIGINT came (CLOCK_MONOTONIC, ns; 0: none yet).
std::atomic<int64_t> g_firstInterrupt{0};
// The temporary script file that an end at once removes.
char g_temporary[4096] = {};

constexpr int64_t kSecondInterruptNs = 1000000000;

void OnSignal(int signal) {
  const int saved = errno;
  if (signal == SIGINT) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t ns = std::max<int64_t>(1, int64_t{now.tv_sec} * 1000000000 + now.tv_nsec);
    int64_t first = 0;
    if (!g_firstInterrupt.compare_exchange_strong(first, ns) && ns - first >= kSecondInterruptNs) {
      // A person's second Ctrl+C: the program ends at once, by the signal,
      // so that the shell sees it. The journal stays as it is.
      if (g_temporary[0] != 0) ::unlink(g_temporary);
      struct sigaction fallback {};
      fallback.sa_handler = SIG_DFL;
      sigemptyset(&fallback.sa_mask);
      ::sigaction(SIGINT, &fallback, nullptr);
      ::raise(SIGINT);  // delivered when this handler returns
      errno = saved;
      return;
    }
  }
  // The page being fetched on this thread is given up at once.
  THIHTTP_Get::AbortFromSignal();
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

bool InstallSignalPipe() {
  if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  // Each signal blocks the others while its handler runs.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  // A closed terminal or a dropped SSH session (SIGHUP) stops the walk as Ctrl+C does.
  return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0 &&
         ::sigaction(SIGHUP, &action, nullptr) == 0;
}

// Called on the loop's thread only; the handler reads the name. A name too
// long to keep is left to the next run on the output.
void KeepTemporary(const std::string& path) {
  g_temporary[0] = 0;
  if (path.size() >= sizeof g_temporary) return;
  std::memcpy(g_temporary + 1, path.c_str() + 1, path.size());
  g_temporary[0] = path.empty() ? 0 : path[0];
}

bool ReadAll(FILE* in, std::string& text) {
  char buf[65536];
  for (;;) {
    const size_t got = std::fread(buf, 1, sizeof buf, in);
    text.append(buf, got);
    if (got < sizeof buf) return std::ferror(in) == 0;
  }
}

// An id as it may be shown on a terminal: it comes from the list, so a control
// character in it is shown as '?' rather than sent to the terminal, and a long
// one (junk in the list) by its beginning.
constexpr size_t kMostShownId = 60;
std::string Printable(std::string text) {
  if (text.size() > kMostShownId) {
    size_t cut = kMostShownId;  // never inside a UTF-8 character
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut) + "...";
  }
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

// A note of the walk, "id: what happened": the id as Printable shows it, the
// rest whole, without control characters.
std::string PrintableNote(const std::string& note) {
  const size_t colon = note.find(": ");
  if (colon == std::string::npos) return Printable(note);
  std::string rest = note.substr(colon);
  for (char& c : rest)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return Printable(note.substr(0, colon)) + rest;
}

// The first few ids, and how many more there are.
constexpr size_t kIdsShown = 10;
std::string JoinIds(const std::vector<std::string>& ids) {
  std::string s;
  for (size_t i = 0; i < ids.size() && i < kIdsShown; ++i) s += (s.empty() ? "" : ", ") + ids[i];
  if (ids.size() > kIdsShown) s += Fill(TrQ("TBatchRun", " и ещё %1"), {std::to_string(ids.size() - kIdsShown)});
  return s;
}

// An entry as NPC lists have them: "/" and digits.
bool LooksLikeNpcEntry(const std::string& entry) {
  return entry.size() > 1 && entry[0] == '/' && entry.find_first_not_of("0123456789", 1) == std::string::npos;
}

}  // namespace

std::vector<std::string> ScriptShapingOptions(const TBatchOptions& options) {
  // The sample server's pages are the same whatever port it listens on.
  return {"zero=" + options.Zero, "base-url=" + (options.Demo ? std::string("demo") : options.BaseUrl),
          std::string("replace=") + (options.Replace ? "1" : "0"), std::string("names=") + (options.Names ? "1" : "0")};
}

TBatchRun::TBatchRun(TBatchOptions options, std::string baseUrl)
    : options_(std::move(options)), baseUrl_(std::move(baseUrl)), output_(options_.Output) {
  options_.BaseUrl = baseUrl_;
}

TBatchRun::~TBatchRun() {
  signalNotifier_.reset();
  DisableDispatch();
  THIHTTP_Get::CloseAllGates();
  schema_.reset();
}

// The list goes in as "Открыть базу" puts it in: a file by its name through
// the list's load point. Standard input, a pipe or the sample list are copied
// into a temporary file first, so that they are read by the very same rules.
bool TBatchRun::LoadList(std::string& error) {
  std::string text;
  bool read = true;
  int readErrno = 0;
  if (options_.ListIsText) {
    text = options_.List;
  } else if (options_.List == "-") {
    read = ReadAll(stdin, text);
    readErrno = errno;
  } else if (FILE* file = std::fopen(options_.List.c_str(), "rb")) {
    read = ReadAll(file, text);  // a folder opens, but does not read
    readErrno = errno;
    std::fclose(file);
  } else {
    read = false;
    readErrno = errno;
  }
  const std::string name = options_.List == "-" ? Tr("TBatchRun", "стандартный ввод") : options_.List;
  if (!read) {
    error = Fill(TrQ("TBatchRun", "не прочитать список NPC %1: %2"), {name, Messages::SystemText(readErrno)});
    return false;
  }
  std::string path = options_.List;
  QTemporaryFile copy;
  if (options_.ListIsText || !FileExists(path)) {
    if (!copy.open() || copy.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !copy.flush()) {
      error = Fill(TrQ("TBatchRun", "не прочитать список NPC %1: нет временной копии: %2"),
                   {name, Messages::SystemText(errno)});
      return false;
    }
    path = copy.fileName().toStdString();
  }
  TData file;
  MakeString(file, path);
  schema_->BaseList->doLoad(file, 4);
  return true;
}

// The entries the walk fetches: a repeated entry is walked once.
std::vector<std::string> TBatchRun::Entries() const { return THIWalk::WalkedEntries(schema_->BaseList->Lines()); }

std::vector<TBatchJournal::TExpected> TBatchRun::Expected(const std::vector<std::string>& entries) const {
  // The id a page is reported under comes from its address, made of the
  // entry as the schema makes it: every '/' the base address, then every
  // base address taken out. An entry too long to be an address is named by
  // its beginning.
  std::vector<TBatchJournal::TExpected> list;
  list.reserve(entries.size());
  for (const std::string& entry : entries) {
    std::string id;
    if (entry.size() > THIWalk::MaxEntry) {
      id = entry.substr(entry[0] == '/' ? 1 : 0, 40) + "...";
    } else {
      id = entry;
      ReplaceAll(id, "/", baseUrl_);
      ReplaceAll(id, baseUrl_, "");
    }
    list.push_back({entry, std::move(id)});
  }
  return list;
}

int TBatchRun::OpenJournal(int32_t& done) {
  done = 0;
  journaledLines_ = schema_->DropList->LineCount();      // the script's head is no page's
  if (output_.ToStdout() || output_.Direct()) return 0;  // nothing to resume into
  journal_ = std::make_unique<TBatchJournal>(options_.Output + ".journal");
  std::string error;
  pid_t holder = 0;
  switch (journal_->Open(holder, error)) {
    case TBatchJournal::TOpen::Mine: break;
    case TBatchJournal::TOpen::Busy:
      Messages::Error(Fill(TrQ("TBatchRun", "%1 пишет другой запуск (процесс %2); ничего не тронуто."),
                           {options_.Output, std::to_string(holder)}));
      journal_.reset();
      return kExitUsage;
    case TBatchJournal::TOpen::NotFile:
      Messages::Error(Fill(TrQ("TBatchRun", "%1; ничего не тронуто."), {error}));
      journal_.reset();
      return kExitUsage;
    case TBatchJournal::TOpen::Failed:
      Messages::Error(error);
      journal_.reset();
      return kExitUsage;
  }
  // No other run writes this output now: what killed runs left beside it goes.
  output_.RemoveLeftovers();
  const std::vector<std::string> entries = Entries();
  TBatchJournal::THead head{TBatchJournal::HashEntries(entries), static_cast<int32_t>(entries.size()),
                            ScriptShapingOptions(options_)};
  if (!journal_->Empty() && !options_.Resume && !options_.Restart) {
    Messages::Error(Fill(TrQ("TBatchRun",
                             "незаконченный запуск оставил свой журнал %1; %2 не тронут.\n  --resume "
                             "продолжает после его последней страницы; --restart выбрасывает его и "
                             "начинает сначала."),
                         {journal_->Path(), options_.Output}));
    return kExitUsage;
  }
  if (options_.Resume && !journal_->Empty()) {
    std::vector<TJournalPage> pages;
    switch (journal_->Resume(head, Expected(entries), pages, error)) {
      case TBatchJournal::TRead::Read:
        Replay(pages);
        done = static_cast<int32_t>(pages.size());
        Messages::Note(Fill(TrQ("TBatchRun", "продолжаю после %1 из %2 записей (%3)"),
                            {std::to_string(done), std::to_string(entries.size()), journal_->Path()}));
        return 0;
      case TBatchJournal::TRead::OtherRun:
      case TBatchJournal::TRead::Damaged:
        Messages::Error(
            Fill(TrQ("TBatchRun", "%1; ничего не тронуто.\n  --restart выбрасывает его и начинает сначала."), {error}));
        return kExitUsage;
      case TBatchJournal::TRead::Unreadable: Messages::Error(error); return kExitWriteFailed;
    }
  }
  if (!journal_->Start(head, error)) {
    Messages::Error(error);
    return kExitWriteFailed;
  }
  return 0;
}

// The journal's pages go back into the script as they were added, in order.
void TBatchRun::Replay(const std::vector<TJournalPage>& pages) {
  THIListBox& list = *schema_->DropList;
  for (const TJournalPage& page : pages) {
    for (const std::string& line : page.Lines) list.AddLine(line);
    // Replace mode deletes the rows of the NPCs whose pages came in whole.
    if (page.Page.Failure.empty()) schema_->Delivered->Add(page.Page.Id);
    journaled_.push_back(page.Page);
  }
  journaledLines_ = list.LineCount();
}

void TBatchRun::JournalPage() {
  if (!Journaling() || !journalError_.empty()) return;
  // The page's lines go to the journal as they stand in the list, uncopied.
  const THIListBox& list = *schema_->DropList;
  const int count = list.LineCount();
  journalLines_.clear();
  for (int i = journaledLines_; i < count; ++i) journalLines_.push_back(list.LineView(i));
  std::string error;
  if (!journal_->Append(schema_->Walk->Pages().back(), journalLines_, error)) {
    journalError_ = error;
    Messages::Error(error);
    EndWalk(true);
    return;
  }
  journaledLines_ = count;
}

void TBatchRun::StartWalk(int32_t done) {
  // The run paces the walk in place of the timer: it resets the counter as
  // the start does, runs each tick's work at once for the first page and the
  // interval after each page that ended, and after the last tick ends the walk
  // as the timer's stop does.
  THIWalk& walk = *schema_->Walk;
  walk.onStart = Link<&TBatchRun::doPaceStart>(this);
  walk.onHold = Link<&TBatchRun::doPaceHold>(this);
  walk.onRelease = Link<&TBatchRun::doPaceRelease>(this);
  // The waits before a retry are the run's too: its pages are fetched in the
  // call that asks for them, so a retry is asked for from the loop, never from
  // inside a delivery.
  walk.onWait = Link<&TBatchRun::doRetryWait>(this);
  walk.onWaitCancel = Link<&TBatchRun::doRetryCancel>(this);
  retryTimer_.setSingleShot(true);
  retryTimer_.setTimerType(Qt::PreciseTimer);  // a wait before a retry is never cut short
  QObject::connect(&retryTimer_, &QTimer::timeout, &context_,
                   [this] { FireNull(Link<&THIWalk::doRetry>(schema_->Walk.get())); });
  FireInteger(Link<&THIWalk::doStartAt>(schema_->Walk.get()), done);
}

void TBatchRun::doPaceStart(TData&, uint16_t) {
  FireNull(schema_->StartHub->onEvent[0]);  // the counter's reset
  ticksLeft_ = schema_->Walk->LinesToWalk();
  AfterTick(0);
}

void TBatchRun::Tick() {
  if (ended_ || !schema_->Walk->Running()) return;
  --ticksLeft_;
  held_ = false;
  released_ = false;
  TData tick;
  FireEvent(schema_->StepTimer->onTimer, tick);
  // A blank line or an entry that is no address: nothing to wait for. A page
  // that ended while it was asked for has paced the next tick already.
  if (!held_ && !released_) AfterTick(0);
}

void TBatchRun::doPaceHold(TData&, uint16_t) { held_ = true; }

void TBatchRun::doPaceRelease(TData&, uint16_t) {
  held_ = false;
  released_ = true;
  // After the last entry's page the walk ends at once, without a pause.
  const THIWalk::TFigures& f = schema_->Walk->Figures();
  AfterTick(f.Done >= f.Entries ? 0 : PauseMs(intervalMs_, options_.Net.RandomWait));
}

int TBatchRun::CheckRobots() {
  if (options_.Net.Robots == TNetCommand::TRobots::Off || options_.Export) return 0;  // an export sends nothing
  const bool obey = options_.Net.Robots == TNetCommand::TRobots::Obey;
  TRobotsCheck check(net_, true);
  TRobotsCheck::TFetched fetched;
  check.Fetch(baseUrl_, [&fetched](const TRobotsCheck::TFetched& f) { fetched = f; });
  const TRobotsCheck::TVerdict verdict = TRobotsCheck::Judge(fetched, net_->Agent(), baseUrl_, Entries());
  if (const std::string text = verdict.DisallowedText(net_->Agent()); !text.empty()) {
    if (obey) {
      Messages::Error(Fill(TrQ("TBatchRun", "%1; ничего не загружено (--robots obey)"), {text}));
      return kExitUsage;
    }
    Messages::Warning(text);
  }
  if (const std::string text = verdict.DelayText(intervalMs_, obey); !text.empty()) {
    if (obey) {
      intervalMs_ = verdict.ObeyedIntervalMs(intervalMs_);
      Messages::Note(text);
    } else {
      Messages::Warning(text);
    }
  }
  return 0;
}

void TBatchRun::doRetryWait(TData& d, uint16_t) { retryTimer_.start(std::max(0, ValueToInteger(d))); }

void TBatchRun::doRetryCancel(TData&, uint16_t) { retryTimer_.stop(); }

void TBatchRun::AfterTick(int32_t pauseMs) {
  // Runs after the delivery or tick that got here has returned, not inside it.
  QTimer::singleShot(std::max(0, pauseMs), Qt::PreciseTimer, &context_, [this] {
    if (ended_ || !schema_->Walk->Running()) return;
    if (ticksLeft_ > 0) {
      Tick();
    } else {
      FireNull(Link<&THIWalk::doFinish>(schema_->Walk.get()));
    }
  });
}

void TBatchRun::EndWalk(bool interrupted) {
  if (ended_) return;
  ended_ = true;
  interrupted_ = interrupted;
  if (interrupted) FireNull(Link<&THIWalk::doStop>(schema_->Walk.get()));
  // Nothing more is fetched or delivered; the rows of every page delivered so
  // far are whole, since a page's rows are added in one delivery.
  THIHTTP_Get::CloseAllGates();
  QCoreApplication::quit();
}

void TBatchRun::doWalkEnd(TData&, uint16_t) { EndWalk(false); }

void TBatchRun::doRetryNote(TData& d, uint16_t) {
  const THIWalk::TFigures& figures = schema_->Walk->Figures();
  Messages::Note("[" + std::to_string(figures.Done + 1) + "/" + std::to_string(figures.Entries) + "] " +
                 PrintableNote(ValueToString(d)));
}

void TBatchRun::doBlocked(TData& d, uint16_t) {
  blocked_ = true;
  stopRun_ = static_cast<size_t>(std::max(0, schema_->Walk->StopRun()));
  Messages::Error(ValueToString(d));
}

// The page store keeps what the page gave before the next page is asked for.
void TBatchRun::KeepPage(const THIWalk::TPage& page) {
  if (!pageStore_ || !storeError_.empty()) return;
  std::string error;
  if (pageStore_->PageEnded(page, error)) return;
  storeError_ = error;
  Messages::Error(error);
  EndWalk(true);
}

int TBatchRun::OpenStore() {
  if (options_.Store.empty()) return 0;
  std::string error;
  store_ = TPageStore::Load(error);  // SQLite is loaded for a store alone
  if (!store_ || store_->Open(options_.Store, options_.Export, error) != TPageStore::TOpen::Opened) {
    Messages::Error(error);
    return kExitUsage;
  }
  pageStore_ = std::make_unique<THIPageStore>(
      *store_, options_.Export ? THIPageStore::TMode::Export : THIPageStore::TMode::Refresh);
  schema_->UsePageStore(*pageStore_, options_.Export);
  return 0;
}

void TBatchRun::doPage(TData&, uint16_t) {
  const THIWalk& walk = *schema_->Walk;
  if (walk.Pages().empty()) return;
  const THIWalk::TPage& page = walk.Pages().back();
  KeepPage(page);
  JournalPage();
  const THIWalk::TFigures& figures = walk.Figures();
  std::string line = "[" + std::to_string(figures.Done) + "/" + std::to_string(figures.Entries) + "] " +
                     Printable(page.Id) + ": ";
  if (!page.Failure.empty()) {
    Messages::Alert(line + THIWalk::ShownReason(page.Failure));  // in the messages' language; the script keeps its own
    return;
  }
  line += Fill(page.Rows == 1 ? TrQ("TBatchRun", "%1 строка") : TrQ("TBatchRun", "строк: %1"),
               {std::to_string(page.Rows)});
  if (page.Comments > 0) line += Fill(TrQ("TBatchRun", ", строк-комментариев: %1"), {std::to_string(page.Comments)});
  if (const std::string pace = walk.Pace(); !pace.empty()) line += ", " + pace;
  Messages::Progress(line);
}

THIWalk::TFigures TBatchRun::Totals() const {
  THIWalk::TFigures f = schema_->Walk->Figures();
  for (const THIWalk::TPage& page : journaled_) {
    f.Rows += page.Rows;
    f.Comments += page.Comments;
    f.Failed += page.Failure.empty() ? 0 : 1;
    f.Bytes += page.Bytes;
  }
  return f;
}

void TBatchRun::PrintSummary(double seconds) const {
  const THIWalk::TFigures f = Totals();
  std::vector<std::string> failed;
  for (const auto* pages : {&journaled_, &schema_->Walk->Pages()})
    for (const THIWalk::TPage& page : *pages)
      if (!page.Failure.empty()) failed.push_back(Printable(page.Id));
  char seconds1[32];
  std::snprintf(seconds1, sizeof seconds1, "%.1f", seconds);
  // The pages' own bytes, and what travelled for them in this run (compressed,
  // with their heads, every attempt).
  const std::vector<std::string> tailArgs{std::to_string((f.Bytes + 512) / 1024),
                                          std::to_string((schema_->Walk->Figures().WireBytes + 512) / 1024), seconds1};
  const std::string tail = journaled_.empty()
                               ? Fill(TrQ("TBatchRun", "получено %1 КБ, по сети %2 КБ, %3 с"), tailArgs)
                               : Fill(TrQ("TBatchRun", "получено %1 КБ, по сети в этом запуске %2 КБ, %3 с"), tailArgs);
  const bool whole = !interrupted_ && !blocked_;
  std::string summary =
      Fill(whole          ? TrQ("TBatchRun", "готово: %1")
           : interrupted_ ? TrQ("TBatchRun", "прервано: %1")
                          : TrQ("TBatchRun", "остановлено: %1"),
           {Fill(options_.Export ? TrQ("TBatchRun", "записей %1, страниц из хранилища %2, строк %3")
                                 : TrQ("TBatchRun", "записей %1, страниц загружено %2, строк %3"),
                 {std::to_string(f.Entries), std::to_string(f.Done - f.Failed), std::to_string(f.Rows)})}) +
      ", " +
      (dataComments_ >= 0 ? Fill(TrQ("TBatchRun", "строк-комментариев в стандартном потоке ошибок %1"),
                                 {std::to_string(dataComments_)})
                          : Fill(TrQ("TBatchRun", "строк-комментариев %1"), {std::to_string(f.Comments + f.Failed)})) +
      ", " + Fill(TrQ("TBatchRun", "неудачных %1"), {std::to_string(f.Failed)});
  if (!failed.empty()) summary += " (" + JoinIds(failed) + ")";
  if (f.Repeats > 0)
    summary += ", " + Fill(f.Repeats == 1 ? TrQ("TBatchRun", "пропущена %1 повторная запись")
                                          : TrQ("TBatchRun", "пропущено повторных записей: %1"),
                           {std::to_string(f.Repeats)});
  summary += ", " + tail;
  if (!whole || f.Failed > 0) {
    Messages::Alert(summary);
  } else {
    Messages::Note(summary);
  }
  if (pageStore_) {
    const THIPageStore::TCounts& c = pageStore_->Counts();
    Messages::Note(options_.Export
                       ? Fill(TrQ("TBatchRun", "хранилище: страниц прочитано %1, нет в нём %2"),
                              {std::to_string(c.Read), std::to_string(c.Missing)})
                       : Fill(TrQ("TBatchRun", "хранилище: изменилось %1, не изменилось %2, новых %3, неудачных %4"),
                              {std::to_string(c.Changed), std::to_string(c.Unchanged), std::to_string(c.New),
                               std::to_string(c.Failed)}));
  }
}

// The entries of the failed pages, one a line: a list that --list walks again.
bool TBatchRun::WriteFailedList(std::string& error) const {
  if (options_.Failed.empty()) return true;
  std::string text;
  for (const auto* pages : {&journaled_, &schema_->Walk->Pages()})
    for (const THIWalk::TPage& page : *pages)
      if (!page.Failure.empty()) text += page.Entry + "\n";
  TScriptOutput out(options_.Failed);
  return out.Open(error) && out.CommitText(text, error);
}

void TBatchRun::SaveCookies() {
  std::string error;
  if (net_ && !SaveCookieJar(options_.Net, *net_, error)) {
    Messages::Error(error);
    cookiesLost_ = true;
  }
}

int TBatchRun::Finish() {
  signalNotifier_.reset();
  THIHTTP_Get::CloseAllGates();
  SaveCookies();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  std::string error;
  if (journalError_.empty() && Journaling() && !journal_->Flush(error)) journalError_ = error;
  if (!storeError_.empty()) {
    if (Journaling()) journal_->Close();
    Messages::Error(output_.ToStdout() ? Tr("TBatchRun", "перебор окончен; сценарий не записан")
                                       : Fill(TrQ("TBatchRun", "перебор окончен; %1 не тронут"), {options_.Output}));
    PrintSummary(seconds);
    return kExitWriteFailed;
  }
  if (!journalError_.empty()) {
    Messages::Error(Fill(TrQ("TBatchRun", "перебор окончен; %1 не тронут"), {options_.Output}));
    PrintSummary(seconds);
    return kExitWriteFailed;
  }
  const bool whole = !interrupted_ && !blocked_;
  if (!whole && Journaling()) {
    // The pages of the run that stopped the walk are fetched again by --resume.
    if (blocked_ && !journal_->DropLast(stopRun_, error)) {
      Messages::Error(error);
      PrintSummary(seconds);
      return kExitWriteFailed;
    }
    // The file stays as it was; the journal holds every page that ended.
    const size_t kept = journal_->Records();
    journal_->Close();
    PrintSummary(seconds);
    Messages::Error(Fill(TrQ("TBatchRun",
                             "%1 не тронут; %2 из %3 записей сохранены в %4.\n  Чтобы продолжить, "
                             "запустите ту же команду с --resume."),
                         {options_.Output, std::to_string(kept), std::to_string(Totals().Entries), journal_->Path()}));
    return interrupted_ ? kExitSignalBase + signal_ : kExitPagesFailed;
  }
  // A walk in which no page came in whole (the site was down) replaces no
  // file: the older script is worth more than one of failure lines.
  size_t delivered = 0, ended = 0;
  const std::vector<THIWalk::TPage>* const lists[] = {&journaled_, &schema_->Walk->Pages()};
  for (const auto* pages : lists)
    for (const THIWalk::TPage& page : *pages) {
      ++ended;
      delivered += page.Failure.empty() ? 1 : 0;
    }
  if (whole && ended > 0 && delivered == 0 && !output_.ToStdout() && !output_.Direct()) {
    bool written = WriteFailedList(error);
    if (written && Journaling() && !journal_->Remove(error)) written = false;
    if (!written) Messages::Error(error);
    PrintSummary(seconds);
    Messages::Error(Fill(TrQ("TBatchRun", "ни одна страница не пришла целиком; %1 не тронут."), {options_.Output}));
    return written ? kExitPagesFailed : kExitWriteFailed;
  }
  TScriptOptions shape = schema_->ScriptOptions();
  shape.Table = options_.Table;
  shape.NoCreate = options_.NoCreate;
  bool written = false;
  if (options_.Format == TDataFormat::Sql) {
    written = output_.Commit(schema_->ScriptLines(), shape, error);
  } else {
    // The rows are the data; the comment lines of the script go to standard error.
    TDataRecords records(options_.Format, options_.Names);
    written = output_.CommitRecords(
        schema_->ScriptLines(), records,
        [this](std::string_view line) {
          Messages::Alert(std::string(line.substr(0, line.size() - 1)));
          return true;
        },
        error);
    dataComments_ = static_cast<long long>(records.Comments());
  }
  if (written && whole) written = WriteFailedList(error);
  // The journal goes only once the script it led to is in place.
  if (written && Journaling() && !journal_->Remove(error)) written = false;
  if (!written) Messages::Error(error);
  PrintSummary(seconds);
  if (!written) return kExitWriteFailed;
  if (interrupted_) return kExitSignalBase + signal_;
  if (cookiesLost_) return kExitWriteFailed;
  return Totals().Failed == 0 && !blocked_ ? kExitDone : kExitPagesFailed;
}

void TBatchRun::OnSignalByte() {
  char buf[16];
  ssize_t n = 0;
  while ((n = ::read(g_signalPipe[0], buf, sizeof buf)) > 0)
    if (signal_ == 0 && !ended_) signal_ = buf[0];
  if (signal_ != 0) EndWalk(true);
}

// A list most of whose entries are not "/" and digits is not what it was
// meant to be (a binary file, say): one line says so, with a few of them.
void TBatchRun::NoteOddList(const std::vector<std::string>& entries) const {
  std::vector<std::string> odd;
  for (const std::string& entry : entries)
    if (!LooksLikeNpcEntry(entry)) odd.push_back(Printable(entry.substr(0, 40)));
  if (odd.size() * 2 <= entries.size()) return;
  Messages::Warning(Fill(TrQ("TBatchRun", "%1 из %2 записей списка — не записи \"/ID\" (%3); это список NPC?"),
                         {std::to_string(odd.size()), std::to_string(entries.size()), JoinIds(odd)}));
}

int TBatchRun::Run() {
  started_ = std::chrono::steady_clock::now();
  Messages::SetQuiet(options_.Quiet);
  THIHTTP_Get::SetTimeLimits(options_.TimeoutS * 1000, 0);

  DisableDispatch();
  schema_ = std::make_unique<TClassMainForm_1FEF530>(baseUrl_, TSchemaMode::Batch);
  THIWalk& walk = *schema_->Walk;
  walk.Retries = options_.Retries;
  walk.onPage = Link<&TBatchRun::doPage>(this);
  walk.onEnd = Link<&TBatchRun::doWalkEnd>(this);
  walk.onStopped = Link<&TBatchRun::doWalkEnd>(this);
  walk.onRetry = Link<&TBatchRun::doRetryNote>(this);
  walk.onBlocked = Link<&TBatchRun::doBlocked>(this);
  schema_->SetReplace(options_.Replace);
  schema_->SetNames(options_.Names);
  if (options_.Export) options_.IntervalMs = 0;  // nothing is fetched: no pause
  EnableDispatch();

  std::string error;
  std::vector<std::string> warnings;
  if (!MakeNetOptions(options_.Net, net_, warnings, error)) {
    Messages::Error(error);
    return kExitUsage;
  }
  for (const std::string& warning : warnings) Messages::Warning(warning);
  schema_->PageGetter->Net = net_;
  if (options_.Net.Verbose) THINetLog::Enable();
  intervalMs_ = options_.IntervalMs;
  if (!LoadList(error)) {
    Messages::Error(error);
    return kExitUsage;
  }
  if (const int code = CheckRobots(); code != 0) return code;
  if (!output_.Resolve(error)) {
    Messages::Error(error);
    return kExitUsage;
  }
  if (const int code = OpenStore(); code != 0) return code;
  int32_t done = 0;
  if (const int code = OpenJournal(done); code != 0) return code;
  if (!output_.Open(error)) {
    Messages::Error(error);
    return kExitUsage;
  }
  output_.OnTemporary([](const std::string& path) { KeepTemporary(path); });
  NoteOddList(Entries());
  FireString(Link<&THIEdit::doText>(schema_->ZeroEdit.get()), options_.Zero);
  FireString(Link<&THIEdit::doText>(schema_->IntervalEdit.get()), std::to_string(intervalMs_));

  if (InstallSignalPipe()) {
    signalNotifier_ = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, [this] { OnSignalByte(); });
  }

  StartWalk(done);
  if (!ended_) QCoreApplication::exec();  // a list without entries has ended already
  return Finish();
}

int RunBatch(const TBatchOptions& options, const std::string& baseUrl) {
  TBatchRun run(options, baseUrl);
  return run.Run();
}
