/*
 * Turns the program's arguments into a TCommandLine and acts on it. DropminerMain copies the
 * arguments, installs the resources and the message language, and has ParseCommandLine make the
 * checks that need no network or window. The first check that fails turns the result into a usage
 * error. A window start replaces this process with the window program; help, version and usage
 * errors are answered without an event loop; a batch run gets a QCoreApplication and goes through
 * RunOnCore to RunBatch, with the demo server started first when asked for. Resources and language
 * are installed before parsing because the error texts are translated while they are built.
 */
#include "Entry.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include "CurlTransfer.h"
#include "DemoServer.h"
#include "Messages.h"
#include "NetLog.h"
#include "NetSetup.h"
#include "Options.h"
#include "hiDropRow.h"

namespace {

// Text resources live in the Qt resource system under the upper-case form of
// their name and end with a zero byte; the text is what comes before it.
std::string ReadTextResource(const std::string& name) {
  // The resource name is upper-cased here, so a caller may use any case. A missing resource gives
  // an empty text, the same as one that is present but empty.
  QFile file(QStringLiteral(":/") + QString::fromStdString(name).toUpper());
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  // indexOf gives -1 when there is no zero byte; the whole file is the text then.
  const qsizetype end = bytes.indexOf('\0');
  return std::string(bytes.constData(), static_cast<size_t>(end < 0 ? bytes.size() : end));
}

}  // namespace

// Outside any namespace: the resource macro declares a global function.
void InstallResources() {
  // Makes a repeat call return at once, so callers need not know whether another has already
  // installed the resources.
  static bool installed = false;
  if (installed) return;
  installed = true;
  Q_INIT_RESOURCE(dropminer);
  WindowHooks.LoadTextResource = &ReadTextResource;
}

// Takes off one pair of quotes, so "/ih" typed with quotes around it still compares equal to /ih.
// The size check keeps a lone quote mark from counting as both ends of a pair.
std::string StripQuotes(const std::string& arg) {
  if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') return arg.substr(1, arg.size() - 2);
  return arg;
}

std::string BaseUrlProblem(const std::string& url) {
  size_t hostStart = 0;
  if (url.rfind("http://", 0) == 0)
    hostStart = 7;
  else if (url.rfind("https://", 0) == 0)
    hostStart = 8;
  else
    return Tr("TCommandLine", "он не начинается с http:// или https://");
  // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and
  // count as control characters.
  for (const char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
      return Tr("TCommandLine", "в нём есть пробел или управляющий знак");
  const size_t slash = url.find('/', hostStart);
  if (slash == std::string::npos) return Tr("TCommandLine", "в нём нет пути");
  // A view into url, as host and port are below; nothing is copied, so they are good only while
  // url lives.
  std::string_view authority(url.data() + hostStart, slash - hostStart);
  // User information goes first, up to the last '@', so that a colon in user:password is not taken
  // for the start of the port.
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.find_first_of("?#") != std::string_view::npos)
    return Tr("TCommandLine", "в имени узла есть '?' или '#'");
  std::string_view host = authority, port;
  bool hasPort = false;
  // Bracketed addresses are split on their own because the colons inside them belong to the host.
  // What follows ']' may be nothing or a colon and a port.
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return Tr("TCommandLine", "у его '[' нет ']'");
    host = authority.substr(1, close - 1);
    if (host.empty() || host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos)
      return Tr("TCommandLine", "адрес в скобках не IPv6-адрес");
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return Tr("TCommandLine", "после его ']' идёт что-то, что не порт");
    hasPort = !rest.empty();
    if (hasPort) port = rest.substr(1);
  } else {
    if (authority.find_first_of("[]") != std::string_view::npos)
      return Tr("TCommandLine", "в имени узла '[' или ']' не на месте");
    // The first colon splits host from port, so a second one lands in the port: a:b:1 gives port
    // "b:1", which fails the digit check below.
    const size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      hasPort = true;
    }
  }
  if (host.empty()) return Tr("TCommandLine", "в нём нет узла");
  // hasPort is kept apart from the port's text so that "host:" with nothing after the colon is
  // refused, while "host" alone is accepted.
  if (hasPort) {
    // At most five digits reach stol, so it can neither throw nor overflow. Anything else becomes
    // 0 and fails the range check; 65536 passes here and is refused by the range.
    const bool digits = !port.empty() && port.size() <= 5 &&
                        port.find_first_not_of("0123456789") == std::string_view::npos;
    const long number = digits ? std::stol(std::string(port)) : 0;
    if (number < 1 || number > 65535)
      return Fill(TrQ("TCommandLine", "его порт '%1' не число от 1 до 65535"), {std::string(port)});
  }
  // The size is tested first because size() - 5 is unsigned and would wrap on a shorter text.
  if (url.size() < 5 || url.compare(url.size() - 5, 5, "/npc/") != 0)
    return Tr("TCommandLine", "он не кончается на /npc/");
  return {};
}

