// The program's network options, run as a user runs it: the real program in
// batch mode against sites of the test's own on 127.0.0.1, through a real
// proxy (tinyproxy) where one is asked for. The sites log every request's
// bytes as they came, so the agent, the headers, the cookies, the pauses and
// the requests a run must not make are all seen on the wire.
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <tuple>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Gzip.h"
#include "NpcPage.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "TinyProxy.h"
#include "netqt_server.h"

namespace {

std::string Page(const std::string& id) {
  return NpcPageOf({.title = "NPC " + id,
                    .facts = "<tr><td>Level: 1</td></tr>",
                    .loot = LootListview({{.id = id + "1", .pct = "5", .mia = "1", .mxa = "2", .name = "A"},
                                          {.id = id + "2", .pct = "12.5", .mia = "1", .mxa = "1", .name = "B"}}),
                    .afterLoot = std::string(3000, ' ')});
}

std::string Header(const std::string& head, const std::string& name) {
  const std::string lower = [&] {
    std::string s = head;
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }();
  std::string key = "\r\n" + name + ":";
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lower.find(key);
  if (at == std::string::npos) return {};
  size_t start = at + key.size();
  while (start < head.size() && head[start] == ' ') ++start;
  return head.substr(start, head.find("\r\n", start) - start);
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Path(const TTestServer::TRequest& r) {
  const size_t space = r.Head.find(' ');
  return r.Head.substr(space + 1, r.Head.find(' ', space + 1) - space - 1);
}

// A site: NPC pages under /npc/, a robots.txt when one is set, and a gate
// that answers 403 to a page request without the cookie or header it wants.
class TSite {
 public:
  TSite() = default;
  std::string Base() const { return server_.Url("/npc/"); }
  uint16_t Port() const { return server_.Port(); }
  std::vector<TTestServer::TRequest> Requests() { return server_.Requests(); }
  std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    for (const auto& r : Requests()) paths.push_back(Path(r));
    return paths;
  }
  void Robots(std::string text) { Set(robots_, std::move(text)); }
  void Want(std::string header, std::string value) {
    std::lock_guard<std::mutex> hold(lock_);
    wantHeader_ = std::move(header);
    wantValue_ = std::move(value);
  }
  void SetCookie(std::string cookie) { Set(setCookie_, std::move(cookie)); }

 private:
  void Set(std::string& field, std::string value) {
    std::lock_guard<std::mutex> hold(lock_);
    field = std::move(value);
  }
  TTestServer::TAnswer Serve(const TTestServer::TRequest& r) {
    std::lock_guard<std::mutex> hold(lock_);
    const std::string path = Path(r);
    if (path.size() >= 11 && path.compare(path.size() - 11, 11, "/robots.txt") == 0)
      return Answer(robots_.empty() ? HttpAnswer("404 Not Found", "no") : HttpAnswer("200 OK", robots_));
    if (!wantHeader_.empty() && Header(r.Head, wantHeader_).find(wantValue_) == std::string::npos)
      return Answer(HttpAnswer("403 Forbidden", "<html>Access denied</html>"));
    const std::string id = path.substr(path.rfind('/') + 1);
    const std::string extra = setCookie_.empty() ? "" : "Set-Cookie: " + setCookie_ + "\r\n";
    if (Header(r.Head, "Accept-Encoding").find("gzip") != std::string::npos)
      return Answer(HttpAnswer("200 OK", Gzip(Page(id)), extra + "Content-Encoding: gzip\r\n"));
    return Answer(HttpAnswer("200 OK", Page(id), extra));
  }

  std::mutex lock_;
  std::string robots_, wantHeader_, wantValue_, setCookie_;
  TTestServer server_{[this](const TTestServer::TRequest& r) { return Serve(r); }};
};

class NetworkRun : public ::testing::Test {
 protected:
  std::string File(const char* name, const std::string& content) {
    const std::string path = dir.filePath(QString::fromUtf8(name)).toStdString();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
  }
  std::vector<std::string> Args(std::vector<std::string> more, const std::string& ids = "/101\n/102\n/103\n") {
    // The messages are read in English; a test that reads the Russian ones adds "--lang ru".
    std::vector<std::string> args{"--base-url", site.Base(),           "--interval", "0",
                                  "--list",     File("list.txt", ids), "--lang",     "en"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Runs the program with extra environment variables.
  TRun Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    QProcess p;
    QProcessEnvironment e = Headless();
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
      e.remove(QString::fromLatin1(name));
    for (const auto& [name, value] : env) e.insert(QString::fromStdString(name), QString::fromStdString(value));
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(DM_DROPMINER), list);
    p.waitForStarted();
    p.closeWriteChannel();
    return Finish(p);
  }
  // The script a run without any network option gives.
  std::string Plain() {
    const TRun run = Run(Args({}));
    EXPECT_EQ(run.code, 0) << run.err;
    return run.out;
  }

