// The HTTP getter against real servers on 127.0.0.1: what reaches the server,
// the events a response gives, the size query, and the threaded mode's
// hand-over, queueing and teardown.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "Base64.h"
#include "Probe.h"
#include "loop_wait.h"
#include "netqt_server.h"
#include "netqt_support.h"

namespace {

const std::thread::id kMainThread = std::this_thread::get_id();

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
  return s;
}

TTestServer::THandler Always(std::string bytes, bool close = false) {
  return [bytes, close](const TTestServer::TRequest&) {
    TTestServer::TAnswer a;
    a.Bytes = bytes;
    a.Close = close;
    return a;
  };
}

// Totals as a body of `final` bytes must give them: rising in steps of at
// most 1025 bytes, the last total repeated once after the end.
void ExpectTotals(const std::vector<int32_t>& totals, int32_t final) {
  ASSERT_GE(totals.size(), 2u);
  EXPECT_EQ(totals[totals.size() - 1], final);
  EXPECT_EQ(totals[totals.size() - 2], final);
  int32_t previous = 0;
  for (size_t i = 0; i + 1 < totals.size(); ++i) {
    EXPECT_GT(totals[i], previous) << "at " << i;
    EXPECT_LE(totals[i] - previous, 1025) << "at " << i;
    previous = totals[i];
  }
}

// Every event of a download: progress first, then one content, then one end.
void ExpectOrder(const TRecorder& r) {
  const std::vector<std::string> names = r.Names();
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names.back(), "end");
  EXPECT_EQ(names[names.size() - 2], "content");
  for (size_t i = 0; i + 2 < names.size(); ++i) EXPECT_EQ(names[i], "progress") << "at " << i;
}

std::vector<std::string> OnlyEnd() { return {"end"}; }

// True when some descriptor of this process is open on path.
bool FileIsOpen(const std::string& path) {
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real) == nullptr) return false;
  DIR* dir = ::opendir("/proc/self/fd");
  bool open = false;
  while (dirent* entry = ::readdir(dir)) {
    char target[PATH_MAX] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == real) open = true;
  }
  ::closedir(dir);
  return open;
}

// ---------------------------------------------------------------- requests on the wire

class GetterRequest : public ::testing::Test {
 protected:
  // Fetches with the given incoming value, synchronously, and returns what the server saw.
  std::vector<TTestServer::TRequest> Fetch(TTestServer& server, TData value) {
    getter.Synchronous = 1;
    getter.doDownload(value, 0);
    return server.Requests();
  }
  THIHTTP_Get getter;
  TRecorder recorder{&getter};
};

TEST_F(GetterRequest, SendsTheAgentAndNeitherCacheNorAuthenticationHeaders) {
  TTestServer server(Always(HttpAnswer("401 Unauthorized", "denied", "WWW-Authenticate: Basic realm=\"x\"\r\n")));
  // Credentials in the address must not be used on their own.
  getter.URL = "http://user:secret@127.0.0.1:" + std::to_string(server.Port()) + "/page?x=1";
  const auto requests = Fetch(server, TData{});
  ASSERT_EQ(requests.size(), 1u);
  const std::string& head = requests[0].Head;
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /page?x=1 HTTP/1.1");
  EXPECT_EQ(HeadersNamed(head, "User-Agent:"),
            std::vector<std::string>{"User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"});
  for (const char* name :
       {"Authorization", "Proxy-Authorization", "If-", "Cache-Control", "Pragma", "Range", "Cookie"}) {
    EXPECT_TRUE(HeadersNamed(head, name).empty()) << name << " in\n" << head;
  }
  ASSERT_NE(recorder.Content(), nullptr);
  EXPECT_EQ(recorder.Content()->Bytes, "denied");  // an error page is content too
}

struct TRangeCase {
  int32_t Position;
  int32_t Length;
  const char* Header;  // nullptr: no Range header
};

class GetterRange : public GetterRequest, public ::testing::WithParamInterface<TRangeCase> {};

TEST_P(GetterRange, BuildsTheRangeHeaderFromPositionAndLength) {
  TTestServer server(Always(HttpAnswer("200 OK", "x")));
  getter.URL = server.Url("/r");
  TData position, length;
  MakeInteger(position, GetParam().Position);
  MakeInteger(length, GetParam().Length);
  position.Next = &length;
  const auto requests = Fetch(server, position);
  ASSERT_EQ(requests.size(), 1u);
  const auto ranges = HeadersNamed(requests[0].Head, "Range:");
  if (GetParam().Header == nullptr) {
    EXPECT_TRUE(ranges.empty()) << requests[0].Head;
  } else {
    EXPECT_EQ(ranges, std::vector<std::string>{GetParam().Header});
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GetterRange,
                         ::testing::Values(TRangeCase{0, 0, nullptr}, TRangeCase{0, 50, nullptr},
                                           TRangeCase{100, 0, "Range: bytes=100-100"},
                                           TRangeCase{100, 50, "Range: bytes=100-150"},
                                           TRangeCase{-5, 3, "Range: bytes=-5--2"},
                                           TRangeCase{2147483647, 1, "Range: bytes=2147483647--2147483648"}));

TEST_F(GetterRequest, TakesAllValuesFromTheIncomingChainWhenNothingIsSet) {
  TTestServer server(Always(HttpAnswer("200 OK", "body")));
  const std::string file = TempFolder() + "/out.bin";
  TData url, position, length, name, extra;
  MakeString(url, server.Url("/chain"));
  MakeInteger(position, 100);
  MakeInteger(length, 50);
  MakeString(name, file);
  MakeString(extra, "127.0.0.1:1");  // never a proxy
  url.Next = &position;
  position.Next = &length;
  length.Next = &name;
  name.Next = &extra;
  const auto requests = Fetch(server, url);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Head.substr(0, 15), "GET /chain HTTP");
  EXPECT_EQ(HeadersNamed(requests[0].Head, "Range:"), std::vector<std::string>{"Range: bytes=100-150"});
  EXPECT_EQ(ReadFile(file), "body");
  EXPECT_EQ(url.StrValue, server.Url("/chain")) << "the caller's value is left alone";
}

