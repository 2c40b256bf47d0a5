// The saved SQL script loads into a real MariaDB server (strict mode, as
// shipped), and the table then holds exactly the list's VALUES rows.
#include <charconv>

#include "SqlScript.h"
#include "app_support.h"
#include "mariadb_server.h"

namespace {

const std::string kBase = "http://127.0.0.1:9/npc/";

// One row of the droplist table, each field as text.
struct TRow {
  std::string mob, item, chance, min, max;
};

// An integer as the server prints it: no leading zeros, no "-0".
std::string Canonical(std::string_view n) {
  const bool negative = !n.empty() && n.front() == '-';
  if (negative) n.remove_prefix(1);
  const size_t first = n.find_first_not_of('0');
  if (first == std::string_view::npos) return "0";
  return (negative ? "-" : "") + std::string(n.substr(first));
}

float AsFloat(const std::string& s) {
  double d = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  EXPECT_TRUE(ec == std::errc() && end == s.data() + s.size()) << "not a number: " << s.substr(0, 80);
  return static_cast<float>(d);
}

std::vector<std::string> Split(std::string_view s, std::string_view separator) {
  std::vector<std::string> parts;
  for (size_t at = 0;;) {
    const size_t next = s.find(separator, at);
    parts.emplace_back(s.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    if (next == std::string_view::npos) return parts;
    at = next + separator.size();
  }
}

// The lines of a script, CR LF between them.
std::vector<std::string> SplitLinesOf(const std::string& script) { return Split(script, "\r\n"); }

// The rows the list shows as VALUES rows: "(a, b, c, d, e)," or, as a user's
// own line may end, "(a, b, c, d, e);".
std::vector<TRow> ListedRows(const std::vector<std::string>& lines) {
  std::vector<TRow> rows;
  for (const std::string& line : lines) {
    if (line.size() < 3 || line.front() != '(' ||
        (line.substr(line.size() - 2) != ")," && line.substr(line.size() - 2) != ");"))
      continue;
    const std::vector<std::string> f = Split(std::string_view(line).substr(1, line.size() - 3), ", ");
    if (f.size() == 5) rows.push_back({Canonical(f[0]), Canonical(f[1]), f[2], Canonical(f[3]), Canonical(f[4])});
  }
  return rows;
}

// The table as the server gives it back, in insertion order.
std::vector<TRow> TableRows(const std::string& tsv) {
  std::vector<TRow> rows;
  for (const std::string& line : Split(tsv, "\n")) {
    if (line.empty()) continue;
    const std::vector<std::string> f = Split(line, "\t");
    EXPECT_EQ(f.size(), 5u) << line;
    if (f.size() == 5) rows.push_back({f[0], f[1], f[2], f[3], f[4]});
  }
  return rows;
}

// Ids and counts compare exactly; the chance as the FLOAT it is stored as.
void ExpectSameRows(const std::vector<TRow>& actual, const std::vector<TRow>& expected, const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(std::string(what) + ", row " + std::to_string(i));
    EXPECT_EQ(actual[i].mob, expected[i].mob);
    EXPECT_EQ(actual[i].item, expected[i].item);
    EXPECT_EQ(AsFloat(actual[i].chance), AsFloat(expected[i].chance)) << expected[i].chance.substr(0, 80);
    EXPECT_EQ(actual[i].min, expected[i].min);
    EXPECT_EQ(actual[i].max, expected[i].max);
  }
}

// The sample page's loot items, read straight from the page: the rows it must give.
std::vector<TRow> SamplePageRows(const std::string& page, const std::string& npc) {
  const std::string section = page.substr(page.find("\"id\":\"loot\""));
  std::vector<TRow> rows;
  const std::string start = "{\"id\":";
  for (size_t at = section.find(start); at != std::string::npos && at < section.find("],\"cols\":[");
       at = section.find(start, at + 1)) {
    const std::string item = section.substr(at + 1, section.find(",\"n\":", at) - at - 1);
    std::vector<std::string> value;
    for (const std::string& member : Split(item, ",")) value.push_back(member.substr(member.find(':') + 1));
    if (value.size() != 4) {
      ADD_FAILURE() << "unexpected item in the sample page: " << item;
      continue;
    }
    rows.push_back({npc, value[0], value[1] == "-1" ? "0.001" : value[1], value[2], value[3]});
  }
  return rows;
}

void Page(TClassMainForm_1FEF530& s, const std::string& npc, const std::vector<std::string>& items) {
  s.IdEdit->Edit()->setText(QString::fromStdString(npc));
  DeliverPage(s, LootSection(items));
}

// A comment line added the way the schema adds any line.
void AddLine(TClassMainForm_1FEF530& s, const std::string& line) {
  FireString(Link<&THIWinList::doAdd>(s.DropList.get()), line);
}

// Clicks "Загрузить дроп" with this drop file in the current folder.
void LoadDropFile(TClassMainForm_1FEF530& s, const std::string& text) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile f(dir.filePath("lootatlasdrop.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text.data(), static_cast<qint64>(text.size()));
  f.close();
  const QString old = QDir::currentPath();
  QDir::setCurrent(dir.path());
  QTest::mouseClick(s.LoadDropButton->Button(), Qt::LeftButton);
  QDir::setCurrent(old);
}

// The header's CREATE TABLE statement and the blank line after it, CR LF ended.
std::string CreateTable(const TClassMainForm_1FEF530& s) {
  const std::vector<std::string> lines = ListLines(s);
  std::string text;
  for (size_t i = 0; i < 10 && i < lines.size(); ++i) text += lines[i] + "\r\n";
  return text;
}

// The header's INSERT line, its last.
std::string InsertLine() {
  const std::string header = SqlHeader();
  return header.substr(header.find_last_of('\n') + 1);
}

const std::string kInsert = InsertLine();

struct TCase {
  const char* what;
  std::function<void(TClassMainForm_1FEF530&)> fill;
  std::vector<TRow> rows;  // what the table must hold, in order
};

class SqlLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (db.Missing()) GTEST_SKIP() << db.Problem();
    ASSERT_TRUE(db.Running()) << db.Problem();
  }

