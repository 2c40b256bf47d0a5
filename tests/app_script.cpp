// The whole script: where its lines are mended so that it runs, the replace
// mode's statements, the statement size bound, the names' comment text, and
// the save into a file that streams the script and replaces the file only
// when the script is complete.
#include <sys/resource.h>

#include <QClipboard>

#include <csignal>
#include <cstring>

#include "Messages.h"
#include "NpcPage.h"
#include "ScriptOutput.h"
#include "SqlScript.h"
#include "TestFiles.h"
#include "TextDecode.h"
#include "app_support.h"
#include "hiDelivered.h"
#include "hiRowNames.h"

namespace {

const std::string kHead(kInsertHead);
const std::string kCreate = "CREATE TABLE t (a int);";

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\r\n" : "") + lines[i];
  return s;
}

std::vector<std::string> SplitLines(const std::string& script) {
  std::vector<std::string> lines;
  for (size_t at = 0;;) {
    const size_t end = script.find("\r\n", at);
    lines.push_back(script.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return lines;
    at = end + 2;
  }
}

// The statements of a script: from a line that is not blank or a comment to
// the line that ends with ";", their bytes with the line ends between.
std::vector<size_t> StatementSizes(const std::string& script) {
  std::vector<size_t> sizes;
  size_t current = 0;
  bool open = false;
  for (const std::string& line : SplitLines(script)) {
    if (!open && (line.empty() || line.rfind("-- ", 0) == 0)) continue;
    current += (open ? 2 : 0) + line.size();
    open = true;
    if (!line.empty() && line.back() == ';') {
      sizes.push_back(current);
      current = 0;
      open = false;
    }
  }
  if (open) sizes.push_back(current);
  return sizes;
}

std::string Row(int npc, int item) {
  return "(" + std::to_string(npc) + ", " + std::to_string(item) + ", 12.5, 1, 2),";
}

TEST(ScriptShape, StatementsAreEndedAndBegunWhereTheListCouldNotRun) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    TScriptOptions options;
    std::vector<std::string> script;
  } cases[] = {
      {"rows after a drop file's own end get a head of their own",
       {kHead, "(1, 2, 3, 4, 5),", "(6, 7, 8, 9, 10);", "-- note", "(3, 4, 5, 6, 7),", "(8, 9, 1, 2, 3),"},
       {},
       {kHead, "(1, 2, 3, 4, 5),", "(6, 7, 8, 9, 10);", "-- note", kHead, "(3, 4, 5, 6, 7),", "(8, 9, 1, 2, 3);"}},
      {"rows after another finished statement",
       {kCreate, "(1, 2, 3, 4, 5),"},
       {},
       {kCreate, kHead, "(1, 2, 3, 4, 5);"}},
      {"a head after rows ends their statement; a head no row follows is a comment",
       {kCreate, "", kHead, "-- 5: Goblin", kHead, "(5, 1, 2, 3, 4), -- Sword", "-- 6: Orc", kHead,
        "(6, 1, 2, 3, 4), -- a -- b", "(6, 2, 2, 3, 4), -- ); x"},
       {},
       {kCreate, "", "-- " + kHead, "-- 5: Goblin", kHead, "(5, 1, 2, 3, 4); -- Sword", "-- 6: Orc", kHead,
        "(6, 1, 2, 3, 4), -- a -- b", "(6, 2, 2, 3, 4); -- ); x"}},
      {"replace: a transaction around the deletes and the rows; an NPC not delivered keeps its older rows",
       {kCreate, "", kHead, "(7, 1, 1, 1, 1),", "(8, 1, 1, 1, 1),", "-- 8: страница пришла не целиком",
        "(9, 1, 1, 1, 1),", "(8, 2, 1, 1, 1),"},
       {.Replace = true, .DeliveredIds = {"7", "9", "007", "1); DROP TABLE droplist; --", "10", "99999999999"}},
       {kCreate, "START TRANSACTION;", "DELETE FROM droplist WHERE mobId IN (7, 9, 10);", "", kHead, "(7, 1, 1, 1, 1),",
        "-- (8, 1, 1, 1, 1),", "-- 8: страница пришла не целиком", "(9, 1, 1, 1, 1);", "-- (8, 2, 1, 1, 1),",
        "COMMIT;"}},
      {"replace: an NPC's comment and head stay before its rows",
       {kCreate, "", kHead, "-- 5: Goblin", kHead, "(5, 1, 2, 3, 4), -- Sword"},
       {.Replace = true, .DeliveredIds = {"5"}},
       {kCreate, "START TRANSACTION;", "DELETE FROM droplist WHERE mobId IN (5);", "", "-- " + kHead, "-- 5: Goblin",
        kHead, "(5, 1, 2, 3, 4); -- Sword", "COMMIT;"}},
      {"replace: pages without loot still delete their rows",
       {kCreate, "", kHead},
       {.Replace = true, .DeliveredIds = {"5", "6"}},
       {kCreate, "", "-- " + kHead, "START TRANSACTION;", "DELETE FROM droplist WHERE mobId IN (5, 6);", "COMMIT;"}},
      {"replace with nothing delivered touches nothing",
       {kCreate, "", kHead, "(8, 1, 1, 1, 1),"},
       {.Replace = true, .DeliveredIds = {}},
       {kCreate, "", "-- " + kHead, "-- (8, 1, 1, 1, 1),", "START TRANSACTION;", "COMMIT;"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(WholeScript(c.lines, c.options)), c.script) << c.what;
}

// Rows of about 30 bytes, enough for several statements, and a list whose
// one INSERT is exactly as large as a statement may be.
TEST(ScriptShape, NoStatementIsLargerThanTheBound) {
  std::vector<std::string> header = {kCreate, "", kHead};
  size_t insert = kHead.size();
  std::vector<std::string> lines = header;
  int item = 0;
  while (insert + 2 + Row(1, item).size() <= kMaxStatementBytes - 40) {
    lines.push_back(Row(1, ++item));
    insert += 2 + lines.back().size();
  }
  // The last row padded with leading zeros to fill the statement exactly.
  std::string last = "(1, " + std::string(kMaxStatementBytes - insert - 2 - Row(1, 7).size(), '0') + "7, 12.5, 1, 2),";
  lines.push_back(last);
  std::string expected = Join(lines);
  expected[expected.size() - 1] = ';';
  const std::string exact = WholeScript(lines);
  EXPECT_EQ(exact, expected) << "a list that fits keeps its bytes";
  EXPECT_EQ(StatementSizes(exact).back(), kMaxStatementBytes);

  lines.back().insert(4, "0");  // one byte more: the last row goes into a statement of its own
  const std::vector<std::string> over = SplitLines(WholeScript(lines));
  ASSERT_EQ(over.size(), lines.size() + 1);
  EXPECT_EQ(over[over.size() - 3].back(), ';');
  EXPECT_EQ(over[over.size() - 2], kHead);

  // Three and a half bounds of rows, and deletes for more ids than one DELETE holds.
  TScriptOptions replace{.Replace = true, .DeliveredIds = {"1"}};
  for (int npc = 1000000; lines.size() < 130000; ++npc) {
    lines.push_back(Row(npc, npc));
    replace.DeliveredIds.push_back(std::to_string(npc));
  }
  replace.DeliveredIds.insert(replace.DeliveredIds.end(), replace.DeliveredIds.begin(), replace.DeliveredIds.end());
  for (const TScriptOptions& options : {TScriptOptions{}, replace}) {
    const std::string script = WholeScript(lines, options);
    const std::vector<size_t> sizes = StatementSizes(script);
    EXPECT_GT(sizes.size(), 3u);
    for (const size_t size : sizes) EXPECT_LE(size, kMaxStatementBytes);
    // Every row is there once, in its order.
    std::vector<std::string> rows;
    for (std::string line : SplitLines(script))
      if (line.rfind("(", 0) == 0) rows.push_back(line.substr(0, line.size() - 1) + ",");
    EXPECT_EQ(rows, std::vector<std::string>(lines.begin() + 3, lines.end()));
    if (options.Replace) {
      size_t ids = 0;
      for (const std::string& line : SplitLines(script))
        if (line.rfind("DELETE", 0) == 0) ids += static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1;
      EXPECT_EQ(ids, replace.DeliveredIds.size() / 2) << "each id deleted once";
    }
  }

  // More comment lines than a statement holds between the head and its rows.
  const std::vector<std::string> commented = {kHead, "-- " + std::string(kMaxStatementBytes, 'c'), Row(1, 1),
                                              Row(1, 2)};
  const std::string script = WholeScript(commented);
  for (const size_t size : StatementSizes(script)) EXPECT_LE(size, kMaxStatementBytes);
  EXPECT_EQ(SplitLines(script).back(), "(1, 2, 12.5, 1, 2);");
}

// The script goes out in pieces no larger than its lines, and a sink that
// refuses one gets nothing more.
TEST(ScriptShape, WrittenPieceByPiece) {
  std::vector<std::string> lines = {kCreate, "", kHead};
  for (int i = 0; i < 1000; ++i) lines.push_back(Row(1, i));
  size_t largest = 0, calls = 0;
  std::string joined;
  EXPECT_TRUE(WriteScript(TLineSource{lines.size(), [&](size_t i) { return std::string_view(lines[i]); }}, {},
                          [&](std::string_view piece) {
                            largest = std::max(largest, piece.size());
                            joined += piece;
                            return true;
                          }));
  EXPECT_EQ(joined, WholeScript(lines));
  EXPECT_LE(largest, kHead.size());

  EXPECT_FALSE(WriteScript(TLineSource{lines.size(), [&](size_t i) { return std::string_view(lines[i]); }}, {},
                           [&](std::string_view) { return ++calls < 10; }));
  EXPECT_EQ(calls, 10u);
}

TEST(RowNames, TextIsMadeSafeForAComment) {
  const std::string longName(300, 'x');
  const std::string cyrillic = std::string(199, 'a') + "Ж";  // a two-byte letter across the bound
  const struct {
    const char* what;
    std::string text, safe;
  } cases[] = {
      {"plain", "Rusty Sword", "Rusty Sword"},
      {"line ends and control characters", "a\r\nDROP TABLE droplist;\n\t\x01\x7F b", "a  DROP TABLE droplist;     b"},
      {"what ends other comments stays", "*/ -- ; ' \" \\", "*/ -- ; ' \" \\"},
      {"blanks around", "  \r\n name \n", "name"},
      {"very long", longName, std::string(THIRowNames::kMaxText, 'x')},
      {"cut before a letter, not inside it", cyrillic, std::string(199, 'a')},
      {"bytes that are not UTF-8 stay", "\xC0\xFF\xE9t\xE5", "\xC0\xFF\xE9t\xE5"},
  };
  for (const auto& c : cases) EXPECT_EQ(THIRowNames::CommentSafe(c.text), c.safe) << c.what;
  EXPECT_EQ(THIRowNames::TitleOf("<html><title>NPC 5</title><title>x</title>"), "NPC 5");
  EXPECT_EQ(THIRowNames::TitleOf("<title>no end"), "");
}

TEST(TextDecode, JsonStringEscapes) {
  const struct {
    const char* what;
    std::string text, decoded;
  } cases[] = {
      {"plain", "Rusty Sword", "Rusty Sword"},
      {"the two-letter escapes", R"(\"q\" \\ \/ a\tb\nc\rd\be\ff)", "\"q\" \\ / a\tb\nc\rd\be\ff"},
      {"a Latin-1 letter", R"(Caf\u00e9 Cap)", "Caf\xC3\xA9 Cap"},
      {"upper-case hex, a three-byte letter", R"(\u0416\u20AC)", "\xD0\x96\xE2\x82\xAC"},
      {"a surrogate pair is one character", R"(\uD83D\uDE00!)", "\xF0\x9F\x98\x80!"},
      {"a high surrogate alone", R"(a\uD83Db)",
       "a\xEF\xBF\xBD"
       "b"},
      {"a high surrogate before a non-surrogate escape", R"(\uD83D\u0041)",
       "\xEF\xBF\xBD"
       "A"},
      {"a low surrogate alone", R"(\uDE00)", "\xEF\xBF\xBD"},
      {"a byte zero", R"(a\u0000b)", std::string("a\0b", 3)},
      {"no escape stays as written", R"(\x \u12G4 \u12)", R"(\x \u12G4 \u12)"},
      {"a backslash at the end stays", "ab\\", "ab\\"},
      {"bytes that are not UTF-8 pass", "\xC0\xFF", "\xC0\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeJsonString(c.text), c.decoded) << c.what;
}

TEST(TextDecode, HtmlCharacterReferences) {
  const struct {
    const char* what;
    std::string text, decoded;
  } cases[] = {
      {"the markup five", "Remy &quot;Two Times&quot; &amp; Co &lt;b&gt; &apos;", "Remy \"Two Times\" & Co <b> '"},
      {"decimal and hex", "Caf&#233; Caf&#xE9; Caf&#XE9;", "Caf\xC3\xA9 Caf\xC3\xA9 Caf\xC3\xA9"},
      {"Latin-1 and typographic names", "&eacute;&Eacute;&szlig;&yuml;&nbsp;&copy;&ndash;&hellip;&euro;",
       "\xC3\xA9\xC3\x89\xC3\x9F\xC3\xBF\xC2\xA0\xC2\xA9\xE2\x80\x93\xE2\x80\xA6\xE2\x82\xAC"},
      {"a number above Unicode, a surrogate, zero", "&#x110000;&#xD800;&#0;&#99999999999;",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"128 to 159 as browsers show them", "&#150;&#x80;&#129;", "\xE2\x80\x93\xE2\x82\xAC\xC2\x81"},
      {"decoded once", "&amp;amp;", "&amp;"},
      {"no reference stays as written", "a & b &unknown; &#; &#x; &#12a; &amp", "a & b &unknown; &#; &#x; &#12a; &amp"},
      {"a control character decodes to itself", "a&#10;b&#x0D;", "a\nb\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeHtmlText(c.text), c.decoded) << c.what;
}

// A page through the schema with names on: the comments hold the text the
// page means, and nothing decoded can end the comment line.
TEST_F(SchemaInFolder, NamesAndTitlesAreDecodedIntoTheirComments) {
  const struct {
    const char* what;
    std::string title, name;  // as the page writes them
    std::string head, row;    // the comment lines the schema gives
  } cases[] = {
      {"escapes and references", "Remy &quot;Two Times&quot; &amp; Co", R"(Caf\u00e9 \"Quoted\" Cap)",
       "-- 501: Remy \"Two Times\" & Co", "(501, 11, 0.5, 1, 1), -- Caf\xC3\xA9 \"Quoted\" Cap"},
      {"decoded line ends are blanked", "T&#13;&#10;DROP TABLE droplist;", R"(x\r\nDROP TABLE droplist;\u000a)",
       "-- 501: T  DROP TABLE droplist;", "(501, 11, 0.5, 1, 1), -- x  DROP TABLE droplist;"},
      {"a surrogate pair and a numeric reference", "&#x1F600; Smile", R"(\ud83d\ude00 Smile)",
       "-- 501: \xF0\x9F\x98\x80 Smile", "(501, 11, 0.5, 1, 1), -- \xF0\x9F\x98\x80 Smile"},
  };
  schema->SetNames(true);
  for (const auto& c : cases) {
    const int before = schema->DropList->LineCount();
    schema->IdEdit->Edit()->setText(QStringLiteral("501"));
    DeliverPage(
        *schema,
        NpcPageOf({.title = c.title,
                   .loot = LootListview({{.id = "11", .pct = "0.5", .mia = "1", .mxa = "1", .name = c.name}})}));
    const std::vector<std::string> lines = ListLines(*schema);
    ASSERT_EQ(lines.size(), static_cast<size_t>(before) + 3) << c.what;
    EXPECT_EQ(lines[static_cast<size_t>(before)], c.head) << c.what;
    EXPECT_EQ(lines[static_cast<size_t>(before) + 2], c.row) << c.what;
  }
}

TEST(Delivered, ADropFilesRowsCountAsDelivered) {
  EXPECT_EQ(THIDelivered::RowIds(kHead + "\r\n(1, 2, 3, 4, 5),\r\n-- (9, 1, 1, 1, 1),\r\n(007, 2, 3, 4, 5);\r\n"
                                         "(3, 1, 1, 1, 1), -- name\r\n(4, 1)"),
            (std::vector<std::string>{"1", "007", "3"}));
}

class DeliveredTest : public SchemaInFolder {};

// "Загрузить дроп" makes the drop file's rows the delivered ones; without a
// file the list and what was delivered stay.
TEST_F(DeliveredTest, ADropFileReplacesTheDeliveredIds) {
  QTest::mouseClick(schema->LoadDropButton->Button(), Qt::LeftButton);
  EXPECT_TRUE(schema->ScriptOptions().DeliveredIds.empty());
  QFile f(dir.filePath("lootatlasdrop.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write((kHead + "\r\n(1, 2, 3, 4, 5),\r\n-- (9, 1, 1, 1, 1),\r\n(3, 1, 1, 1, 1);\r\n").c_str());
  f.close();
  QTest::mouseClick(schema->LoadDropButton->Button(), Qt::LeftButton);
  EXPECT_EQ(schema->ScriptOptions().DeliveredIds, (std::vector<std::string>{"1", "3"}));

  // A row of a page that broke off, then a click with the file gone.
  FireString(Link<&THIWinList::doAdd>(schema->DropList.get()), Row(7, 1));
  ASSERT_TRUE(QFile::remove(dir.filePath("lootatlasdrop.txt")));
  QTest::mouseClick(schema->LoadDropButton->Button(), Qt::LeftButton);
  EXPECT_EQ(schema->ScriptOptions().DeliveredIds, (std::vector<std::string>{"1", "3"}));
}

// The list of a long walk: rows, and one comment line far longer than the
// pieces the file is written in.
void FillLargeList(TClassMainForm_1FEF530& s, int rows) {
  TData line;
  for (int i = 0; i < rows; ++i) FireString(Link<&THIWinList::doAdd>(s.DropList.get()), Row(1000 + i % 7, i));
  FireString(Link<&THIWinList::doAdd>(s.DropList.get()), "-- " + std::string(200000, 'n'));
  for (int i = 0; i < 10; ++i) FireString(Link<&THIWinList::doAdd>(s.DropList.get()), Row(2000, i));
}

class ScriptSaveTest : public SchemaInFolder {};

TEST_F(ScriptSaveTest, SavedFileHoldsTheWholeScriptByteForByte) {
  FillLargeList(*schema, 80000);  // above the statement bound
  for (const bool replace : {false, true}) {
    schema->DropListMenu()->ReplaceAction()->setChecked(replace);
    const QString path = dir.filePath("droplist.sql");
    QString error;
    ASSERT_TRUE(schema->DropListMenu()->SaveTo(path, error)) << error.toStdString();
    const std::string expected = WholeScript(ListLines(*schema), schema->ScriptOptions());
    EXPECT_EQ(ReadFile(path.toStdString()), expected) << "replace " << replace;
    schema->DropListMenu()->CopyAllAction()->trigger();
    EXPECT_EQ(DisplayToBytes(QApplication::clipboard()->text()), expected);
    EXPECT_GT(StatementSizes(expected).size(), 2u);
  }
}

// A write that fails half-way (here the file-size limit, as a full disk
// would) leaves the older file and no temporary file, and says why.
TEST_F(ScriptSaveTest, SaveThatFailsHalfWayLeavesTheOlderFile) {
  FillLargeList(*schema, 40000);
  const QString path = dir.filePath("droplist.sql");
  const std::string older = "older script\r\n";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(older.data(), static_cast<qint64>(older.size()));
  }
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 300 * 1024;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QString error;
  const bool saved_ok = schema->DropListMenu()->SaveTo(path, error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved_ok);
  EXPECT_TRUE(error.contains(QString::fromStdString(Messages::SystemText(EFBIG)))) << error.toStdString();
  EXPECT_TRUE(error.contains(path)) << error.toStdString();
  EXPECT_EQ(ReadFile(path.toStdString()), older);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"droplist.sql"});

  // A folder that is not there: the system's words again.
  EXPECT_FALSE(schema->DropListMenu()->SaveTo(dir.filePath("missing/droplist.sql"), error));
  EXPECT_TRUE(error.contains(QString::fromStdString(Messages::SystemText(ENOENT)))) << error.toStdString();
}

}  // namespace

DM_APP_TEST_SETUP()
