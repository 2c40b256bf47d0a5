#include "ScriptOutput.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Language.h"
#include "Messages.h"

namespace {

// Pieces of the script are gathered to this size before each write.
constexpr size_t kChunkBytes = 64 * 1024;

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links to the file they name (which may not exist yet).
std::string Target(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return target;
    const std::string link(buf, static_cast<size_t>(n));
    target = link.front() == '/' ? link : Folder(target) + "/" + link;
  }
  return target;
}

// The descriptor a path names when it is one of the names of an open
// descriptor; -1 for any other path.
int NamedDescriptor(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const size_t n = std::strlen(prefix);
    if (path.compare(0, n, prefix) != 0) continue;
    const std::string digits = path.substr(n);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::atoi(digits.c_str());
  }
  return -1;
}

// A name mkstemp made from the template "." + base + ".XXXXXX".
bool IsTemporaryOf(const std::string& name, const std::string& base) {
  if (name.size() != base.size() + 8 || name[0] != '.' || name.compare(1, base.size(), base) != 0 ||
      name[base.size() + 1] != '.')
    return false;
  for (size_t i = base.size() + 2; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes all bytes to the descriptor; false with errno set when it fails.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The system's words for errno, in the messages' language.
std::string SystemReason(int error) { return Messages::SystemText(error); }

}  // namespace

TScriptOutput::TScriptOutput(std::string path) : path_(std::move(path)) {}

TScriptOutput::~TScriptOutput() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());  // the temporary file goes, the target stays
}

bool TScriptOutput::Fail(std::string& error) {
  reason_ = SystemReason(errno);
  error = Fill(TrQ("TScriptOutput", "не записать %1: %2"), {path_, reason_});
  return false;
}

bool TScriptOutput::Resolve(std::string& error) {
  resolved_ = true;
  if (ToStdout()) return true;
  named_ = NamedDescriptor(path_);
  if (named_ >= 0) {
    // Written into through the descriptor itself: a pipe has no name to open.
    struct stat st {};
    if (::fstat(named_, &st) != 0) return Fail(error);
    direct_ = true;
    return true;
  }
  target_ = Target(path_);
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return Fail(error);
  }
  if (exists && !S_ISREG(st.st_mode)) {
    direct_ = true;  // a device or FIFO: opened and written into on Commit
    return true;
  }
  if (::access(Folder(target_).c_str(), W_OK | X_OK) != 0) return Fail(error);
  return true;
}

void TScriptOutput::RemoveLeftovers() const {
  if (ToStdout() || direct_ || target_.empty()) return;
  const std::string folder = Folder(target_);
  const std::string base = target_.substr(target_.rfind('/') + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryOf(name, base)) continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (path != temp_ && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

bool TScriptOutput::Open(std::string& error) {
  if (!resolved_ && !Resolve(error)) return false;
  if (ToStdout() || direct_) return true;
  opened_ = true;
  return true;
}

bool TScriptOutput::MakeTemporary(std::string& error) {
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  std::string name = Folder(target_) + "/." + target_.substr(target_.rfind('/') + 1) + ".XXXXXX";
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) return Fail(error);
  temp_ = name;
  // The temporary file that a kill might leave goes with the next run on this output.
  if (onTemporary_) onTemporary_(temp_);
  ::fchmod(fd_, exists ? (st.st_mode & 07777) : NewFileMode());
  return true;
}

// Streams the script into fd in chunks; false with errno set.
bool TScriptOutput::WriteTo(int fd, const TWriter& write) {
  std::string chunk;
  chunk.reserve(kChunkBytes);
  int failed = 0;
  auto flush = [&] {
    const bool ok = WriteAll(fd, chunk.data(), chunk.size());
    if (!ok) failed = errno;
    chunk.clear();
    return ok;
  };
  const bool written = write([&](std::string_view piece) {
    if (chunk.size() + piece.size() > kChunkBytes && !flush()) return false;
    if (piece.size() >= kChunkBytes) {
      chunk.assign(piece);
      return flush();
    }
    chunk.append(piece);
    return true;
  });
  if (!written || !flush()) {
    errno = failed != 0 ? failed : EIO;
    return false;
  }
  return true;
}

bool TScriptOutput::CommitToStdout(const TWriter& write, std::string& error) {
  const bool tty = ::isatty(STDOUT_FILENO) != 0;
  bool ok = write(
      [](std::string_view piece) { return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size(); });
  ok = ok && (!tty || std::fputc('\n', stdout) != EOF) && std::fflush(stdout) == 0;
  if (!ok) {
    reason_ = SystemReason(errno);
    error = Fill(TrQ("TScriptOutput", "не записать в стандартный вывод: %1"), {reason_});
  }
  return ok;
}

bool TScriptOutput::CommitWith(const TWriter& write, std::string& error) {
  if (ToStdout()) return CommitToStdout(write, error);
  if (direct_) {
    const int fd = named_ >= 0 ? ::fcntl(named_, F_DUPFD_CLOEXEC, 3) : ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && WriteTo(fd, write);
    const int saved = errno;
    if (fd >= 0) ::close(fd);
    errno = saved;
    return ok || Fail(error);
  }
  if (!opened_) {
    errno = EBADF;
    return Fail(error);
  }
  if (fd_ < 0 && !MakeTemporary(error)) return false;
  // Written, synced, then renamed into place: the target is the old file or the new one.
  const bool ok = WriteTo(fd_, write) && ::fsync(fd_) == 0;
  const int saved = errno;
  ::close(fd_);
  fd_ = -1;
  errno = saved;
  if (!ok || ::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(error);
  temp_.clear();
  if (onTemporary_) onTemporary_(temp_);
  const int folder = ::open(Folder(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

bool TScriptOutput::Commit(const TLineSource& lines, const TScriptOptions& options, std::string& error) {
  return CommitWith([&](const TScriptSink& sink) { return WriteScript(lines, options, sink); }, error);
}

bool TScriptOutput::CommitRecords(const TLineSource& lines, TDataRecords& records, const TScriptSink& comments,
                                  std::string& error) {
  return CommitWith([&](const TScriptSink& sink) { return records.Write(lines, sink, comments); }, error);
}

bool TScriptOutput::CommitText(const std::string& text, std::string& error) {
  return CommitWith([&](const TScriptSink& sink) { return sink(text); }, error);
}
