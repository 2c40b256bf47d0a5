// Walks through an NPC list, driven through the window's own controls: stop
// and start again, the progress shown, one page at a time, the end after the
// last page's rows, lists without entries, and the comment line that names
// every kind of failed page.
#include <chrono>

#include "SqlScript.h"
#include "WalkAgainAsk.h"
#include "WalkResume.h"
#include "app_pages.h"
#include "netqt_server.h"

namespace {

const QString kStart = QString::fromUtf8("Запустить перебор");
const QString kStop = QString::fromUtf8("Остановить перебор");
const QString kEnd = QString::fromUtf8("конец перебора");

TEST_F(FetchTest, StopInTheMiddleKeepsThePageInFlightAndFetchesNothingMore) {
  server.SlowBody("302", 500);
  OpenList("/301\r\n/302\r\n/303\r\n/304\r\n/305\r\n");
  SetInterval("10");
  TBoxAnswerer answerer;
  ClickStart();
  EXPECT_EQ(StartCaption(), kStop);
  // The second page is on its way: its size query and its download have arrived.
  ASSERT_TRUE(RunUntil([&] { return server.Log().size() >= 4; }));
  ClickStart();
  EXPECT_EQ(StartCaption(), kStart) << "the control answers at once";
  ASSERT_TRUE(WaitForState(THIWalk::TState::Stopped));
  RunFor(200);
  EXPECT_EQ(server.Log(), Twice({"301", "302"}));
  EXPECT_EQ(Rows(*schema), RowsOf({"301", "302"})) << "the page in flight finished and kept its rows";
  EXPECT_EQ(Progress(), "Перебор остановлен: 2 из 5, строк 4, ошибок 0");
  EXPECT_TRUE(answerer.boxes.empty()) << "a stopped walk is not reported as gone through";
  EXPECT_FALSE(schema->StepTimer->PlatformTimer().isActive());

  // Starting again walks the list from its first entry (asked first: its rows are in the list).
  answerer.pressText = QString::fromUtf8("Оставить оба");
  ClickStart();
  EXPECT_EQ(StartCaption(), kStop);
  ASSERT_TRUE(RunUntil([&] { return answerer.boxes.size() >= 2; }));
  EXPECT_EQ(server.Log(), Join(Twice({"301", "302"}), Twice({"301", "302", "303", "304", "305"})));
  EXPECT_EQ(Rows(*schema), Join(RowsOf({"301", "302"}), RowsOf({"301", "302", "303", "304", "305"})));
  EXPECT_EQ(Progress(), "Перебор окончен: 5 из 5, строк 10, ошибок 0");
  ASSERT_EQ(answerer.boxes.size(), 2u);
  EXPECT_EQ(answerer.boxes[1].text, kEnd);
}

// A walk over NPCs whose lines are in the list asks first: their earlier rows
// and failure lines replaced, both kept, or nothing started. A list naming an
// NPC again walks it once and says so.
TEST_F(FetchTest, WalkingAgainOverNpcsInTheListAsksFirst) {
  const std::vector<std::string> first = Join(Join(Join(RowsOf("777"), RowsOf("301")), {"-- 302: HTTP 404"}),
                                              RowsOf("303"));
  const struct {
    const char* what;
    const char* answer;
    std::vector<std::string> rows;  // after the second walk
    bool walks;
  } cases[] = {
      {"replace", "Заменить", Join(RowsOf("777"), RowsOf({"301", "302", "303"})), true},
      {"keep both", "Оставить оба", Join(first, RowsOf({"301", "302", "303"})), true},
      {"cancel", "Отмена", first, false},
  };
  for (const auto& c : cases) {
    DisableDispatch();
    schema.reset();
    Build(server.Base());
    server.Status("302", 404);
    schema->IdEdit->Edit()->setText(QStringLiteral("777"));
    DeliverPage(*schema, NpcPage("777"));  // a pasted page of an NPC the list does not name
    OpenList("/301\r\n/302\r\n /301\r\n/303\r\n/302\r\n");
    SetInterval("10");
    const size_t logged = server.Log().size();
    TBoxAnswerer answerer;
    ClickStart();
    ASSERT_TRUE(RunUntil([&] { return answerer.boxes.size() >= 1; })) << c.what;
    EXPECT_EQ(answerer.boxes[0].text, kEnd) << c.what << ": the first walk asks nothing";
    EXPECT_EQ(Rows(*schema), first) << c.what;
    EXPECT_EQ(Progress(), "Перебор окончен: 3 из 3, строк 4, ошибок 1, повторов пропущено 2") << c.what;
    const std::vector<std::string> log = server.Log();
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end()),
              Twice({"301", "302", "303"}))
        << c.what << ": each NPC once";

