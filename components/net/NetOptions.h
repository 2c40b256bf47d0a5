// TNetOptions: how the getter's requests travel and whom they say they come
// from. Set once for a getter (THIHTTP_Get::Net); with the defaults every
// request is what it has always been, but for the proxies of the environment.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ProxyRoute.h"

class TCookieEngine;

struct TNetOptions {
  // The agent text every request carries unless UserAgent says otherwise.
  static constexpr const char* DefaultAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

  enum class TProxyMode {
    Environment,  // http_proxy, https_proxy, all_proxy and no_proxy, as libcurl reads them
    Given,        // ProxyUrl (no_proxy of the environment still names the hosts reached directly)
    None,         // never a proxy
  };
  TProxyMode ProxyMode = TProxyMode::Environment;
  std::string ProxyUrl;   // Given: "http://[user:password@]host:port"; the credentials go to it as Basic authentication
  std::string UserAgent;  // empty: DefaultAgent
  std::vector<std::string> Headers;  // extra "Name: value" lines of every request, after the getter's own
  bool Compressed = false;           // ask for gzip, deflate, br (what libcurl has); the body is delivered decoded
  std::string CaCert;  // a file of certificate authorities for the site and an https proxy; empty: the system's
  std::shared_ptr<TCookieEngine> Cookies;  // null: no cookie is sent or kept

  const std::string& Agent() const;
  // The proxy a request for url goes through under these options; empty: none.
  std::string RouteFor(const std::string& url, const TProxyEnvironment& env) const;
};

// Why a "Name: value" line cannot be sent as a request header (a line end or
// other control character in it, no colon, a name that is empty or holds
// characters a header name cannot); empty when it can.
std::string HeaderProblem(const std::string& line);
