#include "Language.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

TLanguage g_language = TLanguage::Russian;

bool StartsWithEn(const QByteArray& value) { return value.startsWith("en"); }

// The English catalogue, read once. The program's texts are looked up in it
// directly, so that they are translated also before a QCoreApplication
// exists (a usage error, --help); the application gets it installed too, for
// the texts that Qt looks up itself.
QTranslator* English() {
  static QTranslator* translator = [] {
    auto* t = new QTranslator;
    if (t->load(QStringLiteral(":/i18n/dropminer_en.qm"))) return t;
    delete t;
    return static_cast<QTranslator*>(nullptr);
  }();
  return translator;
}

// The application the catalogue is installed in, if any.
QCoreApplication* g_installedIn = nullptr;

}  // namespace

TLanguage LanguageFromEnvironment() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    QByteArray value = qgetenv(name);
    if (value.isEmpty()) continue;
    if (qstrcmp(name, "LANGUAGE") == 0) value = value.split(':').constFirst();
    return StartsWithEn(value) ? TLanguage::English : TLanguage::Russian;
  }
  return TLanguage::Russian;
}

std::optional<TLanguage> LanguageNamed(const std::string& name) {
  if (name == "ru") return TLanguage::Russian;
  if (name == "en") return TLanguage::English;
  return std::nullopt;
}

const char* LanguageName(TLanguage language) { return language == TLanguage::English ? "en" : "ru"; }

TLanguage LanguageOfArguments(const std::vector<std::string>& args) {
  const std::optional<TLanguage> asked = LanguageAsked(args);
  return asked ? *asked : LanguageFromEnvironment();
}

std::optional<TLanguage> LanguageAsked(const std::vector<std::string>& args) {
  std::optional<TLanguage> asked;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") break;
    if (args[i] == "--lang" && i + 1 < args.size())
      asked = LanguageNamed(args[++i]);
    else if (args[i].rfind("--lang=", 0) == 0)
      asked = LanguageNamed(args[i].substr(7));
  }
  return asked;
}

void InstallLanguage(TLanguage language) {
  g_language = language;
  QCoreApplication* app = QCoreApplication::instance();
  const bool wanted = language == TLanguage::English;
  // Russian needs no catalogue: a Russian start reads none.
  if (app == nullptr || wanted == (g_installedIn == app)) return;
  QTranslator* english = English();
  if (english == nullptr) return;
  if (wanted)
    QCoreApplication::installTranslator(english);
  else
    QCoreApplication::removeTranslator(english);
  g_installedIn = wanted ? app : nullptr;
}

TLanguage CurrentLanguage() { return g_language; }

QString TrQ(const char* context, const char* text) {
  if (g_language == TLanguage::English) {
    if (QTranslator* english = English()) {
      const QString translated = english->translate(context, text);
      if (!translated.isEmpty()) return translated;
    }
  }
  return QString::fromUtf8(text);
}

std::string Tr(const char* context, const char* text) { return TrQ(context, text).toStdString(); }

std::string Fill(const QString& text, const std::vector<std::string>& args) {
  // One pass: a "%2" inside an argument (a file name, a page's text) stays as it is.
  const std::string pattern = text.toStdString();
  std::string filled;
  filled.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (pattern[i] == '%' && next >= '1' && next <= '9' && static_cast<size_t>(next - '1') < args.size()) {
      filled += args[static_cast<size_t>(next - '1')];
      ++i;
    } else {
      filled += pattern[i];
    }
  }
  return filled;
}
