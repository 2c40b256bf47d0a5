#include "ScriptOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

TScriptOutput::TScriptOutput(std::string path) : path_(std::move(path)) {}

TScriptOutput::~TScriptOutput() {
  if (file_) file_->cancelWriting();  // the temporary file goes, the target stays
}

bool TScriptOutput::Open(std::string& error) {
  if (ToStdout()) return true;
  file_ = std::make_unique<QSaveFile>(QString::fromStdString(path_));
  // Writing straight into the target would lose the older file on a failure.
  file_->setDirectWriteFallback(false);
  if (!file_->open(QIODevice::WriteOnly)) {
    error = "cannot write " + path_ + ": " + file_->errorString().toStdString();
    file_.reset();
    return false;
  }
  return true;
}

bool TScriptOutput::Commit(const std::string& script, std::string& error) {
  if (ToStdout()) {
    const bool tty = ::isatty(STDOUT_FILENO) != 0;
    const bool ok = std::fwrite(script.data(), 1, script.size(), stdout) == script.size() &&
                    (!tty || std::fputc('\n', stdout) != EOF) && std::fflush(stdout) == 0;
    if (!ok) error = std::string("cannot write to standard output: ") + std::strerror(errno);
    return ok;
  }
  if (!file_) {
    error = "cannot write " + path_ + ": not opened";
    return false;
  }
  const qint64 written = file_->write(script.data(), static_cast<qint64>(script.size()));
  // commit() flushes, syncs the data to disk and renames the file into place.
  if (written != static_cast<qint64>(script.size()) || !file_->commit()) {
    error = "cannot write " + path_ + ": " + file_->errorString().toStdString();
    file_->cancelWriting();
    file_.reset();
    return false;
  }
  file_.reset();
  return true;
}
