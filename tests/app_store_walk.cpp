// The page store with the real program: walks into a real SQLite file against
// a page server of the test's own on 127.0.0.1 that logs every request and
// honours If-None-Match; refreshes, exports, kills, two programs on one store,
// files that are no store, the rows as CSV and JSON Lines read back by
// Python, and a script for another table loaded into MariaDB.
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include "NpcPage.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "mariadb_server.h"

namespace {

// A page of an NPC in its version v: the item ids come from the id, the
// chances from the version; names with a comma, a quote and Cyrillic.
std::string Page(const std::string& id, int version) {
  // For id "3102" and version 1 the first item is 31021 with chance 1.5, so a test can tell from a
  // row which page and which version it came from. The backslashes before the quotes are part of
  // the name as it stands in the page's listview.
  std::vector<TLootItem> loot = {
      {.id = id + "1", .pct = std::to_string(version) + ".5", .mia = "1", .mxa = "2", .name = "Sword, \\\"sharp\\\""},
      {.id = id + "2", .pct = "-1", .mia = "1", .mxa = "1", .name = "Щит"},
      {.id = id + "3", .pct = "0.25", .mia = "2", .mxa = "5", .name = "Cloth"}};
  return NpcPageOf({.title = "NPC " + id,
                    .facts = "<tr><td>Level: " + id + "</td></tr>",
                    .loot = LootListview(loot),
                    .afterLoot = std::string(3000, ' ')});
}

// The handler runs on the server's threads while the tests call the other methods, so log,
// versions, missing and held ids and the stop flag are touched under mutex_. A request is logged
// before it is answered, which lets a test wait for its arrival and then act while the program
// still waits for the page.
class ConditionalServer {
 public:
  struct TRequest {
    std::string Id, IfNoneMatch, IfModifiedSince;
    int Status = 0;
  };

  ConditionalServer() {
    server_.Get(R"(/npc/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.matches[1];
      // A unique_lock, since the wait at the end of the handler has to give the mutex up. With a
      // lock held throughout, a held page would block the other requests and the test's own calls.
      std::unique_lock<std::mutex> lock(mutex_);
      TRequest logged{id, req.get_header_value("If-None-Match"), req.get_header_value("If-Modified-Since")};
      // Read once on arrival: a later Hold(id, false) lets new requests through but does not
      // release one that is already waiting.
      const bool held = held_.count(id) != 0;
      // The first request for an id creates its entry with version 0, so an unchanged page 3101
      // has the ETag "v0-3101", quotes included.
      const int version = versions_[id];
      const std::string etag = "\"v" + std::to_string(version) + "-" + id + "\"";
      // Tested before the ETag, so a page marked missing gives 404 even to a client that holds its
      // current validator.
      if (missing_.count(id) != 0) {
        logged.Status = res.status = 404;
        res.set_content("<html><title>Error</title></html>", "text/html");
      } else if (logged.IfNoneMatch == etag) {
        logged.Status = res.status = 304;
        res.set_header("ETag", etag);
      } else {
        logged.Status = res.status = 200;
        res.set_header("ETag", etag);
        res.set_header("Last-Modified", "Fri, 01 Jan 2027 04:00:00 GMT");
        res.set_content(Page(id, version), "text/html");
      }
      // Logged and announced before the hold below; otherwise WaitFor could not see a held request
      // until its wait was over.
      log_.push_back(logged);
      seen_.notify_all();
      // A held page answers only once the server stops.
      if (held) seen_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_; });
    });
    // The system picks a free port, so test runs side by side do not clash. Binding happens before
    // the thread starts because Base() needs the number as soon as the constructor is done.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop(), hence a thread of its own. The constructor then waits
    // until the server runs, so that a program started next, or an early destructor, finds it
    // listening.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // The order matters: the flag is set under the mutex, the waiting handlers are woken, and then
  // the server is stopped and its thread joined. Without the flag a held handler could keep the
  // shutdown waiting for up to 30 seconds.
  ~ConditionalServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    seen_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/npc/"; }
  void Change(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An id not asked for yet counts from 0, so one call makes it version 1. The ETag changes with
    // it, and a client's old validator no longer matches.
    ++versions_[id];
  }
  void Missing(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    missing_.insert(id);
  }
  void Hold(const std::string& id, bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (on) {
      held_.insert(id);
    } else {
      held_.erase(id);
    }
  }
  // The requests since the last call.
  std::vector<TRequest> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Hands the log over and leaves an empty one, so a test that calls this before a run and again
    // after it sees that run's requests alone. Many calls here ignore the result and serve just to
    // clear the log.
    return std::exchange(log_, {});
  }
  // Waits for up to 20 seconds for a request with this id and gives false if none came. It
  // searches the log as it stands, so a request already removed by Take is not found, while one
  // logged before the call is found at once.
  bool WaitFor(const std::string& id) {
    std::unique_lock<std::mutex> lock(mutex_);
    return seen_.wait_for(lock, std::chrono::seconds(20), [&] {
      for (const TRequest& r : log_)
        if (r.Id == id) return true;
      return false;
    });
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable seen_;
  bool stopping_ = false;
  std::vector<TRequest> log_;
  std::map<std::string, int> versions_;
  std::set<std::string> missing_, held_;
};

