/*
 * Reads and writes the window's remembered values as an INI file through QSettings. Loading tests
 * the values one by one: a bad one gives a warning and stays at its default while the others still
 * count, but a file that looks damaged as a whole gives nothing but defaults. Saving writes the
 * same keys and removes those of optional values that are not set, because loading takes a key's
 * presence as the sign that there is a value. The network options form a group of their own, read
 * only when its "given" mark is true and replaced whole at each save.
 */
#include "WindowSettings.h"

#include <climits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "Entry.h"
#include "Language.h"
#include "Messages.h"
#include "ZeroValidator.h"

namespace {

// The text in what is translated only here, so a caller passes a literal marked with
// QT_TRANSLATE_NOOP in the same context.
void Warn(const QString& path, const char* what) {
  Messages::Warning(Fill(TrQ("TWindowSettings", "настройки %1: %2; взято значение по умолчанию"),
                         {path.toStdString(), Tr("TWindowSettings", what)}));
}

// QSettings reads almost any text without an error; a line that is neither a
// section, a comment nor "key=value" says the file is not a settings file.
bool LooksDamaged(const QString& path) {
  QFile file(path);
  // A file that cannot be opened counts as damaged; Load has already dealt with one that does not
  // exist.
  if (!file.open(QIODevice::ReadOnly)) return true;
  const QList<QByteArray> lines = file.readAll().split('\n');
  for (const QByteArray& raw : lines) {
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    if (line.startsWith('[') && line.endsWith(']')) continue;
    const qsizetype eq = line.indexOf('=');
    // indexOf gives -1 without "=" and 0 with nothing before it, so "abc" and "=5" are damage,
    // while "interval=" passes and is left to the check of its value.
    if (eq <= 0) return true;
    // trimmed() has taken off the "\r" of a Windows line end, so a control byte still here is
    // inside the text. The cast matters where char is signed: the UTF-8 bytes of Cyrillic letters
    // would be negative and count as below 0x20.
    for (const char c : line)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return true;
  }
  return false;
}

std::string Bytes(const QVariant& v) {
  const QByteArray b = v.toString().toUtf8();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

}  // namespace

TWindowSettings::TWindowSettings(QString path) : path_(std::move(path)) {}

QString TWindowSettings::DefaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/dropminer/dropminer.conf");
}

