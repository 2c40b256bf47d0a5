// hiHTTP_Get: fetches one web resource per request over HTTP (libcurl).
//
// doDownload fetches a body and delivers it: onProgress after every piece of
// at most 1025 bytes (and once more after the end), then onContent (a Stream
// value, or NULL when the body went to a file), then onEnd. doGetSize asks for
// the same kind of address and fires onSize with its Content-Length.
//
// Threaded mode (Synchronous == 0): the data points of a download are read on
// the calling (GUI) thread when doDownload is called, in the order Proxy, URL,
// Position, Length, ProxyUsername, ProxyPassword, FileName. The transfer runs
// on the getter's worker thread, one download after the other; every event is
// handed to the Qt main thread and the worker waits until it has been handled.
// A hand-over goes through a gate that closes when the getter is destroyed or
// CloseAllGates() is called; once it is closed no event is delivered and the
// transfer is cancelled. Without a QCoreApplication the events of a threaded
// download are lost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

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

  // properties
  std::string URL;
  std::string FileName;
  uint8_t Synchronous = 0;
  std::string Proxy;
  std::string ProxyUsername;
  std::string ProxyPassword;
  int32_t Length = 0;

  // data points
  TPointLink dataFileName;
  TPointLink dataURL;
  TPointLink dataPosition;
  TPointLink dataLength;
  TPointLink dataProxy;
  TPointLink dataProxyUsername;
  TPointLink dataProxyPassword;

  // events
  TPointLink onSize;
  TPointLink onContent;
  TPointLink onProgress;
  TPointLink onEnd;

  void doDownload(TData& d, uint16_t index);
  void doGetSize(TData& d, uint16_t index);

  // String: the URL of the download whose event is being delivered right now;
  // outside a delivery, the URL of the most recent doDownload (empty before any).
  void varContentURL(TData& d, uint16_t index);

  // Closes the gate of every getter: called when the main form closes. No
  // event is delivered afterwards, running transfers are cancelled and
  // further threaded downloads are not started.
  static void CloseAllGates();

 private:
  friend struct TGetterState;
  THTTPRequest ReadRequest(TData& d);
  // Fires one event of a download on this (the GUI) thread.
  void Deliver(TGetterEvent& event, const std::string& url);

  std::shared_ptr<TGetterState> state_;  // shared with the worker and pending hand-overs
  std::thread worker_;                   // started by the first threaded download
  std::string lastURL_;                  // URL of the most recent doDownload
  std::string deliveringURL_;            // URL of the download being delivered
  bool delivering_ = false;
};
