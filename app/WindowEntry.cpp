// The window program: the window and the author box, on a QApplication
// with the window views installed. dropminer starts it in its own place.
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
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
#include "Entry.h"
#include "Messages.h"
#include "NetLog.h"
#include "WalkAgainAsk.h"
#include "WindowParts.h"
#include "WindowSession.h"
#include "WindowSettings.h"
#include "WindowViews.h"
#include "hiMainForm_1FEF530.h"

namespace {

// The window's fonts are Windows faces; on Linux the nearest metric
// equivalents keep the captions inside the space the layout gives them.
void InstallFontSubstitutes() {
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                              QStringLiteral("DejaVu Sans Condensed")});
  QFont::insertSubstitutions(QStringLiteral("Arial"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")});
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

void InstallWindowResources() {
  InstallResources();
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
  TNetCommand netCommand = places.KeepSettings ? TWindowSession::ChooseNet(line.Net, settings) : line.Net;
  std::shared_ptr<TNetOptions> net;
  std::vector<std::string> warnings;
  std::string error;
  if (!MakeNetOptions(netCommand, net, warnings, error)) {
    if (line.Net.Given) {
      Messages::Error(error);
      return kExitUsage;
    }
    Messages::Warning(
        Fill(TrQ("Window", "%1; сетевые параметры, сохранённые с прошлого запуска, не используются"), {error}));
    netCommand = TNetCommand{};
    MakeNetOptions(netCommand, net, warnings, error);
  }
  for (const std::string& warning : warnings) Messages::Warning(warning);
  if (netCommand.Verbose) THINetLog::Enable();
  auto schema = MakeWindowSchema(demo ? demo->Base() : baseUrl);
  schema->PageGetter->Net = net;
  schema->SetRandomWait(netCommand.RandomWait);
  schema->SetRobots(netCommand.Robots, net);
  // The question about NPCs walked again comes before robots.txt is read.
  if (TWalkAgainAsk* ask = schema->WalkAgainAsk()) {
    ask->onWalk = schema->StartButton->onClick;
    schema->StartButton->onClick = Link<&TWalkAgainAsk::doWalk>(ask);
  }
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
  if (!SaveCookieJar(netCommand, *net, error)) Messages::Error(error);
  session.reset();
  schema.reset();
  return code;
}

}  // namespace

namespace {

// The window's language: --lang, else its setting, else the locale's. The
// author box ("/ih" first) reads no option but --lang.
TLanguage ChooseLanguage(const TCommandLine& line, const std::vector<std::string>& args) {
  if (line.Language) return *line.Language;
  if (line.Action == TCommandLine::TAction::AuthorBox)
    if (const std::optional<TLanguage> asked = LanguageAsked(args)) return *asked;
  if ((line.Action == TCommandLine::TAction::Window || line.Action == TCommandLine::TAction::AuthorBox) && !line.Demo) {
    QSettings settings(TWindowSettings::DefaultPath(), QSettings::IniFormat);
    if (const std::optional<TLanguage> kept = LanguageNamed(settings.value("language").toString().toStdString()))
      return *kept;
  }
  return LanguageFromEnvironment();
}

}  // namespace

int RunDropminer(const std::vector<std::string>& args) {
  InstallWindowResources();
  TCommandLine line = ParseCommandLine(args);
  InstallLanguage(ChooseLanguage(line, args));
  switch (line.Action) {
    case TCommandLine::TAction::UsageError:
    case TCommandLine::TAction::Help:
    case TCommandLine::TAction::Version:
    case TCommandLine::TAction::Batch: return RunOnCore(line);
    case TCommandLine::TAction::AuthorBox:
      IdentifyToDesktop();
      if (CurrentLanguage() == TLanguage::Russian) InstallQtTranslation(QtTranslationsFolder());
      THIMessage::ShowBox(nullptr, Tr("Window", "Сделано в DaRev."), "DaRev Info", THIMessage::MB_OK);
      return 0;
    case TCommandLine::TAction::Window: break;
  }
  // The window's standard dialogs and buttons in Russian (Qt's own are English).
  IdentifyToDesktop();
  if (CurrentLanguage() == TLanguage::Russian) InstallQtTranslation(QtTranslationsFolder());
  std::unique_ptr<TDemoServer> demo;
  if (line.Demo && !(demo = StartDemoServer())) return 1;
  return RunWindow(line, demo.get());
}

int DropminerWindowMain(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  InstallResources();
  InstallLanguage(LanguageOfArguments(args));
  TCommandLine line = ParseCommandLine(args);
  switch (line.Action) {
    case TCommandLine::TAction::UsageError:
    case TCommandLine::TAction::Help:
    case TCommandLine::TAction::Version: return RunOnCore(line);  // needs no display at all
    case TCommandLine::TAction::Batch: {
      // A walk without a window needs no display and no widget: Qt Core's
      // loop runs it, as in dropminer itself.
      QCoreApplication app(argc, argv);
      InstallResources();
      InstallLanguage(BatchLanguage(line));
      return RunOnCore(line);
    }
    case TCommandLine::TAction::Window:
    case TCommandLine::TAction::AuthorBox: break;
  }
  if (!HasDisplay()) {
    Messages::Error(NoDisplayText());
    return kExitUsage;
  }
  THIWebBrowser::PrepareEnvironment();
  InstallWindowViews();
  g_qtMessages = qInstallMessageHandler(&PassQtMessages);
  // The window is dropminer's whichever name started it (dropminer, or the
  // desktop entry's dropminer-window): X takes the window's class (WM_CLASS,
  // which the entry's StartupWMClass names) from the first argument.
  static char windowName[] = "dropminer";
  std::vector<char*> qtArgv{windowName};
  for (int i = 1; i < argc; ++i) qtArgv.push_back(argv[i]);
  qtArgv.push_back(nullptr);
  int qtArgc = argc < 1 ? 1 : argc;
  QApplication app(qtArgc, qtArgv.data());
  // The web engine's helper processes would say it again: they get the folder chosen.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  }
  return RunDropminer(args);
}
