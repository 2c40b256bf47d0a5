// hiHTTP_Get: fetches one web resource per request over HTTP (libcurl).
//
// doDownload fetches a body and delivers it: onProgress after every piece of
// at most 1025 bytes (and once more after the end), then onContent (a Stream
// value, or NULL when the body went to a file), then onEnd. doGetSize asks for
// the same kind of address and fires onSize with its Content-Length.
//
// Limits: a request that receives no byte for IdleLimitMs, or runs longer
// than TotalLimitMs in all, fails; a body longer than MaxBody is cut at
// exactly MaxBody bytes. A failed body that has begun is still delivered as
// far as it came, as at a failed read; varStatus, varComplete and varFailure
// tell how the download ended.
//
// Threaded mode (Synchronous == 0): the data points of a download are read on
// the calling (GUI) thread when doDownload is called, in the order Proxy, URL,
// Position, Length, ProxyUsername, ProxyPassword, FileName, Headers; doGetSize reads URL
// when it is called. Size queries and downloads run on the getter's worker
// thread, one after the other in the order they were asked for; every event
// (onSize too) is fired on the Qt main thread, in order. The worker hands the
// events over in batches and reads on meanwhile, but never more than 256 KiB
// of body ahead of what the main thread has handled. With Synchronous set both
// run on the caller's thread.
// A hand-over goes through a gate that closes when the getter is destroyed or
// CloseAllGates() is called; once it is closed no event is delivered and the
// transfer is cancelled. Without a QCoreApplication the events of a threaded
// download are lost.
//
// This unit is the component, its worker and the hand-over; one libcurl
// transfer (a download or a size query) is CurlTransfer.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "NetOptions.h"
#include "Share.h"

struct THTTPRequest;
struct TGetterState;
struct TGetterEvent;

class THIHTTP_Get {
 public:
  THIHTTP_Get();
  ~THIHTTP_Get();  // cancels a running transfer and waits for the worker
  THIHTTP_Get(const THIHTTP_Get&) = delete;
  THIHTTP_Get& operator=(const THIHTTP_Get&) = delete;

  // ---- limits of every request
  static constexpr int32_t MaxBody = 64 * 1024 * 1024;     // bytes of one body
  static constexpr int32_t IdleLimitMs = 60 * 1000;        // without any byte received
  static constexpr int32_t TotalLimitMs = 10 * 60 * 1000;  // of one request in all
  // Body bytes a threaded download reads ahead of what the main thread has handled.
  static constexpr int32_t MostAhead = 256 * 1024;
  // Replaces the two time limits for the requests that start afterwards (for
  // tests); a value of 0 or less restores its default.
  static void SetTimeLimits(int32_t idleMs, int32_t totalMs);

  // How a download ended, as varFailure answers it.
  enum Failure : int32_t {
    FailNone = 0,               // the body arrived whole (whatever its HTTP status)
    FailNoConnection = 1,       // no response: refused, unresolved, TLS refused, bad redirect
    FailNoAnswer = 2,           // no byte for IdleLimitMs
    FailTooSlow = 3,            // still running after TotalLimitMs
    FailCutOff = 4,             // the connection ended before the body was whole
    FailTooLarge = 5,           // the body was longer than MaxBody and was cut there
    FailNotFetched = 6,         // not an http or https address: nothing was sent
    FailBadAddress = 7,         // a blank, quote, tab or control character in the address: nothing was sent
    FailBadLength = 8,          // two different Content-Length headers: the body cannot be trusted
    FailProxyRefused = 9,       // the proxy refused the request (its status is the report's)
    FailProxyUnreachable = 10,  // the proxy could not be reached
    FailTooManyRedirects = 11,  // more redirects in a row than are followed (a loop, most likely)
    FailNotHttp = 12,           // what answered does not speak HTTP
    // Codes of the page store, which stands in for a getter when it exports:
    FailNotStored = 20,     // the store holds no body for the address
    FailStoreDamaged = 21,  // the body the store holds for it is damaged
  };

