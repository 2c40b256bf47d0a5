#include "Entry.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

#include "DemoServer.h"
#include "Messages.h"
#include "Options.h"
#include "WindowSession.h"
#include "WindowSettings.h"
#include "hiMainForm_1FEF530.h"

namespace {

// Text resources live in the Qt resource system under the upper-case form of
// their name and end with a zero byte; the text is what comes before it.
std::string ReadTextResource(const std::string& name) {
  QFile file(QStringLiteral(":/") + QString::fromStdString(name).toUpper());
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  const qsizetype end = bytes.indexOf('\0');
  return std::string(bytes.constData(), static_cast<size_t>(end < 0 ? bytes.size() : end));
}

// The window's fonts are Windows faces; on Linux the nearest metric
// equivalents keep the captions inside the space the layout gives them.
void InstallFontSubstitutes() {
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                              QStringLiteral("DejaVu Sans Condensed")});
  QFont::insertSubstitutions(QStringLiteral("Arial"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")});
}

}  // namespace

// Outside any namespace: the resource macro declares a global function.
void InstallResources() {
  Q_INIT_RESOURCE(dropminer);
  WindowHooks.LoadTextResource = &ReadTextResource;
  InstallFontSubstitutes();
}

bool InstallQtTranslation(const QString& folder) {
  static QPointer<QTranslator> installed;
  if (installed) return true;
  auto* translator = new QTranslator(QCoreApplication::instance());  // goes with the application
  if (!translator->load(QStringLiteral("qtbase_ru"), folder)) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  // The web view's own menu (back, reload, save page), where its translation
  // is installed too.
  auto* engine = new QTranslator(translator);
  if (engine->load(QStringLiteral("qtwebengine_ru"), folder)) {
    QCoreApplication::installTranslator(engine);
  } else {
    delete engine;
  }
  return true;
}

void IdentifyToDesktop() {
  // The desktop entry is installed under this name; the window manager and the
  // dock match the running window to it (the menu's icon and name).
  QGuiApplication::setDesktopFileName(QStringLiteral(DROPMINER_APP_ID));
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/ASMA")));
}

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

std::string StripQuotes(const std::string& arg) {
  if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') return arg.substr(1, arg.size() - 2);
  return arg;
}

bool IsValidBaseUrl(const std::string& url) {
  size_t hostStart = 0;
  if (url.rfind("http://", 0) == 0)
    hostStart = 7;
  else if (url.rfind("https://", 0) == 0)
    hostStart = 8;
  else
    return false;
  const size_t slash = url.find('/', hostStart);
  if (slash == std::string::npos || slash == hostStart) return false;
  for (const char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  return url.size() >= 5 && url.compare(url.size() - 5, 5, "/npc/") == 0;
}

namespace {

// The walk's pause in the demo, unless --interval says otherwise: short, so
// that rows appear at once.
constexpr int32_t kDemoIntervalMs = 300;
// "--list demo" with --demo names the bundled sample list.
const char* const kDemoList = "demo";

TCommandLine Usage(std::string error) {
  TCommandLine line;
  line.Action = TCommandLine::TAction::UsageError;
  line.Error = std::move(error);
  return line;
}

std::string Bytes(const QString& s) { return s.toStdString(); }

// The parser's options beside the rows they were made from.
using TParserOptions = std::vector<std::pair<TOption::TId, QCommandLineOption>>;

const QCommandLineOption& Parsed(const TParserOptions& options, TOption::TId id) {
  for (const auto& [rowId, option] : options)
    if (rowId == id) return option;
  std::abort();  // every row has its option
}

// "-h", "-?": a one-letter name or alias of an option.
bool IsShortOption(const std::string& word) {
  for (const TOption& option : CommandLineOptions())
    for (const auto* list : {&option.Names, &option.Aliases})
      for (const std::string& name : *list)
        if (name.size() == 1 && word == "-" + name) return true;
  return false;
}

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
  auto it = taken.upper_bound(first);
  if (it != taken.begin() && std::prev(it)->second + 1 >= first) {
    --it;
    first = it->first;
    last = std::max(last, it->second);
    it = taken.erase(it);
  }
  while (it != taken.end() && it->first <= last + 1) {
    last = std::max(last, it->second);
    it = taken.erase(it);
  }
  taken.emplace(first, last);
}

}  // namespace

