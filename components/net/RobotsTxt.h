// A site's robots.txt, read as RFC 9309 says: groups of "User-agent" lines
// followed by their "Allow" and "Disallow" rules, plus the "Crawl-delay" many
// sites add to a group. Standard library only.
//
// A crawler follows the groups whose user-agent names its product token (the
// agent text up to its first '/' or blank, compared without regard to case),
// all of them merged; with none, the "*" groups; with none of those either,
// everything is allowed. A path is allowed unless a Disallow rule matches it
// and no Allow rule matches it at least as long: the longest matching rule
// decides, Allow on a tie. A rule matches from the path's start; '*' stands
// for any run of characters and a '$' at its end for the path's end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TRobotsTxt {
 public:
  // Only this much of a file is read (the RFC's lower bound of what to read).
  static constexpr size_t MostBytes = 500 * 1024;

  struct TRule {
    bool Allow = false;
    std::string Pattern;
  };

  // What one crawler is told.
  struct TRules {
    std::vector<TRule> Rules;
    std::optional<double> CrawlDelayS;  // seconds, when its groups give one

    // True when path (with its query, if any) may be fetched; rule, when given,
    // gets the rule that decided ("Disallow: /npc/"), empty when none did.
    bool Allowed(std::string_view path, std::string* rule = nullptr) const;
  };

  static TRobotsTxt Parse(std::string_view text);
  TRules For(std::string_view userAgent) const;

  // The product token of an agent text: "Mozilla" of "Mozilla/4.0 (...)".
  static std::string ProductToken(std::string_view userAgent);

 private:
  struct TGroup {
    std::vector<std::string> Agents;  // in lower case
    TRules Rules;
  };
  std::vector<TGroup> groups_;
};
