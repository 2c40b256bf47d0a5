// Batch mode: the real program run as a subprocess, with no display and no
// platform chosen for it, against a page server of the test's own on
// 127.0.0.1. The window, built here off-screen, is the measure of its script.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <signal.h>
#include <thread>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QProcess>
#include <httplib.h>

#include "NpcPage.h"
#include "ProgramRun.h"
#include "SqlScript.h"
#include "app_support.h"
#include "loop_wait.h"
#include "mariadb_server.h"

namespace {

// An NPC page whose item ids are made from the NPC id. Page "…3" of a list
// has a zero-drop item, "…4" a field that is not a number (a comment line),
// "…5" no loot section at all, "…8" very many rows.
std::string NpcPage(const std::string& id) {
  std::vector<TLootItem> loot = {{.id = id + "1", .pct = "5", .mia = "1", .mxa = "2", .name = "A"},
                                 {.id = id + "2", .pct = "12.5", .mia = "1", .mxa = "1", .name = "B"}};
  const char kind = id.back();
  if (kind == '3') loot.push_back({.id = id + "3", .pct = "-1", .mia = "1", .mxa = "1", .name = "C"});
  if (kind == '8')  // a page of 40,000 rows: its script is larger than a statement may be
    for (int i = 0; i < 40000; ++i)
      loot.push_back({.id = std::to_string(500000 + i), .pct = "0.25", .mia = "1", .mxa = "3", .name = "E"});
  if (kind == '4')
    loot.push_back({.id = id + "4", .pct = "\"x'); DROP TABLE droplist; --\"", .mia = "1", .mxa = "1", .name = "D"});
  TNpcPage page = {.title = "NPC " + id,
                   .facts = "<tr><td>Level: " + id + "</td></tr><tr><td>Patch Info: 1.0</td></tr>",
                   .afterLoot = std::string(2000, ' ')};
  if (kind != '5') page.loot = LootListview(loot);
  return NpcPageOf(page);
}

class PageServer {
 public:
  PageServer() {
    server_.Get(R"(/npc/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.matches[1];
      int status = 200;
      bool held = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(id);
        if (statuses_.count(id) != 0) status = statuses_[id];
        held = held_.count(id) != 0;
      }
      seen_.notify_all();
      if (status != 200) {
        res.status = status;
        res.set_content("<html><title>Error</title></html>", "text/html");
        return;
      }
      if (held) {
        // Holds its answer until the server stops.
        std::unique_lock<std::mutex> lock(mutex_);
        seen_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_; });
      }
      res.set_content(NpcPage(id), "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~PageServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    seen_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/npc/"; }
  // The page answers with this HTTP status and an error page.
  void Status(const std::string& id, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    statuses_[id] = status;
  }
  void Hold(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.insert(id);
  }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }
  bool WaitForRequest(const std::string& id) {
    std::unique_lock<std::mutex> lock(mutex_);
    return seen_.wait_for(lock, std::chrono::seconds(20),
                          [&] { return std::find(log_.begin(), log_.end(), id) != log_.end(); });
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable seen_;
  bool stopping_ = false;
  std::vector<std::string> log_;
  std::map<std::string, int> statuses_;
  std::set<std::string> held_;
};

std::string WriteFile(const QTemporaryDir& dir, const char* name, const std::string& content) {
  const QString path = dir.filePath(QString::fromUtf8(name));
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(content.data(), static_cast<qint64>(content.size()));
  return path.toStdString();
}

// Loads the list into the window and starts its walk, 20 ms between pages.
void StartWindowWalk(TClassMainForm_1FEF530& schema, const std::string& list) {
  TData name;
  MakeString(name, list);
  schema.BaseList->doLoad(name, 4);
  schema.IntervalEdit->Edit()->setText(QStringLiteral("20"));
  QTest::mouseClick(schema.StartButton->Button(), Qt::LeftButton);
}

// The bytes "Копировать всё" puts on the clipboard.
std::string CopyAll(TClassMainForm_1FEF530& schema) {
  schema.DropListMenu()->CopyAllAction()->trigger();
  const QByteArray bytes = QApplication::clipboard()->text().toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

size_t Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<size_t>(std::count(v.begin(), v.end(), s));
}

