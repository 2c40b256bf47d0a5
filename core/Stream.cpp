/*
 * Implements two byte streams over one interface: one keeps its bytes in a reference-counted
 * string, the other passes each call to a POSIX file descriptor. The memory stream keeps its own
 * position and goes through a copy-on-write step before changing bytes, whereas the file stream
 * leaves the position to the kernel. Failures come back as short counts, false, 0 or -1.
 */
#include "Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------- memory stream

std::string& TMemoryStream::Own() {
  // Other holders keep the old string; only this stream moves on to the copy.
  if (bytes_.use_count() > 1) bytes_ = std::make_shared<std::string>(*bytes_);
  return *bytes_;
}

size_t TMemoryStream::Read(void* buf, size_t n) {
  const std::string& bytes = *bytes_;
  if (pos_ >= bytes.size() || n == 0) return 0;
  const size_t count = std::min<uint64_t>(n, bytes.size() - pos_);
  std::memcpy(buf, bytes.data() + pos_, count);
  pos_ += count;
  return count;
}

size_t TMemoryStream::Write(const void* buf, size_t n) {
  if (n == 0) return 0;
  // A position far beyond the end (after a wild seek) or memory running out
  // writes nothing instead of throwing out of the stream.
  if (pos_ > bytes_->max_size() || n > bytes_->max_size() - pos_) return 0;
  try {
    std::string& bytes = Own();
    if (pos_ == bytes.size()) {
      bytes.append(static_cast<const char*>(buf), n);
    } else {
      // Growing first zero-fills any gap left by a seek past the end: with 3 bytes held and
      // position 5, writing 2 bytes resizes to 7, and bytes 3 and 4 become zero.
      if (pos_ + n > bytes.size()) bytes.resize(pos_ + n);
      std::memcpy(bytes.data() + pos_, buf, n);
    }
  } catch (const std::exception&) {
    return 0;
  }
  // Reached only after the bytes are stored, so a failed write leaves the position where it was.
  pos_ += n;
  return n;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::Current) base = static_cast<int64_t>(pos_);
  if (origin == TSeekOrigin::End) base = static_cast<int64_t>(bytes_->size());
  int64_t target = 0;
  // A target past the end is accepted: Read then returns 0 there and Write fills the gap.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
  pos_ = static_cast<uint64_t>(target);
  return target;
}

bool TMemoryStream::Reserve(uint64_t size) {
  if (size > bytes_->max_size()) return false;
  try {
    if (size > bytes_->capacity()) Own().reserve(size);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool TMemoryStream::SetSize(uint64_t size) {
  if (size > bytes_->max_size()) return false;
  try {
    if (size != bytes_->size()) Own().resize(size);
  } catch (const std::exception&) {
    return false;
  }
  if (pos_ > size) pos_ = size;
  return true;
}

// ---------------------------------------------------------------- file stream

TFileStream::TFileStream(const std::string& path, Mode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::WriteKeep: flags |= O_RDWR | O_CREAT; break;
    case Mode::CreateTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  do {
    fd_ = ::open(path.c_str(), flags, 0644);
  } while (fd_ < 0 && errno == EINTR);
  // Opening a folder read-only succeeds on POSIX, so it has to be turned away here; the writing
  // modes already fail in open.
  if (fd_ >= 0 && mode == Mode::Read) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) Close();
  }
}

TFileStream::~TFileStream() { Close(); }

void TFileStream::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a repeated Close, such as the destructor's, do nothing.
  fd_ = -1;
}

size_t TFileStream::Read(void* buf, size_t n) {
  if (fd_ < 0) return 0;
  size_t done = 0;
  while (done < n) {
    const ssize_t got = ::read(fd_, static_cast<char*>(buf) + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    // Zero means the end of the file and leaves failed_ alone; bytes read before an error are
    // still counted.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

size_t TFileStream::Write(const void* buf, size_t n) {
  if (fd_ < 0) return 0;
  size_t done = 0;
  while (done < n) {
    const ssize_t put = ::write(fd_, static_cast<const char*>(buf) + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, since retrying it could loop forever.
    if (put <= 0) {
      failed_ = true;
      break;
    }
    done += static_cast<size_t>(put);
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (fd_ < 0) return -1;
  const int whence = origin == TSeekOrigin::Begin ? SEEK_SET : origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END;
  return ::lseek(fd_, offset, whence);
}

uint64_t TFileStream::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

uint64_t TFileStream::Position() const {
  if (fd_ < 0) return 0;
  const off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  return pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

bool TFileStream::SetSize(uint64_t size) {
  if (fd_ < 0) return false;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return false;
  // ftruncate does not move the offset: cutting to 4 bytes at position 8 needs this seek back to
  // 4, or the next write would leave a gap.
  if (Position() > size) Seek(static_cast<int64_t>(size), TSeekOrigin::Begin);
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
