/*
 * Sits between the HTTP getter and the page's consumers. In refresh the calls for a page run
 * varHeaders, doContent, PageEnded: the first clears the request's state and loads what the store
 * holds, the second records what came, and the third writes it back. In export doDownload reads
 * the store and fires the events itself, while the small var methods answer from the fields it has
 * set. Event methods return no error, so a failed store read waits in storeError_ until PageEnded
 * returns it.
 */
#include "hiPageStore.h"

#include <ctime>

#include "CurlTransfer.h"
#include "Stream.h"
#include "hiHTTP_Get.h"

namespace {

std::string ReadText(const TPointLink& link) {
  TData none;
  return ReadTextPoint(none, link);
}

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if ((s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i]) != prefix[i]) return false;
  return true;
}

// What the getter would have made of an address it was not given to fetch.
int32_t UnfetchedFailure(const std::string& url) {
  if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) return THIHTTP_Get::FailNotFetched;
  if (!IsSendableAddress(url)) return THIHTTP_Get::FailBadAddress;
  return THIHTTP_Get::FailNone;
}

// The bytes of a content value: shared with a memory stream, else copied.
std::shared_ptr<const std::string> BodyOf(TData& d) {
  if (d.Tag != data_stream || StreamOf(d) == nullptr) return std::make_shared<const std::string>();
  TStream* stream = StreamOf(d);
  if (auto* memory = dynamic_cast<TMemoryStream*>(stream)) return memory->SharedBytes();
  // The caller passes the same stream on to onContent afterwards, so its position is put back once
  // the bytes are copied.
  const uint64_t at = stream->Position();
  stream->SetPosition(0);
  auto bytes = std::make_shared<std::string>(static_cast<size_t>(stream->Size()), '\0');
  // Cut to what was really read: a short read must not leave zero bytes at the end of the body.
  bytes->resize(stream->Read(bytes->data(), bytes->size()));
  stream->SetPosition(at);
  return bytes;
}

}  // namespace

bool THIPageStore::PlainValidator(const std::string& text) {
  if (text.size() > 512) return false;
  // A line break inside a validator would start another header line in varHeaders. Bytes from 0x80
  // up fail whether char is signed (below 0x20) or unsigned (above 0x7E).
  for (const char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

void THIPageStore::varHeaders(TData& d, uint16_t) {
  asked_ = ReadText(dataURL);
  heldWhole_ = false;
  heldBody_.reset();
  fromStore_ = false;
  body_.reset();
  status_ = 0;
  etag_.clear();
  lastModified_.clear();
  std::string error;
  const bool found = store_.Find(asked_, held_, error);
  if (!error.empty() && storeError_.empty()) storeError_ = error;
  std::string lines;
  if (found && held_.HasBody) {
    // Only a body that reads back whole is worth a 304: a damaged one is
    // fetched again in full and replaced.
    auto body = std::make_shared<std::string>();
    std::string damage;
    if (held_.Body.Unpack(*body, damage)) {
      heldWhole_ = true;
      heldBody_ = std::move(body);
      if (!held_.ETag.empty() && PlainValidator(held_.ETag)) lines += "If-None-Match: " + held_.ETag + "\n";
      if (!held_.LastModified.empty() && PlainValidator(held_.LastModified))
        lines += "If-Modified-Since: " + held_.LastModified + "\n";
    }
  }
  MakeString(d, lines);
}

void THIPageStore::doContent(TData& d, uint16_t) {
  TData none;
  status_ = ReadIntPoint(none, dataStatus, 0);
  etag_ = ReadText(dataETag);
  lastModified_ = ReadText(dataLastModified);
  if (status_ == 304 && heldWhole_) {
    fromStore_ = true;
    body_ = heldBody_;
    // The stream is a local, so receivers can use it only while the event runs.
    TMemoryStream kept(*heldBody_);
    FireStream(onContent, &kept);
    return;
  }
  fromStore_ = false;
  body_ = BodyOf(d);
  FireEvent(onContent, d);
}

void THIPageStore::doDownload(TData&, uint16_t) {
  const std::string url = ReadText(dataURL);
  // Set before any event fires, as is failure_ below, so that a receiver asking the var methods
  // during onContent gets this download's answers.
  deliveringURL_ = url;
  TPageStore::TPage page;
  std::string error;
  const bool found = store_.Find(url, page, error);
  if (!error.empty() && storeError_.empty()) storeError_ = error;
  std::string body;
  std::string damage;
  if (const int32_t unfetched = UnfetchedFailure(url); unfetched != THIHTTP_Get::FailNone) {
    failure_ = unfetched;  // the walk gives the same failure without sending anything
  } else if (!found || !page.HasBody) {
    failure_ = THIHTTP_Get::FailNotStored;
  } else if (!page.Body.Unpack(body, damage)) {
    failure_ = THIHTTP_Get::FailStoreDamaged;
  } else {
    failure_ = THIHTTP_Get::FailNone;
    TMemoryStream kept(std::move(body));
    FireStream(onContent, &kept);
  }
  // Fired on failure too; then it comes without an onContent before it.
  FireNull(onEnd);
}

void THIPageStore::varContentURL(TData& d, uint16_t) { MakeString(d, deliveringURL_); }
void THIPageStore::varStatus(TData& d, uint16_t) { MakeInteger(d, failure_ == THIHTTP_Get::FailNone ? 200 : 0); }
void THIPageStore::varFailure(TData& d, uint16_t) { MakeInteger(d, failure_); }
void THIPageStore::varTotal(TData& d, uint16_t) { MakeInteger(d, 0); }
void THIPageStore::varRetryAfter(TData& d, uint16_t) { MakeInteger(d, -1); }

bool THIPageStore::PageEnded(const THIWalk::TPage& page, std::string& error) {
  // storeError_ is never cleared, so after one failed read each later page's end fails too.
  if (!storeError_.empty()) {
    error = storeError_;
    return false;
  }
  if (mode_ == TMode::Export) {
    if (page.Attempts > 0) ++(page.Failure.empty() ? counts_.Read : counts_.Missing);
    return true;
  }
  if (page.Attempts == 0) return true;  // never asked for: nothing to keep
  const int64_t now = Now();
  // The store updates only the failure columns of a known page, so its body and validators still
  // serve the next refresh.
  if (!page.Failure.empty()) {
    ++counts_.Failed;
    return store_.KeepFailure(asked_, page.Id, now, page.Failure, error);
  }
  // An unfit validator becomes empty. KeepUnchanged then leaves the stored one in place, while
  // KeepBody overwrites it with the empty text.
  const std::string etag = PlainValidator(etag_) ? etag_ : std::string();
  const std::string modified = PlainValidator(lastModified_) ? lastModified_ : std::string();
  if (fromStore_) {
    ++counts_.Unchanged;
    return store_.KeepUnchanged(asked_, now, status_, etag, modified, error);
  }
  TPageStore::TPage kept;
  kept.Url = asked_;
  kept.Id = page.Id;
  kept.FetchedAt = now;
  kept.Status = status_;
  kept.ETag = etag;
  kept.LastModified = modified;
  kept.HasBody = true;
  kept.Body = TStoredBody::Pack(body_ ? std::string_view(*body_) : std::string_view());
  // Compared by the stored hash, even if the held body did not unpack: a damaged body fetched
  // again with the same bytes counts as Unchanged, yet is still rewritten below.
  if (!held_.HasBody)
    ++counts_.New;
  else if (held_.Body.Hash == kept.Body.Hash)
    ++counts_.Unchanged;
  else
    ++counts_.Changed;
  return store_.KeepBody(kept, error);
}
