// The window's settings file, which anyone may edit by hand. Input: the
// file's bytes.
//
// Checked: every value the reader gives obeys the rule the window relies on
// (an interval from 0 to 2^31-1, a zero-drop text the zero-drop field takes,
// a base address the command line takes, an absolute folder that exists, a
// kept window geometry that is not empty, a language the window speaks, a
// walk's count inside its list), and what
// is saved reads back as the same values.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Entry.h"
#include "Messages.h"
#include "WindowSettings.h"
#include "ZeroValidator.h"
#include "fuzz_check.h"

namespace {

void CheckValues(const TWindowSettings::TValues& v) {
  if (v.IntervalMs) FUZZ_CHECK(*v.IntervalMs >= 0, "a negative interval");
  if (v.Zero) FUZZ_CHECK(TZeroValidator::Takes(*v.Zero), *v.Zero);
  if (v.BaseUrl) FUZZ_CHECK(IsValidBaseUrl(*v.BaseUrl), *v.BaseUrl);
  if (v.ListFolder) FUZZ_CHECK(QDir::isAbsolutePath(*v.ListFolder) && QDir(*v.ListFolder).exists(), "no folder");
  if (v.Geometry) FUZZ_CHECK(!v.Geometry->isEmpty(), "an empty window geometry");
  if (v.Language) FUZZ_CHECK(*v.Language == "ru" || *v.Language == "en", *v.Language);
  if (v.WalkDone) {
    FUZZ_CHECK(*v.WalkDone > 0 && static_cast<size_t>(*v.WalkDone) < v.WalkList.size(), "a walk outside its list");
  } else {
    FUZZ_CHECK(v.WalkList.empty(), "a walk list without its count");
  }
}

bool Same(const TWindowSettings::TValues& a, const TWindowSettings::TValues& b) {
  return a.IntervalMs == b.IntervalMs && a.Zero == b.Zero && a.BaseUrl == b.BaseUrl && a.ListFolder == b.ListFolder &&
         a.Geometry == b.Geometry && a.Language == b.Language && a.Replace == b.Replace && a.Names == b.Names &&
         a.WalkDone == b.WalkDone && a.WalkList == b.WalkList;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir folder;
  static std::FILE* quiet = [] {
    std::FILE* sink = std::fopen("/dev/null", "w");
    Messages::SetStream(sink, false);  // the warnings of every damaged file are no finding
    return sink;
  }();
  (void)quiet;
  // A new name each time: the settings reader caches a file it has read.
  static uint64_t count = 0;
  const QString written = folder.filePath(QStringLiteral("in-%1.conf").arg(++count));
  const QString saved = folder.filePath(QStringLiteral("out-%1.conf").arg(count));
  {
    QFile file(written);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
      std::abort();  // the fuzzer's own folder: a failure here is no finding
  }

  const TWindowSettings::TValues values = TWindowSettings(written).Load();
  CheckValues(values);
  FUZZ_CHECK(TWindowSettings(saved).Save(values), "the values cannot be saved");
  const TWindowSettings::TValues again = TWindowSettings(saved).Load();
  FUZZ_CHECK(Same(values, again), "the saved values read back otherwise");

  QFile::remove(written);
  QFile::remove(saved);
  return 0;
}
