#include "hiHTTP_Get.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

#include "CurlTransfer.h"

// An event offered to the GUI thread, with the request it belongs to.
struct TOfferedEvent {
  TGetterEvent Event;
  std::shared_ptr<const THTTPRequest> Request;
};

// What a getter shares with its worker thread and with deliveries still
// waiting in the GUI thread's event queue; it outlives the getter when needed.
//
// The worker offers events into a list and goes on; the GUI thread delivers
// them in order, a batch at a time. The body bytes offered and not yet handled
// never exceed MostAhead: the worker waits for room before it offers more.
struct TGetterState {
  static constexpr size_t MostAhead = static_cast<size_t>(THIHTTP_Get::MostAhead);

  explicit TGetterState(THIHTTP_Get* owner) : Owner(owner) {}
  ~TGetterState() {
    if (callerMulti_ != nullptr) curl_multi_cleanup(callerMulti_);
  }
  TGetterState(const TGetterState&) = delete;
  TGetterState& operator=(const TGetterState&) = delete;

  // The transfer handle of the synchronous getter, kept from one request to
  // the next so that its connection to the server stays open; a request asked
  // for from inside another one's event gets a handle of its own.
  CURLM* TakeCallerMulti() {
    if (callerBusy_) return curl_multi_init();
    callerBusy_ = true;
    if (callerMulti_ == nullptr) callerMulti_ = curl_multi_init();
    return callerMulti_;
  }
  void GiveBackCallerMulti(CURLM* multi) {
    if (multi == callerMulti_) {
      callerBusy_ = false;
    } else if (multi != nullptr) {
      curl_multi_cleanup(multi);
    }
  }

  THIHTTP_Get* Owner;                  // valid while Alive
  bool Alive = true;                   // GUI thread only: false once the getter is being destroyed
  std::atomic<bool> Cancelled{false};  // the gate: set when closed, never cleared

  std::mutex Lock;               // guards everything below
  std::condition_variable Wake;  // queue, room and gate changes
  std::deque<std::shared_ptr<const THTTPRequest>> Queue;
  CURLM* Multi = nullptr;              // the worker's transfer handle, to wake it from a wait
  std::vector<TOfferedEvent> Offered;  // events not yet taken by the GUI thread
  size_t Ahead = 0;                    // body bytes offered and not yet handled
  bool Posted = false;                 // a delivery is waiting in the GUI thread's queue

  // Closes the gate: a waiting worker stops waiting, a transfer is aborted.
  void Close() {
    std::lock_guard<std::mutex> hold(Lock);
    Cancelled = true;
    if (Multi != nullptr) curl_multi_wakeup(Multi);
    Wake.notify_all();
  }

  // GUI thread: delivers an event unless the gate has closed. False when the
  // download must not go on (gate closed, or the getter destroyed meanwhile).
  bool DeliverNow(TGetterEvent& event, const std::string& url) {
    if (!Alive || Cancelled) return false;
    Owner->Deliver(event, url);
    return Alive && !Cancelled;
  }

  // Worker thread: offers the event to the GUI thread, first waiting while the
  // GUI is too far behind. False once the gate has closed.
  bool HandOver(TGetterEvent event, const std::shared_ptr<const THTTPRequest>& request,
                const std::shared_ptr<TGetterState>& self);

  // GUI thread: delivers the events offered so far, in order.
  void DeliverOffered(const std::shared_ptr<TGetterState>& self);

 private:
  // The synchronous getter's own, on the caller's thread only (not under Lock).
  CURLM* callerMulti_ = nullptr;
  bool callerBusy_ = false;
};

namespace {

std::mutex g_registryLock;
std::vector<TGetterState*> g_registry;  // every living getter
std::atomic<bool> g_gatesClosed{false};

// The size query's one event.
TGetterEvent SizeEvent(int32_t size) { return {TGetterEvent::Kind::Size, size, nullptr, {}}; }

// The worker of one getter: runs its queued downloads one after the other.
void WorkerMain(std::shared_ptr<TGetterState> state) {
  CURLM* multi = curl_multi_init();
  {
    std::lock_guard<std::mutex> hold(state->Lock);
    state->Multi = multi;
  }
  for (;;) {
    std::shared_ptr<const THTTPRequest> request;
    {
      std::unique_lock<std::mutex> hold(state->Lock);
      state->Wake.wait(hold, [&] { return state->Cancelled || !state->Queue.empty(); });
      if (state->Cancelled) break;
      request = std::move(state->Queue.front());
      state->Queue.pop_front();
    }
    if (request->SizeOnly) {
      const int32_t size = QuerySize(*request, multi, state->Cancelled);
      state->HandOver(SizeEvent(size), request, state);
      continue;
    }
    RunDownload(*request, multi, state->Cancelled,
                [&](TGetterEvent event) { return state->HandOver(std::move(event), request, state); });
  }
  {
    std::lock_guard<std::mutex> hold(state->Lock);
    state->Multi = nullptr;
  }
  if (multi != nullptr) curl_multi_cleanup(multi);
}

}  // namespace