// Gives the result as text, one line for each row with "|" between the columns and NULL written
// out. A page with an empty failure and a body reads "3101|304||1", so a test can compare a whole
// table with one string.
std::string Sqlite(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return "cannot open";
  sqlite3_exec(
      db, sql.c_str(),
      [](void* into, int n, char** values, char**) {
        // SQLite takes a plain C function here, so the lambda captures nothing and gets the output
        // string through the void pointer. Returning 0 asks for the next row; another value would
        // end the query.
        auto& text = *static_cast<std::string*>(into);
        for (int i = 0; i < n; ++i) text += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
        text += "\n";
        return 0;
      },
      &out, nullptr);
  sqlite3_close(db);
  return out;
}

class StoreWalk : public ::testing::Test {
 protected:
  std::string File(const char* name) const { return dir.filePath(QString::fromUtf8(name)).toStdString(); }
  std::string List(const std::string& text) {
    // The counter gives each list a file of its own, list1.txt, list2.txt and so on, so a second
    // list in one test does not overwrite one still in use.
    const std::string path = File(("list" + std::to_string(++lists_) + ".txt").c_str());
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::WriteOnly);
    f.write(text.data(), static_cast<qint64>(text.size()));
    return path;
  }
  std::vector<std::string> Args(std::vector<std::string> args) const {
    // The messages are read in English.
    args.insert(args.end(), {"--lang", "en", "--base-url", server.Base(), "--interval", "0", "--retries", "0"});
    return args;
  }
  std::string Store() const { return File("pages.store"); }

  QTemporaryDir dir;
  ConditionalServer server;
  int lists_ = 0;
};

TEST_F(StoreWalk, ARefreshAsksWithTheValidatorsAndGivesTheSameScriptFrom304s) {
  const std::string list = List("/3101\n/3102\n/3103\n");
  // Without a store, and with an empty one, the requests are the same: no validators.
  const TRun plain = RunProgram(Args({"--list", list}));
  ASSERT_EQ(plain.code, 0) << plain.err;
  const auto plainRequests = server.Take();
  const TRun first = RunProgram(Args({"--list", list, "--store", Store()}));
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.out, plain.out);
  const auto firstRequests = server.Take();
  ASSERT_EQ(firstRequests.size(), 3u);
  for (const auto* requests : {&plainRequests, &firstRequests})
    for (const auto& r : *requests) {
      EXPECT_EQ(r.IfNoneMatch, "") << r.Id;
      EXPECT_EQ(r.IfModifiedSince, "") << r.Id;
      EXPECT_EQ(r.Status, 200);
    }
  EXPECT_NE(first.err.find("store: 0 changed, 0 unchanged, 3 new, 0 failed"), std::string::npos) << first.err;

  const TRun refresh = RunProgram(Args({"--list", list, "--store", Store()}));
  ASSERT_EQ(refresh.code, 0) << refresh.err;
  EXPECT_EQ(refresh.out, first.out) << "the kept bodies give the script byte for byte";
  const auto refreshRequests = server.Take();
  ASSERT_EQ(refreshRequests.size(), 3u);
  for (const auto& r : refreshRequests) {
    EXPECT_EQ(r.IfNoneMatch, "\"v0-" + r.Id + "\"");
    EXPECT_EQ(r.IfModifiedSince, "Fri, 01 Jan 2027 04:00:00 GMT");
    EXPECT_EQ(r.Status, 304);
  }
  EXPECT_NE(refresh.err.find("store: 0 changed, 3 unchanged, 0 new, 0 failed"), std::string::npos) << refresh.err;
  EXPECT_NE(refresh.err.find("0 KB received"), std::string::npos) << refresh.err;

  // One page changes, one is gone, one is new.
  server.Change("3102");
  server.Missing("3103");
  const TRun next = RunProgram(Args({"--list", List("/3101\n/3102\n/3103\n/3104\n"), "--store", Store()}));
  // Code 3 stands for a run that got through but has failure lines in its output, here the 404. A
  // run refused at the start ends with 2, as other tests show.
  EXPECT_EQ(next.code, 3) << next.err;
  EXPECT_NE(next.out.find("(3102, 31021, 1.5, 1, 2),"), std::string::npos) << next.out;
  EXPECT_NE(next.out.find("-- 3103: HTTP 404"), std::string::npos) << next.out;
  // In the table read below, 3103 still has status 304 from the refresh before, now with "HTTP
  // 404" beside it: a failure does not overwrite what the last good answer left.
  EXPECT_NE(next.err.find("store: 1 changed, 1 unchanged, 1 new, 1 failed"), std::string::npos) << next.err;
  // The failure is kept beside the body of the page's last whole fetch.
  EXPECT_EQ(Sqlite(Store(),
                   "SELECT p.npc_id, p.status, p.failure, b.url IS NOT NULL FROM page p LEFT JOIN body b "
                   "ON b.url = p.url ORDER BY p.npc_id"),
            "3101|304||1\n3102|200||1\n3103|304|HTTP 404|1\n3104|200||1\n");
}