    server.Status("302", 200);
    answerer.pressText = QString::fromUtf8(c.answer);
    ClickStart();
    ASSERT_GE(answerer.boxes.size(), 2u) << c.what;
    EXPECT_TRUE(answerer.boxes[1].text.contains(QString::fromUtf8("строки 3 NPC из этого перебора (301, 302, 303)")))
        << answerer.boxes[1].text.toStdString();
    if (c.walks) {
      ASSERT_TRUE(RunUntil([&] { return answerer.boxes.size() >= 3; })) << c.what;
      EXPECT_EQ(answerer.boxes[2].text, kEnd) << c.what;
    } else {
      RunFor(100);
      EXPECT_EQ(schema->Walk->State(), THIWalk::TState::Finished) << c.what << ": nothing started";
    }
    EXPECT_EQ(Rows(*schema), c.rows) << c.what;
  }
}

TEST_F(FetchTest, ProgressCountsEntriesRowsAndFailedPages) {
  server.Status("402", 404);
  server.Status("404", 500);
  schema->Walk->RetryFirstMs = 10;                          // the 500 is fetched again, without the real waits
  OpenList("/401\r\n/402\r\n\r\n \t\r\n/403\r\n/404\r\n");  // blank lines are no entries
  SetInterval("10");
  TBoxAnswerer answerer;
  ClickStart();
  EXPECT_EQ(Progress(), "Перебор: 0 из 4, строк 0, ошибок 0");
  ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }));
  EXPECT_EQ(Progress(), "Перебор окончен: 4 из 4, строк 4, ошибок 2");
  EXPECT_EQ(Rows(*schema), Join(Join(RowsOf("401"), {"-- 402: HTTP 404"}), Join(RowsOf("403"), {"-- 404: HTTP 500"})));
  // An error page still goes the usual ways.
  EXPECT_EQ(LabelText(*schema->TitleLabel), "Error 500 for 404");

  const THIWalk::TFigures& f = schema->Walk->Figures();
  EXPECT_EQ(f.Entries, 4);
  EXPECT_EQ(f.Done, 4);
  EXPECT_EQ(f.Rows, 4);
  EXPECT_EQ(f.Comments, 0);
  EXPECT_EQ(f.Failed, 2);
  EXPECT_EQ(f.Bytes, static_cast<int64_t>(2 * NpcPage("401").size() + PageServer::ErrorPage("402", 404).size() +
                                          PageServer::ErrorPage("404", 500).size()));
  const std::vector<THIWalk::TPage>& pages = schema->Walk->Pages();
  ASSERT_EQ(pages.size(), 4u);
  const struct {
    const char* id;
    int32_t rows;
    int32_t status;
    const char* failure;
  } expected[] = {{"401", 2, 200, ""}, {"402", 0, 404, "HTTP 404"}, {"403", 2, 200, ""}, {"404", 0, 500, "HTTP 500"}};
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].Id, expected[i].id);
    EXPECT_EQ(pages[i].Rows, expected[i].rows) << expected[i].id;
    EXPECT_EQ(pages[i].Status, expected[i].status) << expected[i].id;
    EXPECT_EQ(pages[i].Failure, expected[i].failure) << expected[i].id;
  }
}

// Every entry once, in order; no request goes out while the previous page's
// answer is still on its way, however short the interval.
TEST_F(FetchTest, SlowPageWithA10msIntervalIsFetchedOneAtATime) {
  server.SlowHead("502", 400);
  OpenList("/501\r\n/502\r\n/503\r\n/504\r\n");
  SetInterval("10");
  TBoxAnswerer answerer;
  ClickStart();
  ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }));
  EXPECT_EQ(server.Log(), Twice({"501", "502", "503", "504"}));
  const std::vector<std::string> events = server.Events();
  for (const char* id : {"501", "502", "503"}) {
    const std::string next = std::to_string(std::stoi(id) + 1);
    const auto firstNext = std::find(events.begin(), events.end(), "start " + next);
    ASSERT_NE(firstNext, events.end()) << next;
    EXPECT_EQ(std::find(firstNext, events.end(), std::string("end ") + id), events.end())
        << next << " was asked for while " << id << " was still being answered";
  }
  EXPECT_EQ(Rows(*schema), RowsOf({"501", "502", "503", "504"}));
}

