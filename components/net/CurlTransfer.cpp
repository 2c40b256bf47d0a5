#include "CurlTransfer.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <mutex>
#include <string_view>
#include <utility>

#include "Base64.h"
#include "CookieEngine.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr size_t kPiece = 1025;  // the most one read hands on
constexpr size_t kMaxBody = static_cast<size_t>(THIHTTP_Get::MaxBody);
constexpr uint64_t kMostReserved = 16 * 1024 * 1024;  // of a body, before it has come
constexpr long kMaxRedirects = 10;
constexpr size_t kMaxLengthText = 19;     // longer Content-Length texts give 0
constexpr int kLongestPollMs = 1000;      // a waiting transfer looks at its gate this often
constexpr long kReadBuffer = 128 * 1024;  // libcurl's read buffer

// Set from a signal handler: every transfer is given up. A signal also ends
// the poll a transfer waits in, and no wait is longer than kLongestPollMs.
std::atomic<bool> g_givenUp{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler stores into g_givenUp");

bool GivenUp(const std::atomic<bool>& cancelled) { return cancelled.load() || g_givenUp.load(); }

std::atomic<int32_t> g_idleLimitMs{THIHTTP_Get::IdleLimitMs};
std::atomic<int32_t> g_totalLimitMs{THIHTTP_Get::TotalLimitMs};

bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

// Only http and https addresses, with the scheme written out, are fetched.
bool IsWebAddress(const std::string& url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

int OnTransferTick(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return GivenUp(*static_cast<const std::atomic<bool>*>(cancelled)) ? 1 : 0;
}

// The time limits of one request: when it began and when its last byte came.
// Every byte counts, head or body, so "no answer" means no byte at all for the
// idle limit, not a low average rate.
struct TTransferClock {
  TClock::time_point Start = TClock::now();
  TClock::time_point LastByte = Start;
  std::chrono::milliseconds Idle{g_idleLimitMs.load()};
  std::chrono::milliseconds Total{g_totalLimitMs.load()};
  enum class Hit { None, Idle, Total };
  Hit Reached = Hit::None;

  void Received() { LastByte = TClock::now(); }

  // Sets Reached when a limit has run out; otherwise the time until the next
  // one can, in milliseconds.
  int Check() {
    const TClock::time_point now = TClock::now();
    const auto idleLeft = Idle - (now - LastByte);
    const auto totalLeft = Total - (now - Start);
    if (totalLeft <= TClock::duration::zero())
      Reached = Hit::Total;
    else if (idleLeft <= TClock::duration::zero())
      Reached = Hit::Idle;
    if (Reached != Hit::None) return 0;
    const auto left = std::min(idleLeft, totalLeft);
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<int64_t>(ms, kLongestPollMs));
  }
};

struct TCurlEasy {
  CURL* Handle = curl_easy_init();
  ~TCurlEasy() {
    if (Handle != nullptr) curl_easy_cleanup(Handle);
  }
};

struct TCurlList {
  curl_slist* Head = nullptr;
  ~TCurlList() { curl_slist_free_all(Head); }
  void Add(const std::string& line) {
    if (curl_slist* grown = curl_slist_append(Head, line.c_str())) Head = grown;
  }
};

// Options every request of the getter carries; headers gets the extra
// header lines of the request's options and its own, after any already in it.
void SetCommonOptions(CURL* easy, const THTTPRequest& request, const std::atomic<bool>* cancelled,
                      const TTransferClock& clock, TCurlList& headers) {
  static const TNetOptions kDefaults;
  const TNetOptions& net = request.Net ? *request.Net : kDefaults;
  curl_easy_setopt(easy, CURLOPT_URL, request.URL.c_str());
  // A page of some tens of KB in one read (libcurl's own buffer is 16 KB:
  // three reads and their polls a page).
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReadBuffer);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, net.Agent().c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // No automatic authentication, not even with credentials inside the address.
  curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_NONE));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!net.CaCert.empty()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, net.CaCert.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO, net.CaCert.c_str());
  }
  // The idle and total limits are watched by Perform; connecting is bounded
  // by the idle limit as well, since no byte comes meanwhile.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(clock.Idle.count()));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // The getter's own proxy text comes first; without it the options say. In
  // the environment's mode libcurl reads the variables itself, so that
  // no_proxy holds after a redirect to another host too.
  if (!request.Proxy.empty()) {
    curl_easy_setopt(easy, CURLOPT_PROXY, request.Proxy.c_str());
  } else if (net.ProxyMode == TNetOptions::TProxyMode::Given) {
    curl_easy_setopt(easy, CURLOPT_PROXY, net.ProxyUrl.c_str());
  } else if (net.ProxyMode == TNetOptions::TProxyMode::None) {
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // also keeps proxies named in the environment out
  }
  // Credentials written into the proxy's address go to the proxy (and only
  // to it) as Basic authentication; nothing else is sent on its own.
  const long proxyAuth = ProxyHasCredentials(request.Route) ? CURLAUTH_BASIC : CURLAUTH_NONE;
  curl_easy_setopt(easy, CURLOPT_PROXYAUTH, proxyAuth);
  if (net.Compressed) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // every coding libcurl can decode
  if (net.Cookies) net.Cookies->Attach(easy);
  for (const std::string& line : net.Headers) headers.Add(line);
  for (const std::string& line : request.Headers) headers.Add(line);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.Head);
  if (cancelled != nullptr) {
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnTransferTick);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, cancelled);
  }
}

