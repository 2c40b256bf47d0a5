// Batch runs as operators run them, under faults: `timeout` around a run,
// signals however often they come, two runs on one output, kills and what
// they leave beside the output, damaged journals and journals that are no
// files, outputs named by a descriptor, a site that delivers nothing, and a
// list that is no text. The real program as a subprocess against a page
// server of the test's own on 127.0.0.1 with a request log.
#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "BatchJournal.h"
#include "app_batch_pages.h"

namespace {

// The long walk's fixture, and the folder's listing besides.
class BatchSafety : public LongWalk {
 protected:
  // Every file of the folder, hidden ones too.
  QStringList Listing() const {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
};

// The VALUES rows of a script, each without its closing "," or ";".
std::vector<std::string> Rows(const std::string& script) {
  std::vector<std::string> rows;
  for (std::string line : ScriptLines(script)) {
    if (line.empty() || line[0] != '(') continue;
    line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

// ---- signals

// GNU timeout signals the program, then its process group: two SIGTERMs in a
// row. At any moment the script on standard output is a whole script of the
// pages that came in, and FILE with its journal goes on to the whole script.
TEST_F(BatchSafety, TimeoutAtRandomMomentsKeepsTheOutputRight) {
  std::string entries;
  for (int id = 1001; id <= 1040; ++id) entries += "/" + std::to_string(id) + "\n";
  const std::string list = List(entries);
  const TRun reference = RunProgram(Args({"--list", list}));
  ASSERT_EQ(reference.code, 0) << reference.err;
  const std::vector<std::string> all = Rows(reference.out);
  std::mt19937 random(20270101);
  std::uniform_int_distribution<int> moment(5, 400);
  const std::string out = Path("drops.sql");
  for (int i = 0; i < 24; ++i) {
    const bool toFile = i % 2 == 1;
    const int at = moment(random);
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%d.%03d", at / 1000, at % 1000);
    const std::string ms = std::to_string(at);
    SCOPED_TRACE((toFile ? "into FILE after " : "to standard output after ") + ms + " ms");
    if (toFile) Write(out, "older script");
    const size_t before = pages.Log().size();
    std::vector<std::string> args{"--preserve-status", "-s", "TERM", seconds, DM_DROPMINER};
    for (const std::string& a : Args({"--list", list, "--quiet"})) args.push_back(a);
    if (toFile) args.insert(args.end(), {"--output", out});
    QProcess p;
    QStringList words;
    for (const std::string& a : args) words << QString::fromStdString(a);
    p.setProcessEnvironment(Headless());
    p.start(QStringLiteral("timeout"), words);
    const TRun run = Finish(p);
    if (run.code == -1) {
      // Killed by the signal before its handlers were in place: nothing had been fetched.
      EXPECT_EQ(pages.Log().size(), before);
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_TRUE(run.code == 0 || run.code == 128 + SIGTERM) << run.code << run.err;
    }
    if (!toFile) {
      if (run.out.empty()) continue;
      const std::vector<std::string> rows = Rows(run.out);
      ASSERT_LE(rows.size(), all.size());
      EXPECT_EQ(rows, std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(rows.size())));
      const std::vector<std::string> lines = ScriptLines(run.out);
      if (!rows.empty()) {
        EXPECT_EQ(lines.back().back(), ';') << "the script ends as a script does";
      }
      if (run.code == 0) {
        EXPECT_EQ(run.out, reference.out);
      }
      continue;
    }
    const std::string now = Read(out);
    EXPECT_TRUE(now == "older script" || (run.code == 0 && Rows(now) == all)) << now.substr(0, 200);
    const TRun resumed = RunProgram(Args({"--list", list, "--output", out, "--resume", "--quiet"}));
    EXPECT_EQ(resumed.code, 0) << resumed.err;
    EXPECT_EQ(Rows(Read(out)), all);
    EXPECT_EQ(Listing(), (QStringList{"drops.sql", "npc.txt"}));
  }
}

// With a FIFO as the output that nobody reads yet, the orderly end waits in
// its write; the signals that come meanwhile show what each one does.
TEST_F(BatchSafety, SignalsEndTheWalkTheOrderlyWayAndOnlyASecondCtrlCEndsAtOnce) {
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> sent;  // each signal and the milliseconds before it
    int code;                               // 0: the program ends at once by SIGINT
  } cases[] = {
      {"timeout's two SIGTERMs", {{SIGTERM, 0}, {SIGTERM, 0}}, 128 + SIGTERM},
      {"SIGTERM again and again", {{SIGTERM, 0}, {SIGTERM, 1100}, {SIGTERM, 0}, {SIGHUP, 0}}, 128 + SIGTERM},
      {"SIGHUP twice", {{SIGHUP, 0}, {SIGHUP, 1100}}, 128 + SIGHUP},
      {"two SIGINTs at once", {{SIGINT, 0}, {SIGINT, 0}}, 128 + SIGINT},
      {"SIGTERM, then one SIGINT a second later", {{SIGTERM, 0}, {SIGINT, 1100}}, 128 + SIGTERM},
      {"a person's second Ctrl+C", {{SIGINT, 0}, {SIGINT, 1100}}, 0},
  };
  const std::string first = RunProgram(Args({"--list", List("/801\n", "first.txt")})).out;
  const std::string list = List("/801\n/802\n/803\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pages.Hold("802");
    const std::string fifo = Path("pipe");
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const size_t asked = pages.Count("802");
    QProcess p;
    StartProgram(p, Args({"--list", list, "--output", fifo}));
    ASSERT_TRUE(pages.WaitFor("802", asked + 1));
    for (const auto& [signal, ms] : c.sent) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      ::kill(static_cast<pid_t>(p.processId()), signal);
    }
    if (c.code == 0) {
      ASSERT_TRUE(p.waitForFinished(10000));
      EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "the signal is raised again";
      EXPECT_EQ(p.exitCode(), SIGINT);
      continue;
    }
    EXPECT_EQ(p.state(), QProcess::Running) << "still waiting for a reader";
    const std::string got = Read(fifo);  // the reader comes
    const TRun run = Finish(p);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(got, first) << "the script of the page that came in";
    EXPECT_EQ(pages.Count("803"), 0u);
  }
}

// ---- one run per output, and what a kill leaves

TEST_F(BatchSafety, ASecondRunOnTheSameOutputStopsAndAKilledRunsLockDoesNotBlock) {
  const std::string list = List("/811\n/812\n/813\n");
  const std::string reference = Path("reference.sql");
  ASSERT_EQ(RunProgram(Args({"--list", list, "--output", reference})).code, 0);
  ::unlink((reference).c_str());
  const std::string out = Path("drops.sql");
  Write(out, "older script");
  pages.Hold("812");
  QProcess first;
  StartProgram(first, Args({"--list", list, "--output", out}));
  ASSERT_TRUE(pages.WaitFor("812", 2));
  const size_t before = pages.Log().size();
  const std::string holder = "(process " + std::to_string(first.processId()) + ")";
  for (const char* extra : {"", "--resume", "--restart"}) {
    SCOPED_TRACE(extra);
    std::vector<std::string> args = Args({"--list", list, "--output", out});
    if (*extra) args.push_back(extra);
    const TRun second = RunProgram(args);
    EXPECT_EQ(second.code, 2) << second.err;
    EXPECT_TRUE(Contains(second.err, out + " is being written by another run " + holder)) << second.err;
  }
  EXPECT_EQ(pages.Log().size(), before) << "the second runs fetched nothing";
  EXPECT_TRUE(Contains(Read(out + ".journal"), "\nend 1\n")) << "and left the journal alone";

  // Killed in the middle: nothing beside FILE but FILE and its journal.
  Kill9(first);
  EXPECT_EQ(Listing(), (QStringList{"drops.sql", "drops.sql.journal", "npc.txt"}));
  // What killed runs left while they put a script in place, and files that are no leftovers.
  for (const char* name : {".drops.sql.Ab12Cd", ".drops.sql.zz99ZZ", ".drops.sql.keep", ".other.sql.Ab12Cd"})
    Write(Path(name), "left");
  pages.Plain("812");
  const TRun resumed = RunProgram(Args({"--list", list, "--output", out, "--resume"}));
  EXPECT_EQ(resumed.code, 0) << resumed.err;
  EXPECT_TRUE(Contains(resumed.err, "resuming after 1 of 3 entries")) << resumed.err;
  EXPECT_EQ(Rows(Read(out)), Rows(RunProgram(Args({"--list", list})).out));
  EXPECT_EQ(Listing(), (QStringList{".drops.sql.keep", ".other.sql.Ab12Cd", "drops.sql", "npc.txt"}));
}

// ---- damaged journals

// A journal of a killed run: its head and two records of a list of three.
struct TKilledJournal {
  std::string head, first, second;
};

TEST_F(BatchSafety, ADamagedJournalIsFoundAndNothingIsTouched) {
  const std::string list = List("/821\n/822\n/823\n");
  const std::string out = Path("drops.sql");
  pages.Hold("823");
  {
    QProcess p;
    StartProgram(p, Args({"--list", list, "--output", out}));
    ASSERT_TRUE(WaitForRecords(out + ".journal", 2));
    // Killed while 823 is held, once its request is in: a request still on
    // its way at the kill would reach the server later and count below.
    ASSERT_TRUE(pages.WaitFor("823"));
    Kill9(p);
  }
  pages.Plain("823");
  // The journal makes room ahead of its records: zeros after the last one.
  const std::string raw = Read(out + ".journal");
  const std::string whole = raw.substr(0, raw.find('\0'));
  ASSERT_GT(raw.size(), whole.size());
  std::string roomTouched = raw;
  roomTouched[whole.size() + 100] = 'x';
  const size_t one = whole.find("page 1 "), two = whole.find("page 2 ");
  ASSERT_NE(two, std::string::npos);
  const TKilledJournal j{whole.substr(0, one), whole.substr(one, two - one), whole.substr(two)};
  // A record the program would write, with a CRC of its own.
  auto record = [](size_t number, const std::string& id, const std::string& entry) {
    TJournalPage page;
    page.Page.Id = id;
    page.Page.Entry = entry;
    page.Lines = {"(" + id + ", 1, 5, 1, 2),"};
    return TBatchJournal::RecordText(number, page);
  };
  std::string flipped = j.first;
  flipped[flipped.find("(821, 8211, 5,") + 12] ^= 0x01;  // a chance 5 becomes 4
  const std::string at = "at byte " + std::to_string(j.head.size());
  const struct {
    const char* what;
    std::string journal;
    std::string message;
  } cases[] = {
      {"a flipped bit in a chance", j.head + flipped + j.second, at + ", page record 1: its bytes fail its check"},
      {"a record naming another NPC", j.head + j.first + record(2, "4", "/822"),
       "page record 2: it names entry '/822' (NPC 4) where the list has '/822' (NPC 822)"},
      {"a record of another entry", j.head + record(1, "822", "/822"), "page record 1: it names entry '/822'"},
      {"records past the end of the list",
       j.head + j.first + j.second + record(3, "823", "/823") + record(4, "824", "/824"),
       "page record 4: the list has only 3 entries"},
      {"records out of order", j.head + j.second + j.first, at + ", page record 1: it is numbered 2"},
      {"a record twice", j.head + j.first + j.first, "page record 2: it is numbered 1"},
      {"junk after the last record", whole + "x\n", "page record 3: its first line is not one it writes"},
      {"junk without a line end", whole + "pagf", "page record 3: its first line is not one it writes"},
      {"a byte in the room after the records", roomTouched, "page record 3: its first line is not one it writes"},
      {"a flipped bit in the head", std::string(1, static_cast<char>(j.head[0] ^ 0x20)) + whole.substr(1),
       "its head (bytes 0 to"},
  };
  Write(out, "older script");
  const size_t before = pages.Log().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(out + ".journal", c.journal);
    const TRun run = RunProgram(Args({"--list", list, "--output", out, "--resume"}));
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_TRUE(Contains(run.err, "the journal " + out + ".journal: it is damaged")) << run.err;
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    EXPECT_EQ(Read(out + ".journal"), c.journal) << "the journal stays as it was";
    EXPECT_EQ(Read(out), "older script");
  }
  EXPECT_EQ(pages.Log().size(), before) << "nothing fetched";