bool IdRangesList(const std::string& ranges, std::string& list, std::string& error) {
  list.clear();
  std::map<int64_t, int64_t> taken;
  int64_t count = 0;
  size_t pos = 0;
  auto number = [](const std::string& s, int64_t& n) {
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    n = std::stoll(s);
    return n <= INT32_MAX;
  };
  for (;;) {
    const size_t comma = ranges.find(',', pos);
    const std::string part = ranges.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    const size_t dash = part.find('-');
    int64_t first = 0, last = 0;
    const bool ok = dash == std::string::npos
                        ? number(part, first) && (last = first, true)
                        : number(part.substr(0, dash), first) && number(part.substr(dash + 1), last);
    if (!ok || last < first) {
      error = "'" + part + "' is not an id or a range FIRST-LAST of ids (digits, FIRST not above LAST)";
      return false;
    }
    // A set: an id that an earlier part named is not walked again.
    std::vector<std::pair<int64_t, int64_t>> fresh;  // the part's ids no earlier part named
    int64_t next = first;
    for (auto it = taken.upper_bound(first); next <= last; ++it) {
      if (it != taken.begin() && std::prev(it)->second >= next) next = std::prev(it)->second + 1;
      const int64_t end = it == taken.end() ? last : std::min(last, it->first - 1);
      if (next <= end) fresh.emplace_back(next, end);
      if (it == taken.end()) break;
      next = std::max(next, it->second + 1);
    }
    for (const auto& [from, to] : fresh) count += to - from + 1;
    if (count > kMostIds) {
      error = "more than " + std::to_string(kMostIds) + " ids";
      return false;
    }
    for (const auto& [from, to] : fresh)
      for (int64_t id = from; id <= to; ++id) list += "/" + std::to_string(id) + "\n";
    Take(taken, first, last);
    if (comma == std::string::npos) return true;
    pos = comma + 1;
  }
}

std::string VersionText() { return "Dropminer " DROPMINER_VERSION "\n"; }

bool HasDisplay() {
  // A platform named by the caller (offscreen, vnc, ...) needs no display of its own.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  return false;
}