// Runs one transfer on the multi handle until it ends, is cancelled or runs
// out of time (clock.Reached tells which limit; the result is then a timeout).
CURLcode Perform(CURLM* multi, CURL* easy, const std::atomic<bool>& cancelled, TTransferClock& clock) {
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  while (!GivenUp(cancelled)) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
      }
      break;
    }
    const int wait = clock.Check();
    if (clock.Reached != TTransferClock::Hit::None) {
      result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, wait, nullptr);
  }
  curl_multi_remove_handle(multi, easy);
  return result;
}

// The failure a transfer's outcome stands for, once a response has begun.
int32_t FailureOf(CURLcode result, const TTransferClock& clock, bool tooLarge) {
  if (tooLarge) return THIHTTP_Get::FailTooLarge;
  if (clock.Reached == TTransferClock::Hit::Total) return THIHTTP_Get::FailTooSlow;
  if (clock.Reached == TTransferClock::Hit::Idle || result == CURLE_OPERATION_TIMEDOUT) {
    return THIHTTP_Get::FailNoAnswer;
  }
  switch (result) {
    case CURLE_OK: return THIHTTP_Get::FailNone;
    case CURLE_COULDNT_RESOLVE_PROXY: return THIHTTP_Get::FailProxyUnreachable;
    case CURLE_TOO_MANY_REDIRECTS: return THIHTTP_Get::FailTooManyRedirects;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_UNSUPPORTED_PROTOCOL: return THIHTTP_Get::FailNoConnection;  // a redirect that led nowhere
    default: return THIHTTP_Get::FailCutOff;
  }
}

// The failure of a transfer that gave no response at all; viaProxy: the
// connection was to be made to a proxy.
int32_t NoResponseFailure(CURLcode result, const TTransferClock& clock, bool viaProxy, long status) {
  if (clock.Reached == TTransferClock::Hit::Total) return THIHTTP_Get::FailTooSlow;
  if (clock.Reached == TTransferClock::Hit::Idle || result == CURLE_OPERATION_TIMEDOUT) {
    return THIHTTP_Get::FailNoAnswer;
  }
  switch (result) {
    case CURLE_TOO_MANY_REDIRECTS: return THIHTTP_Get::FailTooManyRedirects;
    case CURLE_COULDNT_RESOLVE_PROXY: return THIHTTP_Get::FailProxyUnreachable;
    case CURLE_COULDNT_CONNECT: return viaProxy ? THIHTTP_Get::FailProxyUnreachable : THIHTTP_Get::FailNoConnection;
    // No status line: what answered does not speak HTTP (libcurl takes such a
    // reply for HTTP/0.9 and refuses it). With a status, a redirect led to
    // another scheme.
    case CURLE_UNSUPPORTED_PROTOCOL: return status == 0 ? THIHTTP_Get::FailNotHttp : THIHTTP_Get::FailNoConnection;
    case CURLE_WEIRD_SERVER_REPLY: return THIHTTP_Get::FailNotHttp;
    default: return THIHTTP_Get::FailNoConnection;
  }
}