class BatchTest : public ::testing::Test {
 protected:
  std::string List(const std::string& content) { return WriteFile(dir, "npc-list.txt", content); }
  std::vector<std::string> Args(std::vector<std::string> more) {
    // The messages are read in English.
    std::vector<std::string> args{"--lang", "en", "--base-url", server.Base(), "--interval", "0"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  PageServer server;
  QTemporaryDir dir;
};

// The window, walking the same list against the same server, is the measure:
// the batch script is byte for byte its "Копировать всё".
TEST_F(BatchTest, ScriptIsTheWindowsWholeScriptWithOneRequestAPage) {
  server.Status("707", 404);
  const std::string list = List("/701\r\n/702\r\n/703\r\n/704\r\n/705\r\n/707\r\n/706\r\n");
  const TRun batch = RunProgram(Args({"--list", list, "--zero", "0.5"}));
  ASSERT_EQ(batch.code, 3) << batch.err;
  // One GET a page, in list order: no size query.
  EXPECT_EQ(server.Log(), (std::vector<std::string>{"701", "702", "703", "704", "705", "707", "706"}));

  auto schema = MakeSchema(server.Base());
  schema->MainForm->Control()->show();
  schema->ZeroEdit->Edit()->setText(QStringLiteral("0.5"));
  TBoxAnswerer answerer;
  StartWindowWalk(*schema, list);
  const size_t lines = ScriptLines(batch.out).size();
  ASSERT_TRUE(
      RunUntil([&] { return static_cast<size_t>(schema->DropList->LineCount()) >= lines && !answerer.boxes.empty(); }));
  const std::string window = CopyAll(*schema);
  DisableDispatch();
  schema.reset();

  EXPECT_EQ(batch.out, window);
  // What makes the comparison worth having: a zero-drop row, a comment line, a
  // page without rows, a failed page, and the script's end.
  const std::vector<std::string> got = ScriptLines(batch.out);
  EXPECT_EQ(Count(got, "(703, 7033, 0.5, 1, 1),"), 1u);
  EXPECT_EQ(Count(got, "-- 707: HTTP 404"), 1u);
  EXPECT_EQ(
      std::count_if(got.begin(), got.end(), [](const std::string& l) { return l.rfind("-- (704, 7044", 0) == 0; }), 1);
  EXPECT_EQ(got.back(), "(706, 7062, 12.5, 1, 1);");
}

// Each option shapes the batch script as its menu entry shapes the window's,
// over a walk with a failed page, a page without loot and a zero-drop row.
TEST_F(BatchTest, ScriptOptionsGiveTheWindowsBytes) {
  server.Status("747", 404);
  const std::string list = List("/741\r\n/743\r\n/745\r\n/747\r\n/742\r\n");
  const struct {
    const char* what;
    std::vector<std::string> flags;
    bool replace, names;
  } cases[] = {{"replace", {"--replace"}, true, false},
               {"names", {"--names"}, false, true},
               {"both", {"--names", "--replace"}, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = Args({"--list", list});
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const TRun batch = RunProgram(args);
    ASSERT_EQ(batch.code, 3) << batch.err;

    auto schema = MakeSchema(server.Base());
    schema->MainForm->Control()->show();
    schema->DropListMenu()->ReplaceAction()->setChecked(c.replace);
    schema->DropListMenu()->NamesAction()->setChecked(c.names);
    TBoxAnswerer answerer;
    StartWindowWalk(*schema, list);
    ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }));
    EXPECT_EQ(batch.out, CopyAll(*schema));

    const std::vector<std::string> got = ScriptLines(batch.out);
    // The failed page keeps its older rows; the page without loot loses its.
    EXPECT_EQ(Count(got, "DELETE FROM droplist WHERE mobId IN (741, 743, 745, 742);"), c.replace ? 1u : 0u);
    EXPECT_EQ(Count(got, "COMMIT;"), c.replace ? 1u : 0u);
    EXPECT_EQ(Count(got, "-- 743: NPC 743"), c.names ? 1u : 0u);
    EXPECT_EQ(Count(got, "(743, 7433, 0.001, 1, 1); -- C"), c.names ? 1u : 0u);

    if (c.replace) {
      // A pasted page that comes in counts as delivered; one that fails does
      // not (the getter fetches them in turn, so the second's end is the last).
      const size_t before = schema->ScriptOptions().DeliveredIds.size();
      schema->UrlEdit->Edit()->setText(QString::fromStdString(server.Base() + "747"));
      schema->UrlEdit->Edit()->setText(QString::fromStdString(server.Base() + "749"));
      ASSERT_TRUE(RunUntil([&] { return schema->ScriptOptions().DeliveredIds.size() > before; }));
      const std::vector<std::string> ids = schema->ScriptOptions().DeliveredIds;
      EXPECT_EQ(ids, (std::vector<std::string>{"741", "743", "745", "742", "749"}));
    }
    DisableDispatch();
    schema.reset();
  }
}