  QTemporaryDir dir;
  TSite site;
};

// ---------------------------------------------------------------- the wire without options

TEST_F(NetworkRun, WithoutOptionsEachRequestIsTheGettersOwnHead) {
  const TRun run = Run(Args({}));
  ASSERT_EQ(run.code, 0) << run.err;
  const auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].Head, "GET /npc/10" + std::to_string(i + 1) +
                                    " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(site.Port()) +
                                    "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
                                    "Accept: */*\r\n\r\n");
  }
  EXPECT_EQ(run.err.find("GET "), std::string::npos) << "no request log unless asked for";
}

// ---------------------------------------------------------------- identity

TEST_F(NetworkRun, ASiteThatWantsACookieOrHeaderGetsItAsSent) {
  site.Want("Cookie", "clearance=ok-42");
  const std::string cookies = File("cookies.txt",
                                   "# Netscape HTTP Cookie File\n"
                                   "127.0.0.1\tFALSE\t/npc\tFALSE\t0\tclearance\tok-42\n"
                                   "127.0.0.1\tFALSE\t/elsewhere\tFALSE\t0\tother\tno\n"
                                   "not a cookie line\n");
  const std::string before = ReadFile(cookies);
  const TRun refused = Run(Args({}));
  EXPECT_EQ(refused.code, 3);
  EXPECT_NE(refused.out.find("-- 101: HTTP 403"), std::string::npos) << refused.out;

  const TRun run = Run(Args({"--cookies", cookies, "--user-agent", "NightWalker/1.0", "--header",
                             "Accept-Language: ru-RU", "--header", "X-Token: a:b"}));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("(101, 1011, 5, 1, 2),"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("cookies.txt, line 4: not seven fields"), std::string::npos) << run.err;
  const auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 6u);
  for (size_t i = 3; i < 6; ++i) {
    EXPECT_EQ(Header(requests[i].Head, "User-Agent"), "NightWalker/1.0");
    EXPECT_EQ(Header(requests[i].Head, "Accept-Language"), "ru-RU");
    EXPECT_EQ(Header(requests[i].Head, "X-Token"), "a:b");
    EXPECT_EQ(Header(requests[i].Head, "Cookie"), "clearance=ok-42") << "only the cookie of its path";
  }
  EXPECT_EQ(ReadFile(cookies), before) << "the cookie file is only read";
}