std::string LowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// What a download's response heads tell besides the status: every byte keeps
// the transfer alive, and the head of the last response (each "HTTP/" line
// begins a new one) gives its Content-Length values and Retry-After.
struct THeadWatch {
  TTransferClock* Clock = nullptr;
  std::string Length;          // the first Content-Length value
  bool LengthsDiffer = false;  // another Content-Length with a different value
  std::string RetryAfter;
  std::string ETag;
  std::string LastModified;

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    static_cast<THeadWatch*>(self)->Line(std::string_view(data, size * count));
    return size * count;
  }

  void Line(std::string_view line) {
    Clock->Received();
    if (line.substr(0, 5) == "HTTP/") {
      Length.clear();
      LengthsDiffer = false;
      RetryAfter.clear();
      ETag.clear();
      LastModified.clear();
      return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string name = LowerText(TrimBlanks(line.substr(0, colon)));
    const std::string value(TrimBlanks(line.substr(colon + 1)));
    if (name == "content-length") {
      if (Length.empty()) {
        Length = value;
      } else if (value != Length) {
        LengthsDiffer = true;
      }
    } else if (name == "retry-after") {
      RetryAfter = value;
    } else if (name == "etag") {
      ETag = value;
    } else if (name == "last-modified") {
      LastModified = value;
    }
  }
};

// One download: request, optional proxy authentication, body, events.
class TDownload {
 public:
  TDownload(const THTTPRequest& request, CURLM* multi, const std::atomic<bool>& cancelled, TDeliver deliver)
      : request_(request), multi_(multi), cancelled_(cancelled), deliver_(std::move(deliver)) {}

  void Run() {
    if (Transfer()) Fire({TGetterEvent::Kind::End, 0, nullptr, {}});
  }

 private:
  enum class Mode { Undecided, Discard, Content };

  // Everything up to the content step; false when no event may follow.
  bool Transfer() {
    // An address that is not fetched, or nothing to transfer with: only onEnd.
    if (!IsWebAddress(request_.URL)) {
      report_.Failure = THIHTTP_Get::FailNotFetched;
      return true;
    }
    if (!IsSendableAddress(request_.URL)) {
      report_.Failure = THIHTTP_Get::FailBadAddress;
      return true;
    }
    TCurlEasy easy;
    if (multi_ == nullptr || easy.Handle == nullptr) {
      report_.Failure = THIHTTP_Get::FailNoConnection;
      return true;
    }
    easy_ = easy.Handle;
    TCurlList headers;
    TCurlList proxyHeaders;
    if (request_.Position != 0) {
      const int32_t last = static_cast<int32_t>(static_cast<uint32_t>(request_.Position) +
                                                static_cast<uint32_t>(request_.Length));
      headers.Add("Range: bytes=" + IntToText(request_.Position) + "-" + IntToText(last));
    }
    SetCommonOptions(easy_, request_, &cancelled_, clock_, headers);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    head_.Clock = &clock_;
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &THeadWatch::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, &head_);

