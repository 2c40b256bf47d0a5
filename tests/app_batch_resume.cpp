// Long batch walks, with the real program as a subprocess against a raw page
// server of the test's own on 127.0.0.1 that logs every request and when it
// came: kills at several moments and resumes from the journal, journals that
// do not fit the run, a full disk, polite retries, blocked pages and the
// automatic stop, and the outputs that are not plain files.
#include <algorithm>
#include <map>
#include <random>

#include "app_batch_pages.h"

namespace {

// ---- journal and resume

TEST_F(LongWalk, KilledAtSeveralMomentsAndResumedGivesTheUninterruptedScript) {
  const std::string list = List("/101\n\n/102\n/103\n/104\n");
  const std::string reference = Path("reference.sql");
  ASSERT_EQ(RunProgram(Args({"--list", list, "--output", reference})).code, 0);
  const size_t before = pages.Log().size();

  const std::string out = Path("drops.sql");
  const std::string journal = out + ".journal";
  Write(out, "older script");
  {
    // Killed in the pause after the first page.
    QProcess p;
    StartProgram(p, Args({"--list", list, "--output", out}, "3000"));
    ASSERT_TRUE(WaitForRecords(journal, 1));
    Kill9(p);
  }
  {
    // Killed in the middle of the third page.
    pages.Hold("103");
    QProcess p;
    StartProgram(p, Args({"--list", list, "--output", out, "--resume"}));
    ASSERT_TRUE(pages.WaitFor("103", 2));  // the reference run asked once
    Kill9(p);
    pages.Plain("103");
  }
  {
    // Killed in the pause before the last page.
    QProcess p;
    StartProgram(p, Args({"--list", list, "--output", out, "--resume"}, "3000"));
    ASSERT_TRUE(WaitForRecords(journal, 3));
    Kill9(p);
  }
  EXPECT_EQ(Read(out), "older script") << "no kill touched the output";
  const TRun last = RunProgram(Args({"--list", list, "--output", out, "--resume"}));
  ASSERT_EQ(last.code, 0) << last.err;
  EXPECT_EQ(Read(out), Read(reference));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(journal))) << "the journal goes once the script is in place";
  const std::vector<std::string> log = pages.Log();
  // Each page that ended was fetched once; only the page in flight at a kill twice.
  EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(before), log.end()),
            (std::vector<std::string>{"101", "102", "103", "103", "104"}));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"drops.sql", "npc.txt", "reference.sql"}));
}

// A walk without pauses killed at random moments (once a random number of
// pages more is journaled) and resumed until it ends gives the uninterrupted
// script, and each kill costs at most the page in flight: every other page is
// fetched once.
TEST_F(LongWalk, WalkWithoutPausesKilledAtRandomMomentsGivesTheUninterruptedScript) {
  constexpr int kEntries = 200;
  std::string text;
  for (int i = 0; i < kEntries; ++i) text += "/" + std::to_string(3000 + i) + "\n";
  const std::string list = List(text);
  const std::string reference = Path("reference.sql");
  ASSERT_EQ(RunProgram(Args({"--list", list, "--output", reference})).code, 0);
  const size_t before = pages.Log().size();

  const std::string out = Path("drops.sql");
  const std::string journal = out + ".journal";
  std::mt19937 random(20270101);
  int kills = 0;
  for (int done = 0; done < kEntries * 3 / 4;) {
    done = std::min(done + std::uniform_int_distribution<int>(1, 30)(random), kEntries - 10);
    QProcess p;
    StartProgram(p, Args({"--list", list, "--output", out, "--resume"}));
    ASSERT_TRUE(WaitForRecords(journal, done));
    Kill9(p);
    ++kills;
  }
  const TRun last = RunProgram(Args({"--list", list, "--output", out, "--resume"}));
  ASSERT_EQ(last.code, 0) << last.err;
  EXPECT_EQ(Read(out), Read(reference));
  const std::vector<std::string> log = pages.Log();
  std::map<std::string, int> asked;
  for (size_t i = before; i < log.size(); ++i) ++asked[log[i]];
  EXPECT_EQ(asked.size(), static_cast<size_t>(kEntries));
  EXPECT_LE(log.size() - before, static_cast<size_t>(kEntries + kills)) << kills << " kills";
}