bool IsValidBaseUrl(const std::string& url) { return BaseUrlProblem(url).empty(); }

namespace {

// Builds a fresh TCommandLine, so nothing parsed before the error travels on with it.
TCommandLine Usage(std::string error) {
  TCommandLine line;
  line.Action = TCommandLine::TAction::UsageError;
  line.Error = std::move(error);
  return line;
}

std::string Bytes(const QString& s) { return s.toStdString(); }

// What the parser found wrong, in the messages' language: an unknown option
// or one whose value is missing, as Qt's parser says them.
std::string ParserError(const QCommandLineParser& parser) {
  // Unknown options are reported before the parser's own text is looked at, and the first of them
  // is named.
  const QStringList unknown = parser.unknownOptionNames();
  if (!unknown.isEmpty()) return Fill(TrQ("TCommandLine", "неизвестный параметр '%1'"), {Bytes(unknown.constFirst())});
  // "Missing value after '--list'.", "Unexpected value after '--quiet'.": the
  // option is the quoted part.
  const QString text = parser.errorText();
  // The first and last quote marks bound the option: "Missing value after '--list'." gives --list.
  // A text without two quotes leaves the option empty, and the parser's own words are returned at
  // the end.
  const qsizetype open = text.indexOf(QLatin1Char('\'')), close = text.lastIndexOf(QLatin1Char('\''));
  const std::string option = open >= 0 && close > open ? Bytes(text.mid(open + 1, close - open - 1)) : std::string();
  if (!option.empty() && text.startsWith(QStringLiteral("Missing value")))
    return Fill(TrQ("TCommandLine", "после '%1' нет значения"), {option});
  if (!option.empty() && text.startsWith(QStringLiteral("Unexpected value")))
    return Fill(TrQ("TCommandLine", "'%1' не принимает значения"), {option});
  return Bytes(text);
}

// The parser's options beside the rows they were made from.
using TParserOptions = std::vector<std::pair<TOption::TId, QCommandLineOption>>;

// The reference points into the vector, so it must not be kept past a change to it. Asking for an
// id without a row in CommandLineOptions() ends the program.
const QCommandLineOption& Parsed(const TParserOptions& options, TOption::TId id) {
  for (const auto& [rowId, option] : options)
    if (rowId == id) return option;
  std::abort();  // every row has its option
}

// "-h", "-?": a one-letter name or alias of an option.
bool IsShortOption(const std::string& word) {
  // The whole word has to match, so letters run together, such as -hq, do not count as a short
  // option.
  for (const TOption& option : CommandLineOptions())
    for (const auto* list : {&option.Names, &option.Aliases})
      for (const std::string& name : *list)
        if (name.size() == 1 && word == "-" + name) return true;
  return false;
}

// A text from the command line as a message may show it: control characters as '?'.
std::string Printable(std::string text) {
  // The cast keeps the bytes of UTF-8 letters as they are; without it a signed char would turn
  // them into '?'.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

// The network options; an error text when one cannot be used.
template <typename TIsSet, typename TValue, typename TValues>
std::string ReadNetOptions(const TIsSet& isSet, const TValue& value, const TValues& values, TNetCommand& net) {
  using TId = TOption::TId;
  // Given records that at least one network option was named, even when its value equals the
  // default.
  for (const TId id : {TId::Proxy, TId::NoProxy, TId::UserAgent, TId::Header, TId::Cookies, TId::CookieJar,
                       TId::Compressed, TId::CaCert, TId::RandomWait, TId::Robots, TId::Verbose})
    net.Given = net.Given || isSet(id);
  if (isSet(TId::Proxy) && isSet(TId::NoProxy)) return Tr("TCommandLine", "--proxy и --noproxy исключают друг друга");
  if (isSet(TId::Proxy)) {
    net.Proxy = Bytes(value(TId::Proxy));
    net.ProxyMode = TNetOptions::TProxyMode::Given;
    // An empty address is refused rather than read as "no proxy"; --noproxy says that.
    if (net.Proxy.empty() || !IsSendableAddress(net.Proxy))
      return Fill(TrQ("TCommandLine", "--proxy принимает адрес вида http://proxy.example:3128 (дано '%1')"),
                  {ShownProxy(net.Proxy)});
  }
  if (isSet(TId::NoProxy)) net.ProxyMode = TNetOptions::TProxyMode::None;
  if (isSet(TId::UserAgent)) {
    net.UserAgent = Bytes(value(TId::UserAgent));
    // The text is checked as the complete header line it will become, so it meets the same rule as
    // --header. Emptiness is tested separately, before that line is built.
    if (net.UserAgent.empty() || !HeaderProblem("User-Agent: " + net.UserAgent).empty())
      return Tr("TCommandLine", "--user-agent принимает текст в одну строку, без управляющих знаков");
  }
  // --header may be repeated, and the headers keep their order. A bad one returns with net partly
  // filled; the caller then drops the whole line for a usage error.
  for (const QString& header : values(TId::Header)) {
    const std::string text = Bytes(header);
    if (const std::string why = HeaderProblem(text); !why.empty())
      return Fill(TrQ("TCommandLine", "--header '%1' нельзя отправить: %2 (дайте 'Name: value')"),
                  {Printable(text), ShownRuleReason(why)});
    net.Headers.push_back(text);
  }
  // value() gives an empty text for an option that was not named, so isSet is what tells an absent
  // option from one given an empty file name. The two options after this follow the same pattern.
  net.Cookies = Bytes(value(TId::Cookies));
  if (isSet(TId::Cookies) && net.Cookies.empty()) return Tr("TCommandLine", "--cookies нужно имя файла");
  net.CookieJar = Bytes(value(TId::CookieJar));
  if (isSet(TId::CookieJar) && net.CookieJar.empty()) return Tr("TCommandLine", "--cookie-jar нужно имя файла");
  net.CaCert = Bytes(value(TId::CaCert));
  if (isSet(TId::CaCert) && net.CaCert.empty()) return Tr("TCommandLine", "--cacert нужно имя файла");
  net.Compressed = isSet(TId::Compressed);
  net.RandomWait = isSet(TId::RandomWait);
  net.Verbose = isSet(TId::Verbose);
  // Without --robots the field keeps its initial value. The words are matched exactly, so "Warn"
  // is refused.
  if (isSet(TId::Robots)) {
    const std::string robots = Bytes(value(TId::Robots));
    if (robots == "warn")
      net.Robots = TNetCommand::TRobots::Warn;
    else if (robots == "obey")
      net.Robots = TNetCommand::TRobots::Obey;
    else
      return Fill(TrQ("TCommandLine", "--robots принимает warn или obey (дано '%1')"), {Printable(robots)});
  }
  return {};
}

// Accepts a decimal number from least to most and leaves value untouched otherwise, so a default
// survives a refusal. toLongLong would read "+5" and " 5 " as 5; the last two tests refuse such
// spellings.
bool WholeNumber(const QString& text, int32_t least, int32_t most, int32_t& value) {
  bool ok = false;
  const qlonglong n = text.toLongLong(&ok);
  if (!ok || n < least || n > most || text.trimmed() != text || text.startsWith(QLatin1Char('+'))) return false;
  value = static_cast<int32_t>(n);
  return true;
}

}  // namespace

namespace {

// Adds [first, last] to the disjoint ranges of ids (first id to last id).
void Take(std::map<int64_t, int64_t>& taken, int64_t first, int64_t last) {
  // Ranges that touch are merged as well as ones that overlap. With 1-3 and 8-9 taken, adding 4-7
  // first joins 1-3, since 3 + 1 reaches 4, giving 1-7; then 8-9, since 8 is not past 7 + 1,
  // leaving the single range 1-9. Because the ranges are disjoint, just the one before upper_bound
  // can reach back over first.
  auto it = taken.upper_bound(first);
  if (it != taken.begin() && std::prev(it)->second + 1 >= first) {
    --it;
    first = it->first;
    last = std::max(last, it->second);
    it = taken.erase(it);
  }
  // A loop, because a wide new range can swallow several old ones, and each may push last further.
  while (it != taken.end() && it->first <= last + 1) {
    last = std::max(last, it->second);
    it = taken.erase(it);
  }
  taken.emplace(first, last);
}

}  // namespace

// Writes one "/ID" line for each id, in the order the parts name them and without repeats: 5-7,6-9
// gives 5, 6, 7, 8, 9. After a failure the list may already hold the ids of earlier parts, so it
// must not be used when the result is false.
bool IdRangesList(const std::string& ranges, std::string& list, std::string& error) {
  list.clear();
  std::map<int64_t, int64_t> taken;
  int64_t count = 0;
  size_t pos = 0;
  // Ten digits are enough for INT32_MAX and always fit stoll, so the bound can be tested after the
  // conversion. Leading zeros are allowed and vanish: 007 becomes 7.
  auto number = [](const std::string& s, int64_t& n) {
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    n = std::stoll(s);
    return n <= INT32_MAX;
  };
  // An empty text or a trailing comma still makes one empty part, which number refuses; substr at
  // the very end of the text is valid and gives that empty part.
  for (;;) {
    const size_t comma = ranges.find(',', pos);
    const std::string part = ranges.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    // Splits at the first dash. "-5" leaves an empty FIRST and "1-2-3" leaves "2-3" as LAST; both
    // fail the digit check.
    const size_t dash = part.find('-');
    int64_t first = 0, last = 0;
    // A single number is a range of one: the comma expression copies first into last and yields
    // true.
    const bool ok = dash == std::string::npos
                        ? number(part, first) && (last = first, true)
                        : number(part.substr(0, dash), first) && number(part.substr(dash + 1), last);
    if (!ok || last < first) {
      error = Fill(TrQ("TCommandLine", "'%1' не номер и не диапазон номеров FIRST-LAST (цифры, FIRST не больше LAST)"),
                   {part});
      return false;
    }
    // A set: an id that an earlier part named is not walked again.
    std::vector<std::pair<int64_t, int64_t>> fresh;  // the part's ids no earlier part named
    // next is the lowest id of this part not yet settled, and each turn adds the gap before the
    // next taken range. With 3-5 and 8-9 taken, the part 1-10 yields 1-2, then 6-7, then 10-10.
    int64_t next = first;
    for (auto it = taken.upper_bound(first); next <= last; ++it) {
      // Covers a part that starts inside a taken range: with 5-7 taken, 6-9 moves next to 8, and
      // the fresh ids are 8-9.
      if (it != taken.begin() && std::prev(it)->second >= next) next = std::prev(it)->second + 1;
      const int64_t end = it == taken.end() ? last : std::min(last, it->first - 1);
      if (next <= end) fresh.emplace_back(next, end);
      // Leaves before the loop's ++it, which must not step past end().
      if (it == taken.end()) break;
      next = std::max(next, it->second + 1);
    }
    for (const auto& [from, to] : fresh) count += to - from + 1;
    // Counted before the lines are built, so a range that is too long is refused without first
    // filling memory with its text. Repeated ids do not count towards the limit.
    if (count > kMostIds) {
      error = Fill(TrQ("TCommandLine", "больше %1 номеров"), {std::to_string(kMostIds)});
      return false;
    }
    for (const auto& [from, to] : fresh)
      for (int64_t id = from; id <= to; ++id) list += "/" + std::to_string(id) + "\n";
    // The part joins taken only after its gaps were worked out; done earlier, it would hide its
    // own ids.
    Take(taken, first, last);
    if (comma == std::string::npos) return true;
    pos = comma + 1;
  }
}

// The macro has to be a string literal, because the compiler joins it to its neighbours.
std::string VersionText() { return "Dropminer " DROPMINER_VERSION "\n"; }

// A variable that is set but empty counts as not set.
bool HasDisplay() {
  // A platform named by the caller (offscreen, vnc, ...) needs no display of its own.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  return false;
}

std::string NoDisplayText() {
  return Tr("TCommandLine",
            "нет дисплея, на котором открыть окно (не задан ни DISPLAY, ни WAYLAND_DISPLAY); "
            "без окна запустите перебор в пакетном режиме: dropminer --list FILE (см. --help)");
}

// Checks run in a fixed order and the first problem is the one reported. The author box, help and
// version return before the other values are checked, so --help works beside a bad --interval.
// Without --list or --ids the line is returned for the window, after the language, address and
// network options have been checked for it too.
TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  // Looked for ahead of the parser, to which /ih is a plain word and no option. It counts as the
  // first argument alone.
  if (!args.empty() && StripQuotes(args[0]) == "/ih") {
    line.Action = TCommandLine::TAction::AuthorBox;
    return line;
  }
  // The parser skips the first word as the program's name, so one has to stand there.
  QStringList words{QStringLiteral("dropminer")};
  for (size_t i = 0; i < args.size(); ++i) {
    // A lone "-" and the known short options go on to the parser; the same unknown word in a later
    // position is reported as an error.
    const std::string& a = args[i];
    // A first argument such as "-ih" was always just a normal start.
    if (i == 0 && a.size() > 1 && a[0] == '-' && a.rfind("--", 0) != 0 && !IsShortOption(a)) continue;
    words << QString::fromStdString(a);
  }