// A script of several statements, streamed into a file and to standard
// output, is the window's byte for byte.
TEST_F(BatchTest, LargeScriptIsTheWindowsBytes) {
  const std::string list = List("/758\r\n/751\r\n/768\r\n");
  const std::string target = dir.filePath("droplist.sql").toStdString();
  const TRun toFile = RunProgram(Args({"--list", list, "--output", target}));
  ASSERT_EQ(toFile.code, 0) << toFile.err;
  const TRun toStdout = RunProgram(Args({"--list", list}));
  ASSERT_EQ(toStdout.code, 0) << toStdout.err;

  auto schema = MakeSchema(server.Base());
  TBoxAnswerer answerer;
  StartWindowWalk(*schema, list);
  ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }, 60000));
  const std::string expected = CopyAll(*schema);
  DisableDispatch();
  schema.reset();

  EXPECT_EQ(ReadFile(target), expected);
  EXPECT_EQ(toStdout.out, expected);
  EXPECT_GT(expected.size(), 2 * kMaxStatementBytes);
  EXPECT_GE(Count(ScriptLines(expected), std::string(kInsertHead)), 3u);
}

TEST_F(BatchTest, ListFromStandardInputGivesTheSameScript) {
  const TRun fromFile = RunProgram(Args({"--list", List("/711\r\n/712\r\n")}));
  // Read by the rules of a list file (byte order mark, LF, blanks), and paced
  // with a 20 ms pause between pages this time: the same script.
  const TRun fromStdin = RunProgram(Args({"--list", "-", "--interval", "20"}), "\xEF\xBB\xBF/711\n /712\t\n\n");
  ASSERT_EQ(fromStdin.code, 0) << fromStdin.err;
  EXPECT_EQ(fromStdin.out, fromFile.out);
  EXPECT_NE(fromStdin.out.find("(712, 7122, 12.5, 1, 1);"), std::string::npos);
}

TEST_F(BatchTest, ProgressLinesAndSummaryOnStandardError) {
  const TRun run = RunProgram(Args({"--list", List("/721\r\n/725\r\n")}));
  ASSERT_EQ(run.code, 0);
  EXPECT_NE(run.err.find("[1/2] 721: 2 rows\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("[2/2] 725: 0 rows\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("2 entries, 2 pages fetched, 2 rows, 0 comment lines, 0 failed"), std::string::npos)
      << run.err;

  const TRun quiet = RunProgram(Args({"--list", List("/721\r\n"), "--quiet"}));
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_NE(quiet.out.find("(721, 7212, 12.5, 1, 1);"), std::string::npos);
}

TEST_F(BatchTest, OutputFileIsReplacedOnlyByAWholeScript) {
  const std::string target = WriteFile(dir, "droplist.sql", "older script");
  const TRun good = RunProgram(Args({"--list", List("/731\r\n"), "--output", target}));
  ASSERT_EQ(good.code, 0) << good.err;
  EXPECT_EQ(good.out, "");
  EXPECT_EQ(ReadFile(target), RunProgram(Args({"--list", List("/731\r\n")})).out);

  // A run that fails before the walk leaves the older file as it was.
  WriteFile(dir, "droplist.sql", "older script");
  const TRun failed = RunProgram(Args({"--list", dir.filePath("no-such-list").toStdString(), "--output", target}));
  EXPECT_EQ(failed.code, 2);
  EXPECT_EQ(ReadFile(target), "older script");

  // While a walk runs, the file is still the older one; nothing else is left
  // in the folder afterwards.
  server.Hold("733");
  QProcess p;
  StartProgram(p, Args({"--list", List("/732\r\n/733\r\n"), "--output", target}));
  ASSERT_TRUE(server.WaitForRequest("733"));
  EXPECT_EQ(ReadFile(target), "older script");
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  const TRun interrupted = Finish(p);
  EXPECT_EQ(interrupted.code, 128 + SIGTERM);
  // An interrupted walk leaves the file as it was; its pages wait in the journal.
  EXPECT_EQ(ReadFile(target), "older script");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
            (QStringList{"droplist.sql", "droplist.sql.journal", "npc-list.txt"}));
}