// A list that names an NPC again, or ranges that overlap, walk each NPC once:
// the script is the one of the list without its repeats, also when the run
// is killed after a repeat and resumed, and the summary says what was passed over.
TEST_F(LongWalk, RepeatedEntriesAreWalkedOnce) {
  const std::string plain = Path("plain.sql");
  ASSERT_EQ(RunProgram(Args({"--list", List("/121\n/122\n/123\n", "plain.txt"), "--output", plain})).code, 0);
  const std::string list = List("/121\n/122\n /121\n/122\n/123\n/121\n");
  size_t before = pages.Log().size();
  const TRun doubled = RunProgram(Args({"--list", list}));
  EXPECT_EQ(doubled.code, 0) << doubled.err;
  EXPECT_EQ(doubled.out, Read(plain));
  EXPECT_TRUE(Contains(doubled.err, "3 entries, 3 pages fetched")) << doubled.err;
  EXPECT_TRUE(Contains(doubled.err, "3 repeated entries passed over")) << doubled.err;
  std::vector<std::string> log = pages.Log();
  EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(before), log.end()),
            (std::vector<std::string>{"121", "122", "123"}));

  const TRun ids = RunProgram(Args({"--ids", "121-122,121,122-123"}));
  EXPECT_EQ(ids.out, Read(plain)) << ids.err;

  // Killed after the repeats of 121 and 122, before 123: the resumed run fetches 123 alone.
  const std::string out = Path("drops.sql");
  pages.Hold("123");
  before = pages.Log().size();
  {
    QProcess p;
    StartProgram(p, Args({"--list", list, "--output", out}));
    ASSERT_TRUE(pages.WaitFor("123", 4));  // the three runs before asked once each
    Kill9(p);
    pages.Plain("123");
  }
  const TRun resumed = RunProgram(Args({"--list", list, "--output", out, "--resume"}));
  ASSERT_EQ(resumed.code, 0) << resumed.err;
  EXPECT_EQ(Read(out), Read(plain));
  log = pages.Log();
  EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(before), log.end()),
            (std::vector<std::string>{"121", "122", "123", "123"}));
}

TEST_F(LongWalk, TornRecordAtTheJournalsEndIsFetchedAgain) {
  const std::string list = List("/111\n/112\n/113\n");
  const std::string reference = Path("reference.sql");
  ASSERT_EQ(RunProgram(Args({"--list", list, "--output", reference})).code, 0);
  const std::string out = Path("drops.sql");
  {
    QProcess p;
    StartProgram(p, Args({"--list", list, "--output", out}, "3000"));
    ASSERT_TRUE(WaitForRecords(out + ".journal", 2));
    Kill9(p);
  }
  // A kill while the second record was being written: it is cut in the middle of a line.
  const std::string whole = Read(out + ".journal");
  const size_t second = whole.find("page 2 ");
  ASSERT_NE(second, std::string::npos);
  Write(out + ".journal", whole.substr(0, whole.find("line ", second) + 9));
  const size_t before = pages.Log().size();
  const TRun run = RunProgram(Args({"--list", list, "--output", out, "--resume"}));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "resuming after 1 of 3 entries")) << run.err;
  EXPECT_EQ(Read(out), Read(reference));
  const std::vector<std::string> log = pages.Log();
  EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(before), log.end()),
            (std::vector<std::string>{"112", "113"}));
}

