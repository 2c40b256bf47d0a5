/*
 * Fetches a site's robots.txt and works out what it means for a list of pages. Fetch starts the
 * getter, doContent keeps the body, and doEnd adds the status and the failure, logs the request
 * and hands the result to the callback; the three share fetched_. Judge needs none of that state:
 * it turns a result into a verdict, whose methods give the warnings and the interval.
 */
#include "RobotsCheck.h"

#include <cmath>
#include <cstdio>

#include "Language.h"
#include "NetLog.h"
#include "Stream.h"
#include "hiHTTP_Get.h"
#include "hiWalk.h"

namespace {

// The part of an address after its host: "/npc/1?x" of "http://h:1/npc/1?x".
std::string PathOf(const std::string& url) {
  // The search for the path starts behind "://", whose slashes would otherwise be taken for it. An
  // address with no slash after its host gives "/".
  const size_t scheme = url.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t slash = url.find('/', start);
  return slash == std::string::npos ? "/" : url.substr(slash);
}

// Whole seconds lose their decimals: 10 gives "10", 2.5 gives "2.5".
std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, s == std::floor(s) ? "%.0f" : "%.1f", s);
  return text;
}

constexpr size_t kIdsNamed = 5;

}  // namespace

TRobotsCheck::TRobotsCheck(std::shared_ptr<const TNetOptions> net, bool synchronous)
    : getter_(std::make_unique<THIHTTP_Get>()) {
  getter_->Net = std::move(net);
  getter_->Synchronous = synchronous ? 1 : 0;
  // The getter's events point at this object, so it must stay at its address while a fetch runs.
  getter_->onContent = Link<&TRobotsCheck::doContent>(this);
  getter_->onEnd = Link<&TRobotsCheck::doEnd>(this);
}

// Defaulted here and not in the header, where THIHTTP_Get is incomplete and unique_ptr could not
// delete it.
TRobotsCheck::~TRobotsCheck() = default;

std::string TRobotsCheck::RobotsUrl(const std::string& baseUrl) {
  const size_t scheme = baseUrl.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  return baseUrl.substr(0, baseUrl.find_first_of("/?#", start)) + "/robots.txt";
}

void TRobotsCheck::Fetch(const std::string& baseUrl, std::function<void(const TFetched&)> done) {
  // The callback and the cleared result must be in place before doDownload, which in synchronous
  // mode runs to the end event before it returns.
  done_ = std::move(done);
  fetched_ = {};
  getter_->URL = RobotsUrl(baseUrl);
  TData none;
  getter_->doDownload(none, 0);
}

void TRobotsCheck::doContent(TData& d, uint16_t) {
  if (d.Tag != data_stream || StreamOf(d) == nullptr) return;
  if (const auto* memory = dynamic_cast<const TMemoryStream*>(StreamOf(d)))
    fetched_.Body = memory->Bytes().substr(0, TRobotsTxt::MostBytes);
}

void TRobotsCheck::doEnd(TData&, uint16_t) {
  TData n;
  getter_->varStatus(n, 0);
  fetched_.Status = ValueToInteger(n);
  getter_->varFailure(n, 0);
  const int32_t failure = ValueToInteger(n);
  // A body cut off is still read as far as it came, as the RFC allows.
  if (failure != THIHTTP_Get::FailNone && failure != THIHTTP_Get::FailCutOff && failure != THIHTTP_Get::FailTooLarge)
    fetched_.Failure = THIWalk::FailureText(failure, fetched_.Status);
  else if (fetched_.Status >= 500)
    fetched_.Failure = "HTTP " + IntToText(fetched_.Status);
  getter_->varTotal(n, 0);
  const int32_t total = ValueToInteger(n);
  getter_->varElapsedMs(n, 0);
  const int32_t ms = ValueToInteger(n);
  getter_->varRoute(n, 0);
  const std::string route = ValueToString(n);
  THINetLog::Line(THIWalk::RequestLogLine(getter_->URL, fetched_.Status, total, 0, ms, route) + " — robots.txt" +
                  (fetched_.Failure.empty() ? "" : ": " + THIWalk::ShownReason(fetched_.Failure)));
  if (done_) {
    // Moved out before the call, so that the callback may set a new done_ through Fetch. It gets
    // fetched_ by reference and must copy what it keeps, since the next Fetch clears it.
    auto done = std::move(done_);
    done(fetched_);
  }
}