  // Builds the list, saves it as the menu's "Сохранить как…" does, loads the
  // file into a fresh database and reads the table back.
  void Check(const TCase& c) {
    SCOPED_TRACE(c.what);
    auto schema = MakeSchema(kBase);
    c.fill(*schema);
    const std::vector<std::string> lines = ListLines(*schema);

    QTemporaryDir dir;
    const QString path = dir.filePath("drops.sql");
    QString error;
    ASSERT_TRUE(schema->DropListMenu()->SaveTo(path, error)) << error.toStdString();
    const std::string script = ReadFile(path.toStdString());
    DisableDispatch();
    schema.reset();

    const std::vector<TRow> table = Load(script);
    ExpectSameRows(table, c.rows, "table against the expected rows");
    ExpectSameRows(table, ListedRows(lines), "table against the list's VALUES rows");
  }

  // A fresh database.
  std::string NewDatabase() {
    const std::string database = "case" + std::to_string(++cases_);
    EXPECT_EQ(db.Run("", "DROP DATABASE IF EXISTS " + database + "; CREATE DATABASE " + database).exitCode, 0);
    return database;
  }

  // Loads the script into the database and reads the table back, ordered
  // by insertion or, with sorted, by its values.
  std::vector<TRow> LoadInto(const std::string& database, const std::string& script, bool sorted = false,
                             const QStringList& extra = {}) {
    const TClientRun load = db.Run(database, script, extra);
    EXPECT_EQ(load.exitCode, 0) << load.err << "\nscript:\n" << script.substr(0, 4000);
    const TClientRun read = db.Run(database, std::string("SELECT mobId, itemId, CAST(chance AS DOUBLE), min, max "
                                                         "FROM droplist ORDER BY ") +
                                                 (sorted ? "mobId, itemId, chance, min, max" : "Id"));
    EXPECT_EQ(read.exitCode, 0) << read.err;
    return TableRows(read.out);
  }
  std::vector<TRow> Load(const std::string& script) { return LoadInto(NewDatabase(), script); }

  TMariaDbServer& db = TMariaDbServer::Shared();
  int cases_ = 0;
};

TEST_F(SqlLoadTest, ServerRunsInStrictMode) {
  // Without it an out-of-range value would be cut to fit and the load would
  // still succeed, so the cases below would prove less.
  const TClientRun mode = db.Run("", "SELECT @@GLOBAL.sql_mode");
  ASSERT_EQ(mode.exitCode, 0) << mode.err;
  EXPECT_NE(mode.out.find("STRICT_TRANS_TABLES"), std::string::npos) << mode.out;
}

