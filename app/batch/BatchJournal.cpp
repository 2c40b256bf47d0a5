#include "BatchJournal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Language.h"
#include "Messages.h"

namespace {

const char* const kMagic = "dropminer journal 2\n";
const char* const kOldMagic = "dropminer journal 1\n";
// The room made ahead of the records at most and at least, and the piece it
// is written in.
constexpr uint64_t kRoomBytes = uint64_t{1} << 20;
constexpr uint64_t kLeastRoomBytes = uint64_t{64} << 10;
constexpr size_t kRoomChunk = size_t{64} << 10;
// A record's first line is short; a longer one is no record line.
constexpr size_t kMostHeaderBytes = 64;
// The least a disk writes or loses at once.
constexpr size_t kSector = 512;
// A page's body is at most 64 MiB, and its lines say less than that.
constexpr uint64_t kMostRecordBytes = uint64_t{256} << 20;
// The room EncodeRecord leaves for a record's first line: "page", two numbers
// of at most 20 digits, the CRC, blanks and the line end.
constexpr size_t kFirstLineRoom = 64;
// Syncs are spaced: one begins no sooner than kSyncSpacing after the one
// before began (a Flush does not wait for that), so that on a walk without
// pauses one sync covers the few records written meanwhile rather than each
// record getting one of its own, and the disk's work does not slow the walk.
// A record waits at most that long for its sync to begin (and for the one
// running when it was written to end).
constexpr std::chrono::microseconds kSyncSpacing{2000};
// When the thread has synced every record, it looks for more after
// kSyncSpacing, then each time twice as late up to kLastLook; then it sleeps
// until Append wakes it. On a walk without pauses the next record is there at
// the first look, and Append never wakes it.
constexpr std::chrono::microseconds kLastLook{16000};

// CRC-32 (the polynomial of zlib and PNG), eight bytes a step: table k gives
// the CRC of a byte followed by k zero bytes.
constexpr std::array<std::array<uint32_t, 256>, 8> kCrcTables = [] {
  std::array<std::array<uint32_t, 256>, 8> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (size_t k = 1; k < 8; ++k)
    for (size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}();

// Appends a number's digits.
template <class T>
void AppendNumber(std::string& out, T value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

// Whether a text holds a byte the journal escapes: '\\', CR or LF. Eight
// bytes a step: a byte of x is zero where the word equals the byte looked for
// (the test for a zero byte in a word: borrow into the byte's top bit).
bool NeedsEscape(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
  const auto zeroByte = [](uint64_t x) { return (x - kOnes) & ~x & kTops; };
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    if (zeroByte(word ^ (kOnes * '\\')) | zeroByte(word ^ (kOnes * '\r')) | zeroByte(word ^ (kOnes * '\n')))
      return true;
  }
  for (; i < text.size(); ++i)
    if (text[i] == '\\' || text[i] == '\r' || text[i] == '\n') return true;
  return false;
}

// Appends a text escaped as the journal keeps it; most texts need no escape.
void AppendEscaped(std::string& out, std::string_view text) {
  if (NeedsEscape(text)) {
    out += EscapeLineBreaks(text);
  } else {
    out.append(text);
  }
}

std::string SystemError() { return Messages::SystemText(errno); }

std::string CannotWrite(const std::string& path, const std::string& why) {
  return Fill(TrQ("TBatchJournal", "не записать журнал %1: %2"), {path, why});
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Appends until read reports the end. On false, text may hold a part of the file and errno still
// tells the reason.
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
  // "out/a" gives "out", "/a" gives "/" and a bare "a" gives ".".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Nothing is reported to the caller: a folder that cannot be opened is simply not synced.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A whole number of at most 18 digits, nothing else.
bool ParseNumber(std::string_view word, uint64_t& n) {
  if (word.empty() || word.size() > 18 || word.find_first_not_of("0123456789") != std::string_view::npos) return false;
  n = 0;
  for (const char c : word) n = n * 10 + static_cast<uint64_t>(c - '0');
  return true;
}

// Exactly count numbers, one blank between each two.
bool ParseNumbers(std::string_view text, std::vector<uint64_t>& out, size_t count) {
  out.clear();
  for (size_t pos = 0;;) {
    const size_t end = std::min(text.find(' ', pos), text.size());
    uint64_t n = 0;
    if (!ParseNumber(text.substr(pos, end - pos), n)) return false;
    out.push_back(n);
    if (end == text.size()) return out.size() == count;
    if (out.size() == count) return false;  // more numbers than the line holds
    pos = end + 1;
  }
}

std::string Hex8(uint32_t value) {
  std::string hex(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) hex[static_cast<size_t>(i)] = "0123456789abcdef"[value & 0xF];
  return hex;
}

// Splits a record's body into its lines; false when it does not end with a line end.
bool BodyLines(std::string_view body, std::vector<std::string_view>& lines) {
  lines.clear();
  while (!body.empty()) {
    const size_t end = body.find('\n');
    if (end == std::string_view::npos) return false;
    lines.push_back(body.substr(0, end));
    body.remove_prefix(end + 1);
  }
  return true;
}

// Reads a record's body into page; empty when it is one the journal writes,
// else what is wrong with it.
std::string ReadBody(std::string_view body, uint64_t number, TJournalPage& page) {
  std::vector<std::string_view> lines;
  if (!BodyLines(body, lines) || lines.size() < 5) return Tr("TBatchJournal", "его строки не целые");
  auto field = [&](size_t i, std::string_view name, std::string& out) {
    return StartsWith(lines[i], name) && TBatchJournal::Unescape(std::string(lines[i].substr(name.size())), out);
  };
  if (!field(0, "id ", page.Page.Id)) return Tr("TBatchJournal", "его строка id не такая, какие он пишет");
  if (!field(1, "entry ", page.Page.Entry)) return Tr("TBatchJournal", "его строка entry не такая, какие он пишет");
  if (lines[2] == "outcome whole") {
    page.Page.Failure.clear();
  } else if (!field(2, "outcome failed ", page.Page.Failure) || page.Page.Failure.empty()) {
    return Tr("TBatchJournal", "его строка outcome не такая, какие он пишет");
  }
  std::vector<uint64_t> n;
  if (!StartsWith(lines[3], "figures ") || !ParseNumbers(lines[3].substr(8), n, 5))
    return Tr("TBatchJournal", "его строка figures не такая, какие он пишет");
  for (const uint64_t v : n)
    if (v > INT32_MAX) return Tr("TBatchJournal", "число вне допустимых пределов");
  page.Page.Rows = static_cast<int32_t>(n[0]);
  page.Page.Comments = static_cast<int32_t>(n[1]);
  page.Page.Status = static_cast<int32_t>(n[2]);
  page.Page.Bytes = static_cast<int32_t>(n[3]);
  page.Page.Attempts = static_cast<int32_t>(n[4]);
  if (lines.back() != "end " + std::to_string(number)) return Tr("TBatchJournal", "он не кончается своей строкой end");
  for (size_t i = 4; i + 1 < lines.size(); ++i) {
    std::string text;
    if (!StartsWith(lines[i], "line ") || !TBatchJournal::Unescape(std::string(lines[i].substr(5)), text))
      return Tr("TBatchJournal", "строка сценария не такая, какие он пишет");
    page.Lines.push_back(std::move(text));
  }
  return {};
}

// The beginning of record number's first line, cut off by a kill: "page K ",
// its length and its CRC, or a part of that.
bool TornFirstLine(std::string_view rest, size_t number) {
  const std::string start = "page " + std::to_string(number) + " ";
  if (rest.size() > kMostHeaderBytes) return false;
  if (rest.size() <= start.size()) return std::string_view(start).substr(0, rest.size()) == rest;
  return StartsWith(rest, start) && rest.find_first_not_of("0123456789abcdef ", start.size()) == std::string_view::npos;
}

// Where the unwritten part of a journal's text begins: its first run of zeros
// that reaches the end or covers a whole sector; the text's size when there
// is none.
size_t UnwrittenTail(std::string_view text) {
  for (size_t zero = text.find('\0'); zero != std::string_view::npos;) {
    const size_t end = std::min(text.find_first_not_of('\0', zero), text.size());
    const size_t sector = (zero + kSector - 1) / kSector * kSector;
    if (end == text.size() || sector + kSector <= end) return zero;
    zero = text.find('\0', end);
  }
  return text.size();
}

// A text from the journal or the list as a message may show it.
std::string Printable(std::string text) {
  if (text.size() > 60) text = text.substr(0, 60) + "...";
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

}  // namespace

TBatchJournal::~TBatchJournal() { Close(); }

void TBatchJournal::Close() {
  StopSyncing();
  if (fd_ >= 0) ::close(fd_);  // the lock goes with it
  fd_ = -1;
}

uint32_t TBatchJournal::Crc32(const char* data, size_t size, uint32_t crc) {
  const auto& t = kCrcTables;
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  crc = ~crc;
  if constexpr (std::endian::native == std::endian::little) {
    for (; size >= 8; p += 8, size -= 8) {
      uint32_t low = 0, high = 0;
      std::memcpy(&low, p, 4);
      std::memcpy(&high, p + 4, 4);
      low ^= crc;
      crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
            t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
  }
  for (; size > 0; ++p, --size) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string TBatchJournal::HashEntries(const std::vector<std::string>& entries) {
  uint64_t h = 14695981039346656037ull;
  auto add = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (const std::string& e : entries) {
    for (const char c : e) add(static_cast<unsigned char>(c));
    // Without the line end, the lists "ab", "c" and "a", "bc" would hash the same.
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
  return text + "begin " + Hex8(Crc32(text.data(), text.size())) + "\n";
}

size_t TBatchJournal::EncodeRecord(size_t number, const THIWalk::TPage& page, std::span<const std::string_view> lines,
                                   std::string& out) {
  out.assign(kFirstLineRoom, ' ');
  out += "id ";
  AppendEscaped(out, page.Id);
  out += "\nentry ";
  AppendEscaped(out, page.Entry);
  if (page.Failure.empty()) {
    out += "\noutcome whole";
  } else {
    out += "\noutcome failed ";
    AppendEscaped(out, page.Failure);
  }
  out += "\nfigures ";
  for (const int32_t figure : {page.Rows, page.Comments, page.Status, page.Bytes, page.Attempts}) {
    AppendNumber(out, figure);
    out += ' ';
  }
  out.back() = '\n';
  for (const std::string_view line : lines) {
    out += "line ";
    AppendEscaped(out, line);
    out += '\n';
  }
  out += "end ";
  AppendNumber(out, number);
  out += '\n';
  // The first line, "page K LENGTH CRC", goes right before the body; the CRC
  // covers the line without the CRC, and the body.
  std::string first = "page ";
  AppendNumber(first, number);
  first += ' ';
  AppendNumber(first, out.size() - kFirstLineRoom);
  first += '\n';
  const uint32_t crc = Crc32(out.data() + kFirstLineRoom, out.size() - kFirstLineRoom,
                             Crc32(first.data(), first.size()));
  first.back() = ' ';
  first += Hex8(crc);
  first += '\n';
  const size_t at = kFirstLineRoom - first.size();
  out.replace(at, first.size(), first);
  return at;
}

std::string TBatchJournal::RecordText(size_t number, const TJournalPage& page) {
  const std::vector<std::string_view> lines(page.Lines.begin(), page.Lines.end());
  std::string text;
  const size_t at = EncodeRecord(number, page.Page, lines, text);
  return text.substr(at);
}

TBatchJournal::TRead TBatchJournal::Parse(const std::string& text, const THead& head,
                                          const std::vector<TExpected>& list, std::vector<TJournalPage>& pages,
                                          size_t& whole, std::string& error, std::vector<uint64_t>* starts) {
  pages.clear();
  whole = 0;
  if (starts) starts->clear();
  // The journal is text: it never holds a zero byte. Zeros are where the
  // file was not written: the room the writer makes ahead of its records, or,
  // after a power cut, the blocks of the not yet synced tail that never
  // reached the disk while later ones did. A disk loses whole sectors, so the
  // zeros of such a hole cover at least one whole sector: they begin the
  // unwritten tail, read as a record that runs past the end (the record they
  // fall in and all after it are cut off, their pages fetched again). Fewer
  // zeros than that are no hole: they stay in the text, as damage.
  if (const size_t tail = UnwrittenTail(text); tail < text.size())
    return Parse(text.substr(0, tail), head, list, pages, whole, error, starts);
  const std::string expected = HeadText(head);
  // A run killed while it wrote its head leaves a part of it: nothing to lose.
  if (text.size() < expected.size() && expected.compare(0, text.size(), text) == 0) return TRead::Read;
  if (text.compare(0, expected.size(), expected) != 0) {
    if (StartsWith(text, kOldMagic)) {
      error = Tr("TBatchJournal", "он записан старой версией программы");
      return TRead::OtherRun;
    }
    // The head as any run writes it: the magic, lines, then "begin" and the
    // CRC of the lines before it.
    const size_t begin = text.find("\nbegin ");
    const size_t end = begin == std::string::npos ? begin : text.find('\n', begin + 1);
    if (!StartsWith(text, kMagic) || end == std::string::npos || end - begin != 15 ||
        text.compare(begin + 7, 8, Hex8(Crc32(text.data(), begin + 1))) != 0) {
      error = Fill(TrQ("TBatchJournal", "он повреждён: его заголовок (байты от 0 до %1) не проходит проверку"),
                   {std::to_string(end == std::string::npos ? text.size() : end)});
      return TRead::Damaged;
    }
    const std::string listLine = "list " + head.ListHash + " " + std::to_string(head.Entries) + "\n";
    const bool sameList = text.compare(std::strlen(kMagic), listLine.size(), listLine) == 0;
    error = sameList ? Tr("TBatchJournal", "он от запуска с другими параметрами (--zero, --base-url ...)")
                     : Tr("TBatchJournal", "он от запуска с другим списком");
    return TRead::OtherRun;
  }
  size_t pos = expected.size();
  whole = pos;
  auto damaged = [&](size_t number, const std::string& why) {
    error = Fill(TrQ("TBatchJournal", "он повреждён на байте %1, запись страницы %2: %3"),
                 {std::to_string(pos), std::to_string(number), why});
    pages.clear();
    if (starts) starts->clear();
    return TRead::Damaged;
  };
  while (pos < text.size()) {
    const size_t number = pages.size() + 1;
    const size_t lineEnd = text.find('\n', pos);
    if (lineEnd == std::string::npos && TornFirstLine(std::string_view(text).substr(pos), number)) break;
    if (lineEnd == std::string::npos || lineEnd - pos > kMostHeaderBytes)
      return damaged(number, Tr("TBatchJournal", "её первая строка не такая, какие он пишет"));
    const std::string_view first(text.data() + pos, lineEnd - pos);
    std::vector<uint64_t> n;
    const size_t crcAt = first.rfind(' ');
    if (!StartsWith(first, "page ") || crcAt == std::string_view::npos || crcAt < 5 || first.size() - crcAt != 9 ||
        !ParseNumbers(first.substr(5, crcAt - 5), n, 2))
      return damaged(number, Tr("TBatchJournal", "её первая строка не такая, какие он пишет"));
    if (n[0] != number)
      return damaged(number, Fill(TrQ("TBatchJournal", "у неё номер %1 там, где должна быть запись %2"),
                                  {std::to_string(n[0]), std::to_string(number)}));
    if (n[1] > kMostRecordBytes) return damaged(number, Tr("TBatchJournal", "её длина вне допустимых пределов"));
    const size_t bodyAt = lineEnd + 1;
    // The record in flight at a kill runs past the end: it is cut off.
    if (text.size() - bodyAt < n[1]) break;
    const std::string_view body(text.data() + bodyAt, static_cast<size_t>(n[1]));
    std::string covered(first.substr(0, crcAt));
    covered += '\n';
    const uint32_t crc = Crc32(body.data(), body.size(), Crc32(covered.data(), covered.size()));
    if (first.substr(crcAt + 1) != Hex8(crc))
      return damaged(number, Tr("TBatchJournal", "её байты не проходят проверку"));
    TJournalPage page;
    if (const std::string why = ReadBody(body, number, page); !why.empty()) return damaged(number, why);
    if (number > list.size())
      return damaged(number, Fill(TrQ("TBatchJournal", "в списке всего %1 записей"), {std::to_string(list.size())}));
    const TExpected& at = list[number - 1];
    if (page.Page.Entry != at.Entry || page.Page.Id != at.Id)
      return damaged(
          number, Fill(TrQ("TBatchJournal", "она называет запись '%1' (NPC %2) там, где в списке '%3' (NPC %4)"),
                       {Printable(page.Page.Entry), Printable(page.Page.Id), Printable(at.Entry), Printable(at.Id)}));
    pages.push_back(std::move(page));
    if (starts) starts->push_back(pos);
    pos = bodyAt + body.size();
    whole = pos;
  }
  return TRead::Read;
}

TBatchJournal::TOpen TBatchJournal::Open(pid_t& holder, std::string& error) {
  Close();
  holder = 0;
  auto notFile = [&] {
    error = Fill(TrQ("TBatchJournal", "журнал %1 не обычный файл (папка, FIFO, устройство или ссылка)"), {path_});
    return TOpen::NotFile;
  };
  auto failed = [&] {
    error = Fill(TrQ("TBatchJournal", "не открыть журнал %1: %2"), {path_, SystemError()});
    return TOpen::Failed;
  };
  // A run that removes the journal while this one takes its lock leaves this
  // one with a name that is gone: it tries again with the name as it is now.
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return notFile();
    // Not blocking: a FIFO put there after the look above does not hang the open.
    int fd = ::open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd < 0 && errno == EEXIST) continue;
    }
    if (fd < 0) return errno == ELOOP ? notFile() : failed();
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return notFile();
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
      const int why = errno;
      if (why == EAGAIN || why == EACCES) {
        struct flock held {};
        held.l_type = F_WRLCK;
        held.l_whence = SEEK_SET;
        if (::fcntl(fd, F_GETLK, &held) == 0 && held.l_type != F_UNLCK) holder = held.l_pid;
        ::close(fd);
        if (holder == 0) continue;  // let go of meanwhile
        error = Fill(TrQ("TBatchJournal", "журнал %1 занят процессом %2"), {path_, std::to_string(holder)});
        return TOpen::Busy;
      }
      ::close(fd);
      errno = why;
      error = Fill(TrQ("TBatchJournal", "не заблокировать журнал %1: %2"), {path_, SystemError()});
      return TOpen::Failed;
    }
    struct stat now {};
    if (::stat(path_.c_str(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
      ::close(fd);
      continue;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    text_.clear();
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !ReadFile(fd, text_)) {
      error = Fill(TrQ("TBatchJournal", "не прочитать журнал %1: %2"), {path_, SystemError()});
      ::close(fd);
      return TOpen::Failed;
    }
    fd_ = fd;
    // No whole record: nothing but a part of a head, at most a torn first record.
    const std::string_view magic(kMagic);
    const bool ours = StartsWith(text_, magic) || StartsWith(magic, text_);
    empty_ = text_.empty() || (ours && text_.find("\nend ") == std::string::npos);
    // What an older version left while it made a new journal.
    ::unlink((path_ + ".new").c_str());
    return TOpen::Mine;
  }
  errno = EBUSY;
  return failed();
}

TBatchJournal::TRead TBatchJournal::Resume(const THead& head, const std::vector<TExpected>& list,
                                           std::vector<TJournalPage>& pages, std::string& error) {
  size_t whole = 0;
  const TRead read = Parse(text_, head, list, pages, whole, error, &starts_);
  if (read != TRead::Read) {
    error = Fill(TrQ("TBatchJournal", "журнал %1: %2"), {path_, error});
    return read;
  }
  if (whole == 0) return Start(head, error) ? TRead::Read : TRead::Unreadable;  // only a part of a head
  // The torn record of the page in flight at a kill goes; its page is fetched again.
  size_ = text_.size();
  if (whole < text_.size() && !CutTo(whole, error)) return TRead::Unreadable;
  if (::lseek(fd_, static_cast<off_t>(whole), SEEK_SET) < 0) {
    error = CannotWrite(path_, SystemError());
    return TRead::Unreadable;
  }
  size_ = whole;
  room_ = whole;
  empty_ = pages.empty();
  text_.clear();
  text_.shrink_to_fit();
  return TRead::Read;
}

bool TBatchJournal::CutTo(uint64_t size, std::string& error) {
  if (!Flush(error)) return false;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 || ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0 ||
      ::fdatasync(fd_) != 0) {
    error = CannotWrite(path_, SystemError());
    return false;
  }
  size_ = size;
  room_ = size;
  return true;
}

bool TBatchJournal::Start(const THead& head, std::string& error) {
  if (fd_ < 0) {
    error = CannotWrite(path_, Tr("TBatchJournal", "он не открыт"));
    return false;
  }
  if (!Flush(error)) return false;
  starts_.clear();
  text_.clear();
  // The head is synced with the first record: a journal that lost it to a
  // crash held no page, and is started again.
  const std::string text = HeadText(head);
  errno = 0;
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) < 0 ||
      ::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    if (errno == 0) errno = ENOSPC;
    error = CannotWrite(path_, SystemError());
    [[maybe_unused]] const int cut = ::ftruncate(fd_, 0);
    return false;
  }
  size_ = text.size();
  room_ = size_;
  empty_ = true;
  return true;
}

void TBatchJournal::SyncLoop() {
  std::unique_lock<std::mutex> hold(lock_);
  const auto due = [this] { return stopping_ || written_.load() > synced_; };
  auto lastStart = std::chrono::steady_clock::now() - kSyncSpacing;
  for (;;) {
    changed_.wait_until(hold, lastStart + kSyncSpacing, [this] { return stopping_ || hurry_; });
    for (auto look = kSyncSpacing; !due() && look <= kLastLook; look *= 2) changed_.wait_for(hold, look);
    if (!due()) {
      // Set before due() looks at written_ again, while Append counts its
      // record in before it looks at asleep_: one of the two sees the other.
      asleep_.store(true);
      changed_.wait(hold, due);
      asleep_.store(false);
    }
    const uint64_t target = written_.load();
    if (target == synced_) return;  // stopping, with nothing left to sync
    lastStart = std::chrono::steady_clock::now();
    hold.unlock();
    const int result = ::fdatasync(fd_);
    const int why = errno;
    hold.lock();
    if (result != 0 && syncErrno_.load() == 0) syncErrno_.store(why);
    synced_ = target;
    changed_.notify_all();
  }
}

void TBatchJournal::StopSyncing() {
  if (!syncer_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  syncer_.join();
  stopping_ = false;
  asleep_.store(false);
}

bool TBatchJournal::WaitSynced(uint64_t records, std::chrono::milliseconds within) {
  std::unique_lock<std::mutex> hold(lock_);
  return changed_.wait_for(hold, within, [&] { return synced_ >= records; });
}

bool TBatchJournal::Flush(std::string& error) {
  {
    std::unique_lock<std::mutex> hold(lock_);
    // The thread may be waiting for its next sync or look: it is told to sync at once.
    hurry_ = true;
    changed_.notify_all();
    changed_.wait(hold, [this] { return synced_ == written_.load(); });
    hurry_ = false;
  }
  if (syncErrno_.load() == 0) return true;
  errno = syncErrno_.load();
  error = CannotWrite(path_, SystemError());
  return false;
}

bool TBatchJournal::Append(const TJournalPage& page, std::string& error) {
  const std::vector<std::string_view> lines(page.Lines.begin(), page.Lines.end());
  return Append(page.Page, lines, error);
}

bool TBatchJournal::Append(const THIWalk::TPage& page, std::span<const std::string_view> lines, std::string& error) {
  if (fd_ < 0) {
    error = CannotWrite(path_, Tr("TBatchJournal", "он не открыт"));
    return false;
  }
  if (const int why = syncErrno_.load(); why != 0) {
    errno = why;
    error = CannotWrite(path_, SystemError());
    return false;
  }
  const size_t at = EncodeRecord(starts_.size() + 1, page, lines, record_);
  const char* const text = record_.data() + at;
  const size_t size = record_.size() - at;
  if (size_ + size > room_) MakeRoom(size_ + size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, text + done, size - done, static_cast<off_t>(size_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      error = CannotWrite(path_, SystemError());
      std::string ignored;
      CutTo(size_, ignored);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  room_ = std::max(room_, size_ + size);
  starts_.push_back(size_);
  size_ += size;
  empty_ = false;
  written_.fetch_add(1);
  if (!syncer_.joinable()) {
    syncer_ = std::thread([this] { SyncLoop(); });
  } else if (asleep_.load()) {
    std::lock_guard<std::mutex> hold(lock_);
    changed_.notify_one();
  }
  return true;
}

// Zeros written ahead of the records: a record written into them changes
// neither the file's size nor its blocks, so its sync is the data's alone and
// its write is cheap. On a disk too full for the room the records go on
// growing the file one by one.
void TBatchJournal::MakeRoom(uint64_t need) {
  static const std::string zeros(kRoomChunk, '\0');
  // As much room again as the journal holds, between the smallest and the largest step.
  const uint64_t target = need + std::clamp<uint64_t>(size_, kLeastRoomBytes, kRoomBytes);
  for (uint64_t at = room_; at < target;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kRoomChunk, target - at));
    const ssize_t wrote = ::pwrite(fd_, zeros.data(), n, static_cast<off_t>(at));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(std::max(size_, room_)));
      return;
    }
    at += static_cast<uint64_t>(wrote);
    room_ = at;
  }
}

bool TBatchJournal::DropLast(size_t count, std::string& error) {
  count = std::min(count, starts_.size());
  if (count == 0) return true;
  if (!CutTo(starts_[starts_.size() - count], error)) return false;
  starts_.resize(starts_.size() - count);
  empty_ = starts_.empty();
  return true;
}

bool TBatchJournal::Remove(std::string& error) {
  // Removed while the lock is held: a run waiting for it finds the name gone.
  if (fd_ >= 0 && ::unlink(path_.c_str()) != 0 && errno != ENOENT) {
    error = Fill(TrQ("TBatchJournal", "не удалить журнал %1: %2"), {path_, SystemError()});
    return false;
  }
  Close();
  SyncFolder(path_);
  return true;
}
