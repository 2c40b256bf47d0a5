#include "BatchJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kMagic = "dropminer journal 1\n";
const char* const kBegin = "begin\n";

std::string SystemError() { return std::strerror(errno); }

bool ReadFile(int fd, std::string& text) {
  char buf[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(buf, static_cast<size_t>(got));
  }
}

// The folder of a path, for syncing a name made or removed in it.
void SyncFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Exactly count numbers, one blank between each two.
bool ParseNumbers(const std::string& text, std::vector<int64_t>& out, size_t count) {
  out.clear();
  for (size_t pos = 0;;) {
    const size_t end = std::min(text.find(' ', pos), text.size());
    const std::string word = text.substr(pos, end - pos);
    if (word.empty() || word.size() > 18 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    out.push_back(std::stoll(word));
    if (end == text.size()) return out.size() == count;
    if (out.size() == count) return false;  // more numbers than the line holds
    pos = end + 1;
  }
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Reads the page records after the head. records: the whole ones; whole: the
// bytes up to the end of the last of them. False when a whole line does not
// belong where it stands.
class TRecordReader {
 public:
  TRecordReader(const std::string& text, size_t start) : text_(text), pos_(start), whole_(start) {}

  bool Read(std::vector<TJournalPage>& pages) {
    std::string line;
    while (NextLine(line)) {
      if (!ReadRecord(line, pages)) return false;
    }
    return true;
  }
  size_t Whole() const { return whole_; }
  size_t BadLine() const { return lineNo_; }

 private:
  // False at the end, and for a last line without its line end (a torn write).
  bool NextLine(std::string& line) {
    const size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) return false;
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++lineNo_;
    return true;
  }

  bool Field(const char* name, std::string& value, bool& torn) {
    std::string line;
    if (!NextLine(line)) {
      torn = true;
      return false;
    }
    const std::string prefix = std::string(name) + " ";
    if (!StartsWith(line, prefix.c_str())) return false;
    value = line.substr(prefix.size());
    return true;
  }

  bool ReadRecord(const std::string& first, std::vector<TJournalPage>& pages) {
    const std::string expected = "page " + std::to_string(pages.size() + 1);
    if (first != expected) return false;
    TJournalPage page;
    std::string value;
    bool torn = false;
    auto fail = [&] { return torn; };  // a record cut by a kill is no error
    if (!Field("id", value, torn) || !TBatchJournal::Unescape(value, page.Page.Id)) return fail();
    if (!Field("entry", value, torn) || !TBatchJournal::Unescape(value, page.Page.Entry)) return fail();
    if (!Field("outcome", value, torn)) return fail();
    if (value == "whole") {
      page.Page.Failure.clear();
    } else if (!StartsWith(value, "failed ") || !TBatchJournal::Unescape(value.substr(7), page.Page.Failure) ||
               page.Page.Failure.empty()) {
      return false;
    }
    std::vector<int64_t> n;
    if (!Field("figures", value, torn)) return fail();
    if (!ParseNumbers(value, n, 5)) return false;
    page.Page.Rows = static_cast<int32_t>(n[0]);
    page.Page.Comments = static_cast<int32_t>(n[1]);
    page.Page.Status = static_cast<int32_t>(n[2]);
    page.Page.Bytes = static_cast<int32_t>(n[3]);
    page.Page.Attempts = static_cast<int32_t>(n[4]);
    std::string line;
    for (;;) {
      if (!NextLine(line)) return true;  // torn: the record is not taken
      if (line == "end " + expected.substr(5)) break;
      if (!StartsWith(line, "line ")) return false;
      std::string text;
      if (!TBatchJournal::Unescape(line.substr(5), text)) return false;
      page.Lines.push_back(std::move(text));
    }
    pages.push_back(std::move(page));
    whole_ = pos_;
    return true;
  }

  const std::string& text_;
  size_t pos_;
  size_t whole_;
  size_t lineNo_ = 0;
};

}  // namespace

TBatchJournal::~TBatchJournal() { Close(); }

void TBatchJournal::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TBatchJournal::Exists() const {
  struct stat st {};
  return ::lstat(path_.c_str(), &st) == 0;
}

