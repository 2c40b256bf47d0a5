// Where a batch run's script goes: standard output, or a file that is replaced
// atomically. The file is written to a temporary file in the target's folder,
// synced and renamed over the target on Commit, so an older file stays whole
// until the new one is complete; a run that ends without Commit removes the
// temporary file and leaves the target as it was.
#pragma once

#include <memory>
#include <string>

#include <QSaveFile>

class TScriptOutput {
 public:
  // path: a file name; empty or "-" is standard output.
  explicit TScriptOutput(std::string path);
  ~TScriptOutput();

  // Makes the temporary file now, so a folder that cannot be written is known
  // before any page is fetched. False with a message in error.
  bool Open(std::string& error);
  // Writes the whole script and puts it in place. False with a message in error.
  bool Commit(const std::string& script, std::string& error);

  bool ToStdout() const { return path_.empty() || path_ == "-"; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::unique_ptr<QSaveFile> file_;
};