TWindowSettings::TValues TWindowSettings::Load() const {
  TValues v;
  // No file yet is the normal state of a first start, so it gives the defaults without a warning.
  if (!QFileInfo::exists(path_)) return v;
  QSettings s(path_, QSettings::IniFormat);
  if (s.status() != QSettings::NoError || LooksDamaged(path_)) {
    Warn(path_, QT_TRANSLATE_NOOP("TWindowSettings", "файл не читается как настройки"));
    return v;
  }
  bool ok = false;
  if (s.contains("interval")) {
    // Read as 64 bits so that the range is tested before narrowing: 2147483648 parses, fails the
    // test and is refused.
    const qlonglong ms = s.value("interval").toLongLong(&ok);
    if (ok && ms >= 0 && ms <= INT32_MAX)
      v.IntervalMs = static_cast<int32_t>(ms);
    else
      Warn(path_, QT_TRANSLATE_NOOP("TWindowSettings", "интервал не целое число миллисекунд от 0 до 2147483647"));
  }
  if (s.contains("zero")) {
    const std::string zero = Bytes(s.value("zero"));
    // The same test the window session applies to the field's text before keeping it.
    if (TZeroValidator::Takes(zero))
      v.Zero = zero;
    else
      Warn(path_, QT_TRANSLATE_NOOP("TWindowSettings", "шанс нулевого дропа не простое число вроде 0.001"));
  }
  if (s.contains("base-url")) {
    const std::string url = Bytes(s.value("base-url"));
    if (IsValidBaseUrl(url))
      v.BaseUrl = url;
    else
      Warn(path_,
           QT_TRANSLATE_NOOP("TWindowSettings", "базовый адрес не адрес http или https, который кончается на /npc/"));
  }
  if (s.contains("list-folder")) {
    const QString folder = s.value("list-folder").toString();
    // The folder may have gone since the last save, and a relative path would depend on where the
    // program was started.
    if (QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir())
      v.ListFolder = folder;
    else
      Warn(path_, QT_TRANSLATE_NOOP("TWindowSettings", "папка последнего списка не папка"));
  }
  if (s.contains("language")) {
    const std::string language = Bytes(s.value("language"));
    if (language == "ru" || language == "en")
      v.Language = language;
    else
      Warn(path_, QT_TRANSLATE_NOOP("TWindowSettings", "язык ни ru, ни en"));
  }
  if (s.contains("window/geometry")) {
    const QByteArray geometry = s.value("window/geometry").toByteArray();
    // Only emptiness is tested here; whether the bytes are a saved place shows when the window
    // restores them.
    if (!geometry.isEmpty())
      v.Geometry = geometry;
    else
      Warn(path_, QT_TRANSLATE_NOOP("TWindowSettings", "место окна не сохранённая геометрия"));
  }
  v.Replace = s.value("script/replace", false).toBool();
  v.Names = s.value("script/names", false).toBool();
  if (s.contains("walk/done")) {
    const int done = s.value("walk/done").toInt(&ok);
    const QStringList list = s.value("walk/list").toStringList();
    // At least one entry must be done and one left: with a list of 5, done may be 1 to 4. A
    // missing list has size 0, so no number passes.
    if (ok && done > 0 && done < list.size()) {
      // Set together with the list, since a set WalkDone tells the window session that WalkList
      // can be offered.
      v.WalkDone = done;
      for (const QString& line : list) v.WalkList.push_back(Bytes(line));
    } else {
      Warn(path_, QT_TRANSLATE_NOOP("TWindowSettings", "перебор, который продолжить, не число записей его списка"));
    }
  }
  if (s.value("net/given", false).toBool()) v.Net = LoadNet(s);
  return v;
}