// A power cut: the journal is whole up to its last finished sync, but of the
// tail after it a block in the middle never reached the disk (zeros) while a
// later one did. The resume cuts back to the last whole record before the
// hole, fetches the rest again and gives the uninterrupted script.
TEST_F(LongWalk, PowerCutHoleInTheJournalIsCutBackAndFetchedAgain) {
  // Pages of many rows: records of several sectors each.
  const auto manyRows = [](const std::string& id) {
    std::vector<TLootItem> items;
    for (int i = 0; i < 100; ++i)
      items.push_back({.id = id + std::to_string(100 + i), .pct = "5", .mia = "1", .mxa = "2", .name = "A"});
    return Answer(Closing("200 OK", NpcPageOf({.title = "NPC " + id, .loot = LootListview(items)})), false, true);
  };
  for (const char* id : {"141", "142", "143", "144"}) pages.Script(id, {manyRows});
  const std::string list = List("/141\n/142\n/143\n/144\n");
  const std::string reference = Path("reference.sql");
  ASSERT_EQ(RunProgram(Args({"--list", list, "--output", reference})).code, 0);
  const std::string out = Path("drops.sql");
  {
    QProcess p;
    StartProgram(p, Args({"--list", list, "--output", out}, "1000"));
    ASSERT_TRUE(WaitForRecords(out + ".journal", 3));
    Kill9(p);
  }
  std::string journal = Read(out + ".journal");
  const size_t second = journal.find("page 2 "), third = journal.find("page 3 ");
  ASSERT_NE(third, std::string::npos);
  // The sectors from the first one wholly inside the second record up to the one the third begins in.
  const size_t hole = (second / 512 + 1) * 512, holeEnd = third / 512 * 512;
  ASSERT_LT(hole, holeEnd);
  std::fill(journal.begin() + static_cast<std::ptrdiff_t>(hole), journal.begin() + static_cast<std::ptrdiff_t>(holeEnd),
            '\0');
  ASSERT_NE(journal.find("end 3\n", third), std::string::npos) << "a whole record after the hole";
  Write(out + ".journal", journal);
  const size_t before = pages.Log().size();
  const TRun run = RunProgram(Args({"--list", list, "--output", out, "--resume"}));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "resuming after 1 of 4 entries")) << run.err;
  EXPECT_EQ(Read(out), Read(reference));
  const std::vector<std::string> log = pages.Log();
  EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(before), log.end()),
            (std::vector<std::string>{"142", "143", "144"}));
}

// Replace mode and names shape the script: a resumed run deletes the rows of
// the same NPCs, in the same order, as an uninterrupted one, and a page that
// came in whole before the kill counts as delivered; a failed or blocked page
// does not.
TEST_F(LongWalk, ResumedReplaceScriptWithNamesEqualsTheUninterruptedOne) {
  pages.Script("152", {Status("404 Not Found")});
  pages.Script("153", {Challenge()});
  const std::string list = List("/151\n/152\n/153\n/154\n");
  const std::string reference = Path("reference.sql");
  const TRun whole = RunProgram(Args({"--list", list, "--output", reference, "--replace", "--names"}));
  ASSERT_EQ(whole.code, 3) << whole.err;
  EXPECT_TRUE(Contains(Read(reference), "DELETE FROM droplist WHERE mobId IN (151, 154);")) << Read(reference);

  const std::string out = Path("drops.sql");
  {
    QProcess p;
    StartProgram(p, Args({"--list", list, "--output", out, "--replace", "--names"}, "3000"));
    ASSERT_TRUE(WaitForRecords(out + ".journal", 1));
    Kill9(p);
  }
  const TRun plain = RunProgram(Args({"--list", list, "--output", out, "--resume"}));
  EXPECT_EQ(plain.code, 2) << "replace and names shape the script";
  EXPECT_TRUE(Contains(plain.err, "other options")) << plain.err;
  const TRun resumed = RunProgram(Args({"--list", list, "--output", out, "--resume", "--replace", "--names"}));
  EXPECT_EQ(resumed.code, 3) << resumed.err;
  EXPECT_EQ(Read(out), Read(reference));
}