  // A record cut off at the end is no damage: its page is fetched again.
  Write(out + ".journal", j.head + j.first + j.second.substr(0, j.second.size() / 2));
  const TRun torn = RunProgram(Args({"--list", list, "--output", out, "--resume"}));
  EXPECT_EQ(torn.code, 0) << torn.err;
  EXPECT_TRUE(Contains(torn.err, "resuming after 1 of 3 entries")) << torn.err;
  EXPECT_EQ(Rows(Read(out)), Rows(RunProgram(Args({"--list", list})).out));
}

// Every single-bit flip of a journal, its room of zeros included, is found,
// or cuts off no more than the last record (a flip that makes it look torn):
// never a read with other data.
TEST(BatchJournalParse, EverySingleBitFlipIsFoundOrLosesOnlyTheLastRecord) {
  const TBatchJournal::THead head{TBatchJournal::HashEntries({"/1004", "/22", "/7"}),
                                  3,
                                  {"zero=0.001", "base-url=http://127.0.0.1:1/npc/", "replace=1", "names=0"}};
  const std::vector<TBatchJournal::TExpected> list = {{"/1004", "1004"}, {"/22", "22"}, {"/7", "7"}};
  std::vector<TJournalPage> written(3);
  const char* const rows[] = {"(1004, 17, 7.0, 1, 2),", "(22, 5, 0.001, 1, 1),", "-- 7: HTTP 404"};
  std::string text = TBatchJournal::HeadText(head);
  const size_t lastStart = [&] {
    size_t start = 0;
    for (size_t i = 0; i < 3; ++i) {
      written[i].Page.Id = list[i].Id;
      written[i].Page.Entry = list[i].Entry;
      written[i].Page.Rows = i < 2 ? 1 : 0;
      written[i].Page.Status = i < 2 ? 200 : 404;
      if (i == 2) written[i].Page.Failure = "HTTP 404";
      written[i].Lines = {rows[i]};
      start = text.size();
      text += TBatchJournal::RecordText(i + 1, written[i]);
    }
    return start;
  }();
  const size_t writtenBytes = text.size();
  text += std::string(64, '\0');  // the room the writer makes ahead
  auto same = [](const TJournalPage& a, const TJournalPage& b) {
    return a.Page.Id == b.Page.Id && a.Page.Entry == b.Page.Entry && a.Page.Failure == b.Page.Failure &&
           a.Page.Rows == b.Page.Rows && a.Page.Status == b.Page.Status && a.Lines == b.Lines;
  };
  std::vector<TJournalPage> pages;
  size_t whole = 0;
  std::string error;
  ASSERT_EQ(TBatchJournal::Parse(text, head, list, pages, whole, error), TBatchJournal::TRead::Read) << error;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(whole, writtenBytes);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(same(pages[i], written[i]));
  size_t found = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string damaged = text;
      damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
      const TBatchJournal::TRead read = TBatchJournal::Parse(damaged, head, list, pages, whole, error);
      if (read != TBatchJournal::TRead::Read) {
        ++found;
        EXPECT_FALSE(error.empty());
        continue;
      }
      SCOPED_TRACE("byte " + std::to_string(at) + ", bit " + std::to_string(bit));
      EXPECT_GE(at, lastStart) << "only the last record can look torn";
      ASSERT_EQ(pages.size(), 2u);
      EXPECT_EQ(whole, lastStart);
      for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(same(pages[i], written[i]));
    }
  }
  EXPECT_GT(found, text.size() * 8 * 9 / 10);
}

