/*
 * Sends messages to one stream, with a single mutex-guarded state deciding what goes out. Error,
 * Warning, Note and Alert differ only in the prefix and the quiet exemption they hand to Write,
 * which first erases a pending progress line. Progress draws that line itself on a terminal and
 * falls back to Note elsewhere. The setters take the same lock, so a change of stream or quietness
 * falls between two messages. SystemText stands apart: it turns an errno value into words and uses
 * none of this state.
 */
#include "Messages.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include "Language.h"

namespace {

constexpr const char* kPrefix = "dropminer: ";

struct TState {
  std::mutex Lock;
  std::FILE* Stream = nullptr;  // nullptr: standard error
  bool Terminal = false;
  // False until isatty has been asked or SetStream has stated the answer.
  bool TerminalKnown = false;
  bool Quiet = false;
  bool ProgressShown = false;  // an updating progress line is on the terminal
};

// Built on first use, so a message sent during another file's static initialisation still finds a
// ready mutex.
TState& State() {
  static TState state;
  return state;
}

std::FILE* Stream(TState& s) { return s.Stream ? s.Stream : stderr; }

// Call with the lock held, since it fills the cache. It asks about descriptor 2 whatever Stream
// is, which works because SetStream marks its own answer as known.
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
    // The carriage return goes to the first column and ESC [K erases to the line's end, so a
    // message shorter than the progress text leaves no tail of it.
    std::fputs("\r\x1b[K", out);
    s.ProgressShown = false;
  }
  std::fprintf(out, "%s%s\n", prefix, text.c_str());
  std::fflush(out);
}

// The errors that reach the program's messages (files, folders, disks,
// locks, sockets), in the program's own words; English as the C library
// says them.
struct TErrorText {
  int Error;
  const char* Text;
};
// QT_TRANSLATE_NOOP only marks a text for the catalogue; SystemText translates it when called. The
// context here and there must agree, or the English lookup finds nothing and the Russian text
// comes back.
constexpr TErrorText kErrorTexts[] = {
    {ENOSPC, QT_TRANSLATE_NOOP("Messages", "на устройстве не осталось места")},
    {EDQUOT, QT_TRANSLATE_NOOP("Messages", "превышена дисковая квота")},
    {EFBIG, QT_TRANSLATE_NOOP("Messages", "файл слишком велик")},
    {EACCES, QT_TRANSLATE_NOOP("Messages", "доступ запрещён")},
    {EPERM, QT_TRANSLATE_NOOP("Messages", "действие не разрешено")},
    {ENOENT, QT_TRANSLATE_NOOP("Messages", "нет такого файла или каталога")},
    {EEXIST, QT_TRANSLATE_NOOP("Messages", "файл уже существует")},
    {EISDIR, QT_TRANSLATE_NOOP("Messages", "это каталог")},
    {ENOTDIR, QT_TRANSLATE_NOOP("Messages", "часть пути — не каталог")},
    {EROFS, QT_TRANSLATE_NOOP("Messages", "файловая система только для чтения")},
    {EIO, QT_TRANSLATE_NOOP("Messages", "ошибка ввода-вывода")},
    {ELOOP, QT_TRANSLATE_NOOP("Messages", "слишком много уровней символических ссылок")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("Messages", "слишком длинное имя файла")},
    {EBUSY, QT_TRANSLATE_NOOP("Messages", "устройство или ресурс занят")},
    {EAGAIN, QT_TRANSLATE_NOOP("Messages", "ресурс временно недоступен")},
    {ETXTBSY, QT_TRANSLATE_NOOP("Messages", "текстовый файл занят")},
    {EMFILE, QT_TRANSLATE_NOOP("Messages", "слишком много открытых файлов")},
    {ENFILE, QT_TRANSLATE_NOOP("Messages", "слишком много открытых файлов в системе")},
    {ENOMEM, QT_TRANSLATE_NOOP("Messages", "не удаётся выделить память")},
    {EINVAL, QT_TRANSLATE_NOOP("Messages", "недопустимый аргумент")},
    {EXDEV, QT_TRANSLATE_NOOP("Messages", "недопустимая ссылка между устройствами")},
    {ENXIO, QT_TRANSLATE_NOOP("Messages", "нет такого устройства или адреса")},
    {ENODEV, QT_TRANSLATE_NOOP("Messages", "нет такого устройства")},
    {EPIPE, QT_TRANSLATE_NOOP("Messages", "обрыв канала")},
    {ECONNREFUSED, QT_TRANSLATE_NOOP("Messages", "в соединении отказано")},
    {ECONNRESET, QT_TRANSLATE_NOOP("Messages", "соединение сброшено другой стороной")},
    {ETIMEDOUT, QT_TRANSLATE_NOOP("Messages", "время ожидания соединения истекло")},
    {EHOSTUNREACH, QT_TRANSLATE_NOOP("Messages", "нет маршрута до узла")},
    {ENETUNREACH, QT_TRANSLATE_NOOP("Messages", "сеть недоступна")},
};

}  // namespace

namespace Messages {

std::string SystemText(int error) {
  for (const TErrorText& known : kErrorTexts)
    if (known.Error == error) return Tr("Messages", known.Text);
  char buffer[256];
  return ::strerror_r(error, buffer, sizeof buffer);  // the GNU form: the text, wherever it lies
}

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
  // The progress line belonged to the previous stream; with the flag left set, the next message
  // would send the erase sequence to the new one.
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

void Warning(const std::string& text) { Write(kPrefix, Tr("Messages", "предупреждение: ") + text, false); }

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
      // No newline was written, so the cursor still stands on this line; the flag makes Write
      // erase it before the next message.
      s.ProgressShown = true;
      return;
    }
  }
  // Outside the inner block because Note locks the same non-recursive mutex; calling it with the
  // lock held would deadlock.
  Note(line);
}

}  // namespace Messages