// A journal that does not belong to the run stops it before anything is
// fetched or touched.
TEST_F(LongWalk, JournalInTheWayOrOfAnotherRunStopsBeforeFetching) {
  const std::string list = List("/121\n/122\n");
  const std::string out = Path("drops.sql");
  {
    QProcess p;
    StartProgram(p, Args({"--list", list, "--output", out}, "5000"));
    ASSERT_TRUE(WaitForRecords(out + ".journal", 1));
    Kill9(p);
  }
  Write(out, "older script");
  const std::string journal = Read(out + ".journal");
  const std::string otherList = List("/121\n/123\n", "other.txt");
  const std::string damaged = journal.substr(0, journal.find("figures")) + "junk here\n" +
                              journal.substr(journal.find("figures"));
  const size_t figuresEnd = journal.find('\n', journal.find("figures"));
  const std::string extraFigure = journal.substr(0, figuresEnd) + " 7" + journal.substr(figuresEnd);
  const struct {
    const char* what;
    std::string journal;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"no --resume", journal, {"--list", list}, "--resume goes on after its last page; --restart throws it away"},
      {"another list", journal, {"--list", otherList, "--resume"}, "belongs to a run of another list"},
      {"other options", journal, {"--list", list, "--resume", "--zero", "0.5"}, "belongs to a run of other options"},
      {"junk inside", damaged, {"--list", list, "--resume"}, "is damaged"},
      {"a figure too many", extraFigure, {"--list", list, "--resume"}, "is damaged"},
      {"no head", "garbage\n", {"--list", list, "--resume"}, "is damaged: its head (bytes 0 to 8) fails its check"},
  };
  const size_t before = pages.Log().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(out + ".journal", c.journal);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--output", out});
    const TRun run = RunProgram(Args(args));
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    EXPECT_TRUE(Contains(run.err, out + ".journal")) << run.err;
    EXPECT_EQ(Read(out), "older script");
    EXPECT_EQ(Read(out + ".journal"), c.journal) << "nothing lost";
  }
  EXPECT_EQ(pages.Log().size(), before) << "nothing fetched";
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
            (QStringList{"drops.sql", "drops.sql.journal", "npc.txt", "other.txt"}));

  // --restart throws the journal away: a whole new walk.
  const TRun restart = RunProgram(Args({"--list", list, "--output", out, "--restart"}));
  ASSERT_EQ(restart.code, 0) << restart.err;
  EXPECT_TRUE(Contains(Read(out), "(122, 1222, 0.001, 1, 1);"));
  EXPECT_EQ(pages.Count("121"), 2u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(out + ".journal")));
}

// A full disk: the journal cannot take the next page. The run ends at once,
// the journal keeps its whole pages, the output is untouched.
TEST_F(LongWalk, FullDiskEndsTheRunWithTheJournalWhole) {
  const std::string mount = Path("small");
  const TSmallDisk disk(mount, "size=16k");
  if (!disk.Mounted()) GTEST_SKIP() << "no small tmpfs here: " << disk.Error();
  // Each record holds the page's rows; a long list fills 16 KiB soon.
  std::string entries;
  for (int id = 130000; id < 130400; ++id) entries += "/" + std::to_string(id) + "\n";
  const std::string list = List(entries);
  const std::string out = mount + "/drops.sql";
  Write(out, "older script");
  const TRun run = RunProgram(Args({"--list", list, "--output", out}));
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_TRUE(Contains(run.err, "No space left on device")) << run.err;
  EXPECT_EQ(Read(out), "older script");
  const std::string journal = Read(out + ".journal");
  ASSERT_GT(journal.size(), 100u);
  EXPECT_EQ(journal.substr(journal.size() - 1), "\n");
  const size_t lastEnd = journal.rfind("\nend ");
  ASSERT_NE(lastEnd, std::string::npos);
  EXPECT_EQ(journal.find('\n', lastEnd + 1), journal.size() - 1) << "the journal ends with a whole record";
  const size_t records = static_cast<size_t>(std::stoi(journal.substr(lastEnd + 5)));
  EXPECT_LT(pages.Log().size(), 400u) << "the run ended at once";
  EXPECT_GE(pages.Log().size(), records);
  EXPECT_LE(pages.Log().size(), records + 1) << "no page after the one the journal could not take";
}

// ---- retries