TEST_F(BatchSafety, AJournalThatIsNoFileIsRefusedAtOnce) {
  const std::string list = List("/831\n");
  const std::string out = Path("drops.sql");
  const std::string journal = out + ".journal";
  Write(Path("plain.txt"), "x");
  const struct {
    const char* what;
    std::function<bool()> make;
  } cases[] = {
      {"a FIFO", [&] { return ::mkfifo(journal.c_str(), 0600) == 0; }},
      {"a folder", [&] { return QDir().mkdir(QString::fromStdString(journal)); }},
      {"a link to a device", [&] { return ::symlink("/dev/zero", journal.c_str()) == 0; }},
      {"a link to a folder", [&] { return ::symlink(dir.path().toStdString().c_str(), journal.c_str()) == 0; }},
      {"a link to a file", [&] { return ::symlink(Path("plain.txt").c_str(), journal.c_str()) == 0; }},
      {"a dangling link", [&] { return ::symlink(Path("none").c_str(), journal.c_str()) == 0; }},
  };
  for (const char* extra : {"--resume", "--restart", ""}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " " + extra);
      ASSERT_TRUE(c.make());
      std::vector<std::string> args = Args({"--list", list, "--output", out});
      if (*extra) args.push_back(extra);
      const TClock::time_point start = TClock::now();
      const TRun run = RunProgram(args);
      EXPECT_LT(TClock::now() - start, std::chrono::seconds(10));
      EXPECT_EQ(run.code, 2) << run.err;
      EXPECT_TRUE(Contains(run.err, "the journal " + journal + " is not a regular file")) << run.err;
      QFileInfo info(QString::fromStdString(journal));
      if (info.isDir() && !info.isSymLink()) {
        QDir().rmdir(QString::fromStdString(journal));
      } else {
        ::unlink(journal.c_str());
      }
    }
  }
  EXPECT_EQ(pages.Log().size(), 0u);
  EXPECT_EQ(Read(out), "<missing>");
}