TEST_F(StoreWalk, AnExportGivesTheWalksScriptWithoutSendingAnything) {
  const std::string list = List("/3201\n/3202\n/3203\n");
  const struct {
    const char* what;
    std::vector<std::string> options;
  } cases[] = {
      {"default", {}},
      {"names", {"--names"}},
      {"replace", {"--replace"}},
      {"zero", {"--zero", "0.5"}},
      {"table, no create, names and replace", {"--table", "drops_2", "--no-create", "--names", "--replace"}},
      {"csv with names", {"--format", "csv", "--names"}},
      {"jsonl", {"--format", "jsonl"}},
  };
  // The cases share one store, so the first walk fills it and the later ones are answered from it
  // after 304s. Walk and export of a case get the same options, and --export is the one difference
  // between them.
  for (const auto& c : cases) {
    std::vector<std::string> walk = {"--list", list, "--store", Store()};
    walk.insert(walk.end(), c.options.begin(), c.options.end());
    const TRun fetched = RunProgram(Args(walk));
    ASSERT_EQ(fetched.code, 0) << c.what << "\n" << fetched.err;
    // Drops the walk's own requests, so that what is found after the export can come from the
    // export alone.
    server.Take();
    walk.push_back("--export");
    const TRun exported = RunProgram(Args(walk));
    EXPECT_EQ(exported.code, 0) << c.what << "\n" << exported.err;
    EXPECT_EQ(exported.out, fetched.out) << c.what;
    EXPECT_TRUE(server.Take().empty()) << c.what << ": an export sent requests";
  }
  // An entry the store lacks is a failure line that names it; the rest comes as before.
  const TRun lacking = RunProgram(Args({"--list", List("/3201\n/3299\n"), "--store", Store(), "--export"}));
  EXPECT_EQ(lacking.code, 3) << lacking.err;
  const std::vector<std::string> lines = ScriptLines(lacking.out);
  // The failure lines in the script stay Russian although --lang en is given, which governs the
  // messages. This one says that the entry is not in the store.
  EXPECT_EQ(lines.back(), "-- 3299: нет в хранилище");
  // The semicolon shows that this row ends the statement: the missing page comes after 3201 and
  // adds no rows, so the third item of 3201 is the last value.
  EXPECT_NE(lacking.out.find("(3201, 32013, 0.25, 2, 5);"), std::string::npos) << lacking.out;
  EXPECT_NE(lacking.err.find("2 entries, 1 pages from the store, 3 rows"), std::string::npos) << lacking.err;
  EXPECT_NE(lacking.err.find("store: 1 pages read, 1 not there"), std::string::npos) << lacking.err;
  EXPECT_TRUE(server.Take().empty());
}

