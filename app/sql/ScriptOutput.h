// Where a script goes: standard output, or a file that is replaced
// atomically. The file is written to a temporary file in the target's folder,
// synced and renamed over the target on Commit, so an older file stays whole
// until the new one is complete; a run that ends without Commit, or a write
// that fails, removes the temporary file and leaves the target as it was.
// The script is streamed from the list's lines; no copy of it is built.
#pragma once

#include <memory>
#include <string>

#include <QSaveFile>

#include "SqlScript.h"

class TScriptOutput {
 public:
  // path: a file name; empty or "-" is standard output.
  explicit TScriptOutput(std::string path);
  ~TScriptOutput();

  // Makes the temporary file now, so a folder that cannot be written is known
  // before any page is fetched. False with a message in error.
  bool Open(std::string& error);
  // Writes the script of these lines and puts it in place. False with a
  // message in error.
  bool Commit(const TLineSource& lines, const TScriptOptions& options, std::string& error);

  bool ToStdout() const { return path_.empty() || path_ == "-"; }
  const std::string& Path() const { return path_; }
  // Why the last Open or Commit failed, in the system's words.
  const std::string& Reason() const { return reason_; }

 private:
  bool Fail(std::string& error, std::string reason);
  bool CommitToStdout(const TLineSource& lines, const TScriptOptions& options, std::string& error);

  std::string path_;
  std::string reason_;
  std::unique_ptr<QSaveFile> file_;
};
