// Where a script goes: standard output, or a file that is replaced
// atomically. On Commit the file is written to a temporary file in the
// target's folder, synced and renamed over the target, so an older file stays
// whole until the new one is complete; a write that fails removes the
// temporary file and leaves the target as it was. The temporary file exists
// only while Commit runs.
// The script is streamed from the list's lines; no copy of it is built.
//
// A symbolic link stays a link: the file it points to gets the script. A
// target that is not a regular file (a character device such as /dev/null,
// a FIFO) is written into directly on Commit, never replaced. An open
// descriptor named as /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N
// (a pipe, say) is written into directly too. A file that is replaced keeps
// its permissions; a new one gets the usual ones (0666 less the umask).
#pragma once

#include <string>

#include "DataRecords.h"
#include "SqlScript.h"

class TScriptOutput {
 public:
  // path: a file name; empty or "-" is standard output.
  explicit TScriptOutput(std::string path);
  ~TScriptOutput();
  TScriptOutput(const TScriptOutput&) = delete;
  TScriptOutput& operator=(const TScriptOutput&) = delete;

  // Learns what the output is (Direct, the target) and whether its folder
  // can be written, without making anything. False with a message in error.
  bool Resolve(std::string& error);
  // Resolves the output when that has not been done, so a folder that cannot
  // be written is known before any page is fetched. False with a message in
  // error.
  bool Open(std::string& error);
  // Removes the temporary files that earlier runs, killed before they could
  // put their script in place, left beside the target (all but this one's).
  // Only for a caller that knows no other run is writing this output.
  void RemoveLeftovers() const;
  // Told the temporary file's name when Commit makes it, and an empty name
  // when it is gone (renamed into place).
  void OnTemporary(std::function<void(const std::string&)> told) { onTemporary_ = std::move(told); }
  // Writes the script of these lines and puts it in place. False with a
  // message (the system's reason) in error.
  bool Commit(const TLineSource& lines, const TScriptOptions& options, std::string& error);
  // The same for the lines as data records; their comment lines go to comments.
  bool CommitRecords(const TLineSource& lines, TDataRecords& records, const TScriptSink& comments, std::string& error);
  // The same for a text that is already whole (a list of entries, say).
  bool CommitText(const std::string& text, std::string& error);

  bool ToStdout() const { return path_.empty() || path_ == "-"; }
  const std::string& Path() const { return path_; }
  // After Open: the output is a device or FIFO, written into directly.
  bool Direct() const { return direct_; }
  // Why the last Open or Commit failed, in the system's words.
  const std::string& Reason() const { return reason_; }

 private:
  using TWriter = std::function<bool(const TScriptSink&)>;
  bool Fail(std::string& error);
  bool CommitWith(const TWriter& write, std::string& error);
  bool CommitToStdout(const TWriter& write, std::string& error);
  bool WriteTo(int fd, const TWriter& write);
  bool MakeTemporary(std::string& error);

  std::string path_;
  bool resolved_ = false;
  bool opened_ = false;
  std::function<void(const std::string&)> onTemporary_;
  int named_ = -1;  // the open descriptor the path names, or -1
  std::string reason_;
  std::string target_;  // the file that gets the script (a link's target)
  std::string temp_;    // the temporary file beside it, until Commit
  int fd_ = -1;
  bool direct_ = false;
};
