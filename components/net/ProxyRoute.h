// Which proxy a request goes through, by the rules libcurl applies to the
// environment: http_proxy (lower case only) for http addresses, https_proxy
// or HTTPS_PROXY for https ones, else all_proxy or ALL_PROXY; no_proxy (or
// NO_PROXY) names the hosts reached directly. Standard library only.
#pragma once

#include <string>
#include <string_view>

struct TProxyEnvironment {
  std::string Http;     // http_proxy
  std::string Https;    // https_proxy, else HTTPS_PROXY
  std::string All;      // all_proxy, else ALL_PROXY
  std::string NoProxy;  // no_proxy, else NO_PROXY

  // The variables of this process.
  static TProxyEnvironment FromProcess();
};

// The host of an http(s) address, in lower case, without brackets or port;
// empty when there is none.
std::string AddressHost(std::string_view url);

// True when no_proxy names host: "*" alone names every host; a name names
// itself and the names below it ("example.com" and ".example.com" both name
// "www.example.com"); an IP address names itself, or with "/bits" a network.
// Names compare without regard to case; blanks and commas separate them.
bool NoProxyNames(std::string_view host, std::string_view noProxy);

// The proxy the environment gives for url, empty for none.
std::string EnvironmentProxy(std::string_view url, const TProxyEnvironment& env);

// The proxy given on the command line for url: empty when no_proxy names its host.
std::string GivenProxy(std::string_view url, const std::string& proxy, const TProxyEnvironment& env);

// True when a proxy address carries a user name or password ("user:pass@host").
bool ProxyHasCredentials(std::string_view proxy);

// The proxy address as it may be shown: a password in it becomes "***".
std::string ShownProxy(std::string_view proxy);
// The proxy address without its user and password, as it may be kept.
std::string WithoutCredentials(std::string_view proxy);
