// The getter's network options against servers on 127.0.0.1: the request
// bytes without options, the agent and extra headers, compression, cookies,
// a real proxy (tinyproxy) from the options and from the environment, and
// the reasons a proxy, a redirect loop or a reply that is not HTTP give.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

#include <QTemporaryDir>

#include "CookieEngine.h"
#include "Gzip.h"
#include "TinyProxy.h"
#include "loop_wait.h"
#include "netqt_server.h"
#include "netqt_support.h"

namespace {

// Each test starts a TTestServer whose handler returns canned bytes, runs blocking downloads
// through a TFetch, and then compares two views of the exchange: the events in the recorder and
// the request heads the server stored. The options are handed over when the TFetch is built, so a
// test fills them in first; Get() may follow several times, and Var() and Route() read the
// getter's state afterwards. Handlers run on the server's connection threads, so anything they
// capture has to outlive the server. The proxy tests add a tinyproxy between the two ends and are
// skipped when it does not run.
TTestServer::THandler Always(std::string bytes) {
  return [bytes](const TTestServer::TRequest&) { return Answer(bytes); };
}

// Without a line break find gives npos, and substr then returns the whole text.
std::string RequestLine(const std::string& head) { return head.substr(0, head.find("\r\n")); }

// A page that a site of the test serves: the same text for every address.
std::string Page() {
  // The repeated rows make the text compress well and give it a known length: 24 characters of
  // opening, 400 rows of 34 plus the digits of the row number (14690 in all), and 7 of closing,
  // 14721 together.
  std::string page = "<html><title>NPC</title>";
  for (int i = 0; i < 400; ++i) page += "<tr><td>Quick Facts row " + std::to_string(i) + "</td></tr>";
  return page + "</html>";
}

// One synchronous download with the given options; the recorder holds its events.
struct TFetch {
  // With Synchronous set, the tests read the recorder right after Get() and never run the event
  // loop.
  explicit TFetch(std::shared_ptr<const TNetOptions> net, std::vector<std::string> headers = {}) {
    getter.Synchronous = 1;
    getter.Net = std::move(net);
    getter.RequestHeaders = std::move(headers);
  }
  // The recorder is not cleared between calls, so after a second Get() its First() still returns
  // the event of the first download.
  void Get(const std::string& url) {
    getter.URL = url;
    TData none;
    getter.doDownload(none, 0);
  }
  // Takes the getter's property reader as a member pointer, so one helper serves varTotal and
  // varWireBytes alike.
  int32_t Var(void (THIHTTP_Get::*var)(TData&, uint16_t)) {
    TData d;
    (getter.*var)(d, 0);
    return ValueToInteger(d);
  }
  std::string Route() {
    TData d;
    getter.varRoute(d, 0);
    return ValueToString(d);
  }
  // Must stay declared before the recorder, whose initializer writes its links into the getter's
  // event fields; members are built in this order.
  THIHTTP_Get getter;
  TRecorder recorder{&getter};
};

std::shared_ptr<TNetOptions> Options() { return std::make_shared<TNetOptions>(); }

// Sets an environment variable for the length of a test; the getters here
// are synchronous, so no other thread reads the environment meanwhile.
class TEnvironment {
 public:
  void Set(const char* name, const std::string& value) {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not survive the change. An unset variable is kept as nullopt, which stays distinct from
    // one set to empty text.
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
  ~TEnvironment() {
    // Undone backwards so that a name set twice ends at its first saved value: with "a" and then
    // "b" set, the entries hold the original and "a", and going forwards would leave "a" behind.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// ---------------------------------------------------------------- identity on the wire

TEST(NetRequest, WithoutOptionsTheHeadIsTheGettersOwn) {
  TTestServer server(Always(HttpAnswer("200 OK", "x")));
  TFetch fetch(Options());
  fetch.Get(server.Url("/npc/1"));
  ASSERT_EQ(server.Requests().size(), 1u);
  // The whole head is compared, so an added, missing or reordered header fails here, not just a
  // changed value.
  EXPECT_EQ(server.Requests()[0].Head, "GET /npc/1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                                           "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
                                           "Accept: */*\r\n\r\n");
}

TEST(NetRequest, AgentAndExtraHeadersGoOutAsGivenInTheirOrder) {
  TTestServer server(Always(HttpAnswer("200 OK", "x")));
  auto net = Options();
  net->UserAgent = "DropminerTest/2.0 (+https://example.org/bot)";
  net->Headers = {"Accept-Language: ru-RU,ru;q=0.9", "X-Clearance: abc:def"};
  // The getter's own RequestHeaders are expected after the lines from the options, which in turn
  // follow Host, User-Agent and Accept.
  TFetch fetch(net, {"If-None-Match: \"v1\""});
  fetch.Get(server.Url("/npc/1"));
  // The second download shows that the headers belong to every request of the getter and are not
  // used up by the first.
  fetch.Get(server.Url("/npc/2"));
  ASSERT_EQ(server.Requests().size(), 2u);
  for (const TTestServer::TRequest& r : server.Requests()) {
    const std::vector<std::string> lines = HeaderLines(r.Head);
    const std::vector<std::string> expected = {"Host: 127.0.0.1:" + std::to_string(server.Port()),
                                               "User-Agent: DropminerTest/2.0 (+https://example.org/bot)",
                                               "Accept: */*",
                                               "Accept-Language: ru-RU,ru;q=0.9",
                                               "X-Clearance: abc:def",
                                               "If-None-Match: \"v1\""};
    EXPECT_EQ(lines, expected);
  }
}

TEST(NetRequest, HeaderProblemRefusesWhatWouldBreakTheHead) {
  // HeaderProblem returns an empty text for a line that may be sent. A line break inside a value
  // would end the header and let "Host: evil" count as one of its own. An empty value passes but
  // an empty name does not, and a tab passes where the control character 0x01 does not.
  const struct {
    const char* line;
    bool ok;
  } cases[] = {
      {"Accept-Language: ru", true},
      {"X-Empty:", true},
      {"Cookie: a=b; c=d", true},
      {"X-Tab:\tvalue", true},
      {"X-Split: a\r\nHost: evil", false},
      {"X-Split: a\nb", false},
      {"X-Nul: a\x01", false},
      {"no colon here", false},
      {": no name", false},
      {"Bad Name: x", false},
      {"Bad(Name): x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HeaderProblem(c.line).empty(), c.ok) << c.line;
}

// ---------------------------------------------------------------- compression

TEST(NetCompression, AGzippedPageIsDeliveredDecodedAndCountsItsWireBytes) {
  const std::string page = Page();
  // The page is captured by reference and declared before the server, so it still exists when the
  // connection threads are joined. The body is gzipped only if the request offers gzip; a getter
  // that forgot to ask would get the plain page and fail the size check below.
  TTestServer server([&](const TTestServer::TRequest& r) {
    const bool gzip = !HeadersNamed(r.Head, "Accept-Encoding:").empty() &&
                      HeadersNamed(r.Head, "Accept-Encoding:")[0].find("gzip") != std::string::npos;
    return Answer(gzip ? HttpAnswer("200 OK", Gzip(page), "Content-Encoding: gzip\r\n") : HttpAnswer("200 OK", page));
  });
  // The order matters: the checks after the loop take request 0 as the plain one and request 1 as
  // the compressed one.
  for (const bool compressed : {false, true}) {
    auto net = Options();
    net->Compressed = compressed;
    TFetch fetch(net);
    fetch.Get(server.Url("/npc/1"));
    ASSERT_NE(fetch.recorder.Content(), nullptr);
    EXPECT_EQ(fetch.recorder.Content()->Bytes, page) << compressed;
    EXPECT_EQ(fetch.recorder.First("end")->Complete, 1);
    // The total counts decoded bytes, so it is 14721 in both runs, while the wire count differs.
    EXPECT_EQ(fetch.Var(&THIHTTP_Get::varTotal), static_cast<int32_t>(page.size()));
    const int32_t wire = fetch.Var(&THIHTTP_Get::varWireBytes);
    if (compressed) {
      // For this page the limit is 14721 / 3 = 4907 bytes.
      EXPECT_LT(wire, static_cast<int32_t>(page.size()) / 3) << "the gzipped body is what travelled";
    } else {
      EXPECT_GT(wire, static_cast<int32_t>(page.size()));  // the body and its head
    }
  }
  const std::vector<std::string> asked = HeadersNamed(server.Requests()[1].Head, "Accept-Encoding:");
  ASSERT_EQ(asked.size(), 1u);
  for (const char* coding : {"gzip", "deflate", "br"}) EXPECT_NE(asked[0].find(coding), std::string::npos) << asked[0];
  EXPECT_TRUE(HeadersNamed(server.Requests()[0].Head, "Accept-Encoding:").empty());
}

// ---------------------------------------------------------------- cookies

TEST(NetCookies, GoOnlyToTheirHostAndPathAndTheSitesOwnAreKept) {
  TTestServer server([](const TTestServer::TRequest& r) {
    // Only the first reply sets a cookie, so its presence in the second request can come only from
    // what the engine kept.
    const bool first = RequestLine(r.Head).find("/npc/first") != std::string::npos;
    return Answer(HttpAnswer("200 OK", "x", first ? "Set-Cookie: fresh=1; Path=/\r\n" : ""));
  });
  // Just the first row fits the requests: the second has another path, the third another host, and
  // the fourth an expiry of 1, one second into 1970. An expiry of 0 marks a session cookie, which
  // does not expire by date.
  const TCookieFile file = TCookieFile::Parse(
      "# Netscape HTTP Cookie File\n"
      "127.0.0.1\tFALSE\t/npc\tFALSE\t0\tclearance\tok-123\n"
      "127.0.0.1\tFALSE\t/other\tFALSE\t0\telsewhere\tno\n"
      "example.org\tTRUE\t/\tFALSE\t0\tforeign\tno\n"
      "127.0.0.1\tFALSE\t/\tFALSE\t1\texpired\tno\n");
  // Parsing keeps the expired row too; it is the engine that later leaves it out.
  ASSERT_EQ(file.Cookies.size(), 4u);
  auto net = Options();
  net->Cookies = std::make_shared<TCookieEngine>();
  net->Cookies->Add(file.Cookies);
  TFetch fetch(net);
  fetch.Get(server.Url("/npc/first"));
  fetch.Get(server.Url("/npc/second"));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // "fresh" is absent because it arrives only with the reply to this request.
  EXPECT_EQ(HeadersNamed(requests[0].Head, "Cookie:"), std::vector<std::string>{"Cookie: clearance=ok-123"});
  const std::vector<std::string> second = HeadersNamed(requests[1].Head, "Cookie:");
  // Both cookies share one header line. Their order in it is left open, hence the searches instead
  // of a full comparison.
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second[0].find("clearance=ok-123"), std::string::npos);
  EXPECT_NE(second[0].find("fresh=1"), std::string::npos) << "the site's own cookie comes back";
  for (const char* never : {"elsewhere", "foreign", "expired"})
    EXPECT_EQ(second[0].find(never), std::string::npos) << never;

  QTemporaryDir dir;
  const std::string jar = dir.filePath(QStringLiteral("jar.txt")).toStdString();
  std::string error;
  ASSERT_TRUE(net->Cookies->Save(jar, error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(jar.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a cookie jar holds secrets";
  // Reading the jar back with no skipped line shows that Save writes the format Parse accepts.
  const TCookieFile saved = TCookieFile::Parse(ReadFile(jar));
  EXPECT_EQ(saved.SkippedCount, 0);
  std::vector<std::string> names;
  for (const TCookie& c : saved.Cookies) names.push_back(c.Name);
  std::sort(names.begin(), names.end());
  // The jar holds cookies that were never sent here as well, since they are still valid for their
  // own sites; only the expired one is gone. The names are sorted first so that the order in the
  // file does not matter.
  EXPECT_EQ(names, (std::vector<std::string>{"clearance", "elsewhere", "foreign", "fresh"}));
  EXPECT_FALSE(net->Cookies->Save(dir.filePath(QStringLiteral("no/such/folder/jar")).toStdString(), error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(NetCookies, WithoutAnEngineNoCookieIsKept) {
  TTestServer server(Always(HttpAnswer("200 OK", "x", "Set-Cookie: fresh=1; Path=/\r\n")));
  TFetch fetch(Options());
  fetch.Get(server.Url("/a"));
  // The second request is the telling one: it would carry the cookie offered by the first reply.
  fetch.Get(server.Url("/b"));
  for (const auto& r : server.Requests()) EXPECT_TRUE(HeadersNamed(r.Head, "Cookie:").empty());
}

// ---------------------------------------------------------------- proxies

class NetProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the tests can rely on a live proxy.
    if (!proxy.Running()) GTEST_SKIP() << "tinyproxy is needed for this test";
  }
  TTestServer server{[](const TTestServer::TRequest&) { return Answer(HttpAnswer("200 OK", "through")); }};
  TTinyProxy proxy{"walker", "s3cret.pw-1"};
};

TEST_F(NetProxy, CredentialsInTheAddressGoToTheProxyOnly) {
  auto net = Options();
  net->ProxyMode = TNetOptions::TProxyMode::Given;
  // "%2E" is an encoded dot, so the login succeeds only if the password is decoded to
  // "s3cret.pw-1" before it is sent.
  net->ProxyUrl = proxy.Url("walker:s3cret%2Epw-1");
  TFetch fetch(net);
  fetch.Get(server.Url("/npc/7"));
  ASSERT_NE(fetch.recorder.Content(), nullptr);
  EXPECT_EQ(fetch.recorder.Content()->Bytes, "through");
  EXPECT_EQ(fetch.recorder.First("end")->Failure, THIHTTP_Get::FailNone);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_TRUE(HeadersNamed(server.Requests()[0].Head, "Proxy-Authorization:").empty()) << server.Requests()[0].Head;
  EXPECT_TRUE(HeadersNamed(server.Requests()[0].Head, "Authorization:").empty());
  // A full address in the logged request line proves that the download passed through the proxy
  // and did not go straight to the site.
  EXPECT_NE(proxy.Log().find("GET http://127.0.0.1:" + std::to_string(server.Port()) + "/npc/7"), std::string::npos)
      << proxy.Log();
  // The route keeps the user name but shows the password as "***".
  EXPECT_EQ(fetch.Route(), proxy.Url("walker:***"));
}

TEST_F(NetProxy, ARefusalAndAnUnreachableProxyHaveTheirOwnReasons) {
  // The status is the proxy's own answer, or 0 where no reply came. An https address makes the
  // getter ask for a tunnel first, so the refusal comes before any TLS and the plain test server
  // will do as the target. Names under ".invalid" are reserved and do not resolve.
  const struct {
    const char* what;
    std::string proxy;
    std::string url;
    int32_t failure;
    int32_t status;
  } cases[] = {
      {"no credentials", proxy.Url(), server.Url("/npc/1"), THIHTTP_Get::FailProxyRefused, 407},
      // Any refusal of a tunnel is the proxy's (tinyproxy answers a wrong password with 401).
      {"tunnel refused", proxy.Url("walker:wrong"), "https://127.0.0.1:" + std::to_string(server.Port()) + "/",
       THIHTTP_Get::FailProxyRefused, 401},
      {"tunnel without credentials", proxy.Url(), "https://127.0.0.1:" + std::to_string(server.Port()) + "/",
       THIHTTP_Get::FailProxyRefused, 407},
      {"nothing listens", "http://127.0.0.1:" + std::to_string(TTestServer::RefusingPort()), server.Url("/npc/1"),
       THIHTTP_Get::FailProxyUnreachable, 0},
      {"unknown host", "http://proxy.invalid:3128", server.Url("/npc/1"), THIHTTP_Get::FailProxyUnreachable, 0},
  };
  for (const auto& c : cases) {
    auto net = Options();
    net->ProxyMode = TNetOptions::TProxyMode::Given;
    net->ProxyUrl = c.proxy;
    TFetch fetch(net);
    fetch.Get(c.url);
    ASSERT_EQ(fetch.recorder.Count("end"), 1u) << c.what;
    EXPECT_EQ(fetch.recorder.First("end")->Failure, c.failure) << c.what;
    EXPECT_EQ(fetch.recorder.First("end")->Status, c.status) << c.what;
  }
  EXPECT_TRUE(server.Requests().empty()) << "no request reached the site";
}

TEST_F(NetProxy, TheEnvironmentsProxyIsUsedUnlessNoProxyOrTheOptionsSayNot) {
  // Declared before the fetches, so the variables are put back only when the test ends, also after
  // an early return.
  TEnvironment env;
  env.Set("http_proxy", proxy.Url("walker:s3cret%2Epw-1"));
  const std::string url = server.Url("/npc/env");
  const std::string logged = "GET " + url;
  {
    TFetch fetch(Options());  // the environment's mode is the default
    fetch.Get(url);
    EXPECT_EQ(fetch.recorder.First("end")->Failure, THIHTTP_Get::FailNone);
    EXPECT_NE(proxy.Log().find(logged), std::string::npos) << proxy.Log();
    EXPECT_EQ(fetch.Route(), proxy.Url("walker:***"));
  }
  // The baseline for the count below: both later downloads must reach the site, which tells a
  // bypass from a request that got lost.
  const size_t through = server.Requests().size();
  auto none = Options();
  none->ProxyMode = TNetOptions::TProxyMode::None;
  const std::string before = proxy.Log();
  {
    TFetch fetch(none);
    // The added query makes this request distinguishable in the proxy's log, where the plain
    // address already stands.
    fetch.Get(url + "?direct");
    EXPECT_EQ(fetch.recorder.First("end")->Failure, THIHTTP_Get::FailNone);
    EXPECT_EQ(fetch.Route(), "");
  }
  // http_proxy is still set, so this list alone makes the next download go direct; its second
  // entry matches the server's host.
  env.Set("no_proxy", "localhost, 127.0.0.1");
  {
    TFetch fetch(Options());
    fetch.Get(url + "?bypassed");
    EXPECT_EQ(fetch.recorder.First("end")->Failure, THIHTTP_Get::FailNone);
    EXPECT_EQ(fetch.Route(), "");
  }
  EXPECT_EQ(server.Requests().size(), through + 2);
  EXPECT_EQ(proxy.Log().find("?direct"), std::string::npos);
  EXPECT_EQ(proxy.Log().find("?bypassed"), std::string::npos);
}

// ---------------------------------------------------------------- replies that lead nowhere

TEST(NetReplies, ARedirectLoopAndAReplyThatIsNotHttpHaveTheirOwnReasons) {
  // The target is the requested address itself, so every redirect leads to another one until the
  // getter gives up.
  TTestServer loop(
      [](const TTestServer::TRequest&) { return Answer(HttpAnswer("302 Found", "", "Location: /again\r\n")); });
  // The last argument closes the connection after the banner, so the getter is not left waiting
  // for more bytes.
  TTestServer ssh([](const TTestServer::TRequest&) { return Answer("SSH-2.0-OpenSSH_9.2\r\n", false, true); });
  const struct {
    const char* what;
    std::string url;
    int32_t failure;
  } cases[] = {
      {"redirect loop", loop.Url("/again"), THIHTTP_Get::FailTooManyRedirects},
      {"not http", ssh.Url("/npc/1"), THIHTTP_Get::FailNotHttp},
  };
  for (const auto& c : cases) {
    TFetch fetch(Options());
    fetch.Get(c.url);
    // "end" must be the only event: neither progress nor content may be reported for such replies.
    EXPECT_EQ(fetch.recorder.Names(), std::vector<std::string>{"end"}) << c.what;
    EXPECT_EQ(fetch.recorder.First("end")->Failure, c.failure) << c.what;
  }
}

}  // namespace