TEST_F(SqlLoadTest, EveryStateOfTheListLoads) {
  const std::string sample = ReadFile(DM_TEST_DATA "/npc-215644.html");
  ASSERT_FALSE(sample.empty());
  const std::string many(5000, '7');
  const std::string fraction = "0." + std::string(4998, '3');
  const std::string zeros(40, '0');
  const std::string floatMax = "340282346600000000000000000000000000000";

  const TCase cases[] = {
      {"one page",
       [&](auto& s) {
         s.IdEdit->Edit()->setText("215644");
         DeliverPage(s, sample);
       },
       SamplePageRows(sample, "215644")},
      {"numbers at the edges of every column",
       [&](auto& s) {
         Page(s, "2147483647",
              {"-2147483648|" + floatMax + "|-2147483648|2147483647", "2147483647|-" + floatMax + ".000|0|-0",
               zeros + "2147483647|340000000000000000000000000000000000000|" + zeros + "1|-" + zeros + "2147483648",
               "1|" + fraction + "|1|1", "1|0.000000000000000000000000000000000000000000000001|1|1",
               // None of these fits: each becomes a comment line.
               "2147483648|1|1|1", "-2147483649|1|1|1", "1|1|2147483648|1", "1|1|1|-2147483649", "1|1|4294967297|1",
               many + "|1|1|1", "1|1|1|-" + many, "1|1000000000000000000000000000000000000000|1|1",
               "1|-" + floatMax + ".0000001|1|1", "1|340282346600000000000000000000000000001|1|1",
               "1|" + many + ".5|1|1", "1|3.4e38|1|1"});
         Page(s, "-2147483648", {"5|1|1|1"});
         Page(s, "2147483648", {"6|1|1|1"});
         Page(s, "-2147483649", {"7|1|1|1"});
       },
       {{"2147483647", "-2147483648", floatMax, "-2147483648", "2147483647"},
        {"2147483647", "2147483647", "-" + floatMax, "0", "0"},
        {"2147483647", "2147483647", "3.4e38", "1", "-2147483648"},
        {"2147483647", "1", fraction, "1", "1"},
        {"2147483647", "1", "1e-48", "1", "1"},
        {"-2147483648", "5", "1", "1", "1"}}},
      {"header only", [](auto&) {}, {}},
      {"header and only comment lines",
       [](auto& s) {
         Page(s, "9", {"x|1|1|1", "1|1|1|4294967297"});
         AddLine(s, "-- 200102: нет ответа");
       },
       {}},
      {"comment lines between rows and after the last",
       [](auto& s) {
         Page(s, "9", {"1|2|3|4", "1|2|3|99999999999", "5|6.25|7|8"});
         AddLine(s, "-- 200102: нет ответа");
         Page(s, "10", {"9|10|11|12", "\"x\"|1|1|1"});
       },
       {{"9", "1", "2", "3", "4"}, {"9", "5", "6.25", "7", "8"}, {"10", "9", "10", "11", "12"}}},
      {"an injection attempt in every field",
       [](auto& s) {
         Page(s, "1); DROP TABLE droplist; --", {"1|1|1|1"});
         Page(s, "1', 1, 1, 1, 1); DROP TABLE droplist; #", {"1|1|1|1"});
         Page(s, "7",
              {"1, 1, 1, 1), (666|1|1|1", "1|1), (666, 666, 666, 666, 666); DROP TABLE droplist; -- |1|1",
               "1|1|'1'; DELETE FROM droplist; /*|1", "1|1|1|1\r\n); DROP TABLE droplist; -- ",
               "\"\\'); DROP TABLE droplist; --\"|1|1|1", "1|1|1|1 OR 1=1", "0x7FFFFFFF|1|1|1",
               "1|1|1|1;\nDROP DATABASE mysql;\n", "8|9|1|1"});
         s.ZeroEdit->Edit()->setText("0, 1, 1); DROP TABLE droplist; --");
         Page(s, "7", {"2|-1|1|1"});
       },
       {{"7", "8", "9", "1", "1"}}},
      {"a drop file written by the user, in the list's own form",
       [](auto& s) {
         LoadDropFile(s, CreateTable(s) + kInsert + "\r\n(1, 2, 3, 4, 5),\r\n-- my note\r\n(6, 7, 8.5, 9, 10),\r\n");
       },
       {{"1", "2", "3", "4", "5"}, {"6", "7", "8.5", "9", "10"}}},
      {"a drop file that ends its statement itself, then a comment",
       [](auto& s) {
         LoadDropFile(
             s, CreateTable(s) + kInsert + "\r\n(1, 2, 3, 4, 5),\r\n(6, 7, 8, 9, 10);\r\n-- (x, 1, 1, 1, 1),\r\n");
       },
       {{"1", "2", "3", "4", "5"}, {"6", "7", "8", "9", "10"}}},
      {"a drop file with the header only", [](auto& s) { LoadDropFile(s, CreateTable(s) + kInsert + "\r\n"); }, {}},
      {"a drop file that ends its statement itself, then fetched rows",
       [](auto& s) {
         LoadDropFile(s, CreateTable(s) + kInsert + "\r\n(1, 2, 3, 4, 5),\r\n(6, 7, 8, 9, 10);\r\n");
         Page(s, "3", {"4|5|6|7", "8|9|1|2"});
       },
       {{"1", "2", "3", "4", "5"}, {"6", "7", "8", "9", "10"}, {"3", "4", "5", "6", "7"}, {"3", "8", "9", "1", "2"}}},
      {"a page after a drop file",
       [](auto& s) {
         LoadDropFile(s, CreateTable(s) + kInsert + "\r\n(1, 2, 3, 4, 5),\r\n");
         Page(s, "3", {"4|5|6|7", "x|1|1|1"});
       },
       {{"1", "2", "3", "4", "5"}, {"3", "4", "5", "6", "7"}}},
  };
  for (const TCase& c : cases) Check(c);
}