TEST_F(BatchTest, TerminatedWalkWritesTheRowsSoFarAsAValidScript) {
  server.Hold("743");
  QProcess p;
  StartProgram(p, Args({"--list", List("/741\r\n/742\r\n/743\r\n/744\r\n")}));
  ASSERT_TRUE(server.WaitForRequest("743"));
  const auto stop = std::chrono::steady_clock::now();
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  const TRun run = Finish(p);
  EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(5))
      << "the page the server holds does not hold the stop up";
  EXPECT_EQ(run.code, 128 + SIGTERM);
  const std::vector<std::string> lines = ScriptLines(run.out);
  ASSERT_GE(lines.size(), 15u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"(741, 7411, 5, 1, 2),", "(741, 7412, 12.5, 1, 1),", "(742, 7421, 5, 1, 2),",
                                      "(742, 7422, 12.5, 1, 1);"}));
  EXPECT_EQ(Count(server.Log(), "744"), 0u);
  EXPECT_NE(run.err.find("interrupted: 4 entries, 2 pages fetched, 4 rows"), std::string::npos) << run.err;

  // The partial script runs as it is.
  TMariaDbServer& db = TMariaDbServer::Shared();
  if (db.Missing()) GTEST_SKIP() << db.Problem();
  ASSERT_TRUE(db.Running()) << db.Problem();
  ASSERT_EQ(db.Run("", "DROP DATABASE IF EXISTS partial; CREATE DATABASE partial").exitCode, 0);
  const TClientRun load = db.Run("partial", run.out);
  ASSERT_EQ(load.exitCode, 0) << load.err;
  EXPECT_EQ(db.Run("partial", "SELECT COUNT(*), SUM(mobId) FROM droplist").out, "4\t2966\n");
}

