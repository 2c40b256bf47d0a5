// The last step of a loot row: only an exact -1 chance takes the zero-drop
// text, and anything that is not five plain numbers becomes a comment line.
#include <gtest/gtest.h>

#include "SqlScript.h"
#include "TextRecorder.h"
#include "hiDropRow.h"
#include "hiReplace.h"

namespace {

// A fixture that wires a drop row to a replacer for its chance and to a recorder for its result,
// then compares the text that comes out with the text that went in. The links take the addresses
// of the fixture's own members, so a test can change the replacer between runs and the next row
// picks the change up. Dispatch must be enabled before a row is fired, and SetUp and TearDown
// bracket each test with that.
class DropRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableDispatch();
    // A plain substring replacement of this text would turn a chance of -12.5 into 0.0012.5; the
    // cases below pin that such a chance comes through untouched.
    zero.SubStr = "-1";
    zero.DestStr = "0.001";
    row.onChance = Link<&THIReplace::doReplace>(&zero);
    row.onResult = sink.Point();
  }
  void TearDown() override { DisableDispatch(); }
  // Reads the recorder as soon as FireString returns, so the row has to deliver its result within
  // that call. Clearing first lets one test run many rows and still demand exactly one result for
  // each.
  std::string Run(const std::string& text) {
    sink.texts.clear();
    FireString(Link<&THIDropRow::doRow>(&row), text);
    EXPECT_EQ(sink.texts.size(), 1u);
    // EXPECT_EQ does not leave the function, so a missing result must not reach front() on an
    // empty vector.
    return sink.texts.empty() ? std::string() : sink.texts.front();
  }
  THIReplace zero;
  THIDropRow row;
  TTextRecorder sink;
};

TEST_F(DropRowTest, RowsAsTheyArriveFromTheChain) {
  // A refused row comes back whole behind "-- ". In the last case the CR and the LF each become a
  // space, because a comment ends at the line break and "3, 4, 5)," would otherwise stand as
  // script text.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"(215644, 110000001, 12.5, 1, 2),", "(215644, 110000001, 12.5, 1, 2),"},
      {"(215644, 110000002, -1, 1, 1),", "(215644, 110000002, 0.001, 1, 1),"},
      // Only the chance field, and only an exact -1, is the zero-drop marker.
      {"(215644, -1275, 5, 1, 1),", "(215644, -1275, 5, 1, 1),"},
      {"(215644, 110000003, -12.5, 1, 1),", "(215644, 110000003, -12.5, 1, 1),"},
      {"(215644, -1, 3, -1, -1),", "(215644, -1, 3, -1, -1),"},
      // An empty id field is not a number.
      {"(, 110000001, 12.5, 1, 2),", "-- (, 110000001, 12.5, 1, 2),"},
      // Something smuggled into a field never becomes a VALUES row.
      {"(215644, 1); DROP TABLE droplist; --, 1, 1, 1),", "-- (215644, 1); DROP TABLE droplist; --, 1, 1, 1),"},
      {"(215644, \"abc\", 1, 1, 1),", "-- (215644, \"abc\", 1, 1, 1),"},
      {"(215644, 1, 2, 3),", "-- (215644, 1, 2, 3),"},
      {"(215644, 1, 2, 3, 4, 5),", "-- (215644, 1, 2, 3, 4, 5),"},
      {"(215644, 1, 2.5.1, 3, 4),", "-- (215644, 1, 2.5.1, 3, 4),"},
      {"(215644, 1, .5, 3, 4),", "-- (215644, 1, .5, 3, 4),"},
      {"(215644, 1, 5., 3, 4),", "-- (215644, 1, 5., 3, 4),"},
      {"(215644, 1, 3.4e38, 3, 4),", "-- (215644, 1, 3.4e38, 3, 4),"},
      {"", "-- "},
      {"(1, 2,\r\n3, 4, 5),", "-- (1, 2,  3, 4, 5),"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.in), c.out) << c.in;
}