TEST_F(NetworkRun, TheCookieJarGetsTheSitesCookiesOnlyWhenAskedFor) {
  site.SetCookie("session=s-77; Path=/");
  const std::string jar = dir.filePath(QStringLiteral("jar.txt")).toStdString();
  const TRun without = Run(Args({"--cookies", File("c.txt", "")}));
  EXPECT_EQ(without.code, 0) << without.err;
  EXPECT_NE(without.err.find("c.txt holds no cookie"), std::string::npos) << without.err;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(jar)));
  const auto first = site.Requests();
  EXPECT_EQ(Header(first[1].Head, "Cookie"), "session=s-77") << "kept from the first page for the next";

  const TRun run = Run(Args({"--cookie-jar", jar}));
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string saved = ReadFile(jar);
  EXPECT_NE(saved.find("\tsession\ts-77"), std::string::npos) << saved;
  struct stat st {};
  ASSERT_EQ(::stat(jar.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const TRun broken = Run(Args({"--cookie-jar", dir.filePath(QStringLiteral("gone/jar.txt")).toStdString()}));
  EXPECT_EQ(broken.code, 1) << "a jar that cannot be written is not a success";
  EXPECT_NE(broken.err.find("cannot write the cookie jar"), std::string::npos) << broken.err;
}

// ---------------------------------------------------------------- compression

TEST_F(NetworkRun, CompressedPagesGiveTheSameScriptAndTheSummaryCountsBoth) {
  const std::string plain = Plain();
  const TRun run = Run(Args({"--compressed"}));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, plain);
  for (size_t i = 3; i < 6; ++i)
    EXPECT_NE(Header(site.Requests()[i].Head, "Accept-Encoding").find("gzip"), std::string::npos);
  // "N KB received, M KB over the network": the gzipped pages travelled smaller.
  const size_t at = run.err.find(" KB received, ");
  ASSERT_NE(at, std::string::npos) << run.err;
  const size_t start = run.err.rfind(' ', at - 1) + 1;
  const long received = std::stol(run.err.substr(start, at - start));
  const long travelled = std::stol(run.err.substr(at + 14));
  EXPECT_GT(received, 3 * travelled) << run.err;
}

// ---------------------------------------------------------------- pace

TEST_F(NetworkRun, RandomWaitVariesEachPauseBetweenHalfAndOneAndAHalfIntervals) {
  std::string ids;
  for (int i = 0; i < 8; ++i) ids += "/20" + std::to_string(i) + "\n";
  std::vector<std::string> args = Args({"--random-wait"}, ids);
  args[3] = "400";  // --interval
  const TRun run = Run(args);
  ASSERT_EQ(run.code, 0) << run.err;
  const auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 8u);
  std::vector<double> gaps;
  for (size_t i = 1; i < requests.size(); ++i) gaps.push_back(Ms(requests[i].At - requests[i - 1].At));
  for (const double gap : gaps) {
    EXPECT_GE(gap, 200 - 5) << "a pause is at least half the interval";
    EXPECT_LE(gap, 600 + 150) << "a pause is at most one and a half intervals (and a page's own time)";
  }
  EXPECT_GT(*std::max_element(gaps.begin(), gaps.end()) - *std::min_element(gaps.begin(), gaps.end()), 40)
      << "the pauses vary";
}

TEST_F(NetworkRun, TheProgressGivesThePaceFromTheSecondPageOn) {
  const TRun run = Run(Args({}, "/101\n/102\n/103\n/104\n"));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("[1/4] 101: 2 rows\n"), std::string::npos) << run.err;
  for (const char* line : {"[2/4] 102: 2 rows, ", "[3/4] 103: 2 rows, "}) {
    const size_t at = run.err.find(line);
    ASSERT_NE(at, std::string::npos) << run.err;
    const std::string rest = run.err.substr(at, run.err.find('\n', at) - at);
    EXPECT_NE(rest.find(" pages/min, ≈ "), std::string::npos) << rest;
  }
  EXPECT_NE(run.err.find("[4/4] 104: 2 rows\n"), std::string::npos) << "nothing is left after the last";
}

// ---------------------------------------------------------------- robots.txt