TEST_F(StoreWalk, AKilledWalkLeavesEveryEndedPageAndNothingHalfWritten) {
  const std::string list = List("/3301\n/3302\n/3303\n/3304\n");
  server.Hold("3303", true);
  QProcess walk;
  StartProgram(walk, Args({"--list", list, "--store", Store(), "--output", File("drops.sql")}));
  // When the request for 3303 arrives, the walk has finished 3301 and 3302 and is waiting for an
  // answer that does not come. The kill therefore hits a known place between two pages.
  ASSERT_TRUE(server.WaitFor("3303"));
  ::kill(static_cast<pid_t>(walk.processId()), SIGKILL);
  // Waits until the process is really gone. Until then its locks on the store may still exist, and
  // the query below would meet them.
  walk.waitForFinished();
  // The refresh further down asks for 3303 again and needs an answer this time.
  server.Hold("3303", false);
  // SIGKILL gives the program no chance to close its database. This is the first connection
  // afterwards, so SQLite recovers from the -wal file here, and the check covers the state after
  // that recovery.
  EXPECT_EQ(Sqlite(Store(), "PRAGMA integrity_check"), "ok\n");
  EXPECT_EQ(Sqlite(Store(), "SELECT p.npc_id FROM page p JOIN body b ON b.url = p.url ORDER BY p.npc_id"),
            "3301\n3302\n");
  server.Take();

  // The refresh asks for the kept pages with their validators, and the export
  // afterwards gives its script.
  const TRun refresh = RunProgram(
      Args({"--list", list, "--store", Store(), "--output", File("drops.sql"), "--restart"}));
  ASSERT_EQ(refresh.code, 0) << refresh.err;
  size_t validated = 0;
  // The two pages kept before the kill are asked for with validators and answered with 304; 3303
  // and 3304 come in full with 200. Hence two of the four count.
  for (const auto& r : server.Take()) validated += r.Status == 304 ? 1 : 0;
  EXPECT_EQ(validated, 2u);
  const TRun exported = RunProgram(Args({"--list", list, "--store", Store(), "--export"}));
  ASSERT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(exported.out, ReadFile(File("drops.sql")));
}

TEST_F(StoreWalk, KillsAtAnyMomentOfAFastWalkLeaveAWholeStore) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "/33" + std::to_string(1000 + i) + "\n";
  const std::string list = List(text);
  // The ids run from 331000 to 331299, so the kills follow the requests for 331020, 331075 and
  // 331140. The walk does not stop there, so the signal may land in a request, between two pages
  // or in the middle of a write. The rounds share one store, which must stay whole each time.
  for (const int after : {20, 75, 140}) {
    QProcess walk;
    StartProgram(walk, Args({"--list", list, "--store", Store()}));
    ASSERT_TRUE(server.WaitFor("33" + std::to_string(1000 + after)));
    ::kill(static_cast<pid_t>(walk.processId()), SIGKILL);
    walk.waitForFinished();
    EXPECT_EQ(Sqlite(Store(), "PRAGMA integrity_check"), "ok\n") << after;
    // No page without its body, no body without its page.
    EXPECT_EQ(Sqlite(Store(), "SELECT count(*) FROM page p LEFT JOIN body b ON b.url = p.url WHERE b.url IS NULL"),
              "0\n")
        << after;
    // The same join from the other side. Page and body are separate rows, and both counts stay 0
    // only if the two are written in one transaction.
    EXPECT_EQ(Sqlite(Store(), "SELECT count(*) FROM body b LEFT JOIN page p ON p.url = b.url WHERE p.url IS NULL"),
              "0\n")
        << after;
  }
  const TRun refresh = RunProgram(Args({"--list", list, "--store", Store()}));
  ASSERT_EQ(refresh.code, 0) << refresh.err;
  EXPECT_NE(refresh.err.find(" unchanged, "), std::string::npos) << refresh.err;
  const TRun exported = RunProgram(Args({"--list", list, "--store", Store(), "--export"}));
  ASSERT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(exported.out, refresh.out);
}

// Programs that start together on a store that is not there yet: one makes
// it, the others wait for it and use it; none takes it, half made, for
// another program's database.
TEST_F(StoreWalk, ProgramsStartingTogetherOnANewStoreAllUseIt) {
  const std::string list = List("/3601\n");
  // Who creates the store first depends on timing, so one round proves little. Each of the ten
  // uses a new file name and so starts without a store.
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const std::string store = File(("new-" + std::to_string(round) + ".store").c_str());
    QProcess programs[4];
    // All four are started before the first is waited for, so that they reach the missing file at
    // about the same time.
    for (QProcess& p : programs) StartProgram(p, Args({"--list", list, "--store", store}));
    for (QProcess& p : programs) {
      const TRun run = Finish(p);
      EXPECT_EQ(run.code, 0) << run.err;
    }
    EXPECT_EQ(Sqlite(store, "PRAGMA integrity_check"), "ok\n");
  }
}