TEST_F(GetterRequest, AnAddressInTheIncomingValueGivesNoRangeWhenUrlIsLinked) {
  // The application's case: URL comes from a link and the incoming value is
  // the address text itself, which goes to Position and converts to 0.
  TTestServer server(Always(HttpAnswer("200 OK", "page")));
  TSource source(StringValue(server.Url("/linked")));
  getter.dataURL = source.link();
  TData value;
  MakeString(value, source.answer.StrValue);
  const auto requests = Fetch(server, value);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(HeadersNamed(requests[0].Head, "Range:").empty());
  ASSERT_NE(recorder.Content(), nullptr);
  EXPECT_EQ(recorder.Content()->Bytes, "page");
}

TEST_F(GetterRequest, SendsThePlainHeaderLinesOfItsRequestAndReportsTheValidators) {
  TTestServer server(
      Always(HttpAnswer("304 Not Modified", "", "ETag: \"v2\"\r\nLast-Modified: Fri, 01 Jan 2027 04:00:00 GMT\r\n")));
  getter.URL = server.Url("/kept");
  // The lines of one request: two plain ones, and three that are no header
  // and must not reach the server (a line end in a value would add a header).
  TSource headers(
      StringValue("If-None-Match: \"v1\"\nIf-Modified-Since: Thu, 31 Dec 2026 04:00:00 GMT\n"
                  "X-Injected: a\rEvil: 1\nno colon here\nBad Name: x"));
  getter.dataHeaders = headers.link();
  const auto requests = Fetch(server, TData{});
  ASSERT_EQ(requests.size(), 1u);
  const std::string& head = requests[0].Head;
  EXPECT_EQ(HeadersNamed(head, "If-None-Match:"), std::vector<std::string>{"If-None-Match: \"v1\""});
  EXPECT_EQ(HeadersNamed(head, "If-Modified-Since:"),
            std::vector<std::string>{"If-Modified-Since: Thu, 31 Dec 2026 04:00:00 GMT"});
  for (const char* name : {"X-Injected", "Evil", "no colon", "Bad Name"})
    EXPECT_TRUE(HeadersNamed(head, name).empty()) << name << " in\n" << head;
  TData etag, modified, status;
  getter.varETag(etag, 0);
  getter.varLastModified(modified, 0);
  getter.varStatus(status, 0);
  EXPECT_EQ(ValueToString(etag), "\"v2\"");
  EXPECT_EQ(ValueToString(modified), "Fri, 01 Jan 2027 04:00:00 GMT");
  EXPECT_EQ(ValueToInteger(status), 304);
  ASSERT_NE(recorder.Content(), nullptr);
  EXPECT_EQ(recorder.Content()->Bytes, "");  // a 304 has no body: the content is empty
}

// ---------------------------------------------------------------- 407 and the resent request

struct TProxyCase {
  const char* Name;
  const char* User;
  const char* Password;
  bool ThroughProxy;  // false: the server itself answers 407
  bool Resend;
};

class GetterProxyAuth : public GetterRequest, public ::testing::WithParamInterface<TProxyCase> {};

TEST_P(GetterProxyAuth, ResendsOnTheSameConnectionOnlyWithBothCredentials) {
  const TProxyCase& c = GetParam();
  TTestServer server([](const TTestServer::TRequest& r) {
    TTestServer::TAnswer a;
    const bool authorised = !HeadersNamed(r.Head, "Proxy-Authorization:").empty();
    a.Bytes = authorised ? HttpAnswer("200 OK", "welcome")
                         : HttpAnswer("407 Proxy Authentication Required", "proxy says no",
                                      "Proxy-Authenticate: Basic realm=\"p\"\r\n");
    return a;
  });
  if (c.ThroughProxy) {
    getter.Proxy = "127.0.0.1:" + std::to_string(server.Port());
    getter.URL = "http://origin.invalid/page";
  } else {
    getter.URL = server.Url("/page");
  }
  getter.ProxyUsername = c.User;
  getter.ProxyPassword = c.Password;
  const auto requests = Fetch(server, TData{});
  ASSERT_NE(recorder.Content(), nullptr);
  if (c.ThroughProxy) {
    EXPECT_EQ(requests[0].Head.substr(0, 35), "GET http://origin.invalid/page HTTP");
  }
  EXPECT_TRUE(HeadersNamed(requests[0].Head, "Proxy-Authorization:").empty());
  if (!c.Resend) {
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(recorder.Content()->Bytes, "proxy says no");
    ExpectTotals(recorder.Totals(), 13);
    return;
  }
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].ClientPort, requests[0].ClientPort) << "not the same connection";
  EXPECT_EQ(
      HeadersNamed(requests[1].Head, "Proxy-Authorization:"),
      std::vector<std::string>{"Proxy-Authorization: Basic " + Base64Encode(std::string(c.User) + ":" + c.Password)});
  // The resent request is the same request plus the credentials.
  EXPECT_EQ(requests[1].Head.substr(0, requests[1].Head.find("\r\n")),
            requests[0].Head.substr(0, requests[0].Head.find("\r\n")));
  EXPECT_EQ(recorder.Content()->Bytes, "welcome");
  ExpectTotals(recorder.Totals(), 7);  // the discarded 407 body is not counted
  ExpectOrder(recorder);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetterProxyAuth,
                         ::testing::Values(TProxyCase{"Proxy", "user", "pa:ss", true, true},
                                           TProxyCase{"Server", "user", "pa:ss", false, true},
                                           TProxyCase{"NoPassword", "user", "", true, false},
                                           TProxyCase{"NoUser", "", "secret", true, false}),
                         [](const auto& p) { return std::string(p.param.Name); });

