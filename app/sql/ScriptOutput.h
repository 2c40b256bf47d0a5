// Where a batch run's script goes: standard output, or a file that is replaced
// atomically. The file is written to a temporary file in the target's folder,
// synced and renamed over the target on Commit, so an older file stays whole
// until the new one is complete; a run that ends without Commit removes the
// temporary file and leaves the target as it was.
//
// A symbolic link stays a link: the file it points to gets the script. A
// target that is not a regular file (a character device such as /dev/null,
// a FIFO) is written into directly on Commit, never replaced. A file that is
// replaced keeps its permissions; a new one gets the usual ones (0666 less
// the umask).
#pragma once

#include <string>

class TScriptOutput {
 public:
  // path: a file name; empty or "-" is standard output.
  explicit TScriptOutput(std::string path);
  ~TScriptOutput();
  TScriptOutput(const TScriptOutput&) = delete;
  TScriptOutput& operator=(const TScriptOutput&) = delete;

  // Makes the temporary file now, so a folder that cannot be written is known
  // before any page is fetched. False with a message in error.
  bool Open(std::string& error);
  // Writes the whole script and puts it in place. False with a message (the
  // system's reason) in error.
  bool Commit(const std::string& script, std::string& error);

  bool ToStdout() const { return path_.empty() || path_ == "-"; }
  const std::string& Path() const { return path_; }
  // After Open: the output is a device or FIFO, written into directly.
  bool Direct() const { return direct_; }

 private:
  bool CommitDirect(const std::string& script, std::string& error);

  std::string path_;
  std::string target_;  // the file that gets the script (a link's target)
  std::string temp_;    // the temporary file beside it, until Commit
  int fd_ = -1;
  bool direct_ = false;
};