TEST_F(LongWalk, PassingFailuresAreFetchedAgainAndOnlyTheLastAttemptCounts) {
  const struct {
    const char* what;
    std::vector<TPages::TMake> answers;
    size_t requests;
    const char* line;  // the page's line in the script
  } cases[] = {
      {"503 then the page", {Status("503 Service Unavailable"), Page()}, 2, "(201, 2011, 5, 1, 2),"},
      {"408", {Status("408 Request Timeout"), Page()}, 2, "(201, 2011, 5, 1, 2),"},
      {"429", {Status("429 Too Many Requests"), Page()}, 2, "(201, 2011, 5, 1, 2),"},
      {"500", {Status("500 Internal Server Error"), Page()}, 2, "(201, 2011, 5, 1, 2),"},
      {"502", {Status("502 Bad Gateway"), Page()}, 2, "(201, 2011, 5, 1, 2),"},
      {"504", {Status("504 Gateway Timeout"), Page()}, 2, "(201, 2011, 5, 1, 2),"},
      {"cut off, then whole", {CutOff(), Page()}, 2, "(201, 2011, 5, 1, 2),"},
      {"500 every time", {Status("500 Internal Server Error")}, 3, "-- 201: HTTP 500"},
      {"503, 502, then 500", {Status("503 x"), Status("502 x"), Status("500 x")}, 3, "-- 201: HTTP 500"},
      {"404 is not retried", {Status("404 Not Found")}, 1, "-- 201: HTTP 404"},
      {"403 is not retried", {Status("403 Forbidden")}, 1, "-- 201: HTTP 403"},
      {"two lengths", {TwoLengths()}, 1, "-- 201: два разных Content-Length (страница ненадёжна)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPages server;
    server.Script("201", c.answers);
    const std::string list = List("/201\n/202\n");
    const TRun run = RunProgram({"--base-url", server.Base(), "--interval", "0", "--list", list, "--quiet"});
    // The waits come from the doubling: kept short by a Retry-After would
    // change the case, so the first retry's wait is the real 2 s, the second 4 s.
    EXPECT_EQ(server.Count("201"), c.requests);
    EXPECT_EQ(server.Count("202"), 1u);
    const std::vector<std::string> script = ScriptLines(run.out);
    EXPECT_EQ(std::count(script.begin(), script.end(), c.line), 1) << run.out;
    const bool delivered = c.line[0] == '(';
    EXPECT_EQ(
        std::count_if(script.begin(), script.end(), [](const std::string& l) { return l.rfind("-- 201", 0) == 0; }),
        delivered ? 0 : 1);
    EXPECT_EQ(run.code, delivered ? 0 : 3) << run.err;
    if (c.requests >= 2) {
      EXPECT_GE(server.GapMs("201", 1), 1900) << "the first wait is 2 s";
    }
    if (c.requests >= 3) {
      EXPECT_GE(server.GapMs("201", 2), 3900) << "the second doubles";
    }
  }
}

TEST_F(LongWalk, RetryAfterSetsTheWaitAndStderrSaysSo) {
  // The date is made when the request comes: two seconds ahead of it.
  const TPages::TMake inTwoSeconds = [](const std::string& id) {
    char date[64];
    const time_t when = std::time(nullptr) + 2;
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&when));
    return Status("503 x", std::string("Retry-After: ") + date + "\r\n")(id);
  };
  const struct {
    const char* what;
    TPages::TMake first;
    int64_t leastMs, mostMs;
  } cases[] = {
      {"seconds on a 503", Status("503 x", "Retry-After: 1\r\n"), 900, 1900},
      {"seconds on a 429", Status("429 x", "Retry-After: 0\r\n"), 0, 1500},
      {"an HTTP date", inTwoSeconds, 900, 3500},
      {"ignored on a 500", Status("500 x", "Retry-After: 0\r\n"), 1900, 60000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPages server;
    server.Script("211", {c.first, Page()});
    const TRun run = RunProgram({"--base-url", server.Base(), "--interval", "0", "--list", List("/211\n")});
    EXPECT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(server.Count("211"), 2u);
    EXPECT_GE(server.GapMs("211", 1), c.leastMs);
    EXPECT_LE(server.GapMs("211", 1), c.mostMs);
    EXPECT_TRUE(Contains(run.err, "[1/1] 211: HTTP ")) << run.err;
    EXPECT_TRUE(Contains(run.err, ", повтор 1 из 2 через ")) << run.err;
  }
}