TEST_F(FetchTest, EndMessageComesAfterTheLastPagesRows) {
  server.SlowBody("602", 600);
  OpenList("/601\r\n/602\r\n");
  SetInterval("10");
  TBoxAnswerer answerer;
  std::vector<std::string> rowsAtEnd;
  std::string progressAtEnd;
  QString captionAtEnd;
  answerer.onBox = [&] {
    rowsAtEnd = Rows(*schema);
    progressAtEnd = Progress();
    captionAtEnd = StartCaption();
  };
  ClickStart();
  ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }));
  ASSERT_EQ(answerer.boxes.size(), 1u);
  EXPECT_EQ(answerer.boxes[0].text, kEnd);
  EXPECT_EQ(rowsAtEnd, RowsOf({"601", "602"}));
  EXPECT_EQ(progressAtEnd, "Перебор окончен: 2 из 2, строк 4, ошибок 0");
  EXPECT_EQ(captionAtEnd, kStart);
}

TEST_F(FetchTest, ListWithoutEntriesEndsAtOnceAndFetchesNothing) {
  for (const char* content : {"", "\r\n \r\n\t\r\n"}) {
    OpenList(content);
    SetInterval("10");
    TBoxAnswerer answerer;
    ClickStart();  // the end message comes from the click itself
    ASSERT_EQ(answerer.boxes.size(), 1u) << "'" << content << "'";
    EXPECT_EQ(answerer.boxes[0].text, kEnd);
    EXPECT_EQ(StartCaption(), kStart);
    EXPECT_FALSE(schema->StepTimer->PlatformTimer().isActive());
    EXPECT_EQ(Progress(), "Перебор окончен: 0 из 0, строк 0, ошибок 0");
    RunFor(100);
    EXPECT_TRUE(server.Log().empty());
    EXPECT_TRUE(Rows(*schema).empty());
  }
}

// A walk that goes on after the entries a stopped walk had done: blank lines
// are no entries, so k counts entries, not lines.
TEST_F(FetchTest, StartAtAnEntryFetchesOnlyTheEntriesAfterIt) {
  const struct {
    int k;
    std::vector<std::string> fetched;
    const char* first;  // progress right after the start
    const char* last;   // progress at the end
  } cases[] = {
      {0,
       {"501", "502", "503", "504"},
       "Перебор: 0 из 4, строк 0, ошибок 0",
       "Перебор окончен: 4 из 4, строк 8, ошибок 0"},
      {-3,
       {"501", "502", "503", "504"},
       "Перебор: 0 из 4, строк 0, ошибок 0",
       "Перебор окончен: 4 из 4, строк 8, ошибок 0"},
      {1, {"502", "503", "504"}, "Перебор: 1 из 4, строк 0, ошибок 0", "Перебор окончен: 4 из 4, строк 6, ошибок 0"},
      {3, {"504"}, "Перебор: 3 из 4, строк 0, ошибок 0", "Перебор окончен: 4 из 4, строк 2, ошибок 0"},
      {4, {}, "Перебор окончен: 4 из 4, строк 0, ошибок 0", "Перебор окончен: 4 из 4, строк 0, ошибок 0"},
      {9, {}, "Перебор окончен: 4 из 4, строк 0, ошибок 0", "Перебор окончен: 4 из 4, строк 0, ошибок 0"},
  };
  OpenList("\r\n/501\r\n\r\n/502\r\n \t\r\n/503\r\n/504\r\n\r\n");
  SetInterval("10");
  size_t logged = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    TBoxAnswerer answerer;
    FireInteger(Link<&THIWalk::doStartAt>(schema->Walk.get()), c.k);
    EXPECT_EQ(Progress(), c.first);
    ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }));
    EXPECT_EQ(Progress(), c.last);
    RunFor(50);
    const std::vector<std::string> log = server.Log();
    std::vector<std::string> twice;  // each page's size query and download
    for (const std::string& id : c.fetched) twice.insert(twice.end(), 2, id);
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end()), twice);
    logged = log.size();
    ASSERT_EQ(schema->Walk->Pages().size(), c.fetched.size());
    for (size_t i = 0; i < c.fetched.size(); ++i) EXPECT_EQ(schema->Walk->Pages()[i].Id, c.fetched[i]);
  }
}