    CURLcode result = Perform(multi_, easy_, cancelled_, clock_);
    if (stopped_ || GivenUp(cancelled_)) return false;
    if (mode_ == Mode::Undecided) {
      if (!GotResponse(result)) {  // no response at all: only onEnd
        report_.Failure = NoResponseFailure(result, clock_, !request_.Route.empty(), Status());
        Measure();
        return true;
      }
      Decide();
    }
    if (mode_ == Mode::Discard) {
      // The 407 body has been read; ask again with the credentials. A proxy
      // gets them in its own header list, so they never travel through a
      // tunnel to the server.
      resent_ = true;
      mode_ = Mode::Undecided;
      const std::string auth = "Proxy-Authorization: Basic " +
                               Base64Encode(request_.ProxyUsername + ":" + request_.ProxyPassword);
      if (request_.Route.empty()) {
        headers.Add(auth);
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers.Head);
      } else {
        proxyHeaders.Add(auth);
        curl_easy_setopt(easy_, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
        curl_easy_setopt(easy_, CURLOPT_PROXYHEADER, proxyHeaders.Head);
      }
      // Whatever the second answer is, it is the content; its outcome only
      // goes into the report.
      result = Perform(multi_, easy_, cancelled_, clock_);
      if (stopped_ || GivenUp(cancelled_)) return false;
      if (mode_ == Mode::Undecided) Decide();
    }
    report_.Status = static_cast<int32_t>(Status());
    report_.Failure = FailureOf(result, clock_, tooLarge_);
    // Two lengths for one body: whichever the connection went by, the body may
    // be another response's or cut, so it is not taken as whole.
    if (head_.LengthsDiffer && (report_.Failure == THIHTTP_Get::FailNone || report_.Failure == THIHTTP_Get::FailCutOff))
      report_.Failure = THIHTTP_Get::FailBadLength;
    if (ProxyRefused()) report_.Failure = THIHTTP_Get::FailProxyRefused;
    report_.Complete = report_.Failure == THIHTTP_Get::FailNone;
    report_.ETag = head_.ETag;
    report_.LastModified = head_.LastModified;
    if (!head_.RetryAfter.empty())
      report_.RetryAfter = RetryAfterSeconds(head_.RetryAfter, static_cast<int64_t>(std::time(nullptr)));
    Measure();
    return Finish();
  }

  // The proxy refused the request: it answered the tunnel's CONNECT with an
  // error, or a request it forwards with 407 (which only a proxy sends).
  bool ProxyRefused() const {
    if (request_.Route.empty()) return false;
    long connect = 0;
    curl_easy_getinfo(easy_, CURLINFO_HTTP_CONNECTCODE, &connect);
    return connect >= 400 || (connect == 0 && Status() == 407);
  }

  // The time the request took and the bytes that travelled for its final response.
  void Measure() {
    report_.ElapsedMs = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - clock_.Start).count());
    curl_off_t body = 0;
    long head = 0;
    curl_easy_getinfo(easy_, CURLINFO_SIZE_DOWNLOAD_T, &body);
    curl_easy_getinfo(easy_, CURLINFO_HEADER_SIZE, &head);
    report_.WireBytes = static_cast<int64_t>(body) + head;
    report_.Route = ShownProxy(request_.Route);
  }

  // Final progress, closing the destination, the content step.
  bool Finish() {
    if (!Fire({TGetterEvent::Kind::Progress, total_, nullptr, {}})) return false;
    if (file_) file_.reset();
    if (memory_) memory_->SetPosition(0);
    return Fire({TGetterEvent::Kind::Content, 0, std::move(memory_), {}});
  }

  bool GotResponse(CURLcode result) const {
    if (result == CURLE_TOO_MANY_REDIRECTS || result == CURLE_UNSUPPORTED_PROTOCOL) return false;
    return Status() != 0;
  }

  long Status() const {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    if (status == 0) curl_easy_getinfo(easy_, CURLINFO_HTTP_CONNECTCODE, &status);
    return status;
  }

  // Called once the response's head is known: skip a 407 body that will be
  // asked for again with credentials, or take the body as content.
  void Decide() {
    report_.Status = static_cast<int32_t>(Status());
    if (!resent_ && Status() == 407 && !request_.ProxyUsername.empty() && !request_.ProxyPassword.empty()) {
      mode_ = Mode::Discard;
      return;
    }
    mode_ = Mode::Content;
    if (request_.FileName.empty()) {
      memory_ = std::make_shared<TMemoryStream>();
      // Room for the length the head announces, so the body is not moved as
      // it grows; a length that is a lie costs address space, not memory.
      curl_off_t length = -1;
      curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      if (length > 0) memory_->Reserve(std::min<uint64_t>(static_cast<uint64_t>(length), kMostReserved));
    } else {
      // A file that cannot be opened loses the bytes; they are still counted.
      file_ = std::make_unique<TFileStream>(request_.FileName, TFileStream::Mode::WriteKeep);
    }
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    return static_cast<TDownload*>(self)->Take(data, size * count);
  }

  size_t Take(const char* data, size_t bytes) {
    if (stopped_ || GivenUp(cancelled_)) return CURL_WRITEFUNC_ERROR;
    clock_.Received();
    if (mode_ == Mode::Undecided) Decide();
    if (mode_ == Mode::Discard) {
      discarded_ += bytes;
      return discarded_ > kMaxBody ? CURL_WRITEFUNC_ERROR : bytes;
    }
    for (size_t done = 0; done < bytes;) {
      const size_t room = kMaxBody - static_cast<size_t>(total_);
      if (room == 0) {
        tooLarge_ = true;  // the body ends at exactly the limit, as at a failed read
        return CURL_WRITEFUNC_ERROR;
      }
      const size_t piece = std::min({kPiece, bytes - done, room});
      if (memory_) memory_->Write(data + done, piece);
      if (file_) file_->Write(data + done, piece);
      total_ += static_cast<int32_t>(piece);
      done += piece;
      if (!Fire({TGetterEvent::Kind::Progress, total_, nullptr, {}, piece})) return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
  }

  bool Fire(TGetterEvent event) {
    if (stopped_) return false;
    event.Report = report_;
    event.Report.Total = total_;
    if (!deliver_(std::move(event))) stopped_ = true;
    return !stopped_;
  }

  const THTTPRequest& request_;
  CURLM* multi_;
  const std::atomic<bool>& cancelled_;
  TDeliver deliver_;
  TTransferClock clock_;
  THeadWatch head_;
  CURL* easy_ = nullptr;
  Mode mode_ = Mode::Undecided;
  bool resent_ = false;
  bool stopped_ = false;  // an event could not be delivered: no further event is fired
  bool tooLarge_ = false;
  int32_t total_ = 0;
  size_t discarded_ = 0;
  TGetterReport report_;
  std::shared_ptr<TMemoryStream> memory_;
  std::unique_ptr<TFileStream> file_;
};