TNetCommand TWindowSettings::LoadNet(QSettings& s) const {
  TNetCommand net;
  net.Given = true;
  const QString mode = s.value("net/proxy-mode").toString();
  // A missing or unknown word means the environment's proxy.
  net.ProxyMode = mode == QLatin1String("given")  ? TNetOptions::TProxyMode::Given
                  : mode == QLatin1String("none") ? TNetOptions::TProxyMode::None
                                                  : TNetOptions::TProxyMode::Environment;
  net.Proxy = Bytes(s.value("net/proxy"));
  // The mode "given" needs an address; Save leaves an empty one out, so the key may be absent
  // here.
  if (net.ProxyMode == TNetOptions::TProxyMode::Given && net.Proxy.empty()) {
    Warn(path_, QT_TRANSLATE_NOOP("TWindowSettings", "прокси пуст"));
    net.ProxyMode = TNetOptions::TProxyMode::Environment;
  }
  net.UserAgent = Bytes(s.value("net/user-agent"));
  // HeaderProblem judges a whole header line, hence the name put before the text; an empty result
  // means no problem. An empty agent is left as it is, without a warning.
  if (!net.UserAgent.empty() && !HeaderProblem("User-Agent: " + net.UserAgent).empty()) {
    Warn(path_, QT_TRANSLATE_NOOP("TWindowSettings", "текст агента нельзя отправить"));
    net.UserAgent.clear();
  }
  // Headers are judged one at a time: a bad one is skipped, the rest keep their order.
  for (const QString& header : s.value("net/headers").toStringList()) {
    const QByteArray bytes = header.toUtf8();
    const std::string line(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (HeaderProblem(line).empty())
      net.Headers.push_back(line);
    else
      Messages::Warning(Fill(TrQ("TWindowSettings", "настройки %1: заголовок, который нельзя отправить, пропущен"),
                             {path_.toStdString()}));
  }
  net.Cookies = Bytes(s.value("net/cookies"));
  net.CookieJar = Bytes(s.value("net/cookie-jar"));
  net.CaCert = Bytes(s.value("net/cacert"));
  net.Compressed = s.value("net/compressed", false).toBool();
  net.RandomWait = s.value("net/random-wait", false).toBool();
  net.Verbose = s.value("net/verbose", false).toBool();
  const QString robots = s.value("net/robots").toString();
  net.Robots = robots == QLatin1String("warn")   ? TNetCommand::TRobots::Warn
               : robots == QLatin1String("obey") ? TNetCommand::TRobots::Obey
                                                 : TNetCommand::TRobots::Off;
  return net;
}

bool TWindowSettings::Save(const TValues& v) const {
  QDir().mkpath(QFileInfo(path_).absolutePath());
  // QSettings takes in the existing file, so keys not touched below keep their values.
  QSettings s(path_, QSettings::IniFormat);
  // The value argument is evaluated even when absent, so callers pass a placeholder through
  // value_or; it is not written then. Removing the key matters: an interval of 0 left in its place
  // would load as a real setting.
  const auto put = [&s](const char* key, const auto& value, bool present) {
    if (present)
      s.setValue(key, value);
    else
      s.remove(key);
  };
  put("interval", v.IntervalMs.value_or(0), v.IntervalMs.has_value());
  put("zero", QString::fromStdString(v.Zero.value_or("")), v.Zero.has_value());
  put("base-url", QString::fromStdString(v.BaseUrl.value_or("")), v.BaseUrl.has_value());
  put("list-folder", v.ListFolder.value_or(QString()), v.ListFolder.has_value());
  put("window/geometry", v.Geometry.value_or(QByteArray()), v.Geometry.has_value());
  put("language", QString::fromStdString(v.Language.value_or("")), v.Language.has_value());
  // The rectangle kept by earlier versions could put the window on a screen that is gone.
  s.remove("window/place");
  s.remove("window/maximized");
  s.setValue("script/replace", v.Replace);
  s.setValue("script/names", v.Names);
  QStringList list;
  for (const std::string& line : v.WalkList) list << QString::fromStdString(line);
  put("walk/done", v.WalkDone.value_or(0), v.WalkDone.has_value());
  // Tied to WalkDone, not to the list's own size, so both keys appear and vanish together.
  put("walk/list", list, v.WalkDone.has_value());
  // Removes every key of the group. Empty texts are skipped below, so without this a cookie file
  // from earlier options would survive beside new ones that have none.
  s.remove("net");
  if (v.Net) {
    const TNetCommand& net = *v.Net;
    s.setValue("net/given", true);
    // The words here must match those LoadNet compares; "environment", like "off" for robots, is
    // its fallback for any other word.
    s.setValue("net/proxy-mode", net.ProxyMode == TNetOptions::TProxyMode::Given  ? "given"
                                 : net.ProxyMode == TNetOptions::TProxyMode::None ? "none"
                                                                                  : "environment");
    const auto text = [](const std::string& t) {
      return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    };
    // What is stored is the result of WithoutCredentials, so the next start may load a different
    // text from the one this run uses.
    if (!net.Proxy.empty()) s.setValue("net/proxy", text(WithoutCredentials(net.Proxy)));
    if (!net.UserAgent.empty()) s.setValue("net/user-agent", text(net.UserAgent));
    QStringList headers;
    for (const std::string& h : net.Headers) headers << text(h);
    if (!headers.isEmpty()) s.setValue("net/headers", headers);
    if (!net.Cookies.empty()) s.setValue("net/cookies", text(net.Cookies));
    if (!net.CookieJar.empty()) s.setValue("net/cookie-jar", text(net.CookieJar));
    if (!net.CaCert.empty()) s.setValue("net/cacert", text(net.CaCert));
    s.setValue("net/compressed", net.Compressed);
    s.setValue("net/random-wait", net.RandomWait);
    s.setValue("net/verbose", net.Verbose);
    s.setValue("net/robots", net.Robots == TNetCommand::TRobots::Warn   ? "warn"
                             : net.Robots == TNetCommand::TRobots::Obey ? "obey"
                                                                        : "off");
  }
  // Writes now instead of in the destructor, so that the file is there for setPermissions and
  // status() covers the writing.
  s.sync();
  QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return s.status() == QSettings::NoError;
}