// ---- the comment line of every kind of failed page

// Time limits short enough for a test: 300 ms without a byte, 1.5 s in all.
// A page that failed for a passing reason is still fetched again, but 10 ms
// later instead of seconds: these cases are about the line it ends with, not
// about the waits.
class FailedPages : public WindowDriver {
 protected:
  void SetUp() override { THIHTTP_Get::SetTimeLimits(300, 1500); }
  void TearDown() override {
    WindowDriver::TearDown();
    THIHTTP_Get::SetTimeLimits(0, 0);
  }
  void BuildWithQuickRetries(const std::string& base) {
    Build(base);
    schema->Walk->RetryFirstMs = 10;
  }
};

TEST_F(FailedPages, EachKindNamesTheIdAndTheReason) {
  const std::string head5000 = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n";
  const struct {
    const char* what;
    bool refuse;  // no server on the base address's port
    TTestServer::TAnswer answer;
    const char* line;
    std::vector<std::string> rows;
  } cases[] = {
      {"no connection", true, {}, "/200101", {"-- 200101: нет соединения"}},
      {"no answer", false, Answer("", true, false), "/200102", {"-- 200102: нет ответа (время ожидания истекло)"}},
      {"stalls in the body",
       false,
       Answer(head5000 + NpcPage("200103").substr(0, 100), true, false),
       "/200103",
       {"-- 200103: нет ответа (время ожидания истекло)"}},
      {"body cut off", false, Answer(head5000 + NpcPage("200104"), false, true), "/200104",
       Join(RowsOf("200104"), {"-- 200104: страница пришла не целиком"})},
      {"HTTP 404",
       false,
       Answer(HttpAnswer("404 Not Found", "<title>gone</title>"), false, false),
       "/200105",
       {"-- 200105: HTTP 404"}},
      {"HTTP 503", false, Answer(HttpAnswer("503 Busy", "busy"), false, false), "/200106", {"-- 200106: HTTP 503"}},
      {"longer than the total limit",
       false,
       Answer(head5000, false, false, 100, std::string(100, ' ')),
       "/200107",
       {"-- 200107: загрузка не уложилась в 10 минут"}},
      {"not a web address", true, {}, "200108", {"-- 200108: адрес не http:// и не https://"}},
      {"whole page with an odd status", false,
       Answer(HttpAnswer("203 Non-Authoritative", NpcPage("200109")), false, false), "/200109", RowsOf("200109")},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TTestServer> server;
    std::string base = "http://127.0.0.1:" + std::to_string(TTestServer::RefusingPort()) + "/npc/";
    if (!c.refuse) {
      const TTestServer::TAnswer answer = c.answer;
      server = std::make_unique<TTestServer>([answer](const TTestServer::TRequest&) { return answer; });
      base = server->Url("/npc/");
    }
    BuildWithQuickRetries(base);
    OpenList(std::string(c.line) + "\r\n");
    SetInterval("10");
    TBoxAnswerer answerer;
    ClickStart();
    ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); })) << c.what;
    EXPECT_EQ(Rows(*schema), c.rows) << c.what;
    const bool failed = c.rows.back().rfind("-- ", 0) == 0;
    const std::string rows = std::to_string(c.rows.size() - (failed ? 1 : 0));
    EXPECT_EQ(Progress(), "Перебор окончен: 1 из 1, строк " + rows + ", ошибок " + (failed ? "1" : "0")) << c.what;
    DisableDispatch();
    schema.reset();
  }
}

// ---- retries and blocked pages in the window