TEST_F(BatchTest, FailedPagesGiveExitThreeAndAreNamed) {
  server.Status("752", 404);
  server.Status("754", 500);
  // Not about retries: the 500 is not fetched again.
  const TRun run = RunProgram(Args({"--list", List("/751\r\n/752\r\n/753\r\n/754\r\n"), "--retries", "0"}));
  EXPECT_EQ(run.code, 3) << run.err;
  const std::vector<std::string> lines = ScriptLines(run.out);
  EXPECT_EQ(Count(lines, "-- 752: HTTP 404"), 1u);
  EXPECT_EQ(Count(lines, "-- 754: HTTP 500"), 1u);
  // The last VALUES row ends the script, the comment line after it stays.
  EXPECT_EQ(Count(lines, "(753, 7533, 0.001, 1, 1);"), 1u);
  EXPECT_EQ(lines.back(), "-- 754: HTTP 500");
  EXPECT_NE(run.err.find("[2/4] 752: HTTP 404\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("4 entries, 2 pages fetched, 5 rows, 2 comment lines, 2 failed (752, 754)"), std::string::npos)
      << run.err;

  // Failures are errors: --quiet still shows them.
  const TRun quiet = RunProgram(Args({"--list", List("/752\r\n"), "--quiet"}));
  EXPECT_EQ(quiet.code, 3);
  EXPECT_NE(quiet.err.find("[1/1] 752: HTTP 404\n"), std::string::npos) << quiet.err;
}

// The messages on standard error speak one language, the failure reasons
// included; the script's comment lines are data and stay as they are.
TEST_F(BatchTest, FailureReasonsFollowTheLanguageWhileTheScriptKeepsItsOwn) {
  const struct {
    std::vector<std::string> lang;
    const char* shown;
  } cases[] = {
      {{"--lang", "en"}, "[1/1] 1: no connection\n"},
      {{"--lang", "ru"}, "[1/1] 1: нет соединения\n"},
      {{}, "[1/1] 1: нет соединения\n"},  // the C locale of the tests' environment
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--base-url", "http://127.0.0.1:9/npc/", "--list", List("/1\r\n"), "--retries",
                                     "0"};
    args.insert(args.end(), c.lang.begin(), c.lang.end());
    const TRun run = RunProgram(args);
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
    EXPECT_EQ(ScriptLines(run.out).back(), "-- 1: нет соединения") << run.out;
  }
}

TEST_F(BatchTest, BadUsageAndUnreadableListsWriteNothing) {
  const std::string list = List("/761\r\n");
  const std::string out = dir.filePath("out.sql").toStdString();
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"unknown option", {"--list", list, "--output", out, "--colour"}, "Unknown option 'colour'"},
      {"no list name", {"--output", out, "--list"}, "Missing value after '--list'"},
      {"output without list", {"--output", out}, "--output needs --list"},
      {"negative interval", {"--list", list, "--output", out, "--interval", "-5"}, "--interval takes a whole number"},
      {"interval not a number",
       {"--list", list, "--output", out, "--interval", "5s"},
       "--interval takes a whole number"},
      {"bad base address",
       {"--list", list, "--output", out, "--base-url", "ftp://db.example/npc/"},
       "the base address must be"},
      {"base address with a port out of range",
       {"--list", list, "--output", out, "--base-url", "http://127.0.0.1:99999/npc/"},
       "its port '99999' is not a number from 1 to 65535"},
      {"stray argument", {"--list", list, "--output", out, "extra"}, "unexpected argument 'extra'"},
      {"demo with a base address",
       {"--demo", "--list", "demo", "--output", out, "--base-url", server.Base()},
       "--demo serves its own"},
      {"missing list",
       {"--list", dir.filePath("absent.txt").toStdString(), "--output", out},
       "cannot read the NPC list"},
      {"list is a folder", {"--list", dir.path().toStdString(), "--output", out}, "cannot read the NPC list"},
      {"output folder missing", {"--list", list, "--output", dir.filePath("no/out.sql").toStdString()}, "cannot write"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--lang", "en"};  // the messages are read in English
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TRun run = RunProgram(args);
    EXPECT_EQ(run.code, 2) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out))) << c.what;
  }
  EXPECT_TRUE(server.Log().empty());
}

TEST_F(BatchTest, ListWithoutEntriesGivesTheHeaderAtOnce) {
  for (const char* list : {"", " \r\n\t\r\n"}) {
    const TRun run = RunProgram(Args({"--list", List(list)}));
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ScriptLines(run.out).size(), 11u);
    EXPECT_NE(run.err.find("done: 0 entries"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(server.Log().empty());
}

TEST(BatchProgram, HelpVersionAndTheDemoNeedNoDisplay) {
  const TRun help = RunProgram({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--list FILE"), std::string::npos);
  const TRun version = RunProgram({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "Dropminer 2.0\n");

  const TRun demo = RunProgram({"--lang", "en", "--demo", "--list", "demo", "--interval", "0"});
  ASSERT_EQ(demo.code, 0) << demo.err;
  const std::vector<std::string> lines = ScriptLines(demo.out);
  ASSERT_EQ(lines.size(), 11u + 17u);
  EXPECT_EQ(lines[11], "(900101, 120000101, 31.4, 1, 1),");
  EXPECT_EQ(lines[12], "(900101, 120000102, 0.001, 1, 1),");
  EXPECT_EQ(lines.back(), "(900105, 120000556, 0.05, 1, 1);");
  EXPECT_NE(demo.err.find("5 entries, 5 pages fetched, 17 rows"), std::string::npos) << demo.err;
}

// The demo's server listens on another port at every start; an interrupted
// demo walk still goes on with --resume and ends with the whole script.
TEST(BatchProgram, InterruptedDemoWalkGoesOnWithResume) {
  QTemporaryDir dir;
  const std::string out = dir.filePath("demo.sql").toStdString();
  QProcess p;
  StartProgram(p, {"--demo", "--list", "demo", "--output", out, "--interval", "5000"});
  p.setReadChannel(QProcess::StandardError);
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (said.find("[1/5]") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (p.waitForReadyRead(1000)) said += p.readAllStandardError().toStdString();
  }
  ASSERT_NE(said.find("[1/5]"), std::string::npos) << said;
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  const TRun stopped = Finish(p);
  ASSERT_EQ(stopped.code, 128 + SIGTERM) << said << stopped.err;
  ASSERT_TRUE(QFile::exists(QString::fromStdString(out + ".journal")));

  const TRun resumed = RunProgram({"--demo", "--list", "demo", "--output", out, "--resume", "--interval", "0"});
  ASSERT_EQ(resumed.code, 0) << resumed.err;
  const TRun whole = RunProgram({"--demo", "--list", "demo", "--interval", "0"});
  ASSERT_EQ(whole.code, 0) << whole.err;
  QFile file(QString::fromStdString(out));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), whole.out);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(out + ".journal")));
}

// The demo's page server is a module beside the program; a program that has
// lost it says so and writes nothing, and every other run goes on without it.
TEST(BatchProgram, DemoWithoutItsModuleSaysSoAndWritesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
  const QString program = dir.filePath(QStringLiteral("bin/dropminer"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(DM_DROPMINER), program));
  const auto run = [&](const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(Headless());
    p.start(program, args);
    return Finish(p);
  };
  const TRun demo = run({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("--demo"),
                         QStringLiteral("--list"), QStringLiteral("demo")});
  EXPECT_EQ(demo.code, 1);
  EXPECT_NE(demo.err.find("the demo server cannot start"), std::string::npos) << demo.err;
  EXPECT_EQ(demo.out, "");
  const TRun version = run({QStringLiteral("--version")});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "Dropminer 2.0\n");
}

