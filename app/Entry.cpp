#include "Entry.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <cstdio>
#include <memory>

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

}  // namespace

// The window's fonts are Windows faces; on Linux the nearest metric
// equivalents keep the captions inside the space the layout gives them.
static void InstallFontSubstitutes() {
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                              QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans Condensed")});
  QFont::insertSubstitutions(QStringLiteral("Arial"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")});
}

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
  return true;
}

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

std::string StripQuotes(const std::string& arg) {
  if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') return arg.substr(1, arg.size() - 2);
  return arg;
}

bool IsValidBaseUrl(const std::string& url) {
  size_t hostStart = 0;
  if (url.rfind("http://", 0) == 0) hostStart = 7;
  else if (url.rfind("https://", 0) == 0) hostStart = 8;
  else return false;
  const size_t slash = url.find('/', hostStart);
  if (slash == std::string::npos || slash == hostStart) return false;
  for (const char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  return url.size() >= 5 && url.compare(url.size() - 5, 5, "/npc/") == 0;
}

std::string BaseUrlFrom(const std::vector<std::string>& args) {
  std::string url = DROPMINER_BASE_URL;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--base-url") {
      url = i + 1 < args.size() ? args[i + 1] : std::string();
      ++i;
    } else if (args[i].rfind("--base-url=", 0) == 0) {
      url = args[i].substr(11);
    }
  }
  return IsValidBaseUrl(url) ? url : std::string();
}

int RunDropminer(const std::vector<std::string>& args) {
  InstallResources();
  InstallQtTranslation(QtTranslationsFolder());
  if (!args.empty() && StripQuotes(args[0]) == "/ih") {
    THIMessage::ShowBox(nullptr, "Сделано в DaRev.", "DaRev Info", THIMessage::MB_OK);
    return 0;
  }
  const std::string base = BaseUrlFrom(args);
  if (base.empty()) {
    std::fprintf(stderr, "dropminer: the base address must be an http or https address ending in /npc/\n");
    return 2;
  }
  DisableDispatch();
  // Downloads still running hand nothing more to the window once it has closed.
  THIMainForm::OnMainFormClosed([] {
    THIHTTP_Get::CloseAllGates();
    QCoreApplication::quit();
  });
  auto schema = std::make_unique<TClassMainForm_1FEF530>(base);
  schema->MainForm->Start();
  const int code = QApplication::exec();
  THIHTTP_Get::CloseAllGates();
  schema.reset();
  return code;
}

int DropminerMain(int argc, char** argv) {
  THIWebBrowser::PrepareEnvironment();
  QApplication app(argc, argv);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return RunDropminer(args);
}