// A raw server whose answers for an id follow a script, one entry per attempt
// (an attempt is the size query and the download); the last entry stays.
class RetryWalk : public WindowDriver {
 protected:
  void SetUp() override { Build(server.Url("/npc/")); }
  static std::string IdOf(const TTestServer::TRequest& r) {
    const size_t start = r.Head.find("/npc/") + 5;
    return r.Head.substr(start, r.Head.find(' ', start) - start);
  }
  TTestServer::TAnswer Serve(const TTestServer::TRequest& r) {
    std::vector<std::string> script;
    size_t n = 0;
    {
      std::lock_guard<std::mutex> hold(lock);
      const std::string id = IdOf(r);
      n = seen[id]++;
      script = scripts[id];
    }
    const std::string id = IdOf(r);
    const std::string answer = script.empty() ? "200" : script[std::min(n / 2, script.size() - 1)];
    if (answer == "200") return Answer(HttpAnswer("200 OK", NpcPage(id), "Connection: close\r\n"), false, true);
    return Answer(HttpAnswer(answer + " x", "<html>busy</html>", "Connection: close\r\n"), false, true);
  }
  // The downloads asked for, in order (the size queries left out).
  std::vector<std::string> Downloads() {
    std::vector<std::string> ids;
    std::map<std::string, int> count;
    for (const TTestServer::TRequest& r : server.Requests())
      if (count[IdOf(r)]++ % 2 == 1) ids.push_back(IdOf(r));
    return ids;
  }

  std::mutex lock;
  std::map<std::string, std::vector<std::string>> scripts;
  std::map<std::string, size_t> seen;
  TTestServer server{[this](const TTestServer::TRequest& r) { return Serve(r); }};
};

TEST_F(RetryWalk, PageThatSucceedsOnARetryAddsItsRowsOnceAndTheProgressTellsTheWait) {
  scripts["802"] = {"503", "200"};
  schema->Walk->RetryFirstMs = 300;
  OpenList("/801\r\n/802\r\n/803\r\n");
  SetInterval("10");
  TBoxAnswerer answerer;
  ClickStart();
  ASSERT_TRUE(RunUntil([&] { return schema->Walk->Waiting(); }));
  EXPECT_EQ(Progress(), "Перебор: 1 из 3, строк 2, ошибок 0, повтор 1 из 2 через 1 с");
  ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }));
  EXPECT_EQ(Rows(*schema), RowsOf({"801", "802", "803"}));
  EXPECT_EQ(Progress(), "Перебор окончен: 3 из 3, строк 6, ошибок 0");
  EXPECT_EQ(Downloads(), (std::vector<std::string>{"801", "802", "802", "803"}));
}

TEST_F(RetryWalk, StopDuringAWaitStopsAtOnceWithoutThePage) {
  scripts["812"] = {"503"};
  schema->Walk->RetryFirstMs = 60000;
  OpenList("/811\r\n/812\r\n/813\r\n");
  SetInterval("10");
  ClickStart();
  ASSERT_TRUE(RunUntil([&] { return schema->Walk->Waiting(); }));
  ClickStart();
  EXPECT_EQ(schema->Walk->State(), THIWalk::TState::Stopped);
  EXPECT_FALSE(schema->RetryTimer->PlatformTimer().isActive());
  EXPECT_EQ(Progress(), "Перебор остановлен: 1 из 3, строк 2, ошибок 0");
  RunFor(200);
  EXPECT_EQ(Downloads(), (std::vector<std::string>{"811", "812"}));
  EXPECT_EQ(Rows(*schema), RowsOf("811")) << "no failure line for a page left out";
}

TEST_F(RetryWalk, FiveBlockedPagesInARowStopTheWalkWithABox) {
  // A 403 between good pages is only a failed page; five in a row stop the walk.
  for (const char* id : {"822", "824", "825", "826", "827", "828"}) scripts[id] = {"403"};
  OpenList("/821\r\n/822\r\n/823\r\n/824\r\n/825\r\n/826\r\n/827\r\n/828\r\n/829\r\n");
  SetInterval("10");
  TBoxAnswerer answerer;
  ClickStart();
  ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }));
  ASSERT_EQ(answerer.boxes.size(), 1u);
  EXPECT_TRUE(answerer.boxes[0].text.contains(QString::fromUtf8("5 страниц подряд не пришли")))
      << answerer.boxes[0].text.toStdString();
  EXPECT_EQ(schema->Walk->State(), THIWalk::TState::Stopped);
  EXPECT_EQ(StartCaption(), kStart);
  EXPECT_EQ(Progress(), "Сайт закрыл доступ: 8 из 9, строк 4, ошибок 6");
  RunFor(200);
  EXPECT_EQ(Downloads(), (std::vector<std::string>{"821", "822", "823", "824", "825", "826", "827", "828"}));
}

