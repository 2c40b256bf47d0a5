#include "RobotsTxt.h"

#include <cstdlib>

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Whether pattern matches the start of path ('*' any run, '$' at the end:
// the path's end). Two cursors, back to the last '*' on a mismatch: time
// in proportion to the two lengths' product at worst, no recursion.
bool Matches(std::string_view pattern, std::string_view path) {
  bool anchored = false;
  if (!pattern.empty() && pattern.back() == '$') {
    anchored = true;
    pattern.remove_suffix(1);
  }
  size_t p = 0, s = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (true) {
    if (p == pattern.size()) {
      if (!anchored || s == path.size()) return true;
      // An anchored pattern must use the whole path: let the last '*' take more.
    } else if (pattern[p] == '*') {
      star = p++;
      resume = s;
      continue;
    } else if (s < path.size() && pattern[p] == path[s]) {
      ++p;
      ++s;
      continue;
    }
    if (star == std::string_view::npos || resume >= path.size()) return false;
    p = star + 1;
    s = ++resume;
  }
}

}  // namespace

std::string TRobotsTxt::ProductToken(std::string_view userAgent) {
  userAgent = Trim(userAgent);
  return Lower(userAgent.substr(0, userAgent.find_first_of("/ \t")));
}

TRobotsTxt TRobotsTxt::Parse(std::string_view text) {
  TRobotsTxt robots;
  text = text.substr(0, MostBytes);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool inAgents = false;  // the lines before were user-agent lines of the group being built
  for (size_t pos = 0; pos < text.size();) {
    const size_t end = text.find_first_of("\r\n", pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    line = line.substr(0, line.find('#'));
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string field = Lower(Trim(line.substr(0, colon)));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (field == "user-agent") {
      if (!inAgents) robots.groups_.emplace_back();
      inAgents = true;
      robots.groups_.back().Agents.push_back(Lower(value));
      continue;
    }
    if (field != "allow" && field != "disallow" && field != "crawl-delay") continue;  // sitemap and the like
    if (robots.groups_.empty()) continue;  // a rule before any group belongs to none
    inAgents = false;
    TRules& rules = robots.groups_.back().Rules;
    if (field == "crawl-delay") {
      const std::string number(value);
      char* after = nullptr;
      const double seconds = std::strtod(number.c_str(), &after);
      if (!number.empty() && after == number.c_str() + number.size() && seconds >= 0 && seconds < 1e9)
        rules.CrawlDelayS = seconds;
      continue;
    }
    if (value.empty()) continue;  // "Disallow:" alone forbids nothing
    rules.Rules.push_back({field == "allow", std::string(value)});
  }
  return robots;
}

TRobotsTxt::TRules TRobotsTxt::For(std::string_view userAgent) const {
  const std::string token = ProductToken(userAgent);
  TRules merged;
  for (const bool wildcard : {false, true}) {
    bool found = false;  // a group that names the crawler decides, even one without rules
    for (const TGroup& group : groups_) {
      bool named = false;
      for (const std::string& agent : group.Agents) named = named || (wildcard ? agent == "*" : agent == token);
      if (!named) continue;
      found = true;
      merged.Rules.insert(merged.Rules.end(), group.Rules.Rules.begin(), group.Rules.Rules.end());
      if (group.Rules.CrawlDelayS && (!merged.CrawlDelayS || *group.Rules.CrawlDelayS > *merged.CrawlDelayS))
        merged.CrawlDelayS = group.Rules.CrawlDelayS;
    }
    if (found) break;
  }
  return merged;
}

bool TRobotsTxt::TRules::Allowed(std::string_view path, std::string* rule) const {
  if (rule != nullptr) rule->clear();
  if (path == "/robots.txt") return true;
  const TRule* best = nullptr;
  for (const TRule& r : Rules) {
    if (!Matches(r.Pattern, path)) continue;
    if (best == nullptr || r.Pattern.size() > best->Pattern.size() ||
        (r.Pattern.size() == best->Pattern.size() && r.Allow && !best->Allow))
      best = &r;
  }
  if (best == nullptr) return true;
  if (rule != nullptr) *rule = std::string(best->Allow ? "Allow: " : "Disallow: ") + best->Pattern;
  return best->Allow;
}