  QCommandLineParser parser;
  TParserOptions options;
  for (const TOption& option : CommandLineOptions()) {
    QStringList names;
    for (const auto* list : {&option.Names, &option.Aliases})
      for (const std::string& name : *list) names << QString::fromStdString(name);
    // An option with an empty value name is a plain switch to Qt; any other name makes it require
    // a value.
    options.emplace_back(option.Id, QCommandLineOption(names, {}, QString::fromStdString(option.Value)));
    parser.addOption(options.back().second);
  }
  const auto isSet = [&](TOption::TId id) { return parser.isSet(Parsed(options, id)); };
  const auto value = [&](TOption::TId id) { return parser.value(Parsed(options, id)); };
  const auto values = [&](TOption::TId id) { return parser.values(Parsed(options, id)); };
  using TId = TOption::TId;
  // parse() reports failure to the caller, where process() would print and exit. It is also called
  // before any QCoreApplication exists.
  if (!parser.parse(words)) return Usage(ParserError(parser));
  if (isSet(TId::Help)) {
    line.Action = TCommandLine::TAction::Help;
    return line;
  }
  if (isSet(TId::Version)) {
    line.Action = TCommandLine::TAction::Version;
    return line;
  }

  if (isSet(TId::Lang)) {
    line.Language = LanguageNamed(Bytes(value(TId::Lang)));
    if (!line.Language)
      return Usage(Fill(TrQ("TCommandLine", "--lang принимает ru или en (дано '%1')"), {Bytes(value(TId::Lang))}));
  }
  line.Demo = isSet(TId::Demo);
  if (line.Demo && isSet(TId::BaseUrl))
    return Usage(Tr("TCommandLine", "--demo отдаёт свои страницы; уберите --base-url"));
  // The built-in address goes through the same check as a given one. With --demo the check is
  // skipped, since RunOnCore uses the demo server's address instead.
  line.BaseUrl = isSet(TId::BaseUrl) ? Bytes(value(TId::BaseUrl)) : std::string(DROPMINER_BASE_URL);
  line.BaseUrlGiven = isSet(TId::BaseUrl);
  if (!line.Demo && !IsValidBaseUrl(line.BaseUrl))
    return Usage(Fill(TrQ("TCommandLine",
                          "базовый адрес должен быть адресом http или https, который кончается на "
                          "/npc/ (дано '%1': %2)"),
                      {line.BaseUrl, BaseUrlProblem(line.BaseUrl)}));

