#include "BatchRun.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryFile>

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
  const std::string name = options_.List == "-" ? std::string("standard input") : options_.List;
  if (!read) {
    error = "cannot read the NPC list " + name + ": " + std::strerror(readErrno);
    return false;
  }
  std::string path = options_.List;
  QTemporaryFile copy;
  if (options_.ListIsText || !FileExists(path)) {
    if (!copy.open() || copy.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !copy.flush()) {
      error = "cannot read the NPC list " + name + ": no temporary copy: " + copy.errorString().toStdString();
      return false;
    }
    path = copy.fileName().toStdString();
  }
  TData file;
  MakeString(file, path);
  schema_->BaseList->doLoad(file, 4);
  return true;
}

void TBatchRun::StartWalk() {
  if (options_.IntervalMs == 0) {
    // No pause: the timer, whose shortest period is 10 ms, is left out. The
    // run takes its part: it resets the counter as the start does, runs each
    // tick's work as soon as the previous page has ended, and after the last
    // tick ends the walk as the timer's stop does.
    THIWalk& walk = *schema_->Walk;
    walk.onStart = Link<&TBatchRun::doPaceStart>(this);
    walk.onHold = Link<&TBatchRun::doPaceHold>(this);
    walk.onRelease = Link<&TBatchRun::doPaceRelease>(this);
  }
  TData click;
  FireEvent(schema_->StartButton->onClick, click);
}

void TBatchRun::doPaceStart(TData&, uint16_t) {
  FireNull(schema_->StartHub->onEvent[0]);  // the counter's reset
  ticksLeft_ = schema_->Walk->LinesToWalk();
  AfterTick();
}

void TBatchRun::Tick() {
  if (ended_ || !schema_->Walk->Running()) return;
  --ticksLeft_;
  held_ = false;
  TData tick;
  FireEvent(schema_->StepTimer->onTimer, tick);
  if (!held_) AfterTick();  // a blank line: nothing to wait for
}

void TBatchRun::doPaceHold(TData&, uint16_t) { held_ = true; }

void TBatchRun::doPaceRelease(TData&, uint16_t) {
  held_ = false;
  AfterTick();
}

void TBatchRun::AfterTick() {
  // Runs after the delivery or tick that got here has returned, not inside it.
  QMetaObject::invokeMethod(
      &context_,
      [this] {
        if (ended_ || !schema_->Walk->Running()) return;
        if (ticksLeft_ > 0) {
          Tick();
        } else {
          FireNull(Link<&THIWalk::doFinish>(schema_->Walk.get()));
        }
      },
      Qt::QueuedConnection);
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

void TBatchRun::doPage(TData&, uint16_t) {
  const THIWalk& walk = *schema_->Walk;
  if (walk.Pages().empty()) return;
  const THIWalk::TPage& page = walk.Pages().back();
  const THIWalk::TFigures& figures = walk.Figures();
  std::string line = "[" + std::to_string(figures.Done) + "/" + std::to_string(figures.Entries) + "] " +
                     Printable(page.Id) + ": ";
  if (!page.Failure.empty()) {
    Note(line + page.Failure, true);
    return;
  }
  if (options_.Quiet) return;
  line += std::to_string(page.Rows) + (page.Rows == 1 ? " row" : " rows");
  if (page.Comments > 0) line += ", " + std::to_string(page.Comments) + " comment lines";
  if (tty_) {
    std::fprintf(stderr, "\r\x1b[K%s", line.c_str());
    std::fflush(stderr);
    progressShown_ = true;
  } else {
    Note(line, false);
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

void TBatchRun::PrintSummary(double seconds) const {
  const THIWalk& walk = *schema_->Walk;
  const THIWalk::TFigures& f = walk.Figures();
  std::vector<std::string> failed;
  for (const THIWalk::TPage& page : walk.Pages())
    if (!page.Failure.empty()) failed.push_back(Printable(page.Id));
  char tail[96];
  std::snprintf(tail, sizeof tail, "%lld KB received, %.1f s", static_cast<long long>((f.Bytes + 512) / 1024), seconds);
  std::string summary = std::string(interrupted_ ? "interrupted: " : "done: ") + std::to_string(f.Entries) +
                        " entries, " + std::to_string(f.Done - f.Failed) + " pages fetched, " + std::to_string(f.Rows) +
                        " rows, " + std::to_string(f.Comments + f.Failed) + " comment lines, " +
                        std::to_string(f.Failed) + " failed";
  if (!failed.empty()) summary += " (" + JoinIds(failed) + ")";
  summary += ", " + std::string(tail);
  Note(summary, interrupted_ || f.Failed > 0);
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
  return schema_->Walk->Figures().Failed == 0 ? kExitDone : kExitPagesFailed;
}

int TBatchRun::Run() {
  started_ = std::chrono::steady_clock::now();
  tty_ = ::isatty(STDERR_FILENO) != 0;

  DisableDispatch();
  schema_ = std::make_unique<TClassMainForm_1FEF530>(baseUrl_, TSchemaMode::Batch);
  THIWalk& walk = *schema_->Walk;
  walk.onPage = Link<&TBatchRun::doPage>(this);
  walk.onEnd = Link<&TBatchRun::doWalkEnd>(this);
  walk.onStopped = Link<&TBatchRun::doWalkEnd>(this);
  EnableDispatch();

  std::string error;
  if (!LoadList(error) || !output_.Open(error)) {
    Note("dropminer: " + error, true);
    return kExitUsage;
  }
  FireString(Link<&THIEdit::doText>(schema_->ZeroEdit.get()), options_.Zero);
  FireString(Link<&THIEdit::doText>(schema_->IntervalEdit.get()), std::to_string(options_.IntervalMs));

  if (InstallSignalPipe()) {
    signalNotifier_ = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, [this] {
      char buf[16];
      while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
      }
      EndWalk(true);
    });
  }

  StartWalk();
  if (!ended_) QApplication::exec();  // a list without entries has ended already
  return Finish();
}

int RunBatch(const TBatchOptions& options, const std::string& baseUrl) {
  TBatchRun run(options, baseUrl);
  return run.Run();
}