// ---------------------------------------------------------------- events of a download

// Each case runs synchronously and threaded.
class GetterEvents : public ::testing::TestWithParam<bool> {
 protected:
  bool Threaded() const { return GetParam(); }
  void Fetch(const std::string& url) {
    getter->URL = url;
    getter->Synchronous = Threaded() ? 0 : 1;
    TData none;
    getter->doDownload(none, 0);
    if (Threaded()) {
      ASSERT_TRUE(WaitForEnds(recorder, 1));
    }
  }
  std::unique_ptr<THIHTTP_Get> getter = std::make_unique<THIHTTP_Get>();
  TRecorder recorder{getter.get()};
};

TEST_P(GetterEvents, DeliversTheBodyInPiecesOnTheMainThread) {
  const std::string body = Pattern(40000);
  TTestServer server(Always(HttpAnswer("200 OK", body)));
  const std::string url = server.Url("/big");
  Fetch(url);
  ExpectOrder(recorder);
  ExpectTotals(recorder.Totals(), 40000);
  ASSERT_NE(recorder.Content(), nullptr);
  EXPECT_EQ(recorder.Content()->Tag, data_stream);
  EXPECT_EQ(recorder.Content()->Position, 0u);
  EXPECT_TRUE(recorder.Content()->Bytes == body);
  for (const TRecorded& e : recorder.Events) {
    EXPECT_EQ(e.Thread, kMainThread) << e.Name;
    EXPECT_EQ(e.URL, url) << e.Name;
  }
}

TEST_P(GetterEvents, EmptyBodyGivesOneZeroProgressAndAnEmptyStream) {
  TTestServer server(Always(HttpAnswer("200 OK", "")));
  Fetch(server.Url("/empty"));
  EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"progress", "content", "end"}));
  EXPECT_EQ(recorder.Totals(), std::vector<int32_t>{0});
  ASSERT_EQ(recorder.Content()->Tag, data_stream);
  EXPECT_EQ(recorder.Content()->Bytes, "");
}

TEST_P(GetterEvents, ErrorPageIsDeliveredAsContent) {
  TTestServer server(Always(HttpAnswer("404 Not Found", "no such npc")));
  Fetch(server.Url("/missing"));
  ExpectOrder(recorder);
  EXPECT_EQ(recorder.Content()->Bytes, "no such npc");
}

TEST_P(GetterEvents, BodyCutOffMidwayEndsAsReceived) {
  const std::string body = Pattern(3000);
  TTestServer server(Always("HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n" + body.substr(0, 1500), true));
  Fetch(server.Url("/cut"));
  ExpectOrder(recorder);
  ExpectTotals(recorder.Totals(), 1500);
  EXPECT_EQ(recorder.Content()->Bytes, body.substr(0, 1500));
}

TEST_P(GetterEvents, RefusedConnectionGivesOnlyEnd) {
  Fetch("http://127.0.0.1:" + std::to_string(TTestServer::RefusingPort()) + "/");
  EXPECT_EQ(recorder.Names(), OnlyEnd());
}