  if (std::string error = ReadNetOptions(isSet, value, values, line.Net); !error.empty()) return Usage(error);

  // --list or --ids is what makes a batch run. Without either, an option that makes sense in a
  // batch alone is refused rather than silently ignored.
  if (!isSet(TId::List) && !isSet(TId::Ids)) {
    for (const TOption& option : CommandLineOptions())
      if (option.BatchOnly && isSet(option.Id))
        return Usage(Fill(TrQ("TCommandLine", "%1 нужен --list"), {OptionName(option.Id)}));
    return line;  // the window; other words are passed over
  }

  TBatchOptions& batch = line.Batch;
  // Refused in a batch, where a stray word often means a missing quote: --list my file reads "my"
  // as the list and leaves "file" over.
  if (!parser.positionalArguments().isEmpty())
    return Usage(Fill(TrQ("TCommandLine", "лишний аргумент '%1'"), {Bytes(parser.positionalArguments().constFirst())}));
  if (isSet(TId::List) && isSet(TId::Ids))
    return Usage(Tr("TCommandLine", "--list и --ids называют список дважды; дайте один"));
  if (isSet(TId::Ids)) {
    std::string error;
    if (!IdRangesList(Bytes(value(TId::Ids)), batch.List, error)) return Usage("--ids: " + error);
    batch.ListIsText = true;
  } else {
    batch.List = Bytes(value(TId::List));
    if (batch.List.empty()) return Usage(Tr("TCommandLine", "--list нужно имя файла или - для стандартного ввода"));
    // List still holds the sample's name here although ListIsText is already true; RunOnCore must
    // put the text in before RunBatch sees it.
    batch.ListIsText = line.Demo && batch.List == kDemoList;  // its text comes from the resources
    batch.Demo = line.Demo;
  }
  batch.Output = Bytes(value(TId::Output));
  if (isSet(TId::Output) && batch.Output.empty()) return Usage(Tr("TCommandLine", "--output нужно имя файла"));
  // An explicit --interval, read next, wins over the demo's pause, which wins over the default.
  batch.IntervalMs = line.Demo ? kDemoIntervalMs : batch.IntervalMs;
  if (isSet(TId::Interval)) {
    bool ok = false;
    const qlonglong ms = value(TId::Interval).toLongLong(&ok);
    // Zero is allowed: TBatchRun takes it as no pause and starts each page as soon as the one
    // before is done.
    if (!ok || ms < 0 || ms > INT32_MAX)
      return Usage(
          Fill(TrQ("TCommandLine", "--interval принимает целое число миллисекунд от 0 до 2147483647 (дано '%1')"),
               {Bytes(value(TId::Interval))}));
    batch.IntervalMs = static_cast<int32_t>(ms);
  }
  if (isSet(TId::Zero)) {
    batch.Zero = Bytes(value(TId::Zero));
    // The text goes into the chance field: anything but a plain number would
    // turn every zero-drop row into a comment line.
    if (!THIDropRow::IsPlainDecimal(batch.Zero) || !THIDropRow::FitsFloat(batch.Zero))
      return Usage(Fill(TrQ("TCommandLine", "--zero принимает простое число вроде 0.001 (дано '%1')"), {batch.Zero}));
  }
  batch.Quiet = isSet(TId::Quiet);
  batch.Replace = isSet(TId::Replace);
  batch.Names = isSet(TId::Names);
  batch.Resume = isSet(TId::Resume);
  batch.Restart = isSet(TId::Restart);
  if (batch.Resume && batch.Restart) return Usage(Tr("TCommandLine", "--resume и --restart исключают друг друга"));
  // "-" stands for standard output, which has no file for a journal to lie beside.
  if ((batch.Resume || batch.Restart) && (batch.Output.empty() || batch.Output == "-"))
    return Usage(Fill(TrQ("TCommandLine", "%1 нужен --output FILE: журнал хранится рядом с ним"),
                      {batch.Resume ? "--resume" : "--restart"}));
  if (isSet(TId::Failed)) {
    batch.Failed = Bytes(value(TId::Failed));
    if (batch.Failed.empty() || batch.Failed == "-") return Usage(Tr("TCommandLine", "--failed нужно имя файла"));
  }
  // The isSet test comes first, so an option that was not given keeps its default and causes no
  // error. --timeout works the same way.
  if (isSet(TId::Retries) && !WholeNumber(value(TId::Retries), 0, 10, batch.Retries))
    return Usage(Fill(TrQ("TCommandLine", "--retries принимает целое число от 0 до 10 (дано '%1')"),
                      {Bytes(value(TId::Retries))}));
  if (isSet(TId::Timeout) && !WholeNumber(value(TId::Timeout), 1, 86400, batch.TimeoutS))
    return Usage(Fill(TrQ("TCommandLine", "--timeout принимает целое число секунд от 1 до 86400 (дано '%1')"),
                      {Bytes(value(TId::Timeout))}));
  if (isSet(TId::Table)) {
    batch.Table = Bytes(value(TId::Table));
    if (!IsPlainTableName(batch.Table))
      return Usage(Fill(TrQ("TCommandLine",
                            "--table принимает простое имя: буква или _, затем буквы, цифры и _, не "
                            "больше 64 (дано '%1')"),
                        {batch.Table}));
  }
  batch.NoCreate = isSet(TId::NoCreate);
  // "sql" assigns nothing and leaves Format at its initial value.
  if (isSet(TId::Format)) {
    const std::string format = Bytes(value(TId::Format));
    if (format == "csv") {
      batch.Format = TDataFormat::Csv;
    } else if (format == "jsonl") {
      batch.Format = TDataFormat::Jsonl;
    } else if (format != "sql") {
      return Usage(Fill(TrQ("TCommandLine", "--format принимает sql, csv или jsonl (дано '%1')"), {format}));
    }
  }
  // Tests whether the options were named, not their values, so --table is refused here even with
  // the default name.
  if (batch.Format != TDataFormat::Sql) {
    // These shape statements; the data formats have none.
    for (const TId id : {TId::Replace, TId::Table, TId::NoCreate})
      if (isSet(id))
        return Usage(Fill(TrQ("TCommandLine", "%1 задаёт вид сценария SQL; в --format %2 нет операторов"),
                          {OptionName(id), Bytes(value(TId::Format))}));
  }
  if (isSet(TId::Store)) {
    batch.Store = Bytes(value(TId::Store));
    if (batch.Store.empty()) return Usage(Tr("TCommandLine", "--store нужно имя файла"));
  }
  batch.Export = isSet(TId::Export);
  if (batch.Export && batch.Store.empty())
    return Usage(Tr("TCommandLine", "--export берёт страницы из --store FILE; дайте его"));
  if (batch.Export && line.Demo) return Usage(Tr("TCommandLine", "--export не отправляет запросов; уберите --demo"));
  // RunBatch receives the batch options and an address but not the whole line, so the network
  // settings have to travel inside them.
  batch.Net = line.Net;
  // Set last, so no early return above can leave a half-checked line marked as a batch.
  line.Action = TCommandLine::TAction::Batch;
  return line;
}

