// The script for another table or without its CREATE TABLE, and the rows as
// CSV and JSON Lines with the comment lines kept apart.
#include <gtest/gtest.h>

#include "DataRecords.h"
#include "SqlScript.h"
#include "TestFiles.h"

namespace {

const std::string kHead(kInsertHead);
const std::string kTableHead = "INSERT INTO `loot_2` (mobId, itemId, chance, min, max) VALUES";

// Returns the pieces between separators, so empty text gives one empty line and text that ends in
// a separator gives an extra empty last line. The exact vectors expected below therefore also pin
// that the script has no line break after its last line. An empty separator would never advance
// and loop forever.
std::vector<std::string> SplitLines(const std::string& text, const std::string& end = "\r\n") {
  std::vector<std::string> lines;
  for (size_t at = 0;;) {
    const size_t stop = text.find(end, at);
    lines.push_back(text.substr(at, stop == std::string::npos ? std::string::npos : stop - at));
    if (stop == std::string::npos) return lines;
    at = stop + end.size();
  }
}

// The list as the program starts it: the header lines, then what came.
std::vector<std::string> ListOf(const std::vector<std::string>& after) {
  std::vector<std::string> lines = SplitLines(SqlHeader());
  lines.insert(lines.end(), after.begin(), after.end());
  return lines;
}

TEST(ScriptTable, NamesEveryStatementAndLeavesTheRestAlone) {
  const std::vector<std::string> list = ListOf({"(5, 1, 2, 3, 4),", "-- 6: HTTP 404", "(7, 1, 2, 3, 4),"});
  // The same list is written with and without a table name, so the two scripts can be compared
  // line by line.
  const std::vector<std::string> plain = SplitLines(WholeScript(list));
  const std::vector<std::string> named = SplitLines(WholeScript(list, {.Table = "loot_2"}));
  // This has to stop the test on failure, because the loop below indexes both vectors by the size
  // of one.
  ASSERT_EQ(named.size(), plain.size());
  EXPECT_EQ(named[0], "CREATE TABLE IF NOT EXISTS `loot_2` (");
  EXPECT_EQ(named[10], kTableHead);
  for (size_t i = 1; i < plain.size(); ++i)
    if (i != 10) {
      EXPECT_EQ(named[i], plain[i]) << "line " << i;
    }

  // Replace mode's DELETE, the INSERT of each NPC's names, and a head that a
  // long script begins anew all take the name.
  std::vector<std::string> rows = {"-- 5: Goblin", kHead, "(5, 1, 2, 3, 4), -- Sword"};
  // Each row is 24 characters plus CR LF, so 60000 of them come to about 1.56 million bytes,
  // enough to force a second INSERT.
  for (int i = 0; i < 60000; ++i) rows.push_back("(5, " + std::to_string(100000 + i) + ", 12.5, 1, 2),");
  const std::string script = WholeScript(ListOf(rows), {.Replace = true, .DeliveredIds = {"5"}, .Table = "loot_2"});
  EXPECT_NE(script.find("DELETE FROM `loot_2` WHERE mobId IN (5);"), std::string::npos);
  EXPECT_EQ(script.find("droplist"), std::string::npos) << "no statement is left on the old table";
  size_t heads = 0;
  // Compares whole lines, so a head inside a comment or with other text after it does not count.
  for (const std::string& line : SplitLines(script)) heads += line == kTableHead ? 1 : 0;
  EXPECT_GE(heads, 2u) << "the script is larger than one statement";
}

TEST(ScriptTable, NoCreateLeavesOutTheCreateStatementAndItsBlankLine) {
  const std::vector<std::string> list = ListOf({"(5, 1, 2, 3, 4),"});
  // The list's row ends in a comma, but as the last row of the script it must end in a semicolon
  // to close the statement.
  EXPECT_EQ(SplitLines(WholeScript(list, {.NoCreate = true})), (std::vector<std::string>{kHead, "(5, 1, 2, 3, 4);"}));
  // The DELETE has to come before the INSERT, or it would remove the rows just loaded.
  EXPECT_EQ(SplitLines(WholeScript(list, {.Replace = true, .DeliveredIds = {"5"}, .Table = "t", .NoCreate = true})),
            (std::vector<std::string>{"START TRANSACTION;", "DELETE FROM `t` WHERE mobId IN (5);",
                                      "INSERT INTO `t` (mobId, itemId, chance, min, max) VALUES", "(5, 1, 2, 3, 4);",
                                      "COMMIT;"}));
  // Nothing fetched: the script has no statement at all, only the head as a comment.
  EXPECT_EQ(SplitLines(WholeScript(ListOf({}), {.NoCreate = true})), std::vector<std::string>{"-- " + kHead});
}

TEST(ScriptTable, OnlyPlainIdentifiersAreNames) {
  // The name goes between backticks in the statements, so a backtick in it would end the quoting
  // and let the rest run as SQL. The cases also fix the length limit, 64 characters passing and 65
  // failing, and refuse a leading digit.
  const struct {
    std::string name;
    bool plain;
  } cases[] = {
      {"droplist", true},
      {"_x", true},
      {"Loot_2027", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"", false},
      {"2loot", false},
      {"loot-2", false},
      {"loot table", false},
      {"a`; DROP TABLE droplist; --", false},
      {"db.loot", false},
      {"таблица", false},
      {"loot\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainTableName(c.name), c.plain) << c.name;
}

struct TRecordsRun {
  std::string data, comments;
  size_t count = 0;
};

TRecordsRun Records(TDataFormat format, bool names, const std::vector<std::string>& lines) {
  TRecordsRun run;
  TDataRecords records(format, names);
  // Hands out views into the caller's strings, so the vector must stay alive and unchanged until
  // Write returns.
  const TLineSource source{lines.size(), [&lines](size_t i) { return std::string_view(lines[i]); }};
  EXPECT_TRUE(records.Write(
      source,
      [&](std::string_view piece) {
        // Pieces are joined, so the checks do not depend on how the output is cut up.
        run.data += piece;
        return true;
      },
      [&](std::string_view piece) {
        run.comments += piece;
        return true;
      }));
  run.count = records.Comments();
  return run;
}

TEST(DataRecords, RowsBecomeRecordsAndCommentLinesGoApart) {
  // The titles of 5 and 7, each followed by an INSERT line, show up in neither output, while "--
  // 6: HTTP 404" is kept as a comment. So is the row whose item is not a number.
  const std::vector<std::string> lines = ListOf(
      {"-- 5: Goblin, the \"Great\"", kHead, "(5, 110000001, 12.5, 1, 2), -- Sword, \"sharp\"",
       "(5, 007, 0.001, 00, -0012), -- Щит", "-- (5, 1, x'); DROP TABLE droplist; --, 1, 1),", "-- 6: HTTP 404",
       "-- 7: Orc", kHead, "(7, 1, 0.5, 1, 1); -- "});
  const TRecordsRun csv = Records(TDataFormat::Csv, true, lines);
  // CSV keeps digits as the list has them, such as 007 and -0012. A name with a comma or quotes is
  // quoted with its quotes doubled, and an empty name leaves a trailing comma.
  EXPECT_EQ(csv.data,
            "mobId,itemId,chance,min,max,name\r\n"
            "5,110000001,12.5,1,2,\"Sword, \"\"sharp\"\"\"\r\n"
            "5,007,0.001,00,-0012,Щит\r\n"
            "7,1,0.5,1,1,\r\n");
  EXPECT_EQ(csv.comments, "-- (5, 1, x'); DROP TABLE droplist; --, 1, 1),\n-- 6: HTTP 404\n");
  EXPECT_EQ(csv.count, 2u);
  const TRecordsRun json = Records(TDataFormat::Jsonl, true, lines);
  // JSON allows no leading zeros, so 007 becomes 7, 00 becomes 0 and -0012 becomes -12.
  EXPECT_EQ(json.data,
            "{\"mobId\":5,\"itemId\":110000001,\"chance\":12.5,\"min\":1,\"max\":2,\"name\":\"Sword, \\\"sharp\\\"\"}\n"
            "{\"mobId\":5,\"itemId\":7,\"chance\":0.001,\"min\":0,\"max\":-12,\"name\":\"Щит\"}\n"
            "{\"mobId\":7,\"itemId\":1,\"chance\":0.5,\"min\":1,\"max\":1,\"name\":\"\"}\n");
  EXPECT_EQ(json.comments, csv.comments);
  const TRecordsRun bare = Records(TDataFormat::Csv, false, ListOf({"(5, 1, 2, 3, 4),"}));
  EXPECT_EQ(bare.data, "mobId,itemId,chance,min,max\r\n5,1,2,3,4\r\n");
  // JSON Lines has no header line, so a list without rows gives empty text, where CSV has its
  // column line.
  EXPECT_EQ(Records(TDataFormat::Jsonl, false, ListOf({})).data, "");
}

TEST(DataRecords, NamesBecomeValidJsonText) {
  // Bytes that are not valid UTF-8 are read as Windows-1251: CC E5 F7 becomes "Меч". The control
  // character's literal is built in two parts because b is a hex digit and would otherwise join
  // the \x01 escape.
  const struct {
    const char* what;
    std::string bytes;
    std::string json;
  } cases[] = {
      {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
      {"UTF-8 as it is", "Меч", "Меч"},
      {"Windows-1251 bytes", "\xcc\xe5\xf7", "Меч"},
      {"a control character", std::string("a\x01") + "b", "a\\u0001b"},
  };
  // The result is only the escaped text; the surrounding quotes are not part of it.
  for (const auto& c : cases) EXPECT_EQ(TDataRecords::JsonText(c.bytes), c.json) << c.what;
}

}  // namespace