TEST_P(GetterEvents, AddressesOtherThanHttpGiveOnlyEndAndNoRequest) {
  TTestServer server(Always(HttpAnswer("200 OK", "should not be fetched")));
  const std::string hostPort = "127.0.0.1:" + std::to_string(server.Port());
  const std::vector<std::string> urls = {"ftp://" + hostPort + "/", "file:///etc/hostname", hostPort + "/no-scheme", "",
                                         "not a url"};
  for (const std::string& url : urls) {
    recorder.Events.clear();
    Fetch(url);
    EXPECT_EQ(recorder.Names(), OnlyEnd()) << url;
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST_P(GetterEvents, FollowsRedirectsOnlyToHttp) {
  TTestServer target(Always(HttpAnswer("200 OK", "moved here")));
  const std::string to = target.Url("/new");
  TTestServer server([to](const TTestServer::TRequest& r) {
    TTestServer::TAnswer a;
    const bool toFile = r.Head.rfind("GET /file", 0) == 0;
    const bool toNowhere = r.Head.rfind("GET /nowhere", 0) == 0;
    const std::string refused = "http://127.0.0.1:" + std::to_string(TTestServer::RefusingPort()) + "/";
    a.Bytes = HttpAnswer("302 Found", "see elsewhere",
                         "Location: " +
                             (toFile      ? std::string("file:///etc/hostname")
                              : toNowhere ? refused
                                          : to) +
                             "\r\n");
    return a;
  });
  Fetch(server.Url("/old"));
  ExpectOrder(recorder);
  EXPECT_EQ(recorder.Content()->Bytes, "moved here");
  ExpectTotals(recorder.Totals(), 10);  // the redirect's own body is not delivered

  recorder.Events.clear();
  Fetch(server.Url("/file"));
  EXPECT_EQ(recorder.Names(), OnlyEnd());
  EXPECT_EQ(recorder.Events.back().Failure, THIHTTP_Get::FailNoConnection);

  recorder.Events.clear();
  Fetch(server.Url("/nowhere"));  // a redirect to a port that refuses
  EXPECT_EQ(recorder.Events.back().Name, "end");
  EXPECT_EQ(recorder.Events.back().Failure, THIHTTP_Get::FailNoConnection);
}

TEST_P(GetterEvents, FileDestinationKeepsTheTailAndIsClosedBeforeContent) {
  TTestServer server(Always(HttpAnswer("200 OK", "NEW")));
  const std::string file = TempFolder() + "/page.html";
  WriteFile(file, "old content that is longer");
  getter->FileName = file;
  bool openAtContent = true;
  std::string fileAtContent;
  recorder.After = [&](const TRecorded& e) {
    if (e.Name != "content") return;
    openAtContent = FileIsOpen(file);
    fileAtContent = ReadFile(file);
  };
  Fetch(server.Url("/to-file"));
  ExpectOrder(recorder);
  EXPECT_EQ(recorder.Content()->Tag, data_null);
  EXPECT_FALSE(openAtContent);
  EXPECT_EQ(fileAtContent, "NEW content that is longer");
  ExpectTotals(recorder.Totals(), 3);
}

TEST_P(GetterEvents, UnwritableFileStillCountsTheBytes) {
  TTestServer server(Always(HttpAnswer("200 OK", "lost bytes")));
  getter->FileName = TempFolder() + "/no/such/folder/page.html";
  Fetch(server.Url("/lost"));
  ExpectOrder(recorder);
  ExpectTotals(recorder.Totals(), 10);
  EXPECT_EQ(recorder.Content()->Tag, data_null);
}

TEST_P(GetterEvents, DestroyingTheGetterInsideAnEventStopsTheDownload) {
  TTestServer server(Always(HttpAnswer("200 OK", Pattern(20000))));
  getter->URL = server.Url("/self-destruct");
  getter->Synchronous = Threaded() ? 0 : 1;
  recorder.After = [&](const TRecorded& e) {
    if (e.Name == "progress") getter.reset();
  };
  TData none;
  getter->doDownload(none, 0);
  if (Threaded()) {
    ASSERT_TRUE(WaitForEvent(recorder, "progress"));
  }
  DrainEvents();
  EXPECT_EQ(recorder.Names(), std::vector<std::string>{"progress"});
}

// Downloads one after the other go over one kept-alive connection, whether
// the getter fetches on its worker or in the call that asks.
TEST_P(GetterEvents, DownloadsInARowKeepTheirConnection) {
  TTestServer server(Always(HttpAnswer("200 OK", "page")));
  getter->Synchronous = Threaded() ? 0 : 1;
  TData none;
  for (const char* path : {"/1", "/2", "/3"}) {
    getter->URL = server.Url(path);
    getter->doDownload(none, 0);
  }
  if (Threaded()) {
    ASSERT_TRUE(WaitForEnds(recorder, 3));
  }
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].ClientPort, requests[0].ClientPort);
  EXPECT_EQ(requests[2].ClientPort, requests[0].ClientPort);
}