namespace {

// Puts the delivery of a getter's offered events into the GUI thread's queue.
void PostDelivery(QCoreApplication* app, const std::shared_ptr<TGetterState>& state) {
  QMetaObject::invokeMethod(
      app, [state] { state->DeliverOffered(state); }, Qt::QueuedConnection);
}

}  // namespace

bool TGetterState::HandOver(TGetterEvent event, const std::shared_ptr<const THTTPRequest>& request,
                            const std::shared_ptr<TGetterState>& self) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return !Cancelled;  // nobody to deliver to: the event is lost
  const size_t bytes = event.Piece;
  bool post = false;
  {
    std::unique_lock<std::mutex> hold(Lock);
    Wake.wait(hold, [&] { return Cancelled || Ahead + bytes <= MostAhead; });
    if (Cancelled) return false;
    Offered.push_back({std::move(event), request});
    Ahead += bytes;
    post = !std::exchange(Posted, true);
  }
  if (post) PostDelivery(app, self);
  return true;
}

void TGetterState::DeliverOffered(const std::shared_ptr<TGetterState>& self) {
  std::vector<TOfferedEvent> batch;
  {
    std::lock_guard<std::mutex> hold(Lock);
    batch.swap(Offered);
  }
  // Room is given back as the batch is handled, not only at its end, so the
  // worker reads on while the GUI thread delivers.
  constexpr size_t kGiveBack = MostAhead / 4;
  size_t handled = 0;
  const auto giveBack = [&] {
    {
      std::lock_guard<std::mutex> hold(Lock);
      Ahead -= handled;
    }
    handled = 0;
    Wake.notify_all();
  };
  for (TOfferedEvent& offered : batch) {
    if (!DeliverNow(offered.Event, offered.Request->URL)) break;
    handled += offered.Event.Piece;
    if (handled >= kGiveBack) giveBack();
  }
  if (handled > 0) giveBack();
  batch.clear();  // streams not delivered are released here all the same
  bool more = false;
  {
    std::lock_guard<std::mutex> hold(Lock);
    if (Cancelled || !Alive) Offered.clear();  // nothing is delivered any more
    more = !Offered.empty();
    Posted = more;
  }
  // What came meanwhile waits for the next pass, so the window's own events
  // are handled between batches.
  if (more) PostDelivery(QCoreApplication::instance(), self);
}

// ---------------------------------------------------------------- THIHTTP_Get

THIHTTP_Get::THIHTTP_Get() : state_(std::make_shared<TGetterState>(this)) {
  InitCurlOnce();
  std::lock_guard<std::mutex> hold(g_registryLock);
  g_registry.push_back(state_.get());
}

THIHTTP_Get::~THIHTTP_Get() {
  {
    std::lock_guard<std::mutex> hold(g_registryLock);
    g_registry.erase(std::remove(g_registry.begin(), g_registry.end(), state_.get()), g_registry.end());
  }
  state_->Alive = false;
  state_->Close();
  if (worker_.joinable()) worker_.join();
}

void THIHTTP_Get::SetTimeLimits(int32_t idleMs, int32_t totalMs) {
  SetTransferTimeLimits(idleMs > 0 ? idleMs : IdleLimitMs, totalMs > 0 ? totalMs : TotalLimitMs);
}

void THIHTTP_Get::CloseAllGates() {
  g_gatesClosed = true;
  std::lock_guard<std::mutex> hold(g_registryLock);
  for (TGetterState* state : g_registry) state->Close();
}

void THIHTTP_Get::AbortFromSignal() { GiveUpAllTransfers(); }

THTTPRequest THIHTTP_Get::ReadRequest(TData& d) {
  // The value copy: the reads below take at most four values of the chain.
  std::vector<TData> copy;
  copy.reserve(4);
  for (const TData* v = &d; v != nullptr && copy.size() < 4; v = v->Next) copy.push_back(*v);
  for (size_t i = 0; i < copy.size(); ++i) {
    copy[i].Next = i + 1 < copy.size() ? &copy[i + 1] : nullptr;
  }
  TData& value = copy.front();
  TData none;  // proxy settings never come from the incoming value
  THTTPRequest r;
  r.Proxy = ReadTextPoint(none, dataProxy, Proxy);
  r.URL = ReadTextPoint(value, dataURL, URL);
  r.Position = ReadIntPoint(value, dataPosition, 0);
  r.Length = ReadIntPoint(value, dataLength, Length);
  r.ProxyUsername = ReadTextPoint(none, dataProxyUsername, ProxyUsername);
  r.ProxyPassword = ReadTextPoint(none, dataProxyPassword, ProxyPassword);
  r.FileName = ReadTextPoint(value, dataFileName, FileName);
  Prepare(r);
  // This request's own lines come after the getter's.
  if (dataHeaders.Assigned()) {
    const std::string text = ReadTextPoint(none, dataHeaders);
    for (size_t at = 0; at < text.size();) {
      const size_t end = std::min(text.find('\n', at), text.size());
      const std::string line = text.substr(at, end - at);
      if (IsSendableHeader(line)) r.Headers.push_back(line);
      at = end + 1;
    }
  }
  return r;
}