TEST_F(StoreWalk, TwoProgramsOnOneStoreBothGetThrough) {
  std::string a, b;
  for (int i = 0; i < 30; ++i) {
    // One list has the ids 3410 to 3439 and the other 3510 to 3539. They do not overlap, so the
    // store must hold 30 + 30 = 60 bodies at the end; fewer would mean that one program's write
    // was lost.
    a += "/34" + std::to_string(10 + i) + "\n";
    b += "/35" + std::to_string(10 + i) + "\n";
  }
  QProcess first, second;
  StartProgram(first, Args({"--list", List(a), "--store", Store()}));
  StartProgram(second, Args({"--list", List(b), "--store", Store()}));
  const TRun one = Finish(first), two = Finish(second);
  EXPECT_EQ(one.code, 0) << one.err;
  EXPECT_EQ(two.code, 0) << two.err;
  EXPECT_EQ(Sqlite(Store(), "PRAGMA integrity_check"), "ok\n");
  EXPECT_EQ(Sqlite(Store(), "SELECT count(*) FROM body"), "60\n");

  // A program that keeps the store's write lock: the walk says so and fetches nothing.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(Store().c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  server.Take();
  // 3601 is not in the store, so the walk would have to ask for it. The empty log below shows that
  // the store is opened before the first request and that a locked one ends the run there.
  const TRun locked = RunProgram(Args({"--list", List("/3601\n"), "--store", Store()}));
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(locked.code, 2) << locked.err;
  EXPECT_NE(locked.err.find("is in use by another program"), std::string::npos) << locked.err;
  EXPECT_TRUE(locked.out.empty());
  EXPECT_TRUE(server.Take().empty());
}

TEST_F(StoreWalk, AFileThatIsNoStoreIsRefusedAndLeftAsItWas) {
  const std::string list = List("/3701\n");
  const std::string other = File("other.db");
  Sqlite(other, "CREATE TABLE mine (x); INSERT INTO mine VALUES (1);");
  const std::string later = File("later.store");
  // The application id is the one the program accepts as its own. That is why the expected message
  // speaks of format version 7 and does not say that the file is no page store.
  Sqlite(later, "CREATE TABLE page (url TEXT); PRAGMA application_id = 1145917523; PRAGMA user_version = 7;");
  const std::string text = File("notes.txt");
  {
    QFile f(QString::fromStdString(text));
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(5000, 'n'));
  }
  const struct {
    std::string path;
    const char* says;
  } cases[] = {
      {other, "is an SQLite database, but not a page store of this program"},
      {later, "has format version 7; this program reads version 1"},
      {text, "is not a page store"},
      {dir.path().toStdString(), "is not a file"},
  };
  for (const auto& c : cases) {
    const std::string before = ReadFile(c.path);
    // A walk and an export open the store in different ways, and both must refuse the file with
    // code 2, print no script and leave the bytes as they were.
    for (const bool exporting : {false, true}) {
      std::vector<std::string> args = {"--list", list, "--store", c.path};
      if (exporting) args.push_back("--export");
      const TRun run = RunProgram(Args(args));
      EXPECT_EQ(run.code, 2) << c.path;
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
      EXPECT_TRUE(run.out.empty());
    }
    EXPECT_EQ(ReadFile(c.path), before) << c.path;
  }
  EXPECT_TRUE(server.Take().empty());
  // A kept body damaged inside a store that is whole: the export names the
  // page, and a refresh fetches it in full (no validators) and keeps it anew.
  ASSERT_EQ(RunProgram(Args({"--list", List("/3702\n/3703\n"), "--store", Store()})).code, 0);
  // The pattern picks the page by the end of its url, since the port in front differs from run to
  // run. 3703 stays whole and serves as the counterpart below.
  Sqlite(Store(), "UPDATE body SET bytes = zeroblob(length(bytes)) WHERE url LIKE '%/3702'");
  const TRun damaged = RunProgram(Args({"--list", List("/3702\n/3703\n"), "--store", Store(), "--export"}));
  EXPECT_EQ(damaged.code, 3) << damaged.err;
  // The line says that the page in the store is damaged. The run still goes on to the other page
  // and ends with code 3.
  EXPECT_NE(damaged.out.find("-- 3702: страница в хранилище повреждена"), std::string::npos) << damaged.out;
  server.Take();
  const TRun mended = RunProgram(Args({"--list", List("/3702\n/3703\n"), "--store", Store()}));
  EXPECT_EQ(mended.code, 0) << mended.err;
  const auto requests = server.Take();
  ASSERT_EQ(requests.size(), 2u);
  // The requests come in the order of the list, so the first is 3702. With validators the server
  // would answer 304, and the damaged body would have nothing to replace it; the intact 3703 is
  // still asked for with its ETag.
  EXPECT_EQ(requests[0].IfNoneMatch, "");
  EXPECT_EQ(requests[0].Status, 200);
  EXPECT_EQ(requests[1].Status, 304);
  EXPECT_EQ(RunProgram(Args({"--list", List("/3702\n/3703\n"), "--store", Store(), "--export"})).out, mended.out);
  // An export of a store that is not there makes none.
  const TRun none = RunProgram(Args({"--list", list, "--store", File("none.store"), "--export"}));
  EXPECT_EQ(none.code, 2) << none.err;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(File("none.store"))));
}