// The lines of a list built by pages, as the script of it with these options.
std::string ScriptOf(const std::function<void(TClassMainForm_1FEF530&)>& fill, const TScriptOptions& options) {
  auto schema = MakeSchema(kBase);
  fill(*schema);
  const std::string script = WholeScript(schema->ScriptLines(), options);
  DisableDispatch();
  return script;
}

TEST_F(SqlLoadTest, ReplaceScriptReplacesOnlyTheNpcsItBrings) {
  const std::string database = NewDatabase();
  const std::string first = ScriptOf(
      [](auto& s) {
        Page(s, "1", {"10|5|1|1", "11|5|1|2", "12|5|1|3"});
        Page(s, "2", {"20|5|1|1", "21|5|1|1"});
        Page(s, "3", {"30|5|1|1"});
        Page(s, "4", {"40|5|1|1"});
      },
      {.Replace = true, .DeliveredIds = {"1", "2", "3", "4"}});
  LoadInto(database, first);

  // A refreshed walk: NPC 1 with a changed, a removed and an added item; the
  // page of NPC 2 failed after one row; NPC 3 has no loot now; NPC 5 is new;
  // NPC 4 is not in this walk.
  const std::string refreshed = ScriptOf(
      [](auto& s) {
        Page(s, "1", {"10|7.5|1|1", "12|5|1|3", "13|1|2|2"});
        Page(s, "2", {"21|99|9|9"});
        AddLine(s, "-- 2: страница пришла не целиком");
        Page(s, "3", {});
        Page(s, "5", {"50|5|1|1"});
      },
      {.Replace = true, .DeliveredIds = {"1", "3", "5"}});
  const std::vector<TRow> expected = {
      {"1", "10", "7.5", "1", "1"}, {"1", "12", "5", "1", "3"}, {"1", "13", "1", "2", "2"}, {"2", "20", "5", "1", "1"},
      {"2", "21", "5", "1", "1"},   {"4", "40", "5", "1", "1"}, {"5", "50", "5", "1", "1"}};
  ExpectSameRows(LoadInto(database, refreshed, true), expected, "after the refreshed script");
  ExpectSameRows(LoadInto(database, refreshed, true), expected, "after loading it a second time");
  // The first script again brings NPCs 1 to 4 back as they were; NPC 5 stays.
  std::vector<TRow> again = LoadInto(NewDatabase(), first, true);
  again.push_back({"5", "50", "5", "1", "1"});
  ExpectSameRows(LoadInto(database, first, true), again, "the first script again");

  // Without replace mode the same load doubles every row: what the mode is for.
  const std::string plain = ScriptOf([](auto& s) { Page(s, "1", {"10|5|1|1"}); }, {});
  const std::string db2 = NewDatabase();
  LoadInto(db2, plain);
  EXPECT_EQ(LoadInto(db2, plain).size(), 2u);
}

