// LineCutter: cuts text that may arrive in pieces into lines, the way list
// files are written on Linux and on Windows.
//
// A line ends at CR LF, at a lone CR or at a lone LF. A UTF-8 byte order mark
// at the very start of the text is skipped. The text after the last line end
// is one more line only when it is not empty, so a final line end adds no
// empty line while a second one does ("a" CR CR gives "a" and "").
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TFileStream;

// What else, besides the line ends, a reader of the text honours.
struct TLineRules {
  // A zero byte inside a line ends that line's text and the bytes after it up
  // to the line end are dropped; a zero byte where a line would begin ends
  // the text.
  bool ZeroEnds = false;
  // A byte 26 (Ctrl-Z) ends the text.
  bool CtrlZEnds = false;
  // Blanks and tabs around each line are dropped (before the last line's
  // "not empty" test).
  bool TrimBlanks = false;
};

class TLineCutter {
 public:
  using TLineFn = std::function<void(std::string&& line)>;
  // read(buf, n) gives the count read, 0 at the end, or -1 on an error.
  using TReadFn = std::function<ptrdiff_t(char* buf, size_t n)>;
  static constexpr size_t ReadBufferSize = 64 * 1024;

  TLineCutter(TLineRules rules, TLineFn line);

  // Takes the next piece; false once the text has ended (later pieces are
  // then ignored).
  bool Feed(std::string_view piece);
  // Hands on the text after the last line end, when there is any.
  void Finish();

  // The lines of a whole text.
  static std::vector<std::string> Split(std::string_view text, TLineRules rules = {});
  // Reads through a 64 KiB buffer until the end of the input or of the text
  // and hands on each line. False when a read failed; the lines before the
  // failure have been handed on, the unfinished one has not.
  static bool ReadLines(const TReadFn& read, TLineRules rules, const TLineFn& line);
  // A read function over an open file: a failed read gives -1.
  static TReadFn FileReader(TFileStream& file);

 private:
  void Emit();
  bool Byte(char c);

  TLineRules rules_;
  TLineFn line_;
  std::string current_;
  size_t bomSeen_ = 0;     // bytes of a byte order mark matched at the start
  bool started_ = false;   // past the place where a byte order mark can be
  bool afterCR_ = false;   // the last byte was a CR: an LF now is part of that end
  bool lineStart_ = true;  // nothing of the current line seen yet
  bool dropping_ = false;  // a zero byte ended the line's text
  bool ended_ = false;
};
