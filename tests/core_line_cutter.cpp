/*
 * Checks how TLineCutter cuts bytes into lines, both from a whole text and from a reader that
 * hands the bytes over in pieces. One table of cases feeds both ways, so Split and ReadLines are
 * held to the same results. A case added to the table is therefore also run with its line ends and
 * byte order marks split between reads. The last test covers what happens to an unfinished line
 * when reading fails.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LineCutter.h"
#include "pieces_reader.h"

namespace {

using Lines = std::vector<std::string>;

constexpr TLineRules kPlain{};
// Each of these three sets switches on a single flag, so a failing case points at one rule.
constexpr TLineRules kZero{.ZeroEnds = true, .CtrlZEnds = false, .TrimBlanks = false};
constexpr TLineRules kCtrlZ{.ZeroEnds = false, .CtrlZEnds = true, .TrimBlanks = false};
constexpr TLineRules kTrim{.ZeroEnds = false, .CtrlZEnds = false, .TrimBlanks = true};

// The length is passed because building a std::string from a plain literal would stop at the first
// zero byte. It counts every byte of the text: "ab\0cd\r\nef" is 9.
std::string Bytes(const char* s, size_t n) { return std::string(s, n); }

struct TCutCase {
  const char* what;
  TLineRules rules;
  std::string text;
  Lines lines;
};

// An end closes a line, so text after the last end counts only if it is not empty. With ZeroEnds
// the place of the zero matters: inside a line it drops the rest of that line, so "ab\0cd\r\nef"
// gives "ab" and "ef", but where a line would begin it ends the text. Ctrl-Z ends the text in
// either place. Some literals are split because a hex escape would swallow a following letter such
// as A, B or C.
const TCutCase kCutCases[] = {
    {"empty text", kPlain, "", {}},
    {"CR LF", kPlain, "A\r\nB", {"A", "B"}},
    {"final CR LF adds no line", kPlain, "A\r\n", {"A"}},
    {"a lone CR LF is one empty line", kPlain, "\r\n", {""}},
    {"second CR LF adds an empty line", kPlain, "A\r\n\r\n", {"A", ""}},
    {"lone CR", kPlain, "A\rB\r", {"A", "B"}},
    {"CR CR", kPlain, "A\r\rB", {"A", "", "B"}},
    {"lone LF", kPlain, "A\nB\n", {"A", "B"}},
    {"LF LF", kPlain, "A\n\nB", {"A", "", "B"}},
    {"LF CR is two ends", kPlain, "A\n\rB", {"A", "", "B"}},
    {"CR LF LF is two ends", kPlain, "A\r\n\nB", {"A", "", "B"}},
    {"mixed ends", kPlain, "A\r\nB\nC\rD", {"A", "B", "C", "D"}},
    {"a lone LF is one empty line", kPlain, "\n", {""}},
    {"byte order mark skipped",
     kPlain,
     "\xEF\xBB\xBF"
     "A\nB",
     {"A", "B"}},
    {"only a byte order mark", kPlain, "\xEF\xBB\xBF", {}},
    {"byte order mark then an end", kPlain, "\xEF\xBB\xBF\r\nA", {"", "A"}},
    {"a second byte order mark is text",
     kPlain,
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "A",
     {"\xEF\xBB\xBF"
      "A"}},
    {"byte order mark after the start is text",
     kPlain,
     "A\n\xEF\xBB\xBF"
     "B",
     {"A",
      "\xEF\xBB\xBF"
      "B"}},
    {"start of a byte order mark is text",
     kPlain,
     "\xEF\xBB"
     "A",
     {"\xEF\xBB"
      "A"}},
    {"start of a byte order mark alone", kPlain, "\xEF", {"\xEF"}},
    {"zero and Ctrl-Z are text by default",
     kPlain,
     Bytes("A\0B\x1a"
           "C",
           5),
     {Bytes("A\0B\x1a"
            "C",
            5)}},
    {"blanks are text by default", kPlain, " A\t\n", {" A\t"}},
    {"zero inside a line ends it", kZero, Bytes("ab\0cd\r\nef", 9), {"ab", "ef"}},
    {"zero inside a line, LF end", kZero, Bytes("ab\0cd\nef", 8), {"ab", "ef"}},
    {"zero where a line begins ends the text", kZero, Bytes("ab\r\n\0cd\r\nef", 11), {"ab"}},
    {"zero after a lone LF ends the text", kZero, Bytes("ab\n\0cd", 6), {"ab"}},
    {"leading zero", kZero, Bytes("\0ab", 3), {}},
    {"zero after a byte order mark", kZero, Bytes("\xEF\xBB\xBF\0ab", 6), {}},
    {"Ctrl-Z ends the text",
     kCtrlZ,
     "A\r\nB\x1a"
     "C\r\nD",
     {"A", "B"}},
    {"leading Ctrl-Z",
     kCtrlZ,
     "\x1a"
     "A",
     {}},
    {"Ctrl-Z after CR", kCtrlZ, "A\r\x1a\r\n", {"A"}},
    {"Ctrl-Z after the last end", kCtrlZ, "A\r\n\x1a", {"A"}},
    {"Ctrl-Z after a byte order mark",
     kCtrlZ,
     "\xEF\xBB\xBF\x1a"
     "A",
     {}},
    {"blanks and tabs around a line go", kTrim, " \tA B\t \r\n\tC\n", {"A B", "C"}},
    {"a line of blanks is an empty line", kTrim, "A\n \t\nB", {"A", "", "B"}},
    {"blanks after the last end add no line", kTrim, "A\n \t ", {"A"}},
    {"other white space stays", kTrim, "\vA\f", {"\vA\f"}},
};

TEST(LineCutter, CutsTextsIntoLines) {
  for (const TCutCase& c : kCutCases) EXPECT_EQ(TLineCutter::Split(c.text, c.rules), c.lines) << c.what;
}

// Reading gives the same lines whatever the pieces the bytes arrive in: line
// ends, a byte order mark and a zero run split over two pieces.
TEST(LineCutter, ReadingCutsTheSameLinesInAnyPieces) {
  std::vector<TCutCase> cases(std::begin(kCutCases), std::end(kCutCases));
  // One byte short of the buffer, so with full-size pieces the CR is the last byte of the first
  // read and the LF the first byte of the second. They must still count as one end.
  const std::string longLine(TLineCutter::ReadBufferSize - 1, 'a');
  cases.push_back({"CR LF across the read buffer", kPlain, longLine + "\r\nb", {longLine, "b"}});
  // The line itself is one byte longer than the buffer, so it has to be put together from more
  // than one read.
  cases.push_back(
      {"BOM and line longer than the buffer", kPlain, "\xEF\xBB\xBF" + longLine + "bc\n", {longLine + "bc"}});
  for (const TCutCase& c : cases) {
    // Pieces of 1 split every CR LF and byte order mark, pieces of 2 cut a leading mark after its
    // second byte, and pieces of 3 deliver it whole.
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, TLineCutter::ReadBufferSize}) {
      Lines got;
      TPieces read{c.text, piece};
      EXPECT_TRUE(TLineCutter::ReadLines(read, c.rules, [&](std::string&& l) { got.push_back(l); }));
      EXPECT_EQ(got, c.lines) << c.what << ", in pieces of " << piece;
    }
  }
}

TEST(LineCutter, AReadErrorStopsAfterTheWholeLinesReadSoFar) {
  Lines got;
  // The pieces are "A\r\n" and "B\nC". "C" has arrived but has no end, so after the error it is
  // held back; at a normal end of text it would have been a line.
  TPieces read{"A\r\nB\nC", 3, 0, true};
  EXPECT_FALSE(TLineCutter::ReadLines(read, kPlain, [&](std::string&& l) { got.push_back(l); }));
  EXPECT_EQ(got, (Lines{"A", "B"}));
}

}  // namespace
