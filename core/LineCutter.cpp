/*
 * Cuts text that arrives in pieces into lines and hands each to a callback. Feed skips a leading
 * byte order mark, then appends plain runs in bulk and leaves the bytes with a meaning to Byte,
 * which calls Emit at a line end. The state lives in members, so a CR LF pair or a mark may be
 * split between pieces. Finish must follow the last Feed, or an unterminated last line is lost.
 */
#include "LineCutter.h"

#include <memory>

#include "Share.h"
#include "Stream.h"

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kCtrlZ = 26;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

TLineCutter::TLineCutter(TLineRules rules, TLineFn line) : rules_(rules), line_(std::move(line)) {}

void TLineCutter::Emit() {
  if (rules_.TrimBlanks) current_ = std::string(TrimBlanksAndTabs(current_));
  line_(std::move(current_));
  current_.clear();
  lineStart_ = true;
  dropping_ = false;
}

// Takes one byte that is no part of a byte order mark; false once the text ended.
bool TLineCutter::Byte(char c) {
  if (afterCR_) {
    afterCR_ = false;
    if (c == kLF) return true;
  }
  if (c == kCR || c == kLF) {
    Emit();
    afterCR_ = c == kCR;
  } else if (c == '\0' && rules_.ZeroEnds) {
    // With "ab", zero, "cd", LF the line is "ab"; a zero straight after that LF ends the text.
    if (lineStart_) ended_ = true;
    dropping_ = true;
  } else if (c == kCtrlZ && rules_.CtrlZEnds) {
    ended_ = true;
  } else if (!dropping_) {
    current_ += c;
    lineStart_ = false;
  }
  return !ended_;
}

bool TLineCutter::Feed(std::string_view piece) {
  size_t i = 0;
  // The byte order mark may arrive split over pieces; a start that turns out
  // not to be one is text.
  while (!started_ && i < piece.size()) {
    if (piece[i] == kBom[bomSeen_]) {
      ++i;
      if (++bomSeen_ == kBom.size()) started_ = true;
      continue;
    }
    started_ = true;
    // The mark failed to match, so its bytes held back so far go in as text; piece[i] itself is
    // left for the loop below.
    for (size_t k = 0; k < bomSeen_; ++k) Byte(kBom[k]);
  }
  std::string stops = "\r\n";
  if (rules_.ZeroEnds) stops += '\0';
  if (rules_.CtrlZEnds) stops += kCtrlZ;
  while (i < piece.size() && !ended_) {
    // After a CR the next byte must pass through Byte to clear afterCR_: in "a" CR "b" LF a bulk
    // append of "b" would leave it set, and the LF would be swallowed.
    if (afterCR_ || dropping_) {
      if (!Byte(piece[i++])) break;
      continue;
    }
    // Plain bytes up to the next one that matters go in at once.
    const size_t stop = piece.find_first_of(stops, i);
    const size_t end = stop == std::string_view::npos ? piece.size() : stop;
    if (end > i) {
      current_.append(piece.substr(i, end - i));
      lineStart_ = false;
      i = end;
    }
    if (i < piece.size()) Byte(piece[i++]);
  }
  return !ended_;
}

void TLineCutter::Finish() {
  if (!started_) {
    started_ = true;
    for (size_t k = 0; k < bomSeen_; ++k) Byte(kBom[k]);
  }
  if (rules_.TrimBlanks) current_ = std::string(TrimBlanksAndTabs(current_));
  if (!current_.empty()) Emit();
  current_.clear();
}

std::vector<std::string> TLineCutter::Split(std::string_view text, TLineRules rules) {
  std::vector<std::string> lines;
  TLineCutter cutter(rules, [&lines](std::string&& line) { lines.push_back(std::move(line)); });
  cutter.Feed(text);
  cutter.Finish();
  return lines;
}

bool TLineCutter::ReadLines(const TReadFn& read, TLineRules rules, const TLineFn& line) {
  const auto buffer = std::make_unique<char[]>(ReadBufferSize);
  TLineCutter cutter(rules, line);
  for (;;) {
    const ptrdiff_t n = read(buffer.get(), ReadBufferSize);
    if (n < 0) return false;
    // Feed copies what it keeps, so the buffer can be refilled.
    if (n == 0 || !cutter.Feed(std::string_view(buffer.get(), static_cast<size_t>(n)))) break;
  }
  cutter.Finish();
  return true;
}

TLineCutter::TReadFn TLineCutter::FileReader(TFileStream& file) {
  // The file is held by reference and must outlive the returned function.
  return [&file](char* buf, size_t n) -> ptrdiff_t {
    const size_t got = file.Read(buf, n);
    if (got == 0 && file.Failed()) return -1;
    return static_cast<ptrdiff_t>(got);
  };
}
