#include "Messages.h"

#include <mutex>
#include <unistd.h>

namespace {

constexpr const char* kPrefix = "dropminer: ";

struct TState {
  std::mutex Lock;
  std::FILE* Stream = nullptr;  // nullptr: standard error
  bool Terminal = false;
  bool TerminalKnown = false;
  bool Quiet = false;
  bool ProgressShown = false;  // an updating progress line is on the terminal
};

TState& State() {
  static TState state;
  return state;
}

std::FILE* Stream(TState& s) { return s.Stream ? s.Stream : stderr; }

bool Terminal(TState& s) {
  if (!s.TerminalKnown) {
    s.Terminal = ::isatty(STDERR_FILENO) != 0;
    s.TerminalKnown = true;
  }
  return s.Terminal;
}

// Writes one message under the lock, after clearing a progress line.
void Write(const char* prefix, const std::string& text, bool evenQuiet) {
  TState& s = State();
  const std::lock_guard<std::mutex> hold(s.Lock);
  if (s.Quiet && !evenQuiet) return;
  std::FILE* out = Stream(s);
  if (s.ProgressShown) {
    std::fputs("\r\x1b[K", out);
    s.ProgressShown = false;
  }
  std::fprintf(out, "%s%s\n", prefix, text.c_str());
  std::fflush(out);
}

}  // namespace

namespace Messages {

void SetQuiet(bool quiet) {
  TState& s = State();
  const std::lock_guard<std::mutex> hold(s.Lock);
  s.Quiet = quiet;
}

void SetStream(std::FILE* stream, bool terminal) {
  TState& s = State();
  const std::lock_guard<std::mutex> hold(s.Lock);
  s.Stream = stream;
  s.Terminal = terminal;
  s.TerminalKnown = true;
  s.ProgressShown = false;
}

void UseStandardError() {
  TState& s = State();
  const std::lock_guard<std::mutex> hold(s.Lock);
  s.Stream = nullptr;
  s.TerminalKnown = false;
  s.ProgressShown = false;
}

void Error(const std::string& text) { Write(kPrefix, text, true); }

void Warning(const std::string& text) { Write(kPrefix, "warning: " + text, false); }

void Note(const std::string& text) { Write("", text, false); }

void Alert(const std::string& text) { Write("", text, true); }

void Progress(const std::string& line) {
  TState& s = State();
  {
    const std::lock_guard<std::mutex> hold(s.Lock);
    if (s.Quiet) return;
    if (Terminal(s)) {
      std::FILE* out = Stream(s);
      std::fprintf(out, "\r\x1b[K%s", line.c_str());
      std::fflush(out);
      s.ProgressShown = true;
      return;
    }
  }
  Note(line);
}

}  // namespace Messages