// "Продолжить перебор" after the stop begins with the first page of the run
// that stopped the walk, and the list ends as a walk without the stop ends it.
TEST_F(RetryWalk, ContinuingAfterTheStopFetchesTheStoppingPagesAgain) {
  const struct {
    const char* what;
    const char* status;  // of 834 ... 838
    const char* message;
    const char* progress;
  } cases[] = {
      {"blocked pages", "403", "5 страниц подряд не пришли", "Сайт закрыл доступ: 8 из 9, строк 4, ошибок 6"},
      {"a site that does not answer", "503", "сайт не отвечает", "Сайт не отвечает: 8 из 9, строк 4, ошибок 6"},
  };
  auto count = [this](const char* id) {
    const std::vector<std::string> downloads = Downloads();
    return std::count(downloads.begin(), downloads.end(), id);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before834 = count("834"), before832 = count("832");
    Build(server.Url("/npc/"));
    schema->Walk->Retries = 0;
    {
      std::lock_guard<std::mutex> hold(lock);
      scripts.clear();
      seen.clear();
      scripts["832"] = {"403"};  // failed alone, between good pages
      for (const char* id : {"834", "835", "836", "837", "838"}) scripts[id] = {c.status};
    }
    OpenList("/831\r\n/832\r\n/833\r\n/834\r\n/835\r\n/836\r\n/837\r\n/838\r\n/839\r\n");
    SetInterval("10");
    TBoxAnswerer answerer;
    ClickStart();
    ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }));
    EXPECT_TRUE(answerer.boxes[0].text.contains(QString::fromUtf8(c.message))) << answerer.boxes[0].text.toStdString();
    EXPECT_EQ(Progress(), c.progress);
    QPushButton* resume = schema->WalkResume()->Button();
    ASSERT_TRUE(resume->isVisible());
    EXPECT_EQ(resume->text(), QString::fromUtf8("Продолжить перебор (с 4 из 9)"));
    {
      std::lock_guard<std::mutex> hold(lock);
      for (const char* id : {"834", "835", "836", "837", "838"}) scripts[id] = {};
    }
    answerer.boxes.clear();
    QTest::mouseClick(resume, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }));
    EXPECT_EQ(Rows(*schema), Join(Join(RowsOf("831"), {"-- 832: HTTP 403"}),
                                  RowsOf({"833", "834", "835", "836", "837", "838", "839"})));
    EXPECT_EQ(Progress(), "Перебор окончен: 9 из 9, строк 16, ошибок 1");
    EXPECT_EQ(count("834") - before834, 2) << "the first page of the stop, fetched again";
    EXPECT_EQ(count("832") - before832, 1) << "a page that failed alone is not";
    DisableDispatch();
    schema.reset();
  }
}

TEST_F(FetchTest, ProgressGivesThePaceOfThePagesAndTheTimeLeft) {
  // The pace's clock: six seconds pass from one page's end to the next.
  auto clock = std::chrono::steady_clock::time_point{};
  schema->Walk->Now = [&clock] { return clock += std::chrono::seconds(6); };
  OpenList("/501\r\n/502\r\n/503\r\n/504\r\n");
  SetInterval("150");
  TBoxAnswerer answerer;
  ClickStart();
  std::vector<std::string> shown;
  ASSERT_TRUE(RunUntil([&] {
    if (shown.empty() || shown.back() != Progress()) shown.push_back(Progress());
    return !answerer.boxes.empty();
  }));
  const std::vector<std::string> expected = {
      "Перебор: 0 из 4, строк 0, ошибок 0",
      "Перебор: 1 из 4, строк 2, ошибок 0",  // one page: no pace yet
      "Перебор: 2 из 4, строк 4, ошибок 0, 10 стр/мин, осталось ≈ 12 с",
      "Перебор: 3 из 4, строк 6, ошибок 0, 10 стр/мин, осталось ≈ 6 с",
      "Перебор окончен: 4 из 4, строк 8, ошибок 0",
  };
  EXPECT_EQ(shown, expected);
}