// ---- outputs and ends

TEST_F(BatchSafety, OutputNamedByADescriptorWorksWithAPipe) {
  const std::string list = List("/841\n/842\n");
  const TRun plain = RunProgram(Args({"--list", list}));
  ASSERT_EQ(plain.code, 0) << plain.err;
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    const TRun run = RunProgram(Args({"--list", list, "--output", name}));  // standard output is a pipe here
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, plain.out);
  }
  const TRun closed = RunProgram(Args({"--list", list, "--output", "/dev/fd/9"}));
  EXPECT_EQ(closed.code, 2) << closed.err;
  EXPECT_TRUE(Contains(closed.err, "cannot write /dev/fd/9")) << closed.err;
}

TEST_F(BatchSafety, TheRunEndsWhenItsLastPageIsIn) {
  const struct {
    const char* what;
    std::string list;
  } cases[] = {
      {"one entry", "/851\n"},
      {"blank lines after the last entry", "/852\n\n  \n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TClock::time_point start = TClock::now();
    const TRun run = RunProgram(Args({"--list", List(c.list)}, "20000"));
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_LT(TClock::now() - start, std::chrono::seconds(10)) << "no 20 s pause after the last page";
  }
}

// Every page failed: the older file stays, the failed list is written, and
// no journal is left in the way of the next run.
TEST_F(BatchSafety, ARunThatDeliveredNothingReplacesNothing) {
  const struct {
    const char* what;
    TPages::TMake answer;
  } cases[] = {
      {"every page missing", Status("404 Not Found")},
      {"every page a server error", Status("500 Internal Server Error")},
  };
  const std::string list = List("/861\n/862\n/863\n");
  const std::string out = Path("drops.sql");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* id : {"861", "862", "863"}) pages.Script(id, {c.answer});
    Write(out, "older script");
    const TRun run = RunProgram(Args({"--list", list, "--output", out, "--retries", "0", "--failed", Path("f.txt")}));
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_TRUE(Contains(run.err, "no page came in whole; " + out + " was not touched")) << run.err;
    EXPECT_EQ(Read(out), "older script");
    EXPECT_EQ(Read(Path("f.txt")), "/861\n/862\n/863\n");
    EXPECT_EQ(Listing(), (QStringList{"drops.sql", "f.txt", "npc.txt"}));
  }
  // One page that came in is worth a new file.
  pages.Plain("862");
  const TRun some = RunProgram(Args({"--list", list, "--output", out, "--retries", "0"}));
  EXPECT_EQ(some.code, 3) << some.err;
  EXPECT_EQ(Rows(Read(out)), (std::vector<std::string>{"(862, 8621, 5, 1, 2)", "(862, 8622, 0.001, 1, 1)"}));
}

TEST_F(BatchSafety, AListThatIsNoTextGetsAShortSummary) {
  std::mt19937 random(7);
  std::string junk(65536, '\0');
  for (char& c : junk) c = static_cast<char>(random() & 0xFF);
  const TRun run = RunProgram(Args({"--list", List(junk), "--retries", "0"}));
  EXPECT_EQ(run.code, 3);
  size_t longest = 0;
  for (size_t pos = 0; pos < run.err.size();) {
    const size_t end = std::min(run.err.find('\n', pos), run.err.size());
    longest = std::max(longest, end - pos);
    pos = end + 1;
  }
  EXPECT_LT(longest, 1000u) << "no line of junk ids";
  EXPECT_TRUE(Contains(run.err, " entries of the list are not \"/ID\" entries (")) << run.err.substr(0, 2000);
  EXPECT_TRUE(Contains(run.err, "more); is it an NPC list?")) << run.err.substr(0, 2000);
  const size_t summary = run.err.find("\ndone: ");
  ASSERT_NE(summary, std::string::npos) << run.err.substr(run.err.size() - 2000);
  EXPECT_TRUE(Contains(run.err.substr(summary), " more)")) << run.err.substr(summary);
}

}  // namespace

DM_APP_TEST_SETUP()
