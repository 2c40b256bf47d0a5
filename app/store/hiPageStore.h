// THIPageStore: the page store (PageStore.h) on the walk's road to the rows.
//
// Refresh: the getter asks varHeaders for the header lines of each request;
// for an address whose body the store holds (whole and undamaged) they are
// If-None-Match and If-Modified-Since with its validators. The getter's
// content comes to doContent: a 304 for such an address goes on to
// onContent as the kept body, so the rows are the ones the full page gives;
// any other content goes on unchanged. When the walk reports the page ended,
// PageEnded keeps what it gave in one transaction: its body and validators,
// that the kept body is still current, or the failure and its reason.
//
// Export: doDownload stands in for the getter's. It delivers the kept body
// of the address in dataURL as the getter delivers a page (onContent with
// the body, then onEnd), and answers the getter's report points; an address
// the store holds no body for ends with the failure FailNotStored (a damaged
// body: FailStoreDamaged) and no content. Nothing is fetched or written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "PageStore.h"
#include "Share.h"
#include "hiWalk.h"

class THIPageStore {
 public:
  enum class TMode { Refresh, Export };

  // What the pages of a run were to the store.
  struct TCounts {
    int32_t New = 0;        // refresh: no body was kept for the address
    int32_t Changed = 0;    // a body other than the kept one came
    int32_t Unchanged = 0;  // a 304, or the very bytes kept
    int32_t Failed = 0;     // the page failed; a body kept before stays
    int32_t Read = 0;       // export: pages delivered from the store
    int32_t Missing = 0;    // export: addresses without a (whole) kept body
  };

  THIPageStore(TPageStore& store, TMode mode) : store_(store), mode_(mode) {}

  // ---- event points
  TPointLink onContent;  // the page's body as a Stream value
  TPointLink onEnd;      // export: NULL, the download has ended
  // ---- data points
  TPointLink dataURL;           // String: the address being asked for
  TPointLink dataStatus;        // refresh: Integer, the getter's HTTP status
  TPointLink dataETag;          // refresh: String, the getter's response ETag
  TPointLink dataLastModified;  // refresh: String, its Last-Modified
  // ---- methods
  void varHeaders(TData& d, uint16_t index);  // refresh: String, header lines for the address in dataURL
  void doContent(TData& d, uint16_t index);   // refresh: the getter's content
  void doDownload(TData& d, uint16_t index);  // export: delivers the kept body of dataURL
  // Export: the getter's report of the download being delivered (or the last one).
  void varContentURL(TData& d, uint16_t index);  // String
  void varStatus(TData& d, uint16_t index);      // Integer: the kept status (a 304 as 200), 0 without
  void varFailure(TData& d, uint16_t index);     // Integer: a THIHTTP_Get::Failure code
  void varTotal(TData& d, uint16_t index);       // Integer: 0, nothing is received
  void varRetryAfter(TData& d, uint16_t index);  // Integer: -1

  // The walk reports a page that ended: refresh keeps what it gave; both
  // modes count it. False when the store could not be read or written, with
  // the reason in error.
  bool PageEnded(const THIWalk::TPage& page, std::string& error);
  const TCounts& Counts() const { return counts_; }

  // A validator as it may be kept and sent back: printable ASCII, at most 512 bytes.
  static bool PlainValidator(const std::string& text);

 private:
  TPageStore& store_;
  const TMode mode_;
  TCounts counts_;
  std::string storeError_;  // a failed read, reported at the page's end

  // The request in flight (refresh): its address, what the store held for it
  // (its body unpacked when whole), and what came.
  std::string asked_;
  TPageStore::TPage held_;
  bool heldWhole_ = false;
  std::shared_ptr<const std::string> heldBody_;
  bool fromStore_ = false;  // the content was the kept body (a 304)
  int32_t status_ = 0;
  std::string etag_, lastModified_;
  std::shared_ptr<const std::string> body_;  // the body that came

  // Export: the download being delivered.
  std::string deliveringURL_;
  int32_t failure_ = 0;
};
