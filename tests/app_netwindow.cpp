// The network options in the window: the random pause after each page of a
// walk, robots.txt read before a walk starts (warn and obey), the request log
// from its logging category, and the options kept in the settings file for
// later starts without the proxy's password.
#include <sys/stat.h>

#include <QLoggingCategory>
#include <QMessageBox>

#include "WindowSession.h"
#include "WindowSettings.h"
#include "app_pages.h"
#include "netqt_server.h"

namespace {

std::string PathOf(const TTestServer::TRequest& r) {
  const size_t space = r.Head.find(' ');
  return r.Head.substr(space + 1, r.Head.find(' ', space + 1) - space - 1);
}

// A site on the test's own socket server: NPC pages and, when set, a robots.txt.
class NetWindow : public WindowDriver {
 protected:
  void SetUp() override { Build(server.Url("/npc/")); }
  TTestServer::TAnswer Serve(const TTestServer::TRequest& r) {
    const std::string path = PathOf(r);
    if (path == "/robots.txt") {
      std::lock_guard<std::mutex> hold(lock);
      return Answer(robots.empty() ? HttpAnswer("404 Not Found", "") : HttpAnswer("200 OK", robots));
    }
    return Answer(HttpAnswer("200 OK", NpcPage(path.substr(path.rfind('/') + 1))));
  }
  std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    for (const auto& r : server.Requests()) paths.push_back(PathOf(r));
    return paths;
  }

  std::mutex lock;
  std::string robots;
  TTestServer server{[this](const TTestServer::TRequest& r) { return Serve(r); }};
};

TEST_F(NetWindow, RandomWaitMakesEachPauseBetweenHalfAndOneAndAHalfIntervals) {
  schema->SetRandomWait(true);
  OpenList("/1\n/2\n/3\n/4\n/5\n/6\n/7\n");
  SetInterval("300");
  TBoxAnswerer answerer;
  ClickStart();
  ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }, 30000));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 14u);  // a size query and a download a page
  std::vector<double> pauses;       // from a page's download to the next page's size query
  for (size_t i = 3; i < requests.size(); i += 2)
    pauses.push_back(std::chrono::duration<double, std::milli>(requests[i - 1].At - requests[i - 2].At).count());
  for (const double pause : pauses) {
    EXPECT_GE(pause, 150 - 5);
    EXPECT_LE(pause, 450 + 150);
  }
  EXPECT_GT(*std::max_element(pauses.begin(), pauses.end()) - *std::min_element(pauses.begin(), pauses.end()), 30);
  EXPECT_EQ(Rows(*schema).size(), 14u);
}

TEST_F(NetWindow, RobotsTxtWarnsInTheProgressLineOrRefusesTheWalk) {
  {
    std::lock_guard<std::mutex> hold(lock);
    robots = "User-agent: *\nDisallow: /npc/2\n";
  }
  OpenList("/1\n/2\n");
  SetInterval("20");
  auto net = std::make_shared<TNetOptions>();
  schema->SetRobots(TNetCommand::TRobots::Obey, net);
  TBoxAnswerer answerer;
  ClickStart();
  ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }));
  EXPECT_NE(answerer.boxes[0].text.toStdString().find("robots.txt запрещает агенту «mozilla» страницы NPC "
                                                      "(Disallow: /npc/2): 1 из 2, 2"),
            std::string::npos)
      << answerer.boxes[0].text.toStdString();
  EXPECT_NE(Progress().find("Перебор не начат (--robots obey)"), std::string::npos) << Progress();
  EXPECT_EQ(Paths(), std::vector<std::string>{"/robots.txt"});
  EXPECT_EQ(schema->Walk->State(), THIWalk::TState::Idle);

  schema->SetRobots(TNetCommand::TRobots::Warn, net);
  answerer.boxes.clear();
  std::vector<std::string> shown;
  ClickStart();
  ASSERT_TRUE(RunUntil([&] {
    if (schema->Walk->Running()) shown.push_back(Progress());
    return !answerer.boxes.empty();
  }));
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/robots.txt", "/robots.txt", "/npc/1", "/npc/1", "/npc/2", "/npc/2"}));
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.back().find("; robots.txt запрещает агенту"), std::string::npos) << shown.back();
}

// The request log, turned on as QT_LOGGING_RULES turns it on.
QStringList g_logged;
void Capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
  if (context.category != nullptr && QByteArray(context.category) == "dropminer.net") g_logged << text;
}

TEST_F(NetWindow, TheRequestLogComesFromItsLoggingCategory) {
  const QtMessageHandler before = qInstallMessageHandler(&Capture);
  OpenList("/1\n");
  SetInterval("20");
  TBoxAnswerer answerer;
  ClickStart();
  ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }));
  EXPECT_TRUE(g_logged.isEmpty()) << "off unless asked for";
  QLoggingCategory::setFilterRules(QStringLiteral("dropminer.net.info=true"));
  answerer.boxes.clear();
  OpenList("/2\n");  // NPCs not in the list yet: the walk starts without a question
  ClickStart();
  ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }));
  QLoggingCategory::setFilterRules(QString());
  qInstallMessageHandler(before);
  ASSERT_EQ(g_logged.size(), 1);
  const std::string line = g_logged[0].toStdString();
  EXPECT_EQ(line.rfind("GET " + server.Url("/npc/2") + ": HTTP 200, ", 0), 0u) << line;
  EXPECT_NE(line.find(" байт, "), std::string::npos) << line;
  EXPECT_NE(line.find(" с — строк 2"), std::string::npos) << line;
}

// ---------------------------------------------------------------- kept for later starts

TEST(NetSettings, TheOptionsOfTheLastStartThatGaveAnyAreKeptWithoutThePassword) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("dropminer.conf"));
  TNetCommand given;
  given.Given = true;
  given.ProxyMode = TNetOptions::TProxyMode::Given;
  given.Proxy = "http://walker:s3cret@proxy.example:3128";
  given.UserAgent = "NightWalker/1.0";
  given.Headers = {"Accept-Language: ru", "X-Token: abc"};
  given.Cookies = "/home/u/cookies.txt";
  given.Compressed = true;
  given.RandomWait = true;
  given.Robots = TNetCommand::TRobots::Obey;
  TWindowSettings::TValues values;
  EXPECT_EQ(TWindowSession::ChooseNet(given, values), given) << "given now: used as given";
  ASSERT_TRUE(TWindowSettings(path).Save(values));
  EXPECT_EQ(ReadFile(path.toStdString()).find("s3cret"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(path.toStdString().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  TWindowSettings::TValues loaded = TWindowSettings(path).Load();
  TNetCommand kept = given;
  kept.Proxy = "http://proxy.example:3128";
  EXPECT_EQ(TWindowSession::ChooseNet(TNetCommand{}, loaded), kept) << "nothing given: the kept ones";
  TNetCommand other;
  other.Given = true;
  other.ProxyMode = TNetOptions::TProxyMode::None;
  EXPECT_EQ(TWindowSession::ChooseNet(other, loaded), other) << "any option given replaces the kept set";
  EXPECT_EQ(loaded.Net, other);
}

}  // namespace

DM_APP_TEST_SETUP()
