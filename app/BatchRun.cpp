#include "BatchRun.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "SqlScript.h"
#include "Stream.h"
#include "hiMainForm_1FEF530.h"

namespace {

// SIGINT and SIGTERM only write a byte into this pipe; the Qt loop reads it
// and ends the walk there, where the schema may be touched.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

bool InstallSignalPipe() {
  if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  // A second signal while the script is being written ends the program at once.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

bool ReadAll(FILE* in, std::string& text) {
  char buf[65536];
  for (;;) {
    const size_t got = std::fread(buf, 1, sizeof buf, in);
    text.append(buf, got);
    if (got < sizeof buf) return std::ferror(in) == 0;
  }
}

bool IsValuesRow(const std::string& line) { return !line.empty() && line.front() == '('; }
bool IsCommentLine(const std::string& line) { return line.rfind("--", 0) == 0; }

// An id as it may be shown on a terminal: it comes from the list, so a control
// character in it is shown as '?' rather than sent to the terminal.
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

std::string JoinIds(const std::vector<std::string>& ids) {
  std::string s;
  for (const std::string& id : ids) s += (s.empty() ? "" : ", ") + id;
  return s;
}

}  // namespace

TBatchRun::TBatchRun(TBatchOptions options, std::string baseUrl)
    : options_(std::move(options)), baseUrl_(std::move(baseUrl)), output_(options_.Output) {}

TBatchRun::~TBatchRun() {
  signalNotifier_.reset();
  DisableDispatch();
  THIHTTP_Get::CloseAllGates();
  schema_.reset();
}

// The list goes in as "Открыть базу" puts it in: a file by its name through
// the list's load point. Standard input, a pipe or the sample list are read
// here and set as the list's text, which is split by the same rules.
bool TBatchRun::LoadList(std::string& error) {
  THIStrList& list = *schema_->BaseList;
  if (options_.ListIsText) {
    list.SetStrings(options_.List);
    return true;
  }
  if (options_.List == "-") {
    std::string text;
    if (!ReadAll(stdin, text)) {
      error = std::string("cannot read the NPC list from standard input: ") + std::strerror(errno);
      return false;
    }
    list.SetStrings(text);
    return true;
  }
  FILE* file = std::fopen(options_.List.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot read the NPC list " + options_.List + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  const bool read = ReadAll(file, text);
  const int readErrno = errno;
  std::fclose(file);
  if (!read) {
    error = "cannot read the NPC list " + options_.List + ": " + std::strerror(readErrno);
    return false;
  }
  if (FileExists(options_.List)) {
    TData name;
    MakeString(name, options_.List);
    list.doLoad(name, 4);
  } else {
    list.SetStrings(text);  // a pipe or a device: it cannot be read twice
  }
  return true;
}

void TBatchRun::StartWalk() {
  linesBefore_ = static_cast<size_t>(schema_->DropList->LineCount());
  if (options_.IntervalMs > 0) {
    TData click;
    FireEvent(schema_->StartButton->onClick, click);
    return;
  }
  // No pause: the timer, whose shortest period is 10 ms, is not started; the
  // counter is reset as the start resets it, and each tick's work runs as soon
  // as the previous page is in.
  FireNull(schema_->StartHub->onEvent[0]);
  NextTick();
}

void TBatchRun::NextTick() {
  TData tick;
  FireEvent(schema_->StepTimer->onTimer, tick);
}

void TBatchRun::EndWalk(bool interrupted) {
  if (ended_) return;
  ended_ = true;
  interrupted_ = interrupted;
  // Nothing more is fetched or delivered; the rows of every page delivered so
  // far are whole, since a page's rows are added in one delivery.
  THIHTTP_Get::CloseAllGates();
  QCoreApplication::quit();
}

void TBatchRun::doPageBytes(TData& d, uint16_t) { pageBytes_ = ValueToInteger(d); }

void TBatchRun::doPageEnd(TData&, uint16_t) {
  TPage page;
  TData id;
  schema_->PageId->varId(id, 0);
  page.Id = Printable(ValueToString(id));
  const size_t lines = static_cast<size_t>(schema_->DropList->LineCount());
  page.Lines = lines - linesBefore_;
  linesBefore_ = lines;
  page.Failed = pageBytes_ <= 0;
  if (page.Failed) page.Reason = "no answer";
  totalBytes_ += pageBytes_;
  pageBytes_ = 0;
  ++pagesDone_;
  if (page.Failed) {
    failedIds_.push_back(page.Id);
  } else {
    ++pagesFetched_;
  }
  Report(page);
  if (pagesDone_ >= entries_) {
    EndWalk(false);
  } else if (options_.IntervalMs == 0) {
    // After this delivery has returned, not inside it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { if (!ended_) NextTick(); }, Qt::QueuedConnection);
  }
}

void TBatchRun::Note(const std::string& line, bool error) const {
  if (options_.Quiet && !error) return;
  if (progressShown_) {
    std::fputs("\r\x1b[K", stderr);
    progressShown_ = false;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

void TBatchRun::Report(const TPage& page) {
  const std::string head = "[" + std::to_string(pagesDone_) + "/" + std::to_string(entries_) + "] " + page.Id + ": ";
  if (page.Failed) {
    Note(head + page.Reason, true);
    return;
  }
  const std::string line = head + std::to_string(page.Lines) + (page.Lines == 1 ? " row" : " rows");
  if (options_.Quiet) return;
  if (tty_) {
    std::fprintf(stderr, "\r\x1b[K%s", line.c_str());
    std::fflush(stderr);
    progressShown_ = true;
  } else {
    Note(line, false);
  }
}

void TBatchRun::PrintSummary(double seconds) const {
  size_t rows = 0, comments = 0;
  const std::vector<std::string> lines = schema_->DropList->Lines();
  for (const std::string& line : lines) {
    if (IsValuesRow(line)) ++rows;
    else if (IsCommentLine(line)) ++comments;
  }
  char tail[96];
  std::snprintf(tail, sizeof tail, "%lld KB received, %.1f s", static_cast<long long>((totalBytes_ + 512) / 1024),
                seconds);
  std::string summary = std::string(interrupted_ ? "interrupted: " : "done: ") + std::to_string(entries_) +
                        " entries, " + std::to_string(pagesFetched_) + " pages fetched, " + std::to_string(rows) +
                        " rows, " + std::to_string(comments) + " comment lines, " +
                        std::to_string(failedIds_.size()) + " failed";
  if (!failedIds_.empty()) summary += " (" + JoinIds(failedIds_) + ")";
  summary += ", " + std::string(tail);
  Note(summary, interrupted_ || !failedIds_.empty());
}

int TBatchRun::Finish() {
  signalNotifier_.reset();
  THIHTTP_Get::CloseAllGates();
  const std::string script = WholeScript(schema_->DropList->Lines());
  std::string error;
  const bool written = output_.Commit(script, error);
  if (!written) Note("dropminer: " + error, true);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  PrintSummary(seconds);
  if (!written) return kExitWriteFailed;
  if (interrupted_) return kExitInterrupted;
  return failedIds_.empty() ? kExitDone : kExitPagesFailed;
}

int TBatchRun::Run() {
  started_ = std::chrono::steady_clock::now();
  tty_ = ::isatty(STDERR_FILENO) != 0;

  DisableDispatch();
  schema_ = std::make_unique<TClassMainForm_1FEF530>(baseUrl_, TSchemaMode::Batch);
  schema_->PageGetter->onProgress = Link<&TBatchRun::doPageBytes>(this);
  schema_->PageGetter->onEnd = Link<&TBatchRun::doPageEnd>(this);
  EnableDispatch();

  std::string error;
  if (!LoadList(error) || !output_.Open(error)) {
    Note("dropminer: " + error, true);
    return kExitUsage;
  }
  FireString(Link<&THIEdit::doText>(schema_->ZeroEdit.get()), options_.Zero);
  FireString(Link<&THIEdit::doText>(schema_->IntervalEdit.get()), std::to_string(options_.IntervalMs));
  entries_ = schema_->BaseList->Lines().size();

  if (InstallSignalPipe()) {
    signalNotifier_ = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, [this] {
      char buf[16];
      while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
      }
      EndWalk(true);
    });
  }

  if (entries_ > 0) {
    StartWalk();
    QApplication::exec();
  }
  return Finish();
}

int RunBatch(const TBatchOptions& options, const std::string& baseUrl) {
  TBatchRun run(options, baseUrl);
  return run.Run();
}