// The ids and counts must fit int(11), the chance FLOAT; leading zeros and
// long fractions are fine, the server reads them.
TEST_F(DropRowTest, RowsThatDoNotFitTheTableAreComments) {
  // The largest chance accepted, on either side of zero. Adding .000 still fits but .0001 does
  // not, a difference that a double would round away, so the limit has to be compared digit by
  // digit.
  const std::string floatMax = "340282346600000000000000000000000000000";
  // Far too long for any built-in number type: accepted as a fraction, refused as a count or as
  // the whole part of a chance.
  const std::string many(5000, '9');
  const struct {
    std::string row;
    // Values just past the range are not the only risk: 4294967297 cut to 32 bits would be 1 and
    // look valid.
    bool fits;
  } cases[] = {
      {"(2147483647, -2147483648, 1, 2147483647, -2147483648),", true},
      {"(-0, 0, -0, 000, 0000000000000000002147483647),", true},
      {"(1, 1, " + floatMax + ", 1, 1),", true},
      {"(1, 1, -" + floatMax + ".000, 1, 1),", true},
      {"(1, 1, 0" + floatMax + ", 1, 1),", true},
      {"(1, 1, 0." + many + ", 1, 1),", true},
      {"(2147483648, 1, 1, 1, 1),", false},
      {"(1, -2147483649, 1, 1, 1),", false},
      {"(1, 1, 1, 4294967297, 1),", false},
      {"(1, 1, 1, 1, 10000000000),", false},
      {"(1, 1, 1, 1, -" + many + "),", false},
      {"(1, 1, " + floatMax + ".0001, 1, 1),", false},
      {"(1, 1, -340282346600000000000000000000000000001, 1, 1),", false},
      {"(1, 1, 1000000000000000000000000000000000000000, 1, 1),", false},
      {"(1, 1, " + many + ".5, 1, 1),", false},
  };
  for (const auto& c : cases) {
    const std::string out = Run(c.row);
    // The message is cut to 80 characters because some rows hold thousands of digits.
    EXPECT_EQ(out, c.fits ? c.row : "-- " + c.row) << c.row.substr(0, 80);
  }
}

// The number check runs on the text after replacement, so a bad replacement turns the row into a
// comment that shows the replaced text.
TEST_F(DropRowTest, ZeroDropTextIsCheckedToo) {
  // The comma splits the chance in two, giving the row six fields.
  zero.DestStr = "0,5";
  EXPECT_EQ(Run("(1, 2, -1, 1, 1),"), "-- (1, 2, 0,5, 1, 1),");
  zero.DestStr = "";
  EXPECT_EQ(Run("(1, 2, -1, 1, 1),"), "-- (1, 2, , 1, 1),");
  zero.DestStr = "7";
  EXPECT_EQ(Run("(1, 2, -1, 1, 1),"), "(1, 2, 7, 1, 1),");
}

// Only an end that could not run is mended; every other line stays as it is.
TEST(SqlScript, EndOfTheListIsMendedOnlyWhereItCannotRun) {
  const std::string head = "INSERT INTO droplist (mobId, itemId, chance, min, max) VALUES";
  const struct {
    const char* what;
    std::vector<std::string> lines;
    // The lines joined by CR LF, with none after the last. The final row's comma becomes a
    // semicolon even when comments or blank lines follow it; a head with no rows is commented out
    // instead, since VALUES with nothing after it is a syntax error.
    std::string script;
  } cases[] = {
      {"empty list", {}, ""},
      {"rows", {head, "(1, 2, 3, 4, 5),", "(6, 7, 8, 9, 10),"}, head + "\r\n(1, 2, 3, 4, 5),\r\n(6, 7, 8, 9, 10);"},
      {"comment lines between and after the rows",
       {head, "(1, 2, 3, 4, 5),", "-- 200102: нет ответа", "(6, 7, 8, 9, 10),", "-- (x, 2, 3, 4, 5),", "  # note", ""},
       head +
           "\r\n(1, 2, 3, 4, 5),\r\n-- 200102: нет ответа\r\n(6, 7, 8, 9, 10);\r\n-- (x, 2, 3, 4, 5),\r\n  # note\r\n"},
      {"header only", {"CREATE TABLE t (a int);", "", head}, "CREATE TABLE t (a int);\r\n\r\n-- " + head},
      {"head and only comment lines",
       {head, "-- (x, 1, 1, 1, 1),", "\t--\tnote", ""},
       "-- " + head + "\r\n-- (x, 1, 1, 1, 1),\r\n\t--\tnote\r\n"},
      {"a head in another spelling", {"insert into droplist values  "}, "-- insert into droplist values  "},
      {"the user's own end of the statement",
       {head, "(1, 2, 3, 4, 5),", "(6, 7, 8, 9, 10);", "-- (x, 1, 1, 1, 1),"},
       head + "\r\n(1, 2, 3, 4, 5),\r\n(6, 7, 8, 9, 10);\r\n-- (x, 1, 1, 1, 1),"},
      {"a last row without a comma",
       {head, "(1, 2, 3, 4, 5),", "(6, 7, 8, 9, 10)"},
       head + "\r\n(1, 2, 3, 4, 5),\r\n(6, 7, 8, 9, 10)"},
      {"something else after the rows",
       {head, "(1, 2, 3, 4, 5),", "/* end */"},
       head + "\r\n(1, 2, 3, 4, 5),\r\n/* end */"},
      {"a name that ends in values",
       {"SELECT * FROM t_values", "SELECT * FROM `x`values"},
       "SELECT * FROM t_values\r\nSELECT * FROM `x`values"},
      // "--" without a blank after it is no comment for the server.
      {"a row before --1", {"(1, 2, 3, 4, 5),", "--1"}, "(1, 2, 3, 4, 5),\r\n--1"},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeScript(c.lines), c.script) << c.what;
}

}  // namespace