  // ---- properties
  std::string URL;
  std::string FileName;
  uint8_t Synchronous = 0;
  std::string Proxy;
  std::string ProxyUsername;
  std::string ProxyPassword;
  int32_t Length = 0;
  // How requests travel and whom they say they come from; read at each
  // doDownload and doGetSize. Never null.
  std::shared_ptr<const TNetOptions> Net = std::make_shared<const TNetOptions>();
  // Extra "Name: value" lines of the requests asked for from now on, after
  // those of Net (a caller may change them from one request to the next).
  std::vector<std::string> RequestHeaders;

  // ---- event points
  TPointLink onSize;
  TPointLink onContent;
  TPointLink onProgress;
  TPointLink onEnd;

  // ---- data points
  TPointLink dataFileName;
  TPointLink dataURL;
  TPointLink dataPosition;
  TPointLink dataLength;
  TPointLink dataProxy;
  TPointLink dataProxyUsername;
  TPointLink dataProxyPassword;
  // String: header lines of this request alone, one a line ("\n" between
  // them), read last when doDownload is called and sent after RequestHeaders;
  // unlinked, none are. A line that is not one plain header is not sent.
  TPointLink dataHeaders;

  // ---- methods
  void doDownload(TData& d, uint16_t index);
  void doGetSize(TData& d, uint16_t index);

  // String: the URL of the download whose event is being delivered right now;
  // outside a delivery, the URL of the most recent doDownload (empty before any).
  void varContentURL(TData& d, uint16_t index);
  // The download whose event is being delivered (afterwards: the one delivered
  // last). Final from its onContent on; during onProgress Complete is 0.
  void varStatus(TData& d, uint16_t index);        // Integer: HTTP status, 0 without a response
  void varComplete(TData& d, uint16_t index);      // Integer: 1 when the body arrived whole
  void varFailure(TData& d, uint16_t index);       // Integer: a Failure code
  void varTotal(TData& d, uint16_t index);         // Integer: body bytes received
  void varRetryAfter(TData& d, uint16_t index);    // Integer: its Retry-After in seconds, -1 without one
  void varWireBytes(TData& d, uint16_t index);     // Integer: bytes of its final response as they travelled
  void varElapsedMs(TData& d, uint16_t index);     // Integer: milliseconds from its start to its end
  void varRoute(TData& d, uint16_t index);         // String: the proxy it went through, password hidden; empty: none
  void varETag(TData& d, uint16_t index);          // String: its response's ETag, empty without one
  void varLastModified(TData& d, uint16_t index);  // String: its response's Last-Modified, empty without one

  // Closes the gate of every getter: called when the main form closes. No
  // event is delivered afterwards, running transfers are cancelled and
  // further threaded downloads are not started.
  static void CloseAllGates();
  // For a signal handler (async-signal-safe): every transfer, running or to
  // come, is given up within a second and delivers no further event. The
  // gates are still to be closed afterwards, outside the handler.
  static void AbortFromSignal();

 private:
  friend struct TGetterState;
  THTTPRequest ReadRequest(TData& d);
  // The part of a request the options give: Net, the route, the extra headers.
  void Prepare(THTTPRequest& request) const;
  void Queue(std::shared_ptr<const THTTPRequest> request);  // for the worker
  // Fires one event of a download on this (the GUI) thread.
  void Deliver(TGetterEvent& event, const std::string& url);

  std::shared_ptr<TGetterState> state_;  // shared with the worker and pending hand-overs
  std::thread worker_;                   // started by the first threaded download
  std::string lastURL_;                  // URL of the most recent doDownload
  std::string deliveringURL_;            // URL of the download being delivered
  bool delivering_ = false;
  int32_t status_ = 0;  // the report of the event delivered last
  bool complete_ = false;
  int32_t failure_ = FailNone;
  int32_t total_ = 0;
  int32_t retryAfter_ = -1;
  int64_t wireBytes_ = 0;
  int32_t elapsedMs_ = 0;
  std::string route_;
  std::string etag_;
  std::string lastModified_;
};