void THIHTTP_Get::Prepare(THTTPRequest& r) const {
  r.Net = Net ? Net : std::make_shared<const TNetOptions>();
  r.Route = !r.Proxy.empty() ? r.Proxy : r.Net->RouteFor(r.URL, TProxyEnvironment::FromProcess());
  r.Headers = RequestHeaders;
}

void THIHTTP_Get::doDownload(TData& d, uint16_t) {
  if (g_gatesClosed) return;
  auto request = std::make_shared<const THTTPRequest>(ReadRequest(d));
  lastURL_ = request->URL;
  if (Synchronous != 0) {
    std::shared_ptr<TGetterState> state = state_;  // this getter may die inside an event
    CURLM* multi = state->TakeCallerMulti();
    RunDownload(*request, multi, state->Cancelled,
                [&](TGetterEvent event) { return state->DeliverNow(event, request->URL); });
    state->GiveBackCallerMulti(multi);
    return;
  }
  Queue(std::move(request));
}

void THIHTTP_Get::Queue(std::shared_ptr<const THTTPRequest> request) {
  {
    std::lock_guard<std::mutex> hold(state_->Lock);
    state_->Queue.push_back(std::move(request));
  }
  state_->Wake.notify_all();
  if (!worker_.joinable()) worker_ = std::thread(&WorkerMain, state_);
}

void THIHTTP_Get::doGetSize(TData& d, uint16_t) {
  if (g_gatesClosed) return;
  auto request = std::make_shared<THTTPRequest>();
  request->URL = ReadTextPoint(d, dataURL, URL);
  request->SizeOnly = true;
  Prepare(*request);
  if (Synchronous != 0) {
    std::shared_ptr<TGetterState> state = state_;  // this getter may die inside onSize
    CURLM* multi = state->TakeCallerMulti();
    TGetterEvent event = SizeEvent(QuerySize(*request, multi, state->Cancelled));
    state->GiveBackCallerMulti(multi);
    state->DeliverNow(event, request->URL);
    return;
  }
  Queue(std::move(request));
}

void THIHTTP_Get::varContentURL(TData& d, uint16_t) { MakeString(d, delivering_ ? deliveringURL_ : lastURL_); }

void THIHTTP_Get::varStatus(TData& d, uint16_t) { MakeInteger(d, status_); }
void THIHTTP_Get::varComplete(TData& d, uint16_t) { MakeInteger(d, complete_ ? 1 : 0); }
void THIHTTP_Get::varFailure(TData& d, uint16_t) { MakeInteger(d, failure_); }

void THIHTTP_Get::varRetryAfter(TData& d, uint16_t) { MakeInteger(d, retryAfter_); }
void THIHTTP_Get::varTotal(TData& d, uint16_t) { MakeInteger(d, total_); }
void THIHTTP_Get::varWireBytes(TData& d, uint16_t) {
  MakeInteger(d, static_cast<int32_t>(std::min<int64_t>(wireBytes_, INT32_MAX)));
}
void THIHTTP_Get::varElapsedMs(TData& d, uint16_t) { MakeInteger(d, elapsedMs_); }
void THIHTTP_Get::varRoute(TData& d, uint16_t) { MakeString(d, route_); }
void THIHTTP_Get::varETag(TData& d, uint16_t) { MakeString(d, etag_); }
void THIHTTP_Get::varLastModified(TData& d, uint16_t) { MakeString(d, lastModified_); }

void THIHTTP_Get::Deliver(TGetterEvent& event, const std::string& url) {
  const std::shared_ptr<TGetterState> state = state_;  // a handler may destroy this getter
  std::string savedURL = std::exchange(deliveringURL_, url);
  const bool savedDelivering = std::exchange(delivering_, true);
  if (event.What != TGetterEvent::Kind::Size) {
    status_ = event.Report.Status;
    complete_ = event.Report.Complete;
    failure_ = event.Report.Failure;
    total_ = event.Report.Total;
    retryAfter_ = event.Report.RetryAfter;
    wireBytes_ = event.Report.WireBytes;
    elapsedMs_ = event.Report.ElapsedMs;
    route_ = event.Report.Route;
    etag_ = event.Report.ETag;
    lastModified_ = event.Report.LastModified;
  }
  TPointLink link;  // a copy: the getter may be gone when the dispatcher looks again
  switch (event.What) {
    case TGetterEvent::Kind::Progress:
      link = onProgress;
      FireInteger(link, event.Total);
      break;
    case TGetterEvent::Kind::Content:
      link = onContent;
      if (event.Stream) {
        FireStream(link, event.Stream.get());
        event.Stream.reset();  // released as soon as the event returns
      } else {
        FireNull(link);
      }
      break;
    case TGetterEvent::Kind::End:
      link = onEnd;
      FireNull(link);
      break;
    case TGetterEvent::Kind::Size:
      link = onSize;
      FireInteger(link, event.Total);
      break;
  }
  if (!state->Alive) return;
  deliveringURL_ = std::move(savedURL);
  delivering_ = savedDelivering;
}
