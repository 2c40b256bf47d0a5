#include "ScriptOutput.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

mode_t NewFileMode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string Reason() { return std::strerror(errno); }

}  // namespace

TScriptOutput::TScriptOutput(std::string path) : path_(std::move(path)) {}

TScriptOutput::~TScriptOutput() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());  // the temporary file goes, the target stays
}

bool TScriptOutput::Open(std::string& error) {
  if (ToStdout()) return true;
  target_ = Target(path_);
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error = "cannot write " + path_ + ": " + std::strerror(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    direct_ = true;  // a device or FIFO: opened and written into on Commit
    return true;
  }
  std::string name = Folder(target_) + "/." + target_.substr(target_.rfind('/') + 1) + ".XXXXXX";
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) {
    error = "cannot write " + path_ + ": " + Reason();
    return false;
  }
  temp_ = name;
  ::fchmod(fd_, exists ? (st.st_mode & 07777) : NewFileMode());
  return true;
}

bool TScriptOutput::CommitDirect(const std::string& script, std::string& error) {
  const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 || !WriteAll(fd, script)) {
    error = "cannot write " + path_ + ": " + Reason();
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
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
  if (direct_) return CommitDirect(script, error);
  if (fd_ < 0) {
    error = "cannot write " + path_ + ": not opened";
    return false;
  }
  // Written, synced, then renamed into place: the target is the old file or the new one.
  const bool ok = WriteAll(fd_, script) && ::fsync(fd_) == 0;
  const int saved = errno;
  ::close(fd_);
  fd_ = -1;
  errno = saved;
  if (!ok || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    error = "cannot write " + path_ + ": " + Reason();
    return false;
  }
  temp_.clear();
  const int folder = ::open(Folder(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}