// The size query's view of the response heads it receives.
//
// Once the final head is read the size is known. A short body that follows at
// once is still read (and dropped), so the connection stays open for the
// download that comes next; a longer one, or one that keeps the query waiting,
// ends the query there and then, closing the connection.
struct TSizeQuery {
  static constexpr int32_t kDrainBytes = 64 * 1024;            // the longest body read to keep the connection
  static constexpr std::chrono::milliseconds kDrainIdle{100};  // the longest wait for its bytes

  std::string LengthText;
  bool HasLength = false;
  bool HasLocation = false;
  bool Complete = false;  // the head of the final response has been read
  CURL* Easy = nullptr;
  TTransferClock* Clock = nullptr;
  size_t Drained = 0;  // body bytes read after the final head

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    return static_cast<TSizeQuery*>(self)->Line(std::string_view(data, size * count));
  }

  size_t Line(std::string_view line) {
    const size_t bytes = line.size();
    Clock->Received();
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
      *this = TSizeQuery{{}, false, false, false, Easy, Clock, 0};
      return bytes;
    }
    if (line.empty()) {
      if (!EndOfHead()) return bytes;                     // an interim or redirect head: the final one follows
      if (Size() <= 0 || Size() > kDrainBytes) return 0;  // the length is known: stop
      Clock->Idle = std::min<std::chrono::milliseconds>(Clock->Idle, kDrainIdle);
      return bytes;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return bytes;
    const std::string name = LowerText(line.substr(0, colon));
    std::string_view value = TrimBlanks(line.substr(colon + 1));
    if (name == "content-length" && !HasLength) {
      LengthText = std::string(value);
      HasLength = true;
    }
    if (name == "location") HasLocation = true;
    return bytes;
  }

  // True at the end of the final head (not an interim 1xx, not a redirect).
  bool EndOfHead() {
    long status = 0;
    curl_easy_getinfo(Easy, CURLINFO_RESPONSE_CODE, &status);
    const bool redirect = HasLocation &&
                          (status == 301 || status == 302 || status == 303 || status == 307 || status == 308);
    Complete = status >= 200 && !redirect;
    return Complete;
  }

  int32_t Size() const {
    if (!Complete || !HasLength || LengthText.size() > kMaxLengthText) return 0;
    return TextToInt(LengthText);
  }

  static size_t OnBody(char*, size_t size, size_t count, void* self) {
    return static_cast<TSizeQuery*>(self)->Drop(size * count);
  }

  size_t Drop(size_t bytes) {
    Clock->Received();
    Drained += bytes;
    // Only the announced length is taken: anything beyond it ends the query.
    return Complete && Drained <= static_cast<size_t>(Size()) ? bytes : CURL_WRITEFUNC_ERROR;
  }
};

}  // namespace