// A page the server never answers fails after --timeout seconds without a
// byte, the walk goes on with the next page, and a retry waits its turn.
TEST_F(LongWalk, AnUnansweredPageFailsAfterTheTimeout) {
  pages.Hold("252");
  const std::string list = List("/251\n/252\n/253\n");
  const TClock::time_point start = TClock::now();
  const TRun run = RunProgram(Args({"--list", list, "--timeout", "1", "--retries", "1", "--quiet"}));
  const auto took = TClock::now() - start;
  EXPECT_EQ(run.code, 3) << run.err;
  EXPECT_EQ(pages.Log(), (std::vector<std::string>{"251", "252", "252", "253"}));
  EXPECT_GE(pages.GapMs("252", 1), 2900) << "1 s without a byte, then the 2 s wait";
  const std::vector<std::string> script = ScriptLines(run.out);
  EXPECT_EQ(std::count(script.begin(), script.end(), "-- 252: нет ответа (время ожидания истекло)"), 1) << run.out;
  EXPECT_EQ(std::count(script.begin(), script.end(), "(253, 2531, 5, 1, 2),"), 1) << run.out;
  EXPECT_LT(took, std::chrono::seconds(15));
}

TEST_F(LongWalk, StopDuringAWaitEndsAtOnceAndTheResumeFetchesThePageAgain) {
  pages.Script("222", {Status("503 x", "Retry-After: 600\r\n"), Page()});
  const std::string list = List("/221\n/222\n/223\n");
  const std::string out = Path("drops.sql");
  QProcess p;
  StartProgram(p, Args({"--list", list, "--output", out, "--lang", "ru"}));
  ASSERT_TRUE(pages.WaitFor("222"));
  // The wait has begun once standard error says so.
  p.setReadChannel(QProcess::StandardError);
  std::string said;
  const TClock::time_point deadline = TClock::now() + std::chrono::seconds(20);
  while (!Contains(said, "повтор 1 из 2 через 600 с") && TClock::now() < deadline) {
    if (p.waitForReadyRead(1000)) said += p.readAllStandardError().toStdString();
  }
  ASSERT_TRUE(Contains(said, "[2/3] 222: HTTP 503, повтор 1 из 2 через 600 с")) << said;
  const TClock::time_point stop = TClock::now();
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  TRun run = Finish(p);
  run.err = said + run.err;
  EXPECT_LT(TClock::now() - stop, std::chrono::seconds(5)) << "the 600 s wait was not sat out";
  EXPECT_EQ(run.code, 128 + SIGTERM) << run.err;
  EXPECT_TRUE(Contains(run.err, "--resume")) << run.err;
  EXPECT_EQ(Read(out), "<missing>");
  const TRun resumed = RunProgram(Args({"--list", list, "--output", out, "--resume"}));
  EXPECT_EQ(resumed.code, 0) << resumed.err;
  EXPECT_EQ(pages.Log(), (std::vector<std::string>{"221", "222", "222", "223"}));
  EXPECT_TRUE(Contains(Read(out), "(222, 2222, 0.001, 1, 1),"));
}

// ---- blocked pages

