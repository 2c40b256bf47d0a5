// One transfer of the HTTP getter over libcurl: a download with its events,
// or a size query. It runs on the thread that calls it (the getter's worker,
// or the caller's thread for a synchronous getter) and ends early once
// cancelled turns true.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "NetOptions.h"
#include "Stream.h"
#include "hiHTTP_Get.h"

// The values of one download, read on the GUI thread when doDownload is called.
struct THTTPRequest {
  std::string Proxy;
  std::string URL;
  int32_t Position = 0;
  int32_t Length = 0;
  std::string ProxyUsername;
  std::string ProxyPassword;
  std::string FileName;
  bool SizeOnly = false;                   // a size query (doGetSize), not a download
  std::shared_ptr<const TNetOptions> Net;  // never null once read
  std::string Route;                       // the proxy it goes through (empty: none), decided when it was read
  std::vector<std::string> Headers;        // extra "Name: value" lines of this request, after those of Net
};

// How a download stands, carried with each of its events.
struct TGetterReport {
  int32_t Status = 0;
  bool Complete = false;
  int32_t Failure = THIHTTP_Get::FailNone;
  int32_t Total = 0;
  int32_t RetryAfter = -1;  // seconds the final response's Retry-After asks for; -1 without one
  int64_t WireBytes = 0;    // bytes of the final response's head and body as they travelled
  int32_t ElapsedMs = 0;    // from the request's start to its end
  std::string Route;        // the proxy it went through as it may be shown (set at its end)
  std::string ETag;         // the final response's ETag and Last-Modified, as sent; empty without
  std::string LastModified;
};

// One event of a download, as it is handed to the GUI thread.
struct TGetterEvent {
  enum class Kind { Progress, Content, End, Size };
  Kind What = Kind::End;
  int32_t Total = 0;                      // progress total, or the size of a size query
  std::shared_ptr<TMemoryStream> Stream;  // the content of a memory destination
  TGetterReport Report;
  size_t Piece = 0;  // body bytes this progress event stands for
};

// Hands an event of a download on; false when no further event may follow.
using TDeliver = std::function<bool(TGetterEvent)>;

// The seconds a Retry-After value asks for, from now (a number of seconds or
// an HTTP date; a date in the past gives 0); -1 when it is neither.
int32_t RetryAfterSeconds(const std::string& value, int64_t now);

// True for an address that may be sent: no blank, tab, quote, angle bracket,
// control character or DEL in it (such an entry was never a web address).
bool IsSendableAddress(const std::string& url);

// True for a request header line that may be sent as it is: a name of
// visible characters, a colon, and a value without control characters.
bool IsSendableHeader(const std::string& line);

// Once per process, before the first transfer.
void InitCurlOnce();

// The idle and total limits, in milliseconds, of the transfers that start afterwards.
void SetTransferTimeLimits(int32_t idleMs, int32_t totalMs);

// Gives up every transfer, the running ones and those to come, as a closed
// gate does: no further event of theirs is delivered. Async-signal-safe.
void GiveUpAllTransfers();

// Runs one download on the multi handle: progress events as the body comes,
// then the content and the end, each through deliver. A download that is not
// fetched or gets no response fires only the end.
void RunDownload(const THTTPRequest& request, CURLM* multi, const std::atomic<bool>& cancelled, TDeliver deliver);

// The Content-Length of the request's address, or 0 on any failure (a closed gate included).
int32_t QuerySize(const THTTPRequest& request, CURLM* multi, const std::atomic<bool>& cancelled);