TEST_F(NetworkRun, RobotsTxtWarnsOrStopsAndItsCrawlDelayIsObeyed) {
  site.Robots("User-agent: *\nDisallow: /npc/\nCrawl-delay: 1\n");
  const TRun warned = Run(Args({"--robots", "warn", "--lang", "ru"}));
  EXPECT_EQ(warned.code, 0) << warned.err;
  EXPECT_NE(
      warned.err.find("предупреждение: robots.txt запрещает агенту «mozilla» страницы NPC (Disallow: /npc/): 3 из 3, "
                      "101, 102, 103"),
      std::string::npos)
      << warned.err;
  EXPECT_NE(
      warned.err.find("предупреждение: robots.txt просит паузу 1 с между страницами (Crawl-delay), интервал перебора "
                      "0 мс"),
      std::string::npos)
      << warned.err;
  EXPECT_EQ(site.Paths(), (std::vector<std::string>{"/robots.txt", "/npc/101", "/npc/102", "/npc/103"}));

  const TRun obeyed = Run(Args({"--robots", "obey", "--lang", "ru"}));
  EXPECT_EQ(obeyed.code, 2);
  EXPECT_NE(obeyed.err.find("ничего не загружено (--robots obey)"), std::string::npos) << obeyed.err;
  EXPECT_EQ(site.Paths().size(), 5u) << "only robots.txt was asked for";
  EXPECT_TRUE(obeyed.out.empty());

  // Allowed for this agent's own group; the delay becomes the interval.
  site.Robots("User-agent: *\nDisallow: /npc/\n\nUser-agent: Mozilla\nAllow: /\nCrawl-delay: 1\n");
  const TRun paced = Run(Args({"--robots", "obey", "--lang", "ru"}));
  ASSERT_EQ(paced.code, 0) << paced.err;
  EXPECT_NE(paced.err.find("robots.txt просит паузу 1 с между страницами (Crawl-delay): интервал перебора 1000 мс"),
            std::string::npos)
      << paced.err;
  const auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 9u);
  EXPECT_EQ(Path(requests[5]), "/robots.txt");
  for (size_t i = 7; i < 9; ++i) EXPECT_GE(Ms(requests[i].At - requests[i - 1].At), 995);
  // Not asked for: robots.txt is not read.
  const TRun plain = Run(Args({}));
  EXPECT_EQ(plain.code, 0);
  EXPECT_EQ(site.Requests().size(), 12u);
  EXPECT_EQ(Path(site.Requests()[9]), "/npc/101");
}

// ---------------------------------------------------------------- proxies

class ProxyRun : public NetworkRun {
 protected:
  void SetUp() override {
    if (!open.Running() || !guarded.Running()) GTEST_SKIP() << "tinyproxy is needed for this test";
  }
  TTinyProxy open;
  TTinyProxy guarded{"walker", "s3cret.pw-1"};
};

TEST_F(ProxyRun, TheEnvironmentsProxyCarriesTheWalkUnlessNoProxyOrNoproxySayNot) {
  const std::string plain = Plain();
  const std::string page = "GET http://127.0.0.1:" + std::to_string(site.Port()) + "/npc/101";
  const TRun viaEnv = Run(Args({}), {{"http_proxy", open.Url()}});
  ASSERT_EQ(viaEnv.code, 0) << viaEnv.err;
  EXPECT_EQ(viaEnv.out, plain);
  EXPECT_NE(open.Log().find(page), std::string::npos) << open.Log();
  const auto lines = [this] {
    const std::string log = open.Log();
    return std::count(log.begin(), log.end(), '\n');
  };
  const auto logged = lines();

  for (const auto& [what, args, env] :
       std::vector<std::tuple<const char*, std::vector<std::string>, std::map<std::string, std::string>>>{
           {"no_proxy", {}, {{"http_proxy", open.Url()}, {"no_proxy", "127.0.0.1"}}},
           {"--noproxy", {"--noproxy"}, {{"http_proxy", open.Url()}}},
       }) {
    const TRun run = Run(Args(args), env);
    EXPECT_EQ(run.code, 0) << what << run.err;
    EXPECT_EQ(run.out, plain) << what;
    EXPECT_EQ(lines(), logged) << what << ": the proxy saw nothing";
  }
  const TRun given = Run(Args({"--proxy", open.Url()}), {{"http_proxy", "http://127.0.0.1:1"}});
  EXPECT_EQ(given.code, 0) << given.err;
  EXPECT_EQ(given.out, plain) << "--proxy goes before the environment's";
}

