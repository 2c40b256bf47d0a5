// TRobotsCheck: the site's robots.txt, read once before a walk. It is fetched
// from the base address's host through the same proxy, with the same agent,
// headers and cookies as the pages, and judged for the walk's NPC pages and
// pace: the pages it disallows the agent and a Crawl-delay longer than the
// interval. A robots.txt that is missing (4xx) allows everything; one that
// cannot be had (no answer, 5xx) counts as disallowing everything, as RFC
// 9309 asks of a crawler.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetOptions.h"
#include "RobotsTxt.h"
#include "Share.h"

class THIHTTP_Get;

class TRobotsCheck {
 public:
  // What the site said.
  struct TFetched {
    int32_t Status = 0;
    std::string Failure;  // why it could not be had; empty when it came (or was missing)
    std::string Body;
  };
  // What it means for a walk.
  struct TVerdict {
    int32_t Entries = 0;
    std::vector<std::string> Disallowed;  // ids of the disallowed entries, in list order
    std::string Rule;                     // the rule that disallowed the first of them
    std::optional<double> CrawlDelayS;
    bool Unreadable = false;  // no answer or a server error: everything counts as disallowed
    std::string Reason;       // Unreadable: why

    // The warning about disallowed pages; empty when none is.
    std::string DisallowedText(const std::string& agent) const;
    // The warning about a Crawl-delay longer than intervalMs; empty when it is not.
    std::string DelayText(int32_t intervalMs, bool obeyed) const;
    // The interval the walk takes when it obeys: the longer of the two.
    int32_t ObeyedIntervalMs(int32_t intervalMs) const;
  };

  // synchronous: the fetch is over when Fetch returns (batch); otherwise done
  // is called from the event loop.
  TRobotsCheck(std::shared_ptr<const TNetOptions> net, bool synchronous);
  ~TRobotsCheck();
  TRobotsCheck(const TRobotsCheck&) = delete;
  TRobotsCheck& operator=(const TRobotsCheck&) = delete;

  void Fetch(const std::string& baseUrl, std::function<void(const TFetched&)> done);

  // "http://host:port/robots.txt" of an address.
  static std::string RobotsUrl(const std::string& baseUrl);
  // Judges the entries of a list ("/ID" lines; every '/' becomes the base address).
  static TVerdict Judge(const TFetched& fetched, const std::string& agent, const std::string& baseUrl,
                        const std::vector<std::string>& entries);

  // ---- the getter's events
  void doContent(TData& d, uint16_t index);
  void doEnd(TData& d, uint16_t index);

 private:
  std::unique_ptr<THIHTTP_Get> getter_;
  std::function<void(const TFetched&)> done_;
  TFetched fetched_;
};