// The VALUES rows of a script as Python prints the records back.
std::vector<std::string> ScriptRows(const std::string& script, bool names) {
  std::vector<std::string> rows;
  for (const std::string& line : ScriptLines(script)) {
    if (line.empty() || line[0] != '(') continue;
    const size_t close = line.find(')');
    std::string fields = line.substr(1, close - 1);
    std::string row;
    for (size_t at = 0; at <= fields.size();) {
      // find gives npos at the last field, so min puts the end of the text in its place. The next
      // start is then two past the end, and the loop stops.
      const size_t comma = std::min(fields.find(", ", at), fields.size());
      row += (row.empty() ? "" : "|") + fields.substr(at, comma - at);
      at = comma + 2;
    }
    // The name begins six characters on from the closing bracket, as in "), -- Cloth". A line too
    // short for that gets an empty name, so the number of columns stays the same.
    if (names) row += "|" + (line.size() > close + 6 ? line.substr(close + 6) : "");
    rows.push_back(row);
  }
  return rows;
}

// Runs a small Python program with the data on its standard input and gives back its output lines
// without the empty ones. A failed assert in the program shows as an exit code other than 0 and is
// reported with Python's own error text.
std::vector<std::string> PythonRead(const std::string& program, const std::string& data) {
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromStdString(program)});
  python.write(data.data(), static_cast<qint64>(data.size()));
  // Python reads its input to the end. Without this it would go on waiting for more, and the wait
  // below would run into its 30 seconds.
  python.closeWriteChannel();
  python.waitForFinished(30000);
  const QByteArray out = python.readAllStandardOutput();
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  std::vector<std::string> rows;
  for (const QByteArray& line : out.split('\n'))
    if (!line.isEmpty()) rows.push_back(line.toStdString());
  return rows;
}

TEST_F(StoreWalk, CsvAndJsonLinesReadBackAsTheScriptsRows) {
  server.Missing("3803");
  const std::string list = List("/3801\n/3802\n/3803\n");
  const TRun sql = RunProgram(Args({"--list", list, "--names"}));
  ASSERT_EQ(sql.code, 3) << sql.err;
  const TRun csv = RunProgram(Args({"--list", list, "--names", "--format", "csv"}));
  const TRun json = RunProgram(Args({"--list", list, "--names", "--format", "jsonl"}));
  EXPECT_EQ(csv.code, 3) << csv.err;
  EXPECT_EQ(json.code, 3) << json.err;
  const std::vector<std::string> rows = ScriptRows(sql.out, true);
  // 3801 and 3802 give three rows each, and the missing 3803 gives none.
  ASSERT_EQ(rows.size(), 6u);
  // strict makes the reader raise an error on malformed CSV instead of guessing, and newline=''
  // passes line ends on untouched. The names with a comma and quotes are what tests the quoting.
  EXPECT_EQ(PythonRead("import csv, io, sys\n"
                       "r = csv.reader(io.TextIOWrapper(sys.stdin.buffer, encoding='utf-8', newline=''), strict=True)\n"
                       "assert next(r) == ['mobId', 'itemId', 'chance', 'min', 'max', 'name']\n"
                       "for row in r: print('|'.join(row))\n",
                       csv.out),
            rows);
  // The numbers are kept as the text that stands in the JSON, so 0.25 is compared digit for digit
  // with the script, and join needs strings anyway. The split is on '\n' alone, since that is what
  // separates the records.
  EXPECT_EQ(PythonRead("import json, sys\n"
                       "for line in sys.stdin.buffer.read().decode('utf-8').split('\\n'):\n"
                       "  if not line: continue\n"
                       "  o = json.loads(line, parse_float=str, parse_int=str)\n"
                       "  assert list(o) == ['mobId', 'itemId', 'chance', 'min', 'max', 'name'], o\n"
                       "  print('|'.join(o.values()))\n",
                       json.out),
            rows);
  // The failure line goes to standard error, counted in the summary.
  for (const TRun* run : {&csv, &json}) {
    // A comment line would spoil both formats for a reader, so standard output must hold records
    // and nothing else.
    EXPECT_EQ(run->out.find("--"), std::string::npos);
    EXPECT_NE(run->err.find("\n-- 3803: HTTP 404\n"), std::string::npos) << run->err;
    EXPECT_NE(run->err.find("1 comment lines on standard error"), std::string::npos) << run->err;
  }
}

