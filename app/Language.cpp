#include "Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

TLanguage g_language = TLanguage::Russian;

bool StartsWithEn(const QByteArray& value) { return value.startsWith("en"); }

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

void InstallLanguage(TLanguage language) {
  g_language = language;
  if (language != TLanguage::English || QCoreApplication::instance() == nullptr) return;
  static QPointer<QTranslator> installed;
  if (installed) return;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral(":/i18n/dropminer_en.qm"))) {
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
}

TLanguage CurrentLanguage() { return g_language; }

QString TrQ(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

std::string Tr(const char* context, const char* text) { return TrQ(context, text).toStdString(); }

std::string Fill(const QString& text, const std::vector<std::string>& args) {
  QString s = text;
  for (const std::string& a : args) s = s.arg(QString::fromStdString(a));
  return s.toStdString();
}
