#include "ScriptOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Pieces of the script are gathered to this size before each write.
constexpr size_t kChunkBytes = 64 * 1024;

// Writes all bytes to the descriptor; false with errno set when it fails.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

TScriptOutput::TScriptOutput(std::string path) : path_(std::move(path)) {}

TScriptOutput::~TScriptOutput() {
  if (file_) file_->cancelWriting();  // the temporary file goes, the target stays
}

bool TScriptOutput::Fail(std::string& error, std::string reason) {
  reason_ = std::move(reason);
  error = "cannot write " + path_ + ": " + reason_;
  return false;
}

bool TScriptOutput::Open(std::string& error) {
  if (ToStdout()) return true;
  file_ = std::make_unique<QSaveFile>(QString::fromStdString(path_));
  // Writing straight into the target would lose the older file on a failure.
  file_->setDirectWriteFallback(false);
  // Unbuffered: the pieces are gathered here and written to its descriptor,
  // so that a failed write gives the system's reason.
  if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    const std::string reason = file_->errorString().toStdString();
    file_.reset();
    return Fail(error, reason);
  }
  return true;
}

bool TScriptOutput::CommitToStdout(const TLineSource& lines, const TScriptOptions& options, std::string& error) {
  const bool tty = ::isatty(STDOUT_FILENO) != 0;
  bool ok = WriteScript(lines, options, [](std::string_view piece) {
    return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
  });
  ok = ok && (!tty || std::fputc('\n', stdout) != EOF) && std::fflush(stdout) == 0;
  if (!ok) {
    reason_ = std::strerror(errno);
    error = "cannot write to standard output: " + reason_;
  }
  return ok;
}

bool TScriptOutput::Commit(const TLineSource& lines, const TScriptOptions& options, std::string& error) {
  if (ToStdout()) return CommitToStdout(lines, options, error);
  if (!file_) return Fail(error, "not opened");
  std::string chunk;
  chunk.reserve(kChunkBytes);
  std::string writeError;
  auto flush = [this, &chunk, &writeError] {
    const bool ok = WriteAll(file_->handle(), chunk.data(), chunk.size());
    // Qt's words for the error, in the user's language where it has them.
    if (!ok) writeError = qt_error_string(errno).toStdString();
    chunk.clear();
    return ok;
  };
  const bool written = WriteScript(lines, options, [&](std::string_view piece) {
    if (chunk.size() + piece.size() > kChunkBytes && !flush()) return false;
    if (piece.size() >= kChunkBytes) {
      chunk.assign(piece);
      return flush();
    }
    chunk.append(piece);
    return true;
  });
  // commit() flushes, syncs the data to disk and renames the file into place.
  if (!written || !flush() || !file_->commit()) {
    const std::string reason = writeError.empty() ? file_->errorString().toStdString() : writeError;
    file_->cancelWriting();
    file_.reset();
    return Fail(error, reason);
  }
  file_.reset();
  return true;
}