// The server takes no statement above its max_allowed_packet; set a little
// above the script's bound, every script still loads whole.
TEST_F(SqlLoadTest, LargeListsLoadWithinAOneMebibytePacket) {
  ASSERT_EQ(db.Run("", "SET GLOBAL max_allowed_packet = " + std::to_string(kMaxStatementBytes + 16 * 1024)).exitCode,
            0);
  struct TRestore {
    TMariaDbServer& db;
    ~TRestore() { db.Run("", "SET GLOBAL max_allowed_packet = 16777216"); }
  } restore{db};

  const auto fill = [](int rows) {
    return [rows](TClassMainForm_1FEF530& s) {
      for (int i = 0; i < rows; ++i)
        AddLine(s, "(" + std::to_string(200000 + i / 50) + ", " + std::to_string(110000000 + i) + ", 12.5, 1, 2),");
    };
  };
  for (const int rows : {30000, 120000}) {  // one statement just under the bound; several
    SCOPED_TRACE(rows);
    auto schema = MakeSchema(kBase);
    fill(rows)(*schema);
    const std::vector<std::string> lines = ListLines(*schema);
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(schema->DropListMenu()->SaveTo(dir.filePath("drops.sql"), error)) << error.toStdString();
    const std::string script = ReadFile(dir.filePath("drops.sql").toStdString());
    DisableDispatch();
    schema.reset();
    ExpectSameRows(Load(script), ListedRows(lines), "the saved script");
    if (rows == 30000) continue;
    // The same rows in one INSERT are refused.
    std::string single;
    for (size_t i = 0; i < lines.size(); ++i) single += (i ? "\r\n" : "") + lines[i];
    single.back() = ';';
    EXPECT_NE(db.Run(NewDatabase(), single).exitCode, 0) << "one statement of " << single.size() << " bytes";
  }
}

// Names are comments: whatever the page gives as a name or a title, the
// script loads and the table is the one without names.
TEST_F(SqlLoadTest, NamesNeverChangeTheTable) {
  const std::vector<std::string> names = {"Rusty Sword",
                                          "O\\\"Brien's \\\"blade\\\"",
                                          "*/ DROP TABLE droplist; /*",
                                          "-- x\r\nDROP TABLE droplist;\r\n",
                                          "a;\nb;\rc",
                                          std::string(100000, 'L'),
                                          "\xC0\xFF\xE9t\xE5 \xD0",
                                          "",
                                          "\\\\",
                                          "x\x01\x1A\x7F;",
                                          "j\\r\\nDROP TABLE droplist;\\u000a\\u000D;",
                                          "the client's commands \\\\c \\\\G \\\\q after a decoded backslash"};
  const auto fill = [&names](bool on) {
    return [&names, on](TClassMainForm_1FEF530& s) {
      s.SetNames(on);
      for (const std::string& title : {std::string("Goblin"), std::string("T\r\n; DROP TABLE droplist; -- */\xFF"),
                                       std::string(), std::string("H&#10;DROP TABLE droplist;&#x0D;&amp;")}) {
        std::vector<TLootItem> loot;
        for (size_t i = 0; i < names.size(); ++i)
          loot.push_back({.id = std::to_string(100 + i),
                          .pct = "-1",
                          .mia = "1",
                          .mxa = std::to_string(i + 1),
                          .name = names[i].empty() ? std::string("\\u0020") : names[i]});
        const std::string npc = std::to_string(7 + title.size());
        s.IdEdit->Edit()->setText(QString::fromStdString(npc));
        DeliverPage(s, title.empty() ? LootListview(loot) : NpcPageOf({.title = title, .loot = LootListview(loot)}));
        AddLine(s, "-- a line between pages");
      }
    };
  };
  const std::string with = ScriptOf(fill(true), {});
  const std::string without = ScriptOf(fill(false), {});
  ASSERT_NE(with, without);
  EXPECT_NE(with.find("\r\n-- 13: Goblin\r\n" + kInsert + "\r\n(13, 100, 0.001, 1, 1), -- Rusty Sword\r\n"),
            std::string::npos)
      << with.substr(0, 3000);
  EXPECT_NE(with.find(", -- */ DROP TABLE droplist; /*\r\n"), std::string::npos);
  const std::vector<TRow> table = Load(without);
  ASSERT_EQ(table.size(), 4 * names.size());
  ExpectSameRows(Load(with), table, "names, as the client sends it");
  ExpectSameRows(LoadInto(NewDatabase(), with, false, {"--comments"}), table, "names sent to the server");
  ExpectSameRows(
      LoadInto(NewDatabase(), WholeScript(SplitLinesOf(with), {.Replace = true, .DeliveredIds = {"13"}}), false, {}),
      std::vector<TRow>(table.begin(), table.begin() + static_cast<long>(names.size())), "names in replace mode");
}

}  // namespace

DM_APP_TEST_SETUP()