int32_t RetryAfterSeconds(const std::string& value, int64_t now) {
  const std::string_view text = TrimBlanks(value);
  if (text.empty()) return -1;
  if (text.find_first_not_of("0123456789") == std::string_view::npos) {
    // Leading zeros add nothing: "0000000005" is five seconds.
    const std::string_view digits = text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
    if (digits.size() > 9) return INT32_MAX;  // more seconds than anyone waits
    return TextToInt(std::string(digits));
  }
  const time_t when = curl_getdate(std::string(text).c_str(), nullptr);
  if (when == -1) return -1;
  const int64_t seconds = static_cast<int64_t>(when) - now;
  return static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, INT32_MAX));
}

bool IsSendableAddress(const std::string& url) {
  for (const char c : url) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F || c == '"' || c == '<' || c == '>') return false;
  }
  return true;
}

bool IsSendableHeader(const std::string& line) {
  const size_t colon = line.find(':');
  if (colon == 0 || colon == std::string::npos) return false;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto b = static_cast<unsigned char>(line[i]);
    if (b < 0x20 || b == 0x7F) return false;
    if (i < colon && b == ' ') return false;
  }
  return true;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void SetTransferTimeLimits(int32_t idleMs, int32_t totalMs) {
  g_idleLimitMs = idleMs;
  g_totalLimitMs = totalMs;
}

void GiveUpAllTransfers() { g_givenUp.store(true); }

void RunDownload(const THTTPRequest& request, CURLM* multi, const std::atomic<bool>& cancelled, TDeliver deliver) {
  TDownload(request, multi, cancelled, std::move(deliver)).Run();
}

int32_t QuerySize(const THTTPRequest& request, CURLM* multi, const std::atomic<bool>& cancelled) {
  TCurlEasy easy;
  if (multi == nullptr || easy.Handle == nullptr || !IsWebAddress(request.URL)) return 0;
  TTransferClock clock;
  TSizeQuery query;
  query.Easy = easy.Handle;
  query.Clock = &clock;
  TCurlList headers;
  SetCommonOptions(easy.Handle, request, &cancelled, clock, headers);
  curl_easy_setopt(easy.Handle, CURLOPT_HEADERFUNCTION, &TSizeQuery::OnHeader);
  curl_easy_setopt(easy.Handle, CURLOPT_HEADERDATA, &query);
  curl_easy_setopt(easy.Handle, CURLOPT_WRITEFUNCTION, &TSizeQuery::OnBody);
  curl_easy_setopt(easy.Handle, CURLOPT_WRITEDATA, &query);
  Perform(multi, easy.Handle, cancelled, clock);
  return query.Size();
}