std::string NoDisplayText() {
  return "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
         "without a window, run a walk in batch mode: dropminer --list FILE (see --help)";
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  if (!args.empty() && StripQuotes(args[0]) == "/ih") {
    line.Action = TCommandLine::TAction::AuthorBox;
    return line;
  }
  QStringList words{QStringLiteral("dropminer")};
  for (size_t i = 0; i < args.size(); ++i) {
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
    options.emplace_back(option.Id, QCommandLineOption(names, {}, QString::fromStdString(option.Value)));
    parser.addOption(options.back().second);
  }
  const auto isSet = [&](TOption::TId id) { return parser.isSet(Parsed(options, id)); };
  const auto value = [&](TOption::TId id) { return parser.value(Parsed(options, id)); };
  using TId = TOption::TId;
  if (!parser.parse(words)) return Usage(Bytes(parser.errorText()));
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
    if (!line.Language) return Usage("--lang takes ru or en (got '" + Bytes(value(TId::Lang)) + "')");
  }
  line.Demo = isSet(TId::Demo);
  if (line.Demo && isSet(TId::BaseUrl)) return Usage("--demo serves its own pages; leave out --base-url");
  line.BaseUrl = isSet(TId::BaseUrl) ? Bytes(value(TId::BaseUrl)) : std::string(DROPMINER_BASE_URL);
  line.BaseUrlGiven = isSet(TId::BaseUrl);
  if (!line.Demo && !IsValidBaseUrl(line.BaseUrl))
    return Usage("the base address must be an http or https address ending in /npc/ (got '" + line.BaseUrl + "')");

  if (!isSet(TId::List) && !isSet(TId::Ids)) {
    for (const TOption& option : CommandLineOptions())
      if (option.BatchOnly && isSet(option.Id)) return Usage(OptionName(option.Id) + " needs --list");
    return line;  // the window; other words are passed over
  }

  TBatchOptions& batch = line.Batch;
  if (!parser.positionalArguments().isEmpty())
    return Usage("unexpected argument '" + Bytes(parser.positionalArguments().constFirst()) + "'");
  if (isSet(TId::List) && isSet(TId::Ids)) return Usage("--list and --ids name the list twice; give one");
  if (isSet(TId::Ids)) {
    std::string error;
    if (!IdRangesList(Bytes(value(TId::Ids)), batch.List, error)) return Usage("--ids: " + error);
    batch.ListIsText = true;
  } else {
    batch.List = Bytes(value(TId::List));
    if (batch.List.empty()) return Usage("--list needs a file name, or - for standard input");
    batch.ListIsText = line.Demo && batch.List == kDemoList;  // its text comes from the resources
    batch.Demo = line.Demo;
  }
  batch.Output = Bytes(value(TId::Output));
  if (isSet(TId::Output) && batch.Output.empty()) return Usage("--output needs a file name");
  batch.IntervalMs = line.Demo ? kDemoIntervalMs : batch.IntervalMs;
  if (isSet(TId::Interval)) {
    bool ok = false;
    const qlonglong ms = value(TId::Interval).toLongLong(&ok);
    if (!ok || ms < 0 || ms > INT32_MAX)
      return Usage("--interval takes a whole number of milliseconds from 0 to 2147483647 (got '" +
                   Bytes(value(TId::Interval)) + "')");
    batch.IntervalMs = static_cast<int32_t>(ms);
  }
  if (isSet(TId::Zero)) {
    batch.Zero = Bytes(value(TId::Zero));
    // The text goes into the chance field: anything but a plain number would
    // turn every zero-drop row into a comment line.
    if (!THIDropRow::IsPlainDecimal(batch.Zero) || !THIDropRow::FitsFloat(batch.Zero))
      return Usage("--zero takes a plain number such as 0.001 (got '" + batch.Zero + "')");
  }
  batch.Quiet = isSet(TId::Quiet);
  batch.Replace = isSet(TId::Replace);
  batch.Names = isSet(TId::Names);
  batch.Resume = isSet(TId::Resume);
  batch.Restart = isSet(TId::Restart);
  if (batch.Resume && batch.Restart) return Usage("--resume and --restart exclude each other");
  if ((batch.Resume || batch.Restart) && (batch.Output.empty() || batch.Output == "-"))
    return Usage(std::string(batch.Resume ? "--resume" : "--restart") +
                 " needs --output FILE: the journal is kept beside it");
  if (isSet(TId::Failed)) {
    batch.Failed = Bytes(value(TId::Failed));
    if (batch.Failed.empty() || batch.Failed == "-") return Usage("--failed needs a file name");
  }
  if (isSet(TId::Retries) && !WholeNumber(value(TId::Retries), 0, 10, batch.Retries))
    return Usage("--retries takes a whole number from 0 to 10 (got '" + Bytes(value(TId::Retries)) + "')");
  if (isSet(TId::Timeout) && !WholeNumber(value(TId::Timeout), 1, 86400, batch.TimeoutS))
    return Usage("--timeout takes a whole number of seconds from 1 to 86400 (got '" + Bytes(value(TId::Timeout)) +
                 "')");
  if (isSet(TId::Table)) {
    batch.Table = Bytes(value(TId::Table));
    if (!IsPlainTableName(batch.Table))
      return Usage("--table takes a plain name: a letter or _, then letters, digits and _, at most 64 (got '" +
                   batch.Table + "')");
  }
  batch.NoCreate = isSet(TId::NoCreate);
  if (isSet(TId::Format)) {
    const std::string format = Bytes(value(TId::Format));
    if (format == "csv") {
      batch.Format = TDataFormat::Csv;
    } else if (format == "jsonl") {
      batch.Format = TDataFormat::Jsonl;
    } else if (format != "sql") {
      return Usage("--format takes sql, csv or jsonl (got '" + format + "')");
    }
  }
  if (batch.Format != TDataFormat::Sql) {
    // These shape statements; the data formats have none.
    for (const TId id : {TId::Replace, TId::Table, TId::NoCreate})
      if (isSet(id))
        return Usage(OptionName(id) + " shapes the SQL script; --format " + Bytes(value(TId::Format)) +
                     " has no statements");
  }
  if (isSet(TId::Store)) {
    batch.Store = Bytes(value(TId::Store));
    if (batch.Store.empty()) return Usage("--store needs a file name");
  }
  batch.Export = isSet(TId::Export);
  if (batch.Export && batch.Store.empty()) return Usage("--export takes the pages from --store FILE; give it");
  if (batch.Export && line.Demo) return Usage("--export sends no request; leave out --demo");
  line.Action = TCommandLine::TAction::Batch;
  return line;
}

std::string BaseUrlFrom(const std::vector<std::string>& args) {
  const TCommandLine line = ParseCommandLine(args);
  return line.Action == TCommandLine::TAction::UsageError ? std::string() : line.BaseUrl;
}

namespace {

// The window, against the base address of the command line (or the one kept
// from an earlier start); with demo against the sample server, with its list
// already loaded and a short interval.
int RunWindow(const TCommandLine& line, TDemoServer* demo) {
  DisableDispatch();
  TWindowSession::TPlaces places;
  places.KeepSettings = demo == nullptr;
  TWindowSettings::TValues settings;
  if (places.KeepSettings) settings = TWindowSettings(places.SettingsPath).Load();
  const std::string baseUrl = TWindowSession::ChooseBaseUrl(line.BaseUrl, line.BaseUrlGiven, settings);
  auto schema = std::make_unique<TClassMainForm_1FEF530>(demo ? demo->Base() : baseUrl);
  // Settings and the recovery file are dealt with before the downloads stop
  // and the loop ends.
  auto session = std::make_unique<TWindowSession>(*schema, places, std::move(settings));
  // Downloads still running hand nothing more to the window once it has closed.
  THIMainForm::OnMainFormClosed([] {
    THIHTTP_Get::CloseAllGates();
    QCoreApplication::quit();
  });
  session->ApplyFields();
  if (demo) {
    schema->BaseList->SetStrings(demo->SampleList());
    EnableDispatch();
    FireString(Link<&THIEdit::doText>(schema->IntervalEdit.get()), std::to_string(kDemoIntervalMs));
    DisableDispatch();
  }
  schema->MainForm->Start();
  session->Begin();
  const int code = QApplication::exec();
  THIHTTP_Get::CloseAllGates();
  session.reset();
  schema.reset();
  return code;
}

}  // namespace

