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

    const std::string database = "case" + std::to_string(++cases_);
    ASSERT_EQ(db.Run("", "DROP DATABASE IF EXISTS " + database + "; CREATE DATABASE " + database).exitCode, 0);
    const TClientRun load = db.Run(database, script);
    ASSERT_EQ(load.exitCode, 0) << load.err << "\nscript:\n" << script.substr(0, 4000);
    const TClientRun read = db.Run(database,
                                   "SELECT mobId, itemId, CAST(chance AS DOUBLE), min, max FROM droplist ORDER BY Id");
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const std::vector<TRow> table = TableRows(read.out);
    ExpectSameRows(table, c.rows, "table against the expected rows");
    ExpectSameRows(table, ListedRows(lines), "table against the list's VALUES rows");
  }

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
      {"a page after a drop file",
       [](auto& s) {
         LoadDropFile(s, CreateTable(s) + kInsert + "\r\n(1, 2, 3, 4, 5),\r\n");
         Page(s, "3", {"4|5|6|7", "x|1|1|1"});
       },
       {{"1", "2", "3", "4", "5"}, {"3", "4", "5", "6", "7"}}},
  };
  for (const TCase& c : cases) Check(c);
}

}  // namespace

DM_APP_TEST_SETUP()
