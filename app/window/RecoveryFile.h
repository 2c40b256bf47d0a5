// TRecoveryFile: the copy of one running window's SQL list (and of its walk,
// when one has not ended) in the user's state folder, so that a crash, a kill
// or a power cut loses at most the last second.
//
// Each running window has its own files, named by its process id and held by
// a lock file: session-<pid>.lines (every line of the list, in order, each
// ending in LF; a backslash, CR and LF inside a line are written as \\, \r and
// \n) and session-<pid>.walk (the entries done, as ten digits on the first
// line, then the NPC list's lines). The list is written once for each walk;
// as the walk goes on only its ten digits are written again, in place.
// A later start finds the files of a window whose process has gone (its lock
// is stale) and offers them; two windows at once never touch each other's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFile>
#include <QString>

class QLockFile;

class TRecoveryFile {
 public:
  // What a window left behind.
  struct TLeft {
    qint64 Pid = 0;
    std::vector<std::string> Lines;
    std::optional<int32_t> Done;        // entries of the walk done, when a walk had not ended
    std::vector<std::string> WalkList;  // that walk's NPC list
  };

  // folder: where the files of every window live.
  explicit TRecoveryFile(QString folder);
  ~TRecoveryFile();
  TRecoveryFile(const TRecoveryFile&) = delete;
  TRecoveryFile& operator=(const TRecoveryFile&) = delete;

  // The per-user folder: $XDG_STATE_HOME/dropminer, else ~/.local/state/dropminer.
  static QString DefaultFolder();

  // Takes this process's files; false (with the reason) when they cannot be written.
  bool Open(QString& error);
  bool IsOpen() const { return lines_.isOpen(); }
  // Writes lines added at the end of what the file holds.
  bool Append(const std::vector<std::string_view>& lines);
  // Writes every line again, replacing what the file holds.
  bool Rewrite(const std::vector<std::string_view>& lines);
  // The lines file found for pid becomes this window's own, as it is (its
  // lines were put into the list just now): nothing is written again.
  // False when it could not be taken; this window's file is then as before.
  bool Adopt(qint64 pid);
  // Puts what is written on the disk.
  void Sync();
  // The walk to go on with, or none. A list that was written already is not
  // written again: only the entries done are. False when it could not be written.
  bool SetWalk(std::optional<int32_t> done, const std::vector<std::string>& list);
  // A clean end: the files go.
  void Remove();

  // The files of windows that have gone, newest first; their locks are taken
  // while the answer lives, so that no other start offers them meanwhile.
  std::vector<TLeft> FindLeft();
  // How many windows besides this process's run now (their locks are held).
  int OtherWindows() const;
  // What was found for pid is no longer needed: its files go.
  void Forget(qint64 pid);
  // What was found for pid is kept aside under a dated name and not offered again.
  bool SetAside(qint64 pid);

  static std::string Escape(std::string_view line);
  static std::string Unescape(std::string_view line);
  static std::vector<std::string> ReadLines(const QString& path);
  // Bytes handed to the files since this object was made.
  uint64_t BytesWritten() const { return written_; }

  QString LinesPath(qint64 pid) const;
  QString WalkPath(qint64 pid) const;
  QString LockPath(qint64 pid) const;

 private:
  // The lines as the file holds them: each escaped, each ended by LF.
  static std::string FileText(const std::vector<std::string_view>& lines);
  bool WriteAll(const std::vector<std::string_view>& lines);
  bool WriteWalk();
  bool WriteWalkDone();
  bool Write(QFileDevice& file, const std::string& bytes);

  QString folder_;
  qint64 pid_;
  std::unique_ptr<QLockFile> lock_;
  QFile lines_;
  bool pending_ = false;  // written since the last Sync
  std::optional<int32_t> walkDone_;
  std::vector<std::string> walkList_;
  bool walkWritten_ = false;  // the .walk file holds walkList_
  uint64_t written_ = 0;
  std::vector<std::unique_ptr<QLockFile>> found_;  // locks of the files found
  std::vector<qint64> foundPids_;
};