namespace {

// The language: --lang, else for the window its setting, else the locale's.
TLanguage ChooseLanguage(const TCommandLine& line) {
  if (line.Language) return *line.Language;
  if (line.Action == TCommandLine::TAction::Window && !line.Demo) {
    QSettings settings(TWindowSettings::DefaultPath(), QSettings::IniFormat);
    if (const std::optional<TLanguage> kept = LanguageNamed(settings.value("language").toString().toStdString()))
      return *kept;
  }
  return LanguageFromEnvironment();
}

}  // namespace

int RunDropminer(const std::vector<std::string>& args) {
  InstallResources();
  TCommandLine line = ParseCommandLine(args);
  InstallLanguage(ChooseLanguage(line));
  switch (line.Action) {
    case TCommandLine::TAction::UsageError:
      Messages::Error(line.Error + "\nTry 'dropminer --help'.");
      return kExitUsage;
    case TCommandLine::TAction::Help: std::fputs(HelpText().c_str(), stdout); return 0;
    case TCommandLine::TAction::Version: std::fputs(VersionText().c_str(), stdout); return 0;
    case TCommandLine::TAction::AuthorBox:
      IdentifyToDesktop();
      if (CurrentLanguage() == TLanguage::Russian) InstallQtTranslation(QtTranslationsFolder());
      THIMessage::ShowBox(nullptr, "Сделано в DaRev.", "DaRev Info", THIMessage::MB_OK);
      return 0;
    case TCommandLine::TAction::Window:
    case TCommandLine::TAction::Batch: break;
  }
  // The window's standard dialogs and buttons in Russian (Qt's own are English).
  if (line.Action == TCommandLine::TAction::Window) {
    IdentifyToDesktop();
    if (CurrentLanguage() == TLanguage::Russian) InstallQtTranslation(QtTranslationsFolder());
  }
  std::unique_ptr<TDemoServer> demo;
  if (line.Demo) {
    std::string error;
    demo = TDemoServer::Start(error);
    if (!demo || !demo->Running()) {
      Messages::Error("the demo server cannot start: " + (demo ? demo->Error() : error));
      return 1;
    }
  }
  if (line.Action == TCommandLine::TAction::Batch) {
    if (line.Demo && line.Batch.ListIsText && line.Batch.List == kDemoList) line.Batch.List = demo->SampleList();
    return RunBatch(line.Batch, demo ? demo->Base() : line.BaseUrl);
  }
  return RunWindow(line, demo.get());
}

namespace {

// The platforms a batch run asks Qt for, the first that loads wins.
constexpr const char* kBatchPlatforms = "minimal;offscreen";

// A batch run reports on standard error itself; the platform's notes about
// an off-screen surface would only get in the way. Real failures still show.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) Messages::Error(text.toStdString());
}

// Qt says on standard error that it chose a runtime folder of its own when the
// session gave none (a root shell, su, ssh without a login session); it
// makes that folder itself and nothing goes wrong. Everything else passes on.
QtMessageHandler g_qtMessages = nullptr;
void PassQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (g_qtMessages != nullptr) g_qtMessages(type, context, text);
}

}  // namespace

int DropminerMain(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const TCommandLine line = ParseCommandLine(args);
  switch (line.Action) {
    case TCommandLine::TAction::UsageError:
    case TCommandLine::TAction::Help:
    case TCommandLine::TAction::Version: return RunDropminer(args);  // needs no display at all
    case TCommandLine::TAction::Batch: {
      // No window is shown: the program must not need a display. The minimal
      // platform has no font database, so nothing reads the fonts or their
      // configuration for widgets that are never drawn; offscreen stands in
      // where the minimal platform is not installed.
      qputenv("QT_QPA_PLATFORM", kBatchPlatforms);
      qInstallMessageHandler(&QuietQtMessages);
      QApplication app(argc, argv);
      return RunDropminer(args);
    }
    case TCommandLine::TAction::Window:
    case TCommandLine::TAction::AuthorBox: break;
  }
  if (!HasDisplay()) {
    Messages::Error(NoDisplayText());
    return kExitUsage;
  }
  THIWebBrowser::PrepareEnvironment();
  g_qtMessages = qInstallMessageHandler(&PassQtMessages);
  QApplication app(argc, argv);
  // The web engine's helper processes would say it again: they get the folder chosen.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  }
  return RunDropminer(args);
}
