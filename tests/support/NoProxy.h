// The tests talk to servers of their own on 127.0.0.1: a proxy named in the
// environment of the machine they run on (a CI runner behind a company
// proxy) must not carry those requests, since the program honours it.
#pragma once

#include <cstdlib>

inline const char* const kProxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                              "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

inline void ClearProxyEnvironment() {
  for (const char* name : kProxyVariables) ::unsetenv(name);
}
