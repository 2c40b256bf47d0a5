/*
 * Decides whether an address is fetched through a proxy and which one, and rewrites proxy
 * addresses for showing or keeping. FromProcess copies the environment into a plain struct, and
 * EnvironmentProxy and GivenProxy work from that copy, so neither reads the environment itself.
 * Both reduce the request address to its bare host with AddressHost and ask NoProxyNames whether
 * that host is excepted. An empty string means no proxy throughout. The text helpers rest on
 * Authority, which returns a view into its argument and not a copy.
 */
#include "ProxyRoute.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// The first of the two that is set at all (an empty value counts as set).
std::string EnvEither(const char* lower, const char* upper) {
  // A lower-case variable set to nothing still hides its upper-case twin; for https_proxy the
  // empty result then falls through to All in EnvironmentProxy.
  if (std::getenv(lower) != nullptr) return Env(lower);
  return Env(upper);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool StartsNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameNoCase(s.substr(0, prefix.size()), prefix);
}

// The authority of an address ("user:pass@host:port"); without a scheme the
// whole text up to the first slash.
std::string_view Authority(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  return url.substr(0, url.find_first_of("/?#"));
}

// Whether address (v4 or v6, as family says) lies in network/bits.
bool InNetwork(int family, const std::string& address, std::string network, int bits) {
  unsigned char a[16] = {}, n[16] = {};
  const int size = family == AF_INET ? 4 : 16;
  if (inet_pton(family, address.c_str(), a) != 1 || inet_pton(family, network.c_str(), n) != 1) return false;
  // An entry without a prefix length arrives as 0 and, like one out of range, compares the whole
  // address.
  if (bits <= 0 || bits > size * 8) bits = size * 8;
  for (int i = 0; i < size && bits > 0; ++i, bits -= 8) {
    const unsigned char mask = bits >= 8 ? 0xFF : static_cast<unsigned char>(0xFF << (8 - bits));
    if ((a[i] & mask) != (n[i] & mask)) return false;
  }
  return true;
}

}  // namespace

TProxyEnvironment TProxyEnvironment::FromProcess() {
  TProxyEnvironment env;
  env.Http = Env("http_proxy");  // never HTTP_PROXY: a CGI program gets that from a request header
  env.Https = EnvEither("https_proxy", "HTTPS_PROXY");
  env.All = EnvEither("all_proxy", "ALL_PROXY");
  env.NoProxy = EnvEither("no_proxy", "NO_PROXY");
  return env;
}

std::string AddressHost(std::string_view url) {
  if (url.find("://") == std::string_view::npos) return {};
  std::string_view host = Authority(url);
  // The last '@' ends the credentials, so a password that itself contains '@' does not leak into
  // the host.
  const size_t at = host.rfind('@');
  if (at != std::string_view::npos) host.remove_prefix(at + 1);
  if (!host.empty() && host.front() == '[') {
    // An IPv6 host holds colons, so its brackets delimit it and not the port's colon: "[::1]:80"
    // gives "::1". An unclosed bracket gives an empty host.
    const size_t close = host.find(']');
    host = close == std::string_view::npos ? std::string_view() : host.substr(1, close - 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  std::string out(host);
  for (char& c : out) c = Lower(c);
  return out;
}

bool NoProxyNames(std::string_view host, std::string_view noProxy) {
  if (noProxy.empty() || host.empty()) return false;
  if (noProxy == "*") return true;
  unsigned char probe[16];
  const std::string name(host);
  // The host's kind picks the comparison for the whole list: 0 means a name, matched by suffix;
  // otherwise entries are read as addresses of the same family and others fail to match.
  const int family = inet_pton(AF_INET, name.c_str(), probe) == 1    ? AF_INET
                     : inet_pton(AF_INET6, name.c_str(), probe) == 1 ? AF_INET6
                                                                     : 0;
  std::string_view bare = host;
  if (family == 0 && bare.back() == '.') bare.remove_suffix(1);
  size_t pos = 0;
  while (pos < noProxy.size()) {
    while (pos < noProxy.size() && (noProxy[pos] == ' ' || noProxy[pos] == '\t' || noProxy[pos] == ',')) ++pos;
    const size_t end = noProxy.find_first_of(" \t,", pos);
    std::string_view token = noProxy.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? noProxy.size() : end;
    if (token.empty()) continue;
    if (family == 0) {
      if (token.front() == '.') token.remove_prefix(1);
      if (!token.empty() && token.back() == '.') token.remove_suffix(1);
      if (token.empty()) continue;
      if (token.size() == bare.size() && SameNoCase(token, bare)) return true;
      if (token.size() < bare.size() && bare[bare.size() - token.size() - 1] == '.' &&
          SameNoCase(token, bare.substr(bare.size() - token.size())))
        return true;
      continue;
    }
    if (!token.empty() && token.front() == '[' && token.back() == ']') token = token.substr(1, token.size() - 2);
    const size_t slash = token.find('/');
    const std::string network(token.substr(0, slash));
    const int bits = slash == std::string_view::npos ? 0 : std::atoi(std::string(token.substr(slash + 1)).c_str());
    if (InNetwork(family, name, network, bits)) return true;
  }
  return false;
}

std::string EnvironmentProxy(std::string_view url, const TProxyEnvironment& env) {
  std::string proxy;
  if (StartsNoCase(url, "http://"))
    proxy = env.Http;
  else if (StartsNoCase(url, "https://"))
    proxy = env.Https;
  else
    return {};
  // All stands in for both schemes, but other schemes have already returned without a proxy.
  if (proxy.empty()) proxy = env.All;
  if (proxy.empty() || NoProxyNames(AddressHost(url), env.NoProxy)) return {};
  return proxy;
}

std::string GivenProxy(std::string_view url, const std::string& proxy, const TProxyEnvironment& env) {
  if (proxy.empty() || NoProxyNames(AddressHost(url), env.NoProxy)) return {};
  return proxy;
}

bool ProxyHasCredentials(std::string_view proxy) { return Authority(proxy).find('@') != std::string_view::npos; }

std::string ShownProxy(std::string_view proxy) {
  const std::string_view authority = Authority(proxy);
  const size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(proxy);
  // Offsets within the authority must be shifted to index the full text; the subtraction is valid
  // because both views share one buffer.
  const size_t start = static_cast<size_t>(authority.data() - proxy.data());
  const size_t colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::string(proxy);
  return std::string(proxy.substr(0, start + colon + 1)) + "***" + std::string(proxy.substr(start + at));
}

std::string WithoutCredentials(std::string_view proxy) {
  const std::string_view authority = Authority(proxy);
  const size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(proxy);
  const size_t start = static_cast<size_t>(authority.data() - proxy.data());
  return std::string(proxy.substr(0, start)) + std::string(proxy.substr(start + at + 1));
}