// A download asked for from inside another one's event is fetched whole too,
// after it (threaded) or inside it (synchronous).
TEST_P(GetterEvents, DownloadAskedForInsideAnEventIsFetched) {
  TTestServer server([](const TTestServer::TRequest& r) {
    TTestServer::TAnswer a;
    a.Bytes = HttpAnswer("200 OK", r.Head.rfind("GET /inner", 0) == 0 ? "inner page" : "outer page");
    return a;
  });
  bool asked = false;
  recorder.After = [&](const TRecorded& e) {
    if (e.Name != "content" || std::exchange(asked, true)) return;
    getter->URL = server.Url("/inner");
    TData none;
    getter->doDownload(none, 0);
  };
  getter->URL = server.Url("/outer");
  getter->Synchronous = Threaded() ? 0 : 1;
  TData none;
  getter->doDownload(none, 0);
  ASSERT_TRUE(WaitForEnds(recorder, 2));
  std::vector<std::string> contents;
  for (const TRecorded& e : recorder.Events) {
    if (e.Name == "content") contents.push_back(e.Bytes);
  }
  const std::vector<std::string> expected{"outer page", "inner page"};
  EXPECT_EQ(contents, expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, GetterEvents, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Threaded" : "Synchronous"; });

// ---------------------------------------------------------------- how a download ended

// A body is cut at exactly the limit; one of exactly the limit is whole.
TEST(GetterLimits, BodyIsCutAtExactlyMaxBody) {
  constexpr size_t kLimit = 64u * 1024 * 1024;
  static_assert(THIHTTP_Get::MaxBody == kLimit);
  const struct {
    const char* what;
    size_t size;
    int32_t failure;
  } cases[] = {
      {"one byte over", kLimit + 1, THIHTTP_Get::FailTooLarge},
      {"far over", kLimit + 5000, THIHTTP_Get::FailTooLarge},
      {"exactly the limit", kLimit, THIHTTP_Get::FailNone},
  };
  for (const auto& c : cases) {
    TTestServer server(Always(HttpAnswer("200 OK", std::string(c.size, 'z'))));
    THIHTTP_Get getter;
    TRecorder recorder(&getter);
    getter.URL = server.Url("/huge");
    getter.Synchronous = 1;
    TData none;
    getter.doDownload(none, 0);
    ExpectOrder(recorder);
    const std::vector<int32_t> totals = recorder.Totals();
    ASSERT_GE(totals.size(), 2u) << c.what;
    EXPECT_EQ(static_cast<size_t>(totals.back()), kLimit) << c.what;
    EXPECT_EQ(totals[totals.size() - 2], totals.back()) << c.what;
    EXPECT_EQ(recorder.Content()->Bytes.size(), kLimit) << c.what;
    const TRecorded* end = recorder.First("end");
    EXPECT_EQ(end->Failure, c.failure) << c.what;
    EXPECT_EQ(end->Complete, c.failure == THIHTTP_Get::FailNone ? 1 : 0) << c.what;
  }
}

// Time limits short enough for a test; the production ones are a minute and
// ten minutes.
class GetterOutcome : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { THIHTTP_Get::SetTimeLimits(300, 1500); }
  void TearDown() override { THIHTTP_Get::SetTimeLimits(0, 0); }
};

// How a server answers; kRefuse and kNotHttp stand for no server at all.
struct TOutcomeCase {
  const char* what;
  TTestServer::TAnswer answer;
  int32_t status;
  int32_t failure;
  const char* content;  // nullptr: not looked at
};
constexpr const char* kRefuse = "refuse";
constexpr const char* kNotHttp = "not http";

TEST_P(GetterOutcome, StatusCompletenessAndFailureAreReportedAtTheEnd) {
  const auto head = [](int length) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
  };
  const std::vector<TOutcomeCase> cases = {
      {"whole page", Answer(HttpAnswer("200 OK", "page")), 200, THIHTTP_Get::FailNone, "page"},
      {"error page", Answer(HttpAnswer("404 Not Found", "gone")), 404, THIHTTP_Get::FailNone, "gone"},
      {"server error", Answer(HttpAnswer("500 Oops", "oops")), 500, THIHTTP_Get::FailNone, "oops"},
      {"body cut off", Answer(head(100) + "half", false, true), 200, THIHTTP_Get::FailCutOff, "half"},
      {kRefuse, {}, 0, THIHTTP_Get::FailNoConnection, nullptr},
      {kNotHttp, {}, 0, THIHTTP_Get::FailNotFetched, nullptr},
      {"accepts and never answers", Answer("", true), 0, THIHTTP_Get::FailNoAnswer, nullptr},
      {"stalls after the head", Answer(head(100) + "begun", true), 200, THIHTTP_Get::FailNoAnswer, "begun"},
      // A byte every 100 ms is a low rate, but the line is never idle for 300 ms.
      {"slow trickle", Answer(head(10), false, false, 100, "tttttttttt"), 200, THIHTTP_Get::FailNone, "tttttttttt"},
      {"trickle past the total limit", Answer(head(100), false, false, 100, std::string(100, 'u')), 200,
       THIHTTP_Get::FailTooSlow, nullptr},
  };
  for (const TOutcomeCase& c : cases) {
    const std::string what = c.what;
    std::unique_ptr<TTestServer> server;
    std::string url = "http://127.0.0.1:" + std::to_string(TTestServer::RefusingPort()) + "/";
    if (what == kNotHttp) {
      url = "ftp://127.0.0.1/x";
    } else if (what != kRefuse) {
      server = std::make_unique<TTestServer>([&c](const TTestServer::TRequest&) { return c.answer; });
      url = server->Url("/");
    }
    THIHTTP_Get getter;
    TRecorder recorder(&getter);
    getter.URL = url;
    getter.Synchronous = GetParam() ? 0 : 1;
    TData none;
    getter.doDownload(none, 0);
    ASSERT_TRUE(RunUntil([&] { return recorder.Count("end") == 1; })) << what;
    const TRecorded* end = recorder.First("end");
    EXPECT_EQ(end->Status, c.status) << what;
    EXPECT_EQ(end->Failure, c.failure) << what;
    EXPECT_EQ(end->Complete, c.failure == THIHTTP_Get::FailNone ? 1 : 0) << what;
    if (c.status == 0) {
      EXPECT_EQ(recorder.Names(), OnlyEnd()) << what;  // no response: nothing to deliver
      continue;
    }
    ExpectOrder(recorder);
    const TRecorded* content = recorder.Content();
    EXPECT_EQ(content->Failure, c.failure) << what << ": already final at onContent";
    if (c.content != nullptr) {
      EXPECT_EQ(content->Bytes, c.content) << what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, GetterOutcome, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Threaded" : "Synchronous"; });

// ---------------------------------------------------------------- size query

struct TSizeCase {
  const char* Name;
  std::string Answer;
  bool Hold;  // the body never comes: the size must not wait for it
  int32_t Size;
};

class GetterSize : public ::testing::TestWithParam<TSizeCase> {};

TEST_P(GetterSize, ReportsContentLengthOrZero) {
  const TSizeCase& c = GetParam();
  TTestServer server([c](const TTestServer::TRequest&) {
    TTestServer::TAnswer a;
    a.Bytes = c.Answer;
    a.Hold = c.Hold;
    a.Close = !c.Hold;
    return a;
  });
  THIHTTP_Get getter;
  TRecorder recorder(&getter);
  TData url;
  MakeString(url, server.Url("/size"));  // URL unset: taken from the incoming value
  getter.doGetSize(url, 2);
  ASSERT_TRUE(RunUntil([&] { return recorder.Count("size") == 1; }));
  ASSERT_EQ(recorder.Names(), std::vector<std::string>{"size"});
  EXPECT_EQ(recorder.Events[0].Value, c.Size);
  EXPECT_EQ(recorder.Events[0].Thread, kMainThread);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Head.substr(0, 14), "GET /size HTTP");
  EXPECT_EQ(HeadersNamed(requests[0].Head, "User-Agent:"),
            std::vector<std::string>{"User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetterSize,
    ::testing::Values(
        TSizeCase{"Length", "HTTP/1.1 200 OK\r\nContent-Length: 123456\r\n\r\n", true, 123456},
        TSizeCase{"NoLength", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nsome body", false, 0},
        TSizeCase{"Chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nbody\r\n0\r\n\r\n", false, 0},
        TSizeCase{"ErrorPage", HttpAnswer("500 Oops", "broken"), false, 6},
        TSizeCase{"TooLongText", "HTTP/1.1 200 OK\r\nContent-Length: 00000000000000000007\r\n\r\n", true, 0},
        // A short body the query would read to keep the connection, but it stalls.
        TSizeCase{"ShortBodyHeld", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, 10}),
    [](const auto& p) { return std::string(p.param.Name); });

// A page's size query and its download: two requests, one connection when the
// size query's body is short; a new one after a long body the query left unread.
TEST(GetterSizeThreaded, ShortPageKeepsOneConnectionForQueryAndDownload) {
  const std::string shortBody = Pattern(3000);
  const std::string longBody = Pattern(200000);
  TTestServer server([&](const TTestServer::TRequest& r) {
    TTestServer::TAnswer a;
    a.Bytes = HttpAnswer("200 OK", r.Head.rfind("GET /long", 0) == 0 ? longBody : shortBody);
    return a;
  });
  THIHTTP_Get getter;
  TRecorder recorder(&getter);
  TData none;
  for (const char* path : {"/short", "/long"}) {
    getter.URL = server.Url(path);
    getter.doGetSize(none, 2);
    getter.doDownload(none, 0);
  }
  ASSERT_TRUE(WaitForEnds(recorder, 2));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].Head.substr(0, 9), i < 2 ? "GET /shor" : "GET /long") << i;
  }
  EXPECT_EQ(requests[1].ClientPort, requests[0].ClientPort) << "the short page's download";
  EXPECT_NE(requests[3].ClientPort, requests[2].ClientPort) << "the long page's download";
  std::vector<int32_t> sizes;
  std::vector<std::string> contents;
  for (const TRecorded& e : recorder.Events) {
    if (e.Name == "size") sizes.push_back(e.Value);
    if (e.Name == "content") contents.push_back(e.Bytes);
  }
  EXPECT_EQ(sizes, (std::vector<int32_t>{3000, 200000}));
  EXPECT_EQ(contents, (std::vector<std::string>{shortBody, longBody}));
}

TEST(GetterSizeFailures, RefusedOrNonHttpGiveZero) {
  THIHTTP_Get getter;
  TRecorder recorder(&getter);
  const std::vector<std::string> urls = {"http://127.0.0.1:" + std::to_string(TTestServer::RefusingPort()) + "/",
                                         "file:///etc/hostname", ""};
  for (const std::string& url : urls) {
    recorder.Events.clear();
    getter.URL = url;
    TData none;
    getter.doGetSize(none, 2);
    ASSERT_TRUE(RunUntil([&] { return recorder.Count("size") == 1; })) << url;
    ASSERT_EQ(recorder.Names(), std::vector<std::string>{"size"}) << url;
    EXPECT_EQ(recorder.Events[0].Value, 0) << url;
  }
}

// In threaded mode the size query waits on the worker, in turn with the
// downloads: a server that never answers it holds up neither the caller nor
// the main thread's loop.
TEST(GetterSizeThreaded, RunsOnTheWorkerBeforeTheDownloadThatFollowsIt) {
  TTestServer server([](const TTestServer::TRequest& r) {
    TTestServer::TAnswer a;
    if (r.Head.rfind("GET /silent", 0) == 0) {
      a.Hold = true;   // accepts, reads the request, answers nothing
      a.Close = true;  // once released: closed without an answer
    } else {
      a.Bytes = HttpAnswer("200 OK", "body");
    }
    return a;
  });
  THIHTTP_Get getter;
  TRecorder recorder(&getter);
  TData none;
  getter.URL = server.Url("/silent");
  getter.doGetSize(none, 2);
  getter.URL = server.Url("/page");
  getter.doGetSize(none, 2);
  getter.doDownload(none, 0);
  EXPECT_TRUE(recorder.Events.empty()) << "nothing is fired on the caller's thread";

  int probe = 0;  // the main thread's loop goes on while the query waits
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++probe; });
  ticker.start(10);
  ASSERT_TRUE(RunUntil([&] { return probe >= 10; }));
  EXPECT_TRUE(recorder.Events.empty()) << "the download went ahead of the waiting query";

  server.Release();  // the held connection now gets nothing and closes
  ASSERT_TRUE(RunUntil([&] { return recorder.Count("end") == 1; }));
  const std::vector<std::string> names = recorder.Names();
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[0], "size");
  EXPECT_EQ(recorder.Events[0].Value, 0);
  EXPECT_EQ(names[1], "size");
  EXPECT_EQ(recorder.Events[1].Value, 4);
  EXPECT_EQ(recorder.Events[1].URL, server.Url("/page"));
  for (const TRecorded& e : recorder.Events) EXPECT_EQ(e.Thread, kMainThread) << e.Name;
  EXPECT_EQ(recorder.Content()->Bytes, "body");
}