TEST_F(ProxyRun, CredentialsGoToTheProxyOnlyAndThePasswordIsNeverShown) {
  const std::string plain = Plain();
  const TRun run = Run(Args({"--proxy", guarded.Url("walker:s3cret.pw-1"), "--verbose", "--lang", "ru"}));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, plain);
  for (const auto& r : site.Requests()) EXPECT_EQ(Header(r.Head, "Proxy-Authorization"), "") << r.Head;
  EXPECT_NE(guarded.Log().find("/npc/103"), std::string::npos) << guarded.Log();
  EXPECT_EQ(run.err.find("s3cret"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("/npc/101: HTTP 200, "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(", прокси " + guarded.Url("walker:***") + " — строк 2"), std::string::npos) << run.err;
}

TEST_F(ProxyRun, ARefusingOrMissingProxyIsNamedInTheFailureLines) {
  const struct {
    const char* what;
    std::string proxy;
    const char* line;
  } cases[] = {
      {"no credentials", guarded.Url(), "-- 101: прокси отказал (HTTP 407)"},
      {"nothing listens", "http://127.0.0.1:" + std::to_string(TTestServer::RefusingPort()),
       "-- 101: прокси недоступен"},
  };
  for (const auto& c : cases) {
    const TRun run = Run(Args({"--proxy", c.proxy, "--retries", "0", "--lang", "ru"}));
    EXPECT_EQ(run.code, 3) << c.what << run.err;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << c.what << run.out;
    EXPECT_NE(run.err.find(std::string(c.line).substr(3)), std::string::npos) << c.what << run.err;
  }
  EXPECT_TRUE(site.Requests().empty());
}

// ---------------------------------------------------------------- replies that lead nowhere

TEST_F(NetworkRun, ARedirectLoopAndAReplyThatIsNotHttpSayWhat) {
  TTestServer loop([](const TTestServer::TRequest& r) {
    return Answer(HttpAnswer("302 Found", "", "Location: " + Path(r) + "x\r\n"));
  });
  TTestServer ssh([](const TTestServer::TRequest&) { return Answer("SSH-2.0-OpenSSH_9.2\r\n", false, true); });
  for (const auto& [server, line] : {std::pair<TTestServer*, const char*>{&loop, "-- 1: слишком много перенаправлений"},
                                     {&ssh, "-- 1: ответ не HTTP"}}) {
    const TRun run = Run({"--base-url", server->Url("/npc/"), "--interval", "0", "--retries", "0", "--ids", "1"});
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
}

// ---------------------------------------------------------------- the command line

TEST_F(NetworkRun, OptionsThatCannotBeUsedStopBeforeAnyRequest) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--header", "X-Split: a\r\nHost: evil"}, "a line end inside"},
      {{"--header", "no colon"}, "no colon"},
      {{"--header", ": x"}, "no name"},
      {{"--user-agent", "A\nB"}, "--user-agent takes a text on one line"},
      {{"--proxy", "http://p:1", "--noproxy"}, "--proxy and --noproxy exclude each other"},
      {{"--proxy", "http://u:secret@p :1"}, "(got 'http://u:***@p :1')"},
      {{"--robots", "maybe"}, "--robots takes warn or obey"},
      {{"--cookies", "/nonexistent/cookies.txt"}, "cannot read the cookie file /nonexistent/cookies.txt"},
      {{"--cacert", "/nonexistent/ca.pem"}, "cannot read the certificate file"},
  };
  for (const auto& c : cases) {
    const TRun run = Run(Args(c.args));
    EXPECT_EQ(run.code, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("secret"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(site.Requests().empty());
}

}  // namespace
