/*
 * Turns the command line's network options into a TNetOptions object, saves its cookies to the jar
 * file and works out the pause length. MakeNetOptions stops at a certificate or cookie file it
 * can't read, but turns bad cookie lines into warnings. SaveCookieJar needs the cookie engine that
 * MakeNetOptions creates, so it comes after it. ShownRuleReason puts the rules' English reasons
 * into the program's language.
 */
#include "NetSetup.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "CookieEngine.h"
#include "Language.h"
#include "Messages.h"

namespace {

// The reasons of the network rules (NetOptions, CookieFile), which speak
// English, beside the program's Russian for them.
struct TRuleReason {
  // Compared whole with the incoming reason, so a rule whose wording changes no longer matches and
  // is shown in English.
  const char* Given;
  const char* Text;
};
constexpr TRuleReason kRuleReasons[] = {
    {"a line end inside would end the request's head",
     QT_TRANSLATE_NOOP("TNetCommand", "конец строки внутри закончил бы заголовок запроса")},
    {"a control character", QT_TRANSLATE_NOOP("TNetCommand", "управляющий знак")},
    {"no colon between the name and the value",
     QT_TRANSLATE_NOOP("TNetCommand", "нет двоеточия между именем и значением")},
    {"no name before the colon", QT_TRANSLATE_NOOP("TNetCommand", "нет имени перед двоеточием")},
    {"a character a header name cannot hold",
     QT_TRANSLATE_NOOP("TNetCommand", "знак, которого не может быть в имени заголовка")},
    {"not seven fields separated by tabs", QT_TRANSLATE_NOOP("TNetCommand", "не семь полей, разделённых табуляцией")},
    {"no domain", QT_TRANSLATE_NOOP("TNetCommand", "нет домена")},
    {"a path that does not begin with /", QT_TRANSLATE_NOOP("TNetCommand", "путь не начинается с /")},
    {"a flag that is not TRUE or FALSE", QT_TRANSLATE_NOOP("TNetCommand", "флаг не TRUE и не FALSE")},
    {"an expiry that is not a whole number of seconds",
     QT_TRANSLATE_NOOP("TNetCommand", "срок действия не целое число секунд")},
    {"no cookie name", QT_TRANSLATE_NOOP("TNetCommand", "нет имени cookie")},
    {"a ';' in the value", QT_TRANSLATE_NOOP("TNetCommand", "';' в значении")},
};

// "line 3: no domain", as the cookie file names a skipped line.
std::string ShownSkippedLine(const std::string& skipped) {
  const size_t colon = skipped.find(": ");
  if (skipped.rfind("line ", 0) != 0 || colon == std::string::npos) return ShownRuleReason(skipped);
  return Fill(TrQ("TNetCommand", "строка %1: %2"),
              {skipped.substr(5, colon - 5), ShownRuleReason(skipped.substr(colon + 2))});
}

// Appends to text, so the caller passes it empty; why is set only on failure.
bool ReadWhole(const std::string& path, std::string& text, std::string& why) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    why = Messages::SystemText(errno);
    return false;
  }
  char buf[65536];
  size_t got = 0;
  while ((got = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, got);
  const bool ok = std::ferror(file) == 0;
  if (!ok) why = Messages::SystemText(errno);  // a folder opens, but does not read
  std::fclose(file);
  return ok;
}

}  // namespace

// Options is replaced only on success. Both failing returns come before the first warning is
// added, so a failure leaves only error filled.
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
    // Read only to report an unreadable file now; the options keep the path, not the contents.
    if (!ReadWhole(command.CaCert, text, why)) {
      error = Fill(TrQ("TNetCommand", "не прочитать файл сертификатов %1: %2"), {command.CaCert, why});
      return false;
    }
    net->CaCert = command.CaCert;
  }
  // A jar without a cookie file still gets an engine, an empty one, so that SaveCookieJar has
  // something to save from.
  if (!command.Cookies.empty() || !command.CookieJar.empty()) {
    net->Cookies = std::make_shared<TCookieEngine>();
    if (!command.Cookies.empty()) {
      // May still hold the certificates read above, which would otherwise be parsed as cookie
      // lines.
      text.clear();
      if (!ReadWhole(command.Cookies, text, why)) {
        error = Fill(TrQ("TNetCommand", "не прочитать файл cookie %1: %2"), {command.Cookies, why});
        return false;
      }
      const TCookieFile file = TCookieFile::Parse(text);
      for (const std::string& skipped : file.Skipped)
        warnings.push_back(command.Cookies + ", " + ShownSkippedLine(skipped));
      // The count can exceed the lines listed: 12 counted with 10 listed adds one warning about 2
      // more.
      if (file.SkippedCount > static_cast<int32_t>(file.Skipped.size()))
        warnings.push_back(
            Fill(TrQ("TNetCommand", "%1: ещё %2 строк, которые не cookie"),
                 {command.Cookies, std::to_string(file.SkippedCount - static_cast<int32_t>(file.Skipped.size()))}));
      if (file.Cookies.empty())
        warnings.push_back(Fill(TrQ("TNetCommand", "в %1 нет ни одного cookie"), {command.Cookies}));
      net->Cookies->Add(file.Cookies);
    }
  }
  options = std::move(net);
  return true;
}

bool SaveCookieJar(const TNetCommand& command, const TNetOptions& options, std::string& error) {
  // Nothing to save counts as success.
  if (command.CookieJar.empty() || !options.Cookies) return true;
  if (options.Cookies->Save(command.CookieJar, error)) return true;
  error = Fill(TrQ("TNetCommand", "не записать файл cookie %1: %2"), {command.CookieJar, Messages::SystemText(errno)});
  return false;
}

std::string ShownRuleReason(const std::string& reason) {
  for (const TRuleReason& known : kRuleReasons)
    if (reason == known.Given) return Tr("TNetCommand", known.Text);
  return reason;
}

double RandomWaitFactor() {
  // Seeded once per process; later calls continue the same sequence. The factor runs from 0.5 up
  // to, but not including, 1.5.
  static std::mt19937_64 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.5, 1.5)(engine);
}

// With randomWait, 1000 gives a pause between 500 and 1500; zero or a negative interval comes back
// unchanged.
int32_t PauseMs(int32_t intervalMs, bool randomWait) {
  if (!randomWait || intervalMs <= 0) return intervalMs;
  const double ms = std::round(static_cast<double>(intervalMs) * RandomWaitFactor());
  // An interval of 2000000000 times 1.4 exceeds int32_t, and converting such a double is
  // undefined, so it is capped first.
  return static_cast<int32_t>(std::min(ms, 2147483647.0));
}
