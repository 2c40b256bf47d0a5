// The last step of a loot row: only an exact -1 chance takes the zero-drop
// text, and anything that is not five plain numbers becomes a comment line.
#include <gtest/gtest.h>

#include "SqlScript.h"
#include "hiDropRow.h"
#include "hiReplace.h"

namespace {

struct Sink {
  std::vector<std::string> lines;
  void doAdd(TData& d, uint16_t) { lines.push_back(ValueToString(d)); }
};

class DropRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableDispatch();
    zero.SubStr = "-1";
    zero.DestStr = "0.001";
    row.onChance = Link<&THIReplace::doReplace>(&zero);
    row.onResult = Link<&Sink::doAdd>(&sink);
  }
  void TearDown() override { DisableDispatch(); }
  std::string Run(const std::string& text) {
    sink.lines.clear();
    FireString(Link<&THIDropRow::doRow>(&row), text);
    EXPECT_EQ(sink.lines.size(), 1u);
    return sink.lines.empty() ? std::string() : sink.lines.front();
  }
  THIReplace zero;
  THIDropRow row;
  Sink sink;
};

TEST_F(DropRowTest, RowsAsTheyArriveFromTheChain) {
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
      {"", "-- "},
      {"(1, 2,\r\n3, 4, 5),", "-- (1, 2,  3, 4, 5),"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.in), c.out) << c.in;
}

TEST_F(DropRowTest, ZeroDropTextIsCheckedToo) {
  zero.DestStr = "0,5";
  EXPECT_EQ(Run("(1, 2, -1, 1, 1),"), "-- (1, 2, 0,5, 1, 1),");
  zero.DestStr = "";
  EXPECT_EQ(Run("(1, 2, -1, 1, 1),"), "-- (1, 2, , 1, 1),");
  zero.DestStr = "7";
  EXPECT_EQ(Run("(1, 2, -1, 1, 1),"), "(1, 2, 7, 1, 1),");
}

TEST(SqlScript, LastValuesRowEndsTheStatement) {
  const struct {
    std::vector<std::string> lines;
    std::string script;
  } cases[] = {
      {{}, ""},
      {{"INSERT INTO droplist VALUES"}, "INSERT INTO droplist VALUES"},
      {{"INSERT INTO droplist VALUES", "(1, 2, 3, 4, 5),", "(6, 7, 8, 9, 10),"},
       "INSERT INTO droplist VALUES\r\n(1, 2, 3, 4, 5),\r\n(6, 7, 8, 9, 10);"},
      {{"VALUES", "(1, 2, 3, 4, 5),", "-- (x, 2, 3, 4, 5),", ""},
       "VALUES\r\n(1, 2, 3, 4, 5);\r\n-- (x, 2, 3, 4, 5),\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeScript(c.lines), c.script);
}

}  // namespace