// An empty result means a usage error. Help, version and the author box return before the address
// is read, so for them this is the initial BaseUrl of TCommandLine.
std::string BaseUrlFrom(const std::vector<std::string>& args) {
  const TCommandLine line = ParseCommandLine(args);
  return line.Action == TCommandLine::TAction::UsageError ? std::string() : line.BaseUrl;
}

TLanguage BatchLanguage(const TCommandLine& line) { return line.Language ? *line.Language : LanguageFromEnvironment(); }

// Returns the process's exit code. The line is not const because the demo's sample text replaces
// the list name in it. A batch needs a running QCoreApplication; the other actions do not.
int RunOnCore(TCommandLine& line) {
  switch (line.Action) {
    case TCommandLine::TAction::UsageError:
      Messages::Error(line.Error + "\n" + Tr("TCommandLine", "Справка: 'dropminer --help'."));
      return kExitUsage;
    case TCommandLine::TAction::Help: std::fputs(HelpText().c_str(), stdout); return 0;
    case TCommandLine::TAction::Version: std::fputs(VersionText().c_str(), stdout); return 0;
    case TCommandLine::TAction::Batch: break;
    case TCommandLine::TAction::Window:
    case TCommandLine::TAction::AuthorBox: return kExitUsage;  // the window program's
  }
  // Declared outside the if so that the server keeps answering until RunBatch has returned; its
  // destructor then stops it.
  std::unique_ptr<TDemoServer> demo;
  if (line.Demo) {
    if (!(demo = StartDemoServer())) return 1;
    // Comparing with kDemoList keeps a list made by --ids, which is also marked as text, from
    // being overwritten.
    if (line.Batch.ListIsText && line.Batch.List == kDemoList) line.Batch.List = demo->SampleList();
  }
  return RunBatch(line.Batch, demo ? demo->Base() : line.BaseUrl);
}

