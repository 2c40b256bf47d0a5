// The network side of a run as the command line gives it: the proxy, the
// identity, cookies, compression, the certificate authorities, the pause's
// jitter, robots.txt and the request log. TNetCommand is what was asked for;
// MakeNetOptions turns it into the getter's options, reading the cookie file
// once at the start.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "NetOptions.h"

struct TNetCommand {
  enum class TRobots { Off, Warn, Obey };

  bool Given = false;  // some option below came from the command line
  TNetOptions::TProxyMode ProxyMode = TNetOptions::TProxyMode::Environment;
  std::string Proxy;  // --proxy
  std::string UserAgent;
  std::vector<std::string> Headers;
  std::string Cookies;    // --cookies: a cookie file read at the start
  std::string CookieJar;  // --cookie-jar: where the cookies go at the end
  bool Compressed = false;
  std::string CaCert;
  bool RandomWait = false;  // each pause is the interval times a factor from 0.5 to 1.5
  TRobots Robots = TRobots::Off;
  bool Verbose = false;  // the request log on standard error

  bool operator==(const TNetCommand&) const = default;
};

// The getter's options for a command. False with the reason in error when a
// file it names cannot be read (the cookie file, the certificate file);
// warnings get the cookie file's lines that are no cookie.
bool MakeNetOptions(const TNetCommand& command, std::shared_ptr<TNetOptions>& options,
                    std::vector<std::string>& warnings, std::string& error);

// Writes the cookies of options into --cookie-jar, when it was given; the
// reason in error is in the messages' language.
bool SaveCookieJar(const TNetCommand& command, const TNetOptions& options, std::string& error);

// A reason the network rules give (a header line that cannot be sent, a
// cookie file's line that is no cookie) in the messages' language; any other
// text as it is.
std::string ShownRuleReason(const std::string& reason);

// The factor of one pause under --random-wait: uniform in [0.5, 1.5].
double RandomWaitFactor();
// The pause after a page: the interval, with --random-wait times a random factor.
int32_t PauseMs(int32_t intervalMs, bool randomWait);