// The command line, read in this process.
TEST(CommandLine, WhatEachCommandLineAsksFor) {
  using A = TCommandLine::TAction;
  const struct {
    const char* what;
    std::vector<std::string> args;
    A action;
  } cases[] = {
      {"nothing", {}, A::Window},
      {"author box", {"/ih"}, A::AuthorBox},
      {"author box in quotes", {"\"/ih\""}, A::AuthorBox},
      {"other first words start the window", {"-ih"}, A::Window},
      {"upper case", {"/IH"}, A::Window},
      {"help", {"-h"}, A::Help},
      {"version", {"--version"}, A::Version},
      {"batch", {"--list", "x"}, A::Batch},
      {"batch with =", {"--list=x"}, A::Batch},
      {"demo window", {"--demo"}, A::Window},
      {"quiet alone", {"--quiet"}, A::UsageError},
      {"replace mode is the script's, not the window's", {"--replace"}, A::UsageError},
      {"names alone", {"--names"}, A::UsageError},
      {"interval too large", {"--list", "x", "--interval", "2147483648"}, A::UsageError},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.args).Action, c.action) << c.what;
}

TEST(CommandLine, BaseAddressIsCheckedAsAnAddress) {
  const struct {
    const char* url;
    const char* problem;  // empty: a base address
  } cases[] = {
      {"http://db.example/npc/", ""},
      {"https://db.example:443/npc/", ""},
      {"http://127.0.0.1:1/npc/", ""},
      {"http://127.0.0.1:65535/npc/", ""},
      {"http://[::1]/npc/", ""},
      {"http://[::1]:8080/npc/", ""},
      {"http://user@db.example/npc/", ""},
      {"http://127.0.0.1:99999/npc/", "its port '99999' is not a number from 1 to 65535"},
      {"http://127.0.0.1:0/npc/", "its port '0'"},
      {"http://127.0.0.1:/npc/", "its port ''"},
      {"http://127.0.0.1:80a/npc/", "its port '80a'"},
      {"http://127.0.0.1:0000080/npc/", "its port '0000080'"},
      {"http://[::1/npc/", "its '[' has no ']'"},
      {"http://[::1]x/npc/", "no port"},
      {"http://[]/npc/", "no IPv6 address"},
      {"http://db]x/npc/", "out of place"},
      {"http:///npc/", "it has no host"},
      {"http://:8080/npc/", "it has no host"},
      {"http://user@/npc/", "it has no host"},
      {"http://db.example?x/npc/", "'?' or '#'"},
      {"http://db.example/items/", "it does not end in /npc/"},
      {"http://db.example", "it has no path"},
      {"http://db example/npc/", "a blank"},
      {"ftp://db.example/npc/", "http:// or https://"},
  };
  InstallLanguage(TLanguage::English);  // the reasons are read in English
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const std::string problem = BaseUrlProblem(c.url);
    EXPECT_EQ(IsValidBaseUrl(c.url), *c.problem == 0) << problem;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    const TCommandLine line = ParseCommandLine({"--list", "npc.txt", "--base-url", c.url});
    EXPECT_EQ(line.Action == TCommandLine::TAction::UsageError, *c.problem != 0);
  }
  InstallLanguage(TLanguage::Russian);
}