namespace {

// The demo module's reasons (it speaks English) beside the program's words for them.
std::string ShownDemoReason(const std::string& reason) {
  // The left texts must match the ones set in DemoModule.cpp letter for letter; a reason reworded
  // there is shown in English. QT_TRANSLATE_NOOP just marks the text, and Tr translates it on each
  // call, so the static table does not fix the language.
  static const std::pair<const char*, const char*> kReasons[] = {
      {"the sample pages are missing from the program's resources",
       QT_TRANSLATE_NOOP("TCommandLine", "в ресурсах программы нет образцов страниц")},
      {"no port on 127.0.0.1 could be bound",
       QT_TRANSLATE_NOOP("TCommandLine", "не удалось занять ни одного порта на 127.0.0.1")},
  };
  for (const auto& [given, text] : kReasons)
    if (reason == given) return Tr("TCommandLine", text);
  return reason;
}

}  // namespace

std::unique_ptr<TDemoServer> StartDemoServer() {
  std::string error;
  std::unique_ptr<TDemoServer> demo = TDemoServer::Start(error);
  // Two failures end below: no module gives a null server with the reason in error, while a server
  // that could not start exists and carries its own reason.
  if (demo && demo->Running()) return demo;
  Messages::Error(Fill(TrQ("TCommandLine", "демонстрационный сервер не запускается: %1"),
                       {ShownDemoReason(demo ? demo->Error() : error)}));
  return nullptr;
}