// Five pages in a row that are blocked or go unanswered stop the walk; the
// resume against a site that answers again begins with the first of them, and
// its script is the one a walk without the stop gives. Pages that failed on
// their own between good ones stay failed.
TEST_F(LongWalk, AStopOnBlockedOrUnansweredPagesIsFetchedAgainByResume) {
  // No answer at all: the connection closes before a byte.
  const TPages::TMake closes = [](const std::string&) { return Answer("", false, true); };
  const struct {
    const char* what;
    std::vector<TPages::TMake> row;  // the answers of 305 ... 309
    const char* message;
  } cases[] = {
      {"403s and challenge pages",
       {Status("403 Forbidden"), Status("403 Forbidden"), Status("403 Forbidden"), Challenge(), Challenge()},
       "5 страниц подряд не пришли (HTTP 403, 429, не страница NPC или нет ответа)"},
      {"a site answering 503",
       {Status("503 x"), Status("503 x"), Status("503 x"), Status("503 x"), Status("503 x")},
       "сайт не отвечает: 5 страниц подряд не пришли"},
      {"connections closed unanswered", {closes, closes, closes, closes, closes}, "сайт не отвечает"},
      {"both kinds mixed",
       {Status("502 x"), Status("403 x"), Status("503 x"), closes, Challenge()},
       "5 страниц подряд не пришли (HTTP 403"},
  };
  std::string entries;
  for (int id = 301; id <= 310; ++id) entries += "/" + std::to_string(id) + "\n";
  const std::string list = List(entries);
  // A challenge page and a 403 between good pages fail on their own.
  const auto alone = [](TPages& server) {
    server.Script("301", {Challenge()});
    server.Script("303", {Status("403 Forbidden")});
  };
  TPages plain;
  alone(plain);
  const std::string reference = Path("reference.sql");
  ASSERT_EQ(RunProgram({"--base-url", plain.Base(), "--interval", "0", "--list", list, "--output", reference}).code, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPages server;
    alone(server);
    for (int i = 0; i < 5; ++i) server.Script(std::to_string(305 + i), {c.row[static_cast<size_t>(i)]});
    const std::string out = Path("drops.sql");
    Write(out, "older script");
    const std::vector<std::string> args{"--base-url", server.Base(), "--interval", "0",         "--list",
                                        list,         "--output",    out,          "--retries", "0"};
    const TRun run = RunProgram(args);
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    EXPECT_TRUE(Contains(run.err, "4 из 10 записей сохранены")) << run.err;
    EXPECT_EQ(server.Count("310"), 0u) << "nothing after the stop";
    EXPECT_EQ(Read(out), "older script");

    // The site answers again.
    for (int id = 301; id <= 309; ++id) server.Plain(std::to_string(id));
    alone(server);
    std::vector<std::string> resume = args;
    resume.insert(resume.end(), {"--resume", "--failed", Path("again.txt")});
    const TRun resumed = RunProgram(resume);
    EXPECT_EQ(resumed.code, 3) << resumed.err;
    EXPECT_TRUE(Contains(resumed.err, "продолжаю после 4 из 10 записей")) << resumed.err;
    for (int id = 305; id <= 310; ++id) EXPECT_EQ(server.Count(std::to_string(id)), id == 310 ? 1u : 2u) << id;
    EXPECT_EQ(Read(out), Read(reference));
    EXPECT_EQ(Read(Path("again.txt")), "/301\n/303\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out + ".journal")));
  }
}

// ---- entries, options and outputs

TEST_F(LongWalk, EntriesThatCannotBeAddressesAreNotFetched) {
  const std::string list = List("/401\n/40 2\n/40\"3\n/4\t04\n/" + std::string(3000, '5') + "\n/406\n");
  const TRun run = RunProgram(Args({"--list", list}));
  EXPECT_EQ(run.code, 3) << run.err;
  EXPECT_EQ(pages.Log(), (std::vector<std::string>{"401", "406"}));
  for (const char* line : {"-- 40 2: адрес с пробелом, кавычкой или управляющим знаком",
                           "-- 40\"3: адрес с пробелом, кавычкой или управляющим знаком",
                           "-- 4 04: адрес с пробелом, кавычкой или управляющим знаком",
                           "-- 5555555555555555555555555555555555555555...: запись длиннее 2000 знаков"})
    EXPECT_TRUE(Contains(run.out, line)) << line << "\n" << run.out.substr(0, 2000);
}

TEST_F(LongWalk, IdRangesWalkTheSameAsAListAndUsageErrors) {
  const TRun fromList = RunProgram(Args({"--list", List("/501\n/502\n/503\n/507\n")}));
  const TRun fromIds = RunProgram(Args({"--ids", "501-503,507"}));
  EXPECT_EQ(fromIds.code, 0) << fromIds.err;
  EXPECT_EQ(fromIds.out, fromList.out);
  const size_t fetched = pages.Log().size();
  const struct {
    std::vector<std::string> args;
    const char* message;
  } usage[] = {
      {{"--ids", "5-3"}, "--ids: '5-3'"},
      {{"--ids", "1,,2"}, "--ids: ''"},
      {{"--ids", "1-9999999"}, "more than 1000000 ids"},
      {{"--ids", "1", "--list", "x"}, "--list and --ids"},
      {{"--ids", "1", "--zero", ""}, "--zero takes a plain number"},
      {{"--ids", "1", "--zero", "abc"}, "--zero takes a plain number"},
      {{"--ids", "1", "--zero", "1e5"}, "--zero takes a plain number"},
      {{"--ids", "1", "--retries", "-1"}, "--retries takes"},
      {{"--ids", "1", "--timeout", "0"}, "--timeout takes"},
      {{"--ids", "1", "--resume"}, "--resume needs --output FILE"},
      {{"--ids", "1", "--output", "o.sql", "--resume", "--restart"}, "exclude each other"},
      {{"--resume"}, "needs --list"},
  };
  for (const auto& c : usage) {
    SCOPED_TRACE(c.message);
    const TRun run = RunProgram(Args(c.args));
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
  }
  EXPECT_EQ(pages.Log().size(), fetched);
}

TEST_F(LongWalk, FirstPageComesAtOnceAndTheIntervalIsThePauseBetweenPages) {
  const TClock::time_point start = TClock::now();
  QProcess p;
  StartProgram(p, Args({"--list", List("/601\n/602\n")}, "3000"));
  ASSERT_TRUE(pages.WaitFor("601"));
  const TClock::time_point first = TClock::now();
  EXPECT_LT(first - start, std::chrono::milliseconds(2500)) << "the first page did not wait an interval";
  ASSERT_TRUE(pages.WaitFor("602"));
  EXPECT_GE(TClock::now() - first, std::chrono::milliseconds(2900)) << "the pause comes between the pages";
  EXPECT_EQ(Finish(p).code, 0);
}

TEST_F(LongWalk, OutputsThatAreNotPlainFilesAreWrittenIntoAndKept) {
  const std::string list = List("/701\n");
  // A character device stays a device.
  const TRun toNull = RunProgram(Args({"--list", list, "--output", "/dev/null"}));
  EXPECT_EQ(toNull.code, 0) << toNull.err;
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_FALSE(QFile::exists(QStringLiteral("/dev/null.journal")));

  const std::string reference = Path("reference.sql");
  ASSERT_EQ(RunProgram(Args({"--list", list, "--output", reference})).code, 0);
  // A FIFO gets the script through its reader and stays a FIFO.
  const std::string fifo = Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string fromFifo;
  std::thread reader([&] { fromFifo = Read(fifo); });
  const TRun toFifo = RunProgram(Args({"--list", list, "--output", fifo}));
  reader.join();
  EXPECT_EQ(toFifo.code, 0) << toFifo.err;
  EXPECT_EQ(fromFifo, Read(reference));
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // A symbolic link stays a link; its target gets the script and keeps its permissions.
  const std::string target = Path("target.sql");
  Write(target, "older");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::string link = Path("link.sql");
  ASSERT_EQ(::symlink("target.sql", link.c_str()), 0);
  const TRun toLink = RunProgram(Args({"--list", list, "--output", link}));
  EXPECT_EQ(toLink.code, 0) << toLink.err;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Read(target), Read(reference));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A folder that cannot be written is found before any page is fetched.
  const size_t fetched = pages.Log().size();
  const TRun noFolder = RunProgram(Args({"--list", list, "--output", Path("none/drops.sql")}));
  EXPECT_EQ(noFolder.code, 2);
  EXPECT_TRUE(Contains(noFolder.err, "No such file or directory")) << noFolder.err;
  EXPECT_EQ(pages.Log().size(), fetched);
}

TEST_F(LongWalk, ScriptOnAFullDiskSaysWhy) {
  const std::string mount = Path("small");
  const TSmallDisk disk(mount, "size=8k");
  if (!disk.Mounted()) GTEST_SKIP() << "no small tmpfs here: " << disk.Error();
  std::string entries;
  for (int id = 140000; id < 140400; ++id) entries += "/" + std::to_string(id) + "\n";
  // Standard output into a file on the small disk: no journal, the script itself fills it.
  const std::string out = mount + "/drops.sql";
  QProcess p;
  p.setStandardOutputFile(QString::fromStdString(out));
  StartProgram(p, Args({"--list", List(entries), "--quiet"}));
  const TRun run = Finish(p);
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_TRUE(Contains(run.err, "No space left on device")) << run.err;
}

}  // namespace

DM_APP_TEST_SETUP()
