/*
 * Picks a request's agent text and proxy route from its options, and names the first problem found
 * in a header line; an empty result means no proxy or no problem.
 */
#include "NetOptions.h"

#include <cstring>

const std::string& TNetOptions::Agent() const {
  // Static, because the caller gets a reference that must outlive this call.
  static const std::string kDefault = DefaultAgent;
  return UserAgent.empty() ? kDefault : UserAgent;
}

std::string TNetOptions::RouteFor(const std::string& url, const TProxyEnvironment& env) const {
  switch (ProxyMode) {
    case TProxyMode::Environment: return EnvironmentProxy(url, env);
    case TProxyMode::Given: return GivenProxy(url, ProxyUrl, env);
    case TProxyMode::None: break;
  }
  return {};
}

std::string HeaderProblem(const std::string& line) {
  for (const char c : line) {
    // Unsigned, or bytes from 0x80 up would pass for control characters where char is signed.
    const auto b = static_cast<unsigned char>(c);
    if (c == '\r' || c == '\n') return "a line end inside would end the request's head";
    if ((b < 0x20 && c != '\t') || b == 0x7F) return "a control character";
  }
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return "no colon between the name and the value";
  if (colon == 0) return "no name before the colon";
  for (size_t i = 0; i < colon; ++i) {
    const char c = line[i];
    // strchr also matches the terminating NUL, hence the separate test.
    const bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
    if (!token) return "a character a header name cannot hold";
  }
  return {};
}