// The parser knows every name of the option table, and the batch-only rows
// are refused without a list, the others not.
TEST(CommandLine, EveryRowOfTheOptionTableIsRead) {
  InstallLanguage(TLanguage::English);  // the errors are read in English
  for (const TOption& option : CommandLineOptions()) {
    std::vector<std::string> names;
    for (const auto* list : {&option.Names, &option.Aliases})
      for (const std::string& name : *list) names.push_back((name.size() == 1 ? "-" : "--") + name);
    for (const std::string& name : names) {
      std::vector<std::string> args{"--ids", "1", name};
      if (!option.Value.empty()) args.push_back("1");
      const TCommandLine withList = ParseCommandLine(args);
      EXPECT_EQ(withList.Error.find("Unknown option"), std::string::npos) << name << ": " << withList.Error;
    }
    std::vector<std::string> alone{"--" + option.Names.back()};
    if (!option.Value.empty()) alone.push_back("1");
    const TCommandLine line = ParseCommandLine(alone);
    EXPECT_EQ(line.Error == OptionName(option.Id) + " needs --list", option.BatchOnly)
        << OptionName(option.Id) << ": " << line.Error;
  }
  InstallLanguage(TLanguage::Russian);
}

// --ids names a set of ids: each is walked once, in the order it was first named.
TEST(CommandLine, IdRangesAreASet) {
  const struct {
    const char* what;
    const char* ranges;
    const char* list;
  } cases[] = {
      {"one id twice", "3,1-2,3", "/3\n/1\n/2\n"},
      {"overlapping ranges", "5-8,7-10", "/5\n/6\n/7\n/8\n/9\n/10\n"},
      {"a range around an earlier one", "4-5,1-9", "/4\n/5\n/1\n/2\n/3\n/6\n/7\n/8\n/9\n"},
      {"a range with gaps between earlier ones", "2,4,6,1-7", "/2\n/4\n/6\n/1\n/3\n/5\n/7\n"},
      {"ranges that touch", "1-3,4-5,3-4", "/1\n/2\n/3\n/4\n/5\n"},
      {"leading zeros name the same id", "007,7", "/7\n"},
  };
  for (const auto& c : cases) {
    std::string list, error;
    ASSERT_TRUE(IdRangesList(c.ranges, list, error)) << c.what << ": " << error;
    EXPECT_EQ(list, c.list) << c.what;
  }
  std::string list, error;
  EXPECT_TRUE(IdRangesList("1-1000000,1-1000000,500", list, error)) << "a million ids, each once: " << error;
  EXPECT_FALSE(IdRangesList("1-1000000,1000001", list, error));
  EXPECT_NE(error.find("больше 1000000 номеров"), std::string::npos) << error;
}

TEST(CommandLine, BatchDefaultsAndValues) {
  const TBatchOptions plain = ParseCommandLine({"--list", "npc.txt"}).Batch;
  EXPECT_EQ(plain.IntervalMs, 6000);
  EXPECT_EQ(plain.Zero, "0.001");
  EXPECT_FALSE(plain.Quiet);
  EXPECT_FALSE(plain.ListIsText);
  EXPECT_FALSE(plain.Replace);
  EXPECT_FALSE(plain.Names);
  const TCommandLine demo = ParseCommandLine({"--demo", "--list", "demo"});
  EXPECT_TRUE(demo.Batch.ListIsText);
  EXPECT_EQ(demo.Batch.IntervalMs, 300);
  const TBatchOptions set =
      ParseCommandLine({"--list", "-", "--interval", "0", "--zero", "0.5", "--output", "o.sql", "--quiet"}).Batch;
  EXPECT_EQ(set.List, "-");
  EXPECT_EQ(set.IntervalMs, 0);
  EXPECT_EQ(set.Zero, "0.5");
  EXPECT_EQ(set.Output, "o.sql");
  EXPECT_TRUE(set.Quiet);
}

}  // namespace

DM_APP_TEST_SETUP()