// ---------------------------------------------------------------- TLS

// A local HTTPS server with a self-signed certificate (the openssl program).
class TTlsServer {
 public:
  TTlsServer() {
    folder_ = TempFolder();
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout " +
        folder_ + "/key.pem -out " + folder_ + "/cert.pem >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) return;
    port_ = TTestServer::RefusingPort();
    const std::string accept = "127.0.0.1:" + std::to_string(port_);
    const std::string cert = folder_ + "/cert.pem", key = folder_ + "/key.pem";
    const char* argv[] = {"openssl", "s_server",   "-quiet", "-www",      "-accept", accept.c_str(),
                          "-cert",   cert.c_str(), "-key",   key.c_str(), nullptr};
    if (::posix_spawnp(&pid_, "openssl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = -1;
      return;
    }
    while (!Accepts()) std::this_thread::yield();
  }
  ~TTlsServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Running() const { return pid_ > 0; }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string Certificate() const { return folder_ + "/cert.pem"; }

 private:
  bool Accepts() const { return LoopbackAccepts(port_); }
  std::string folder_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

TEST(GetterTls, RefusesAServerWhoseCertificateCannotBeVerified) {
  TTlsServer server;
  if (!server.Running()) GTEST_SKIP() << "the openssl program is needed for this test";
  // The server itself works for a client that trusts its certificate.
  const std::string trusting = "curl -s -f --noproxy '*' -o /dev/null --cacert " + server.Certificate() + " " +
                               server.Url();
  ASSERT_EQ(std::system(trusting.c_str()), 0);

  THIHTTP_Get getter;
  TRecorder recorder(&getter);
  getter.URL = server.Url();
  getter.Synchronous = 1;
  TData none;
  getter.doDownload(none, 0);
  EXPECT_EQ(recorder.Names(), OnlyEnd());
  recorder.Events.clear();
  getter.doGetSize(none, 2);  // synchronous too: answered before it returns
  ASSERT_EQ(recorder.Names(), std::vector<std::string>{"size"});
  EXPECT_EQ(recorder.Events[0].Value, 0);
}

TEST(GetterTls, TrustsAServerSignedByTheGivenAuthority) {
  TTlsServer server;
  if (!server.Running()) GTEST_SKIP() << "the openssl program is needed for this test";
  THIHTTP_Get getter;
  TRecorder recorder(&getter);
  auto net = std::make_shared<TNetOptions>();
  net->CaCert = server.Certificate();
  getter.Net = net;
  getter.URL = server.Url();
  getter.Synchronous = 1;
  TData none;
  getter.doDownload(none, 0);
  ASSERT_NE(recorder.Content(), nullptr);
  EXPECT_EQ(recorder.Content()->Status, 200);
  EXPECT_EQ(recorder.First("end")->Failure, THIHTTP_Get::FailNone);
  recorder.Events.clear();
  getter.doGetSize(none, 2);
  ASSERT_EQ(recorder.Names(), std::vector<std::string>{"size"});
}

// ---------------------------------------------------------------- threaded mode

TEST(GetterThreaded, ReadsEveryPointOnTheCallingThreadInOrderBeforeReturning) {
  TTestServer server(Always(HttpAnswer("200 OK", "read early")));
  TTestServer notAProxy(Always(HttpAnswer("200 OK", "wrong")));
  THIHTTP_Get getter;
  TRecorder recorder(&getter);
  struct TPoints {
    std::vector<std::pair<std::string, std::thread::id>> Reads;
    void varBreak(TData& d, uint16_t index) {
      static const char* const kNames[] = {"Proxy",         "URL",           "Position", "Length",
                                           "ProxyUsername", "ProxyPassword", "FileName"};
      Reads.emplace_back(kNames[index], std::this_thread::get_id());
      d.Tag = data_break;  // fall back to the property, then the incoming value
    }
  } points;
  getter.dataProxy = Link<&TPoints::varBreak>(&points, 0);
  getter.dataURL = Link<&TPoints::varBreak>(&points, 1);
  getter.dataPosition = Link<&TPoints::varBreak>(&points, 2);
  getter.dataLength = Link<&TPoints::varBreak>(&points, 3);
  getter.dataProxyUsername = Link<&TPoints::varBreak>(&points, 4);
  getter.dataProxyPassword = Link<&TPoints::varBreak>(&points, 5);
  getter.dataFileName = Link<&TPoints::varBreak>(&points, 6);
  const std::string file = TempFolder() + "/early.txt";
  TData url, position, length, name, extra;
  MakeString(url, server.Url("/early"));
  MakeInteger(position, 100);
  MakeInteger(length, 50);
  MakeString(name, file);
  MakeString(extra, "127.0.0.1:" + std::to_string(notAProxy.Port()));
  url.Next = &position;
  position.Next = &length;
  length.Next = &name;
  name.Next = &extra;

  getter.doDownload(url, 0);
  const std::vector<std::string> order = {"Proxy",         "URL",           "Position", "Length",
                                          "ProxyUsername", "ProxyPassword", "FileName"};
  ASSERT_EQ(points.Reads.size(), order.size()) << "not all read before doDownload returned";
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(points.Reads[i].first, order[i]);
    EXPECT_EQ(points.Reads[i].second, kMainThread) << order[i];
  }
  ASSERT_TRUE(WaitForEnds(recorder, 1));
  EXPECT_EQ(points.Reads.size(), order.size()) << "read again during the download";
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(HeadersNamed(server.Requests()[0].Head, "Range:"), std::vector<std::string>{"Range: bytes=100-150"});
  EXPECT_TRUE(notAProxy.Requests().empty());
  EXPECT_EQ(ReadFile(file), "read early");
}

TEST(GetterThreaded, SecondDownloadWaitsItsTurnAndKeepsItsOwnUrl) {
  const std::string first = Pattern(5000);
  TTestServer server([&](const TTestServer::TRequest& r) {
    TTestServer::TAnswer a;
    if (r.Head.rfind("GET /first", 0) == 0) {
      // Part of the body, then nothing until the second download is queued.
      a.Bytes = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + first.substr(0, 2000);
      a.Hold = true;
      a.Rest = first.substr(2000);
    } else {
      a.Bytes = HttpAnswer("200 OK", "second body");
    }
    return a;
  });
  THIHTTP_Get getter;
  TRecorder recorder(&getter);
  TData none;
  getter.URL = server.Url("/first");
  getter.doDownload(none, 0);
  getter.URL = server.Url("/second");  // read when doDownload is called, not later
  getter.doDownload(none, 0);
  TData url;
  getter.varContentURL(url, 0);
  EXPECT_EQ(url.StrValue, server.Url("/second"));
  ASSERT_TRUE(WaitForEvent(recorder, "progress"));
  server.Release();
  ASSERT_TRUE(WaitForEnds(recorder, 2));

  std::vector<std::string> names = recorder.Names();
  const auto firstEnd = std::find(names.begin(), names.end(), "end");
  ASSERT_NE(firstEnd, names.end());
  const size_t split = static_cast<size_t>(firstEnd - names.begin()) + 1;
  for (size_t i = 0; i < recorder.Events.size(); ++i) {
    const TRecorded& e = recorder.Events[i];
    EXPECT_EQ(e.URL, server.Url(i < split ? "/first" : "/second")) << i << " " << e.Name;
  }
  EXPECT_EQ(names[split - 2], "content");
  EXPECT_TRUE(recorder.Events[split - 2].Bytes == first);
  EXPECT_EQ(recorder.Events.back().Name, "end");
  EXPECT_EQ(recorder.Events[recorder.Events.size() - 2].Bytes, "second body");
  std::vector<int32_t> secondTotals;  // the second download counts from 0
  for (size_t i = split; i < recorder.Events.size(); ++i) {
    if (recorder.Events[i].Name == "progress") secondTotals.push_back(recorder.Events[i].Value);
  }
  ExpectTotals(secondTotals, 11);
  ASSERT_EQ(server.Requests().size(), 2u);
}

// The worker reads on while the main thread is busy, but never more than
// MostAhead body bytes beyond what the main thread has handled; every piece
// still gets its own onProgress, in order, on the main thread.
TEST(GetterThreaded, ReadsAheadOfTheMainThreadByAtMostTheBound) {
  const std::string body = Pattern(8 * THIHTTP_Get::MostAhead);
  TTestServer server(Always(HttpAnswer("200 OK", body)));
  THIHTTP_Get getter;
  TRecorder recorder(&getter);
  const std::string file = TempFolder() + "/ahead.bin";
  getter.URL = server.Url("/big");
  getter.FileName = file;  // the file shows what the worker has taken so far
  int64_t mostAhead = 0;
  bool firstSeen = false;
  recorder.After = [&](const TRecorded& e) {
    if (e.Name != "progress") return;
    if (!firstSeen) {
      firstSeen = true;  // a busy main thread: the worker fills its room meanwhile
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    mostAhead = std::max<int64_t>(mostAhead, info.st_size - e.Value);
    EXPECT_EQ(e.Thread, kMainThread);
  };
  TData none;
  getter.doDownload(none, 0);
  ASSERT_TRUE(WaitForEnds(recorder, 1));
  // One piece may be taken while its turn to be offered waits.
  EXPECT_LE(mostAhead, THIHTTP_Get::MostAhead + 1025);
  EXPECT_GT(mostAhead, THIHTTP_Get::MostAhead / 4) << "the worker waited for every event";
  ExpectTotals(recorder.Totals(), static_cast<int32_t>(body.size()));
  EXPECT_EQ(recorder.Names().back(), "end");
  EXPECT_EQ(ReadFile(file), body);
}

TEST(GetterThreaded, DestroyingDuringASlowDownloadCancelsIt) {
  TTestServer server([](const TTestServer::TRequest&) {
    TTestServer::TAnswer a;
    a.Bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + Pattern(3000);
    a.Hold = true;  // the rest never comes
    return a;
  });
  auto getter = std::make_unique<THIHTTP_Get>();
  TRecorder recorder(getter.get());
  getter->URL = server.Url("/slow");
  TData none;
  getter->doDownload(none, 0);
  ASSERT_TRUE(WaitForEvent(recorder, "progress"));
  getter.reset();
  server.WaitForClientCloseWhileHeld();  // the transfer was dropped, not waited out
  const size_t seen = recorder.Events.size();
  DrainEvents();
  EXPECT_EQ(recorder.Events.size(), seen) << "an event after the getter was destroyed";
  EXPECT_EQ(recorder.Count("end"), 0u);
}

TEST(GetterThreaded, DestroyingWhileTheWorkerWaitsForTheMainThread) {
  // The main thread handles no event before the getter goes: the worker is
  // left waiting for room to hand over more, which the destructor must end.
  TTestServer server(Always(HttpAnswer("200 OK", Pattern(2 * THIHTTP_Get::MostAhead))));
  auto getter = std::make_unique<THIHTTP_Get>();
  TRecorder recorder(getter.get());
  getter->URL = server.Url("/waiting");
  TData none;
  getter->doDownload(none, 0);
  server.WaitForAnswersSent(1);
  getter.reset();
  DrainEvents();
  EXPECT_TRUE(recorder.Events.empty());
}

}  // namespace