std::string TBatchJournal::HashEntries(const std::vector<std::string>& entries) {
  uint64_t h = 14695981039346656037ull;
  auto add = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (const std::string& e : entries) {
    for (const char c : e) add(static_cast<unsigned char>(c));
    add('\n');
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

std::string TBatchJournal::Escape(const std::string& text) { return EscapeLineBreaks(text); }

bool TBatchJournal::Unescape(const std::string& text, std::string& out) {
  std::optional<std::string> decoded = UnescapeLineBreaks(text);
  if (!decoded) return false;
  out = std::move(*decoded);
  return true;
}

std::string TBatchJournal::HeadText(const THead& head) {
  std::string text = kMagic;
  text += "list " + head.ListHash + " " + std::to_string(head.Entries) + "\n";
  for (const std::string& option : head.Options) text += "option " + Escape(option) + "\n";
  return text + kBegin;
}

TBatchJournal::TRead TBatchJournal::Resume(const THead& head, std::vector<TJournalPage>& pages, std::string& error) {
  pages.clear();
  const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return TRead::Missing;
    error = "cannot open the journal " + path_ + ": " + SystemError();
    return TRead::Unreadable;
  }
  std::string text;
  if (!ReadFile(fd, text)) {
    error = "cannot read the journal " + path_ + ": " + SystemError();
    ::close(fd);
    return TRead::Unreadable;
  }
  const std::string expected = HeadText(head);
  if (text.compare(0, expected.size(), expected) != 0) {
    ::close(fd);
    const size_t begin = text.find(std::string("\n") + kBegin);
    if (!StartsWith(text, kMagic) || begin == std::string::npos) {
      error = "the journal " + path_ + " is damaged: its head is not whole";
      return TRead::Damaged;
    }
    const std::string listLine = "list " + head.ListHash + " " + std::to_string(head.Entries) + "\n";
    const bool sameList = text.compare(std::strlen(kMagic), listLine.size(), listLine) == 0;
    error = "the journal " + path_ + " belongs to a run of " +
            (sameList ? std::string("other options (--zero, --base-url ...)") : std::string("another list"));
    return TRead::OtherRun;
  }
  TRecordReader reader(text, expected.size());
  if (!reader.Read(pages)) {
    ::close(fd);
    pages.clear();
    error = "the journal " + path_ + " is damaged: line " + std::to_string(reader.BadLine()) +
            " of its page records is not one it writes";
    return TRead::Damaged;
  }
  // The torn record of the page in flight at a kill goes; its page is fetched again.
  if (reader.Whole() < text.size() && ::ftruncate(fd, static_cast<off_t>(reader.Whole())) != 0) {
    error = "cannot mend the journal " + path_ + ": " + SystemError();
    ::close(fd);
    return TRead::Unreadable;
  }
  if (::lseek(fd, 0, SEEK_END) < 0 || ::fdatasync(fd) != 0) {
    error = "cannot write the journal " + path_ + ": " + SystemError();
    ::close(fd);
    return TRead::Unreadable;
  }
  Close();
  fd_ = fd;
  size_ = reader.Whole();
  records_ = pages.size();
  return TRead::Read;
}

bool TBatchJournal::Create(const THead& head, std::string& error) {
  Close();
  const std::string temp = path_ + ".new";
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write the journal " + path_ + ": " + SystemError();
    return false;
  }
  fd_ = fd;
  size_ = 0;
  records_ = 0;
  if (!WriteAll(HeadText(head), error) || ::rename(temp.c_str(), path_.c_str()) != 0) {
    if (error.empty()) error = "cannot write the journal " + path_ + ": " + SystemError();
    Close();
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(path_);
  return true;
}

bool TBatchJournal::WriteAll(const std::string& text, std::string& error) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      error = "cannot write the journal " + path_ + ": " + SystemError();
      [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(size_));
      ::lseek(fd_, static_cast<off_t>(size_), SEEK_SET);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::fdatasync(fd_) != 0) {
    error = "cannot write the journal " + path_ + ": " + SystemError();
    [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(size_));
    ::lseek(fd_, static_cast<off_t>(size_), SEEK_SET);
    return false;
  }
  size_ += text.size();
  return true;
}

bool TBatchJournal::Append(const TJournalPage& page, std::string& error) {
  if (fd_ < 0) {
    error = "cannot write the journal " + path_ + ": not open";
    return false;
  }
  // The record's number is the one that follows the last whole record.
  const std::string k = std::to_string(++records_);
  const THIWalk::TPage& p = page.Page;
  std::string text = "page " + k + "\nid " + Escape(p.Id) + "\nentry " + Escape(p.Entry) + "\noutcome " +
                     (p.Failure.empty() ? std::string("whole") : "failed " + Escape(p.Failure)) + "\nfigures " +
                     std::to_string(p.Rows) + " " + std::to_string(p.Comments) + " " + std::to_string(p.Status) + " " +
                     std::to_string(p.Bytes) + " " + std::to_string(p.Attempts) + "\n";
  for (const std::string& line : page.Lines) text += "line " + Escape(line) + "\n";
  text += "end " + k + "\n";
  if (!WriteAll(text, error)) {
    --records_;
    return false;
  }
  return true;
}

bool TBatchJournal::Remove(std::string& error) {
  Close();
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
    error = "cannot remove the journal " + path_ + ": " + SystemError();
    return false;
  }
  SyncFolder(path_);
  return true;
}
