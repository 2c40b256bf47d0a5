// The readers of what the network side is handed: the proxy variables and
// no_proxy, robots.txt and cookie files.
#include <gtest/gtest.h>

#include "CookieFile.h"
#include "ProxyRoute.h"
#include "RobotsTxt.h"

namespace {

TEST(NoProxy, NamesHostsDomainsAndNetworksAsLibcurlDoes) {
  const struct {
    const char* host;
    const char* list;
    bool named;
  } cases[] = {
      {"example.com", "example.com", true},
      {"www.example.com", "example.com", true},
      {"www.example.com", ".example.com", true},
      {"EXAMPLE.com", "example.COM", true},
      {"badexample.com", "example.com", false},
      {"example.com", "www.example.com", false},
      {"example.com.", "example.com", true},
      {"host", "other, host", true},
      {"host", "other,,host", true},
      {"host", "  other\thost ", true},
      {"anything", "*", true},
      {"anything", "*.example.com", false},
      {"10.1.2.3", "10.1.2.3", true},
      {"10.1.2.3", "10.0.0.0/8", true},
      {"11.1.2.3", "10.0.0.0/8", false},
      {"10.1.2.3", "10.1.2.4", false},
      {"::1", "::1", true},
      {"::1", "[::1]", true},
      {"fe80::1", "fe80::/16", true},
      {"127.0.0.1", "localhost", false},
      {"host", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NoProxyNames(c.host, c.list), c.named) << c.host << " in '" << c.list << "'";
}

TEST(NoProxy, TheEnvironmentGivesAProxyBySchemeThenAllProxy) {
  TProxyEnvironment env;
  env.Http = "http://web:3128";
  env.All = "http://all:3128";
  env.NoProxy = "intranet.local";
  const struct {
    const char* url;
    const char* proxy;
  } cases[] = {
      {"http://site.example/npc/1", "http://web:3128"},      {"HTTP://site.example/npc/1", "http://web:3128"},
      {"https://site.example/npc/1", "http://all:3128"},     {"http://wiki.intranet.local/npc/1", ""},
      {"http://user:pw@wiki.intranet.local:8080/npc/1", ""}, {"ftp://site.example/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EnvironmentProxy(c.url, env), c.proxy) << c.url;
  env.Https = "http://secure:3128";
  EXPECT_EQ(EnvironmentProxy("https://site.example/", env), "http://secure:3128");
  EXPECT_EQ(GivenProxy("http://site.example/", "http://given:1", env), "http://given:1");
  EXPECT_EQ(GivenProxy("http://intranet.local/", "http://given:1", env), "");
  EXPECT_EQ(AddressHost("http://u:p@[::1]:8080/x"), "::1");
  EXPECT_EQ(AddressHost("https://Site.Example:443/x"), "site.example");
}

TEST(NoProxy, APasswordIsNeverShown) {
  const struct {
    const char* proxy;
    const char* shown;
    const char* kept;
    bool credentials;
  } cases[] = {
      {"http://user:pa:ss@host:3128", "http://user:***@host:3128", "http://host:3128", true},
      {"http://user:p%40ss@host:3128/", "http://user:***@host:3128/", "http://host:3128/", true},
      {"user:secret@host:3128", "user:***@host:3128", "host:3128", true},
      {"http://user@host:3128", "http://user@host:3128", "http://host:3128", true},
      {"http://host:3128", "http://host:3128", "http://host:3128", false},
      {"http://host:3128/a@b", "http://host:3128/a@b", "http://host:3128/a@b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownProxy(c.proxy), c.shown) << c.proxy;
    EXPECT_EQ(WithoutCredentials(c.proxy), c.kept) << c.proxy;
    EXPECT_EQ(ProxyHasCredentials(c.proxy), c.credentials) << c.proxy;
  }
}

// ---------------------------------------------------------------- robots.txt

TEST(RobotsTxt, TheLongestMatchingRuleOfTheAgentsGroupDecides) {
  const TRobotsTxt robots = TRobotsTxt::Parse(
      "# a comment\r\n"
      "User-agent: *\r\n"
      "Disallow: /npc/\r\n"
      "Allow: /npc/public\r\n"
      "Crawl-delay: 10\r\n"
      "\r\n"
      "User-agent: Mozilla\n"
      "user-agent: OtherBot\n"
      "Disallow: /private   # trailing comment\n"
      "Disallow: /*.php$\n"
      "Allow: /private/open\n"
      "Crawl-delay: 2.5\n"
      "Sitemap: https://site.example/sitemap.xml\n"
      "\n"
      "User-agent: Blocked\n"
      "Disallow: /\n"
      "User-agent: Free\n"
      "Disallow:\n");
  const struct {
    const char* agent;
    const char* path;
    bool allowed;
    const char* rule;
  } cases[] = {
      {"SomeBot/1.0", "/npc/215644", false, "Disallow: /npc/"},
      {"SomeBot/1.0", "/npc/public/1", true, "Allow: /npc/public"},
      {"SomeBot/1.0", "/item/1", true, ""},
      {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)", "/npc/215644", true, ""},
      {"mozilla/5.0", "/private/x", false, "Disallow: /private"},
      {"Mozilla/5.0", "/private/open/x", true, "Allow: /private/open"},
      {"Mozilla/5.0", "/index.php", false, "Disallow: /*.php$"},
      {"Mozilla/5.0", "/index.php?x=1", true, ""},
      {"OtherBot", "/private", false, "Disallow: /private"},
      {"Blocked/1", "/npc/1", false, "Disallow: /"},
      {"Blocked/1", "/robots.txt", true, ""},
      {"Free/1", "/npc/1", true, ""},
  };
  for (const auto& c : cases) {
    std::string rule;
    EXPECT_EQ(robots.For(c.agent).Allowed(c.path, &rule), c.allowed) << c.agent << " " << c.path;
    EXPECT_EQ(rule, c.rule) << c.agent << " " << c.path;
  }
  EXPECT_EQ(robots.For("SomeBot").CrawlDelayS, 10.0);
  EXPECT_EQ(robots.For("Mozilla/4.0").CrawlDelayS, 2.5);
  EXPECT_FALSE(robots.For("Free").CrawlDelayS.has_value());
}

TEST(RobotsTxt, EqualLengthsFavourAllowAndWildcardsMatchAnyRun) {
  const TRobotsTxt robots = TRobotsTxt::Parse(
      "User-agent: *\nDisallow: /npc/\nAllow: /npc/\nDisallow: /a*b*c\nDisallow: /end$\nDisallow: /x/*\n");
  const auto rules = robots.For("Any");
  EXPECT_TRUE(rules.Allowed("/npc/1"));
  EXPECT_FALSE(rules.Allowed("/a-b-c"));
  EXPECT_FALSE(rules.Allowed("/aXXbYYcZZ"));
  EXPECT_TRUE(rules.Allowed("/acb"));
  EXPECT_FALSE(rules.Allowed("/end"));
  EXPECT_TRUE(rules.Allowed("/ending"));
  EXPECT_FALSE(rules.Allowed("/x/"));
  EXPECT_TRUE(rules.Allowed("/x"));
  // A long run of stars against a long path ends (no exponential backtracking).
  const TRobotsTxt stars = TRobotsTxt::Parse("User-agent: *\nDisallow: /" + std::string(2000, '*') + "b$\n");
  EXPECT_TRUE(stars.For("Any").Allowed("/" + std::string(2000, 'a')));
}

TEST(RobotsTxt, WithoutGroupsOrWithJunkEverythingIsAllowed) {
  for (const char* text : {"", "Disallow: /\n", "<html>Not found</html>", "User-agent: Other\nDisallow: /\n"}) {
    EXPECT_TRUE(TRobotsTxt::Parse(text).For("Mozilla/4.0").Allowed("/npc/1")) << text;
  }
  EXPECT_EQ(TRobotsTxt::ProductToken("  Mozilla/4.0 (compatible)"), "mozilla");
  EXPECT_EQ(TRobotsTxt::ProductToken("Dropminer"), "dropminer");
}

// ---------------------------------------------------------------- cookie files

TEST(CookieFile, ReadsWhatCurlWgetAndBrowserExportsWrite) {
  const TCookieFile file = TCookieFile::Parse(
      "\xEF\xBB\xBF# Netscape HTTP Cookie File\r\n"
      "# https://curl.se/docs/http-cookies.html\r\n"
      "\r\n"
      ".site.example\tTRUE\t/\tFALSE\t1893456000\tconsent\tyes\r\n"
      "#HttpOnly_site.example\tFALSE\t/npc\tTRUE\t0\tcf_clearance\tabc.def-123\n"
      "site.example\tfalse\t/\tfalse\t0\tempty\n"
      "site.example\tFALSE\t/\tFALSE\t0\tspaced\tvalue with blanks\n");
  ASSERT_EQ(file.Cookies.size(), 4u) << (file.Skipped.empty() ? "" : file.Skipped[0]);
  EXPECT_EQ(file.SkippedCount, 0);
  const TCookie& consent = file.Cookies[0];
  EXPECT_EQ(consent.Domain, ".site.example");
  EXPECT_TRUE(consent.Subdomains);
  EXPECT_EQ(consent.Expires, 1893456000);
  EXPECT_EQ(consent.Value, "yes");
  const TCookie& clearance = file.Cookies[1];
  EXPECT_TRUE(clearance.HttpOnly);
  EXPECT_TRUE(clearance.Secure);
  EXPECT_EQ(clearance.Path, "/npc");
  EXPECT_EQ(clearance.Line(), "#HttpOnly_site.example\tFALSE\t/npc\tTRUE\t0\tcf_clearance\tabc.def-123");
  EXPECT_EQ(file.Cookies[2].Value, "");
  EXPECT_EQ(file.Cookies[3].Value, "value with blanks");
}

TEST(CookieFile, LinesThatAreNoCookieAreNamedAndPassedOver) {
  const struct {
    const char* line;
    const char* why;
  } cases[] = {
      {"site.example TRUE / FALSE 0 a b", "not seven fields"},
      {"site.example\tYES\t/\tFALSE\t0\ta\tb", "a flag"},
      {"site.example\tTRUE\tnpc\tFALSE\t0\ta\tb", "a path"},
      {"site.example\tTRUE\t/\tFALSE\tsoon\ta\tb", "an expiry"},
      {"site.example\tTRUE\t/\tFALSE\t-1\ta\tb", "an expiry"},
      {"\tTRUE\t/\tFALSE\t0\ta\tb", "no domain"},
      {"\xEF\xBB\xBFsite.example\tTRUE\t/\tFALSE\t0\ta\tb", "no domain"},  // a mark of a file in the middle of one
      {"site.example\tTRUE\t/\tFALSE\t0\t\tb", "no cookie name"},
      {"site.example\tTRUE\t/\tFALSE\t0\ta=b\tc", "no cookie name"},
      {"site.example\tTRUE\t/\tFALSE\t0\ta\tb;Path=/evil", "a ';'"},
      {"site.example\tTRUE\t/\tFALSE\t0\ta\tb\rX-Injected: 1", "a control character"},
  };
  for (const auto& c : cases) {
    const TCookieFile file = TCookieFile::Parse(std::string("# head\n") + c.line + "\n");
    EXPECT_TRUE(file.Cookies.empty()) << c.line;
    ASSERT_EQ(file.Skipped.size(), 1u) << c.line;
    EXPECT_EQ(file.Skipped[0].rfind("line 2: ", 0), 0u) << file.Skipped[0];
    EXPECT_NE(file.Skipped[0].find(c.why), std::string::npos) << file.Skipped[0];
  }
  std::string many;
  for (int i = 0; i < 30; ++i) many += "junk\n";
  const TCookieFile file = TCookieFile::Parse(many);
  EXPECT_EQ(file.SkippedCount, 30);
  EXPECT_EQ(file.Skipped.size(), 20u);
}

}  // namespace
