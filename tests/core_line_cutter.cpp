#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineCutter.h"
#include "pieces_reader.h"

namespace {

using Lines = std::vector<std::string>;

constexpr TLineRules Plain{};
constexpr TLineRules Zero{.ZeroEnds = true, .CtrlZEnds = false, .TrimBlanks = false};
constexpr TLineRules CtrlZ{.ZeroEnds = false, .CtrlZEnds = true, .TrimBlanks = false};
constexpr TLineRules Trim{.ZeroEnds = false, .CtrlZEnds = false, .TrimBlanks = true};

std::string Bytes(const char* s, size_t n) { return std::string(s, n); }

struct TCutCase {
  const char* what;
  TLineRules rules;
  std::string text;
  Lines lines;
};

const TCutCase CutCases[] = {
    {"empty text", Plain, "", {}},
    {"CR LF", Plain, "A\r\nB", {"A", "B"}},
    {"final CR LF adds no line", Plain, "A\r\n", {"A"}},
    {"a lone CR LF is one empty line", Plain, "\r\n", {""}},
    {"second CR LF adds an empty line", Plain, "A\r\n\r\n", {"A", ""}},
    {"lone CR", Plain, "A\rB\r", {"A", "B"}},
    {"CR CR", Plain, "A\r\rB", {"A", "", "B"}},
    {"lone LF", Plain, "A\nB\n", {"A", "B"}},
    {"LF LF", Plain, "A\n\nB", {"A", "", "B"}},
    {"LF CR is two ends", Plain, "A\n\rB", {"A", "", "B"}},
    {"CR LF LF is two ends", Plain, "A\r\n\nB", {"A", "", "B"}},
    {"mixed ends", Plain, "A\r\nB\nC\rD", {"A", "B", "C", "D"}},
    {"a lone LF is one empty line", Plain, "\n", {""}},
    {"byte order mark skipped", Plain, "\xEF\xBB\xBF" "A\nB", {"A", "B"}},
    {"only a byte order mark", Plain, "\xEF\xBB\xBF", {}},
    {"byte order mark then an end", Plain, "\xEF\xBB\xBF\r\nA", {"", "A"}},
    {"a second byte order mark is text", Plain, "\xEF\xBB\xBF\xEF\xBB\xBF" "A", {"\xEF\xBB\xBF" "A"}},
    {"byte order mark after the start is text", Plain, "A\n\xEF\xBB\xBF" "B", {"A", "\xEF\xBB\xBF" "B"}},
    {"start of a byte order mark is text", Plain, "\xEF\xBB" "A", {"\xEF\xBB" "A"}},
    {"start of a byte order mark alone", Plain, "\xEF", {"\xEF"}},
    {"zero and Ctrl-Z are text by default", Plain, Bytes("A\0B\x1a" "C", 5), {Bytes("A\0B\x1a" "C", 5)}},
    {"blanks are text by default", Plain, " A\t\n", {" A\t"}},
    {"zero inside a line ends it", Zero, Bytes("ab\0cd\r\nef", 9), {"ab", "ef"}},
    {"zero inside a line, LF end", Zero, Bytes("ab\0cd\nef", 8), {"ab", "ef"}},
    {"zero where a line begins ends the text", Zero, Bytes("ab\r\n\0cd\r\nef", 11), {"ab"}},
    {"zero after a lone LF ends the text", Zero, Bytes("ab\n\0cd", 6), {"ab"}},
    {"leading zero", Zero, Bytes("\0ab", 3), {}},
    {"zero after a byte order mark", Zero, Bytes("\xEF\xBB\xBF\0ab", 6), {}},
    {"Ctrl-Z ends the text", CtrlZ, "A\r\nB\x1a" "C\r\nD", {"A", "B"}},
    {"leading Ctrl-Z", CtrlZ, "\x1a" "A", {}},
    {"Ctrl-Z after CR", CtrlZ, "A\r\x1a\r\n", {"A"}},
    {"Ctrl-Z after the last end", CtrlZ, "A\r\n\x1a", {"A"}},
    {"Ctrl-Z after a byte order mark", CtrlZ, "\xEF\xBB\xBF\x1a" "A", {}},
    {"blanks and tabs around a line go", Trim, " \tA B\t \r\n\tC\n", {"A B", "C"}},
    {"a line of blanks is an empty line", Trim, "A\n \t\nB", {"A", "", "B"}},
    {"blanks after the last end add no line", Trim, "A\n \t ", {"A"}},
    {"other white space stays", Trim, "\vA\f", {"\vA\f"}},
};

TEST(LineCutter, CutsTextsIntoLines) {
  for (const TCutCase& c : CutCases)
    EXPECT_EQ(TLineCutter::Split(c.text, c.rules), c.lines) << c.what;
}

// Reading gives the same lines whatever the pieces the bytes arrive in: line
// ends, a byte order mark and a zero run split over two pieces.
TEST(LineCutter, ReadingCutsTheSameLinesInAnyPieces) {
  std::vector<TCutCase> cases(std::begin(CutCases), std::end(CutCases));
  const std::string longLine(TLineCutter::ReadBufferSize - 1, 'a');
  cases.push_back({"CR LF across the read buffer", Plain, longLine + "\r\nb", {longLine, "b"}});
  cases.push_back({"BOM and line longer than the buffer", Plain, "\xEF\xBB\xBF" + longLine + "bc\n",
                   {longLine + "bc"}});
  for (const TCutCase& c : cases) {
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
  TPieces read{"A\r\nB\nC", 3, 0, true};
  EXPECT_FALSE(TLineCutter::ReadLines(read, Plain, [&](std::string&& l) { got.push_back(l); }));
  EXPECT_EQ(got, (Lines{"A", "B"}));
}

}  // namespace