TRobotsCheck::TVerdict TRobotsCheck::Judge(const TFetched& fetched, const std::string& agent,
                                           const std::string& baseUrl, const std::vector<std::string>& entries) {
  TVerdict verdict;
  verdict.Entries = static_cast<int32_t>(entries.size());
  TRobotsTxt::TRules rules;
  if (!fetched.Failure.empty()) {
    verdict.Unreadable = true;
    verdict.Reason = fetched.Failure;
    // One rule against "/" lets the loop below disallow every entry without a case of its own.
    rules.Rules.push_back({false, "/"});
  } else if (fetched.Status >= 200 && fetched.Status < 300) {
    rules = TRobotsTxt::Parse(fetched.Body).For(agent);
  }  // 3xx left over after the redirects, 4xx: no rules at all
  verdict.CrawlDelayS = rules.CrawlDelayS;
  for (const std::string& entry : entries) {
    std::string url;
    for (const char c : entry) url += c == '/' ? baseUrl : std::string(1, c);
    std::string rule;
    if (rules.Allowed(PathOf(url), &rule)) continue;
    if (verdict.Disallowed.empty()) verdict.Rule = rule;
    verdict.Disallowed.push_back(entry.substr(entry[0] == '/' ? 1 : 0));
  }
  return verdict;
}

std::string TRobotsCheck::TVerdict::DisallowedText(const std::string& agent) const {
  if (Disallowed.empty()) return {};
  std::string ids;
  for (size_t i = 0; i < Disallowed.size() && i < kIdsNamed; ++i) ids += (i ? ", " : "") + Disallowed[i];
  if (Disallowed.size() > kIdsNamed) ids += ", …";
  const std::string why = Unreadable ? Fill(TrQ("TRobotsCheck", "robots.txt не прочитан (%1), а тогда запрещено всё"),
                                            {THIWalk::ShownReason(Reason)})
                                     : Fill(TrQ("TRobotsCheck", "robots.txt запрещает агенту «%1» страницы NPC (%2)"),
                                            {TRobotsTxt::ProductToken(agent), Rule});
  return Fill(TrQ("TRobotsCheck", "%1: %2 из %3, %4"),
              {why, IntToText(static_cast<int32_t>(Disallowed.size())), IntToText(Entries), ids});
}

std::string TRobotsCheck::TVerdict::DelayText(int32_t intervalMs, bool obeyed) const {
  // Compared in milliseconds; a delay equal to the interval gives no warning.
  if (!CrawlDelayS || *CrawlDelayS * 1000.0 <= intervalMs) return {};
  if (obeyed)
    return Fill(
        TrQ("TRobotsCheck", "robots.txt просит паузу %1 с между страницами (Crawl-delay): интервал перебора %2 мс"),
        {Seconds(*CrawlDelayS), IntToText(ObeyedIntervalMs(intervalMs))});
  return Fill(
      TrQ("TRobotsCheck", "robots.txt просит паузу %1 с между страницами (Crawl-delay), интервал перебора %2 мс"),
      {Seconds(*CrawlDelayS), IntToText(intervalMs)});
}

int32_t TRobotsCheck::TVerdict::ObeyedIntervalMs(int32_t intervalMs) const {
  if (!CrawlDelayS) return intervalMs;
  // Rounded up so that the pause is never shorter than asked: 6000.5 ms becomes 6001. The cap
  // below comes before the cast, because a double outside int32_t's range has no defined
  // conversion.
  const double ms = std::ceil(*CrawlDelayS * 1000.0);
  return ms > intervalMs ? static_cast<int32_t>(std::min(ms, 2147483647.0)) : intervalMs;
}