TEST(WalkTexts, FailureTextsAndCommentLines) {
  const struct {
    int32_t failure;
    int32_t status;
    const char* text;
  } cases[] = {
      {THIHTTP_Get::FailNone, 200, ""},
      {THIHTTP_Get::FailNone, 399, ""},
      {THIHTTP_Get::FailNone, 400, "HTTP 400"},
      {THIHTTP_Get::FailTooLarge, 200, "страница больше 64 МиБ"},
      {THIHTTP_Get::FailCutOff, 404, "страница пришла не целиком"},  // the transfer's failure comes first
      {THIHTTP_Get::FailProxyRefused, 407, "прокси отказал (HTTP 407)"},
      {THIHTTP_Get::FailProxyUnreachable, 0, "прокси недоступен"},
      {THIHTTP_Get::FailTooManyRedirects, 302, "слишком много перенаправлений"},
      {THIHTTP_Get::FailNotHttp, 0, "ответ не HTTP"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(THIWalk::FailureText(c.failure, c.status), c.text) << c.failure << " " << c.status;
  const struct {
    double perMinute, secondsLeft;
    const char* text;
  } paces[] = {
      {10, 3 * 3600 + 600, "10 стр/мин, осталось ≈ 3 ч 10 мин"},
      {2.5, 90, "2,5 стр/мин, осталось ≈ 2 мин"},
      {0.5, 30, "0,5 стр/мин, осталось ≈ 30 с"},
      {120, 0, "120 стр/мин, осталось ≈ 0 с"},
      {9.96, 3599.6, "10 стр/мин, осталось ≈ 1 ч 0 мин"},
      {0.01, 1e12, "0,0 стр/мин, осталось ≈ 277777 ч 47 мин"},
  };
  for (const auto& p : paces) EXPECT_EQ(THIWalk::PaceText(p.perMinute, p.secondsLeft), p.text) << p.perMinute;
  // The id comes from outside: it cannot end the comment and start SQL.
  EXPECT_EQ(THIWalk::CommentLine("1\r\nDROP TABLE droplist;\t", "HTTP 404"), "-- 1  DROP TABLE droplist; : HTTP 404");
}

// The lines a failed page left, told from the other comment lines of a list.
TEST(WalkTexts, FailureLinesAreKnownByTheirReason) {
  const struct {
    const char* line;
    bool failure;
  } cases[] = {
      {"-- 200102: нет соединения", true}, {"-- 200102: HTTP 404", true},
      {"-- 7: прокси недоступен", true},   {"-- 5555...: запись длиннее 2000 знаков", true},
      {"-- 200102: HTTP 40x", false},      {"-- 215644: Rusty Guard - NPC", false},  // a names head
      {"-- (1, abc, 1, 1, 1),", false},                                              // a row that was no plain numbers
      {"(1, 2, 3, 4, 5),", false},         {"--200102: нет соединения", false},
  };
  for (const auto& c : cases) EXPECT_EQ(THIWalk::IsFailureLine(c.line), c.failure) << c.line;
}

// What "Заменить" takes out before a walk over NPCs again: their rows, the
// rows of theirs that became comment lines, their failure lines and names
// heads with the INSERT head after them; nothing of another NPC, nothing of
// the header.
TEST(WalkAgain, TheLinesOfTheNpcsWalkedAgainGo) {
  const std::string head(kInsertHead);
  const std::vector<std::string> lines = {"-- 5: header-like line kept",
                                          head,
                                          "(5, 51, 5, 1, 2),",
                                          "(55, 551, 5, 1, 2),",
                                          "-- 5: HTTP 404",
                                          "-- 55: HTTP 404",
                                          "-- 5: Rusty Guard - NPC",
                                          head,
                                          "(5, 52, 1, 1, 1), -- Sword",
                                          "-- (5, abc, 1, 1, 1),",
                                          "-- (6, abc, 1, 1, 1),",
                                          "-- 6: Other - NPC",
                                          head,
                                          "(6, 61, 1, 1, 1), -- Cloth"};
  const std::vector<std::string> kept = TWalkAgainAsk::Without(lines, 2, {"5"});
  EXPECT_EQ(kept, (std::vector<std::string>{"-- 5: header-like line kept", head, "(55, 551, 5, 1, 2),",
                                            "-- 55: HTTP 404", "-- (6, abc, 1, 1, 1),", "-- 6: Other - NPC", head,
                                            "(6, 61, 1, 1, 1), -- Cloth"}));
  EXPECT_EQ(TWalkAgainAsk::EntryId("/215644", "http://h/npc/"), "215644");
}

}  // namespace

DM_APP_TEST_SETUP()