TEST_F(StoreWalk, ShapeOptionsThatMakeNoSenseAreUsageErrors) {
  const std::string list = List("/3901\n");
  // The name of 65 letters is one longer than the 64 that MariaDB allows for a table. The name
  // with a semicolon must be refused outright, since it goes into the SQL text itself. Other cases
  // join options that contradict each other, such as --replace with csv.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--table", "drops; DROP TABLE droplist"}, "--table takes a plain name"},
      {{"--table", std::string(65, 't')}, "--table takes a plain name"},
      {{"--table", ""}, "--table takes a plain name"},
      {{"--format", "xml"}, "--format takes sql, csv or jsonl"},
      {{"--format", "csv", "--replace"}, "--replace shapes the SQL script"},
      {{"--format", "jsonl", "--table", "t"}, "--table shapes the SQL script"},
      {{"--export"}, "--export takes the pages from --store FILE"},
      {{"--store", ""}, "--store needs a file name"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--list", list};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TRun run = RunProgram(Args(args));
    EXPECT_EQ(run.code, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // Options are judged before the walk begins: none of the runs reached the server.
  EXPECT_TRUE(server.Take().empty());
}

TEST_F(StoreWalk, AScriptForAnotherTableLoadsIntoMariaDbUnderThatName) {
  TMariaDbServer& db = TMariaDbServer::Shared();
  // A machine without MariaDB skips the test, while a server that is there but does not run makes
  // it fail on the next line.
  if (db.Missing()) GTEST_SKIP() << db.Problem();
  ASSERT_TRUE(db.Running()) << db.Problem();
  const std::string list = List("/3951\n/3952\n");
  const TRun run = RunProgram(Args({"--list", list, "--table", "drops_2027", "--replace", "--names"}));
  ASSERT_EQ(run.code, 0) << run.err;
  ASSERT_EQ(db.Run("", "DROP DATABASE IF EXISTS shaped; CREATE DATABASE shaped").exitCode, 0);
  // The script is loaded twice to prove what --replace is for: the second load takes the place of
  // the first, and the table still has 6 rows.
  for (int load = 0; load < 2; ++load) {
    const TClientRun loaded = db.Run("shaped", run.out);
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  }
  EXPECT_EQ(db.Run("shaped", "SHOW TABLES").out, "drops_2027\n");
  // Three rows for each of two pages: 3 * 3951 + 3 * 3952 = 11853 + 11856 = 23709. The sum would
  // also notice six rows that belong to the wrong pages.
  EXPECT_EQ(db.Run("shaped", "SELECT COUNT(*), SUM(mobId) FROM drops_2027").out, "6\t23709\n");
  // Without its CREATE TABLE it fills a table that is there.
  const TRun bare = RunProgram(Args({"--list", list, "--table", "drops_2027", "--no-create"}));
  ASSERT_EQ(bare.code, 0) << bare.err;
  EXPECT_EQ(bare.out.find("CREATE"), std::string::npos);
  ASSERT_EQ(db.Run("shaped", bare.out).exitCode, 0);
  // This script was made without --replace, so its 6 rows are added to the 6 already there.
  EXPECT_EQ(db.Run("shaped", "SELECT COUNT(*) FROM drops_2027").out, "12\n");
}

}  // namespace