namespace {

// A batch run reports on standard error itself. Real failures still show.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // Debug, info and warning messages of other categories are dropped. After a fatal message Qt
  // ends the program once this handler returns.
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    Messages::Error(text.toStdString());
  } else if (context.category != nullptr && std::strcmp(context.category, "dropminer.net") == 0) {
    Messages::Alert(text.toStdString());  // the request log, asked for: --quiet does not hold it back
  }
}

// The folder of the running program, from the kernel's link to it.
std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no zero byte and cuts a long path silently, so a result that fills the buffer
  // may be incomplete and is treated as a failure.
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return ".";
  path.resize(static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

// Relative to the program's own folder, not the working directory: from /usr/bin it leads to
// /usr/bin/../lib/dropminer/.
std::string WindowProgramPath() { return ProgramFolder() + "/../lib/dropminer/" + kWindowProgramName; }

// The window is a program of its own: this one, which runs batch walks,
// links no widget library. It takes the process over with the same
// arguments.
int ExecWindowProgram(char** argv) {
  const std::string path = WindowProgramPath();
  ::execv(path.c_str(), argv);
  // execv returns only when it fails. errno is saved at once, before building the message can
  // change it.
  const int error = errno;
  Messages::Error(Fill(TrQ("TCommandLine",
                           "окно не запускается: %1: %2\nОкно приходит с пакетом dropminer; без него "
                           "проходите список в пакетном режиме: dropminer --list FILE (см. --help)"),
                       {path, Messages::SystemText(error)}));
  return kExitUsage;
}

int DropminerMain(int argc, char** argv) {
  std::vector<std::string> args;
  // Skips argv[0], so args[0] is the first word the user typed.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // A usage error and --help are said in the language asked for, too.
  InstallResources();
  InstallLanguage(LanguageOfArguments(args));
  TCommandLine line = ParseCommandLine(args);
  switch (line.Action) {
    case TCommandLine::TAction::Window:
    // Passes argv untouched, so the window program can read the same arguments again. A return
    // from here means that it did not start.
    case TCommandLine::TAction::AuthorBox: return ExecWindowProgram(argv);
    case TCommandLine::TAction::Batch: break;
    case TCommandLine::TAction::UsageError:
    case TCommandLine::TAction::Help:
    case TCommandLine::TAction::Version: return RunOnCore(line);  // needs no event loop
  }
  // No window, no display, no widget library: the event loop of Qt Core runs
  // the timers and the getter.
  qInstallMessageHandler(&QuietQtMessages);
  // Keeps references to argc and argv, which live as long as this function. The arguments were
  // copied into args earlier, so changes Qt makes to argv do not affect the parsed line.
  QCoreApplication app(argc, argv);
  InstallLanguage(BatchLanguage(line));
  return RunOnCore(line);
}
