/*
 * Keeps the list's lines and the walk's progress on disk under names that carry the process id, so
 * that a later start can find what a killed process left. Open takes the lock and creates the
 * .lines file, and the writing methods need it to have succeeded. Append, Rewrite and Adopt keep
 * that file current, while SetWalk keeps the .walk file beside it. FindLeft collects the files of
 * processes that are gone and holds their locks until Forget or SetAside settles each one. Remove
 * ends the window's own set.
 */
#include "RecoveryFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSysInfo>

#include "Share.h"

namespace {

const char* const kPrefix = "session-";

// The entries done as the .walk file's first line holds them: always ten
// digits, so that a later count is written over it in place.
std::string DoneLine(int32_t done) {
  // 42 becomes "0000000042" and LF, 11 bytes. The largest int32_t, 2147483647, has ten digits too,
  // so the length never varies; a negative count is written as zero.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%010d\n", std::max(0, done));
  return digits;
}

std::string ReadAll(const QString& path) {
  QFile file(path);
  // A file that does not open reads the same as an empty one, so callers need no separate case for
  // a missing .walk file.
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The lines of a text whose lines end in LF; a last line without one is kept.
std::vector<std::string> SplitLf(const std::string& text) {
  // "a\n\nb" gives "a", "" and "b". A closing LF adds no empty line after it, and an empty text
  // gives no lines.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

TRecoveryFile::TRecoveryFile(QString folder) : folder_(std::move(folder)), pid_(QCoreApplication::applicationPid()) {}

TRecoveryFile::~TRecoveryFile() = default;

QString TRecoveryFile::DefaultFolder() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative path in the variable is passed over like an empty one; otherwise the folder would
  // depend on the directory the program was started from.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/state");
  return base + QStringLiteral("/dropminer");
}

QString TRecoveryFile::LinesPath(qint64 pid) const {
  return folder_ + QLatin1Char('/') + kPrefix + QString::number(pid) + QStringLiteral(".lines");
}
QString TRecoveryFile::WalkPath(qint64 pid) const {
  return folder_ + QLatin1Char('/') + kPrefix + QString::number(pid) + QStringLiteral(".walk");
}
QString TRecoveryFile::LockPath(qint64 pid) const {
  return folder_ + QLatin1Char('/') + kPrefix + QString::number(pid) + QStringLiteral(".lock");
}

std::string TRecoveryFile::Escape(std::string_view line) { return EscapeLineBreaks(line); }

std::string TRecoveryFile::Unescape(std::string_view line) {
  // A line this program never wrote (a damaged file) is kept as it stands.
  std::optional<std::string> decoded = UnescapeLineBreaks(line);
  return decoded ? std::move(*decoded) : std::string(line);
}

std::vector<std::string> TRecoveryFile::ReadLines(const QString& path) {
  std::vector<std::string> lines = SplitLf(ReadAll(path));
  for (std::string& line : lines)
    if (line.find('\\') != std::string::npos) line = Unescape(line);
  return lines;
}

bool TRecoveryFile::Write(QFileDevice& file, const std::string& bytes) {
  // Counts the bytes handed over, before the write and whether or not it succeeds.
  written_ += bytes.size();
  return file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

bool TRecoveryFile::Open(QString& error) {
  if (!QDir().mkpath(folder_)) {
    error = QCoreApplication::translate("TRecoveryFile", "не создать папку %1").arg(folder_);
    return false;
  }
  // The lock comes before the .lines file: FindLeft in another window takes a .lines file whose
  // lock is free as left behind.
  lock_ = std::make_unique<QLockFile>(LockPath(pid_));
  // With zero a lock never goes stale by age, so a window open for days keeps its own; the lock of
  // a process that has ended can still be taken over.
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(0)) {
    error = QCoreApplication::translate("TRecoveryFile", "не взять блокировку %1").arg(LockPath(pid_));
    lock_.reset();
    return false;
  }
  lines_.setFileName(LinesPath(pid_));
  if (!lines_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    error = lines_.fileName() + QStringLiteral(": ") + lines_.errorString();
    return false;
  }
  return true;
}

std::string TRecoveryFile::FileText(const std::vector<std::string_view>& lines) {
  std::string bytes;
  for (const std::string_view line : lines) {
    bytes += Escape(line);
    bytes += '\n';
  }
  return bytes;
}

bool TRecoveryFile::WriteAll(const std::vector<std::string_view>& lines) {
  // Tells Sync that there is something to bring to the disk; flush only hands the bytes to the
  // system.
  pending_ = true;
  // Unbuffered: once written, a killed process has lost nothing of it.
  return Write(lines_, FileText(lines)) && lines_.flush();
}

bool TRecoveryFile::Append(const std::vector<std::string_view>& lines) {
  // Nothing to write is a success while the file is open, and leaves pending_ alone.
  if (!IsOpen() || lines.empty()) return IsOpen();
  return WriteAll(lines);
}

bool TRecoveryFile::Rewrite(const std::vector<std::string_view>& lines) {
  if (!IsOpen()) return false;
  // A new file renamed over the old one: a crash in between leaves one of the two whole.
  QSaveFile next(LinesPath(pid_));
  if (!next.open(QIODevice::WriteOnly) || !Write(next, FileText(lines)) || !next.commit()) return false;
  // The open handle still points at the file that was just replaced. Without reopening by name,
  // later lines would go into a file that no longer has one.
  lines_.close();
  lines_.setFileName(LinesPath(pid_));
  return lines_.open(QIODevice::WriteOnly | QIODevice::Append);
}

void TRecoveryFile::Sync() {
  if (!pending_ || !IsOpen()) return;
  pending_ = false;
  ::fdatasync(lines_.handle());
}

bool TRecoveryFile::Adopt(qint64 pid) {
  // The found file takes the place of this window's own .lines file, so whatever that held is gone
  // after the rename.
  if (!IsOpen() || pid == pid_) return false;
  const QString found = LinesPath(pid);
  const QByteArray from = QFile::encodeName(found), to = QFile::encodeName(LinesPath(pid_));
  // A last line cut off by the kill ends where the next one begins: it gets its LF first.
  QFile tail(found);
  bool ended = tail.open(QIODevice::ReadOnly);
  if (ended && tail.size() > 0) {
    // Starts as LF so that a failed read is decided by ended alone; an empty file skips this block
    // and needs no LF.
    char last = '\n';
    ended = tail.seek(tail.size() - 1) && tail.getChar(&last);
    if (ended && last != '\n') {
      tail.close();
      ended = tail.open(QIODevice::WriteOnly | QIODevice::Append) && Write(tail, "\n") && tail.flush();
    }
  }
  tail.close();
  // When the rename fails, lines_ is still open on the window's own file and appending goes on
  // there.
  if (!ended || ::rename(from.constData(), to.constData()) != 0) return false;
  lines_.close();
  lines_.setFileName(LinesPath(pid_));
  return lines_.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool TRecoveryFile::SetWalk(std::optional<int32_t> done, const std::vector<std::string>& list) {
  if (!IsOpen()) return false;
  if (!done) {
    if (walkDone_) QFile::remove(WalkPath(pid_));
    walkDone_.reset();
    walkList_.clear();
    walkWritten_ = false;
    return true;
  }
  // During a walk the list stays the same and only the count moves, so usually just the first line
  // is written again, or nothing when the count is the same too.
  if (walkWritten_ && list == walkList_) {
    if (done == walkDone_) return true;
    walkDone_ = done;
    return WriteWalkDone();
  }
  walkDone_ = done;
  walkList_ = list;
  walkWritten_ = WriteWalk();
  return walkWritten_;
}

// The whole file, once for each walk.
bool TRecoveryFile::WriteWalk() {
  QSaveFile file(WalkPath(pid_));
  std::string bytes = DoneLine(*walkDone_);
  for (const std::string& line : walkList_) bytes += Escape(line) + "\n";
  return file.open(QIODevice::WriteOnly) && Write(file, bytes) && file.commit();
}

// The first line alone, over the one there: as long as before, so the list after it stays.
bool TRecoveryFile::WriteWalkDone() {
  QFile file(WalkPath(pid_));
  // ReadWrite keeps the contents, where WriteOnly alone would cut the file to nothing. It also
  // creates a missing file, whose size 0 is below the 11 bytes of a count line. Clearing
  // walkWritten_ then sends SetWalk to the full write and not back here.
  if (!file.open(QIODevice::ReadWrite) || file.size() < static_cast<qint64>(DoneLine(0).size())) {
    walkWritten_ = false;
    return SetWalk(walkDone_, std::vector<std::string>(walkList_));
  }
  return Write(file, DoneLine(*walkDone_)) && file.flush();
}

void TRecoveryFile::Remove() {
  if (lines_.isOpen()) lines_.close();
  // The files go before the lock, so no other window finds them unlocked and takes them for a
  // killed process's.
  QFile::remove(LinesPath(pid_));
  QFile::remove(WalkPath(pid_));
  if (lock_) lock_->unlock();
  lock_.reset();
}

int TRecoveryFile::OtherWindows() const {
  int windows = 0;
  const QStringList locks = QDir(folder_).entryList({QString(kPrefix) + QStringLiteral("*.lock")}, QDir::Files);
  for (const QString& name : locks) {
    QLockFile lock(QDir(folder_).filePath(name));
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app) || pid <= 0 || pid == pid_) continue;
    // A process id means something only on its own machine, so locks taken on another host are not
    // counted.
    if (host != QSysInfo::machineHostName()) continue;
    // Signal 0 only asks whether the process is there.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) ++windows;
  }
  return windows;
}

std::vector<TRecoveryFile::TLeft> TRecoveryFile::FindLeft() {
  // QDir::Time sorts the newest first, so the first entry returned is the one changed last.
  const QFileInfoList files = QDir(folder_).entryInfoList({QString(kPrefix) + QStringLiteral("*.lines")}, QDir::Files,
                                                          QDir::Time);
  std::vector<TLeft> left;
  for (const QFileInfo& info : files) {
    bool ok = false;
    // "session-1234.lines" has the base name "session-1234"; without the 8 characters of the
    // prefix, 1234 is left. A name with anything but a number there is skipped.
    const qint64 pid = info.completeBaseName().mid(static_cast<qsizetype>(std::strlen(kPrefix))).toLongLong(&ok);
    if (!ok || pid == pid_ || std::find(foundPids_.begin(), foundPids_.end(), pid) != foundPids_.end()) continue;
    // A lock whose process is still there belongs to a window that runs.
    auto lock = std::make_unique<QLockFile>(LockPath(pid));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) continue;
    TLeft found;
    found.Pid = pid;
    found.Lines = ReadLines(info.filePath());
    const std::vector<std::string> walk = SplitLf(ReadAll(WalkPath(pid)));
    if (!walk.empty()) {
      bool number = false;
      const int done = QString::fromStdString(walk[0]).toInt(&number);
      // A walk with no entry done is not reported: Done and WalkList keep their defaults.
      // "0000000042" reads as 42, and the lines after it are the walk's list.
      if (number && done > 0) {
        found.Done = done;
        for (size_t i = 1; i < walk.size(); ++i) found.WalkList.push_back(Unescape(walk[i]));
      }
    }
    // The lock stays held so that another window does not offer the same lines. found_ and
    // foundPids_ grow together, and Forget relies on equal positions in both.
    found_.push_back(std::move(lock));
    foundPids_.push_back(pid);
    left.push_back(std::move(found));
  }
  return left;
}

void TRecoveryFile::Forget(qint64 pid) {
  QFile::remove(LinesPath(pid));
  QFile::remove(WalkPath(pid));
  const auto at = std::find(foundPids_.begin(), foundPids_.end(), pid);
  if (at == foundPids_.end()) return;
  // The pair stays in both vectors, so the positions of the others hold and FindLeft does not
  // return this pid again.
  found_[static_cast<size_t>(at - foundPids_.begin())]->unlock();
}

bool TRecoveryFile::SetAside(qint64 pid) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
  // The "aside-" prefix keeps these files out of FindLeft's search, and the pid keeps two sets
  // from the same second apart.
  const QString aside = folder_ + QStringLiteral("/aside-") + stamp + QLatin1Char('-') + QString::number(pid);
  const bool moved = QFile::rename(LinesPath(pid), aside + QStringLiteral(".lines"));
  if (QFile::exists(WalkPath(pid))) QFile::rename(WalkPath(pid), aside + QStringLiteral(".walk"));
  // Forget deletes both files under their old names, so it comes after the renames, and only when
  // the lines have really moved.
  if (moved) Forget(pid);
  return moved;
}
