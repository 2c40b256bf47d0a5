#include "NetSetup.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "CookieEngine.h"

namespace {

bool ReadWhole(const std::string& path, std::string& text, std::string& why) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    why = std::strerror(errno);
    return false;
  }
  char buf[65536];
  size_t got = 0;
  while ((got = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, got);
  const bool ok = std::ferror(file) == 0;
  if (!ok) why = std::strerror(errno);  // a folder opens, but does not read
  std::fclose(file);
  return ok;
}

}  // namespace

bool MakeNetOptions(const TNetCommand& command, std::shared_ptr<TNetOptions>& options,
                    std::vector<std::string>& warnings, std::string& error) {
  auto net = std::make_shared<TNetOptions>();
  net->ProxyMode = command.ProxyMode;
  net->ProxyUrl = command.Proxy;
  net->UserAgent = command.UserAgent;
  net->Headers = command.Headers;
  net->Compressed = command.Compressed;
  std::string why, text;
  if (!command.CaCert.empty()) {
    if (!ReadWhole(command.CaCert, text, why)) {
      error = "cannot read the certificate file " + command.CaCert + ": " + why;
      return false;
    }
    net->CaCert = command.CaCert;
  }
  if (!command.Cookies.empty() || !command.CookieJar.empty()) {
    net->Cookies = std::make_shared<TCookieEngine>();
    if (!command.Cookies.empty()) {
      text.clear();
      if (!ReadWhole(command.Cookies, text, why)) {
        error = "cannot read the cookie file " + command.Cookies + ": " + why;
        return false;
      }
      const TCookieFile file = TCookieFile::Parse(text);
      for (const std::string& skipped : file.Skipped) warnings.push_back(command.Cookies + ", " + skipped);
      if (file.SkippedCount > static_cast<int32_t>(file.Skipped.size()))
        warnings.push_back(command.Cookies + ": " +
                           std::to_string(file.SkippedCount - static_cast<int32_t>(file.Skipped.size())) +
                           " more lines that are no cookie");
      if (file.Cookies.empty()) warnings.push_back(command.Cookies + " holds no cookie");
      net->Cookies->Add(file.Cookies);
    }
  }
  options = std::move(net);
  return true;
}

bool SaveCookieJar(const TNetCommand& command, const TNetOptions& options, std::string& error) {
  if (command.CookieJar.empty() || !options.Cookies) return true;
  return options.Cookies->Save(command.CookieJar, error);
}

double RandomWaitFactor() {
  static std::mt19937_64 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.5, 1.5)(engine);
}

int32_t PauseMs(int32_t intervalMs, bool randomWait) {
  if (!randomWait || intervalMs <= 0) return intervalMs;
  const double ms = std::round(static_cast<double>(intervalMs) * RandomWaitFactor());
  return static_cast<int32_t>(std::min(ms, 2147483647.0));
}
