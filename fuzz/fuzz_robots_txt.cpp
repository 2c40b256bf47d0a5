// The robots.txt reader, which reads what a site serves. Input: the file's
// bytes; its last line is also taken as a path to judge.
//
// Checked: /robots.txt itself is always allowed; a path is disallowed only
// by a Disallow rule, and the rule named is one of the agent's; every rule
// without wildcards matches its own pattern, so judging it names a rule at
// least as long; a Crawl-delay is never negative; reading is the same twice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "RobotsTxt.h"
#include "fuzz_check.h"

namespace {

void Judge(const TRobotsTxt::TRules& rules, std::string_view path, std::string_view text) {
  std::string rule;
  const bool allowed = rules.Allowed(path, &rule);
  if (!allowed) FUZZ_CHECK(rule.rfind("Disallow: ", 0) == 0, text);
  if (!rule.empty()) {
    bool known = false;
    for (const TRobotsTxt::TRule& r : rules.Rules)
      known = known || rule == std::string(r.Allow ? "Allow: " : "Disallow: ") + r.Pattern;
    FUZZ_CHECK(known, rule);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TRobotsTxt robots = TRobotsTxt::Parse(text);
  const size_t last = text.find_last_of('\n');
  const std::string_view path = last == std::string_view::npos ? text : text.substr(last + 1);
  for (const char* agent : {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)", "SomeBot/1.0", ""}) {
    const TRobotsTxt::TRules rules = robots.For(agent);
    FUZZ_CHECK(rules.Allowed("/robots.txt"), text);
    if (rules.CrawlDelayS) FUZZ_CHECK(*rules.CrawlDelayS >= 0, text);
    Judge(rules, path, text);
    for (const TRobotsTxt::TRule& r : rules.Rules) {
      if (r.Pattern.find_first_of("*$") != std::string::npos || r.Pattern == "/robots.txt") continue;
      std::string rule;
      rules.Allowed(r.Pattern, &rule);
      FUZZ_CHECK(!rule.empty(), r.Pattern);
      FUZZ_CHECK(rule.size() >= r.Pattern.size() + 7, rule);  // "Allow: " is the shorter head
    }
    const TRobotsTxt::TRules again = TRobotsTxt::Parse(text).For(agent);
    FUZZ_CHECK(again.Rules.size() == rules.Rules.size() && again.CrawlDelayS == rules.CrawlDelayS, text);
  }
  return 0;
}
