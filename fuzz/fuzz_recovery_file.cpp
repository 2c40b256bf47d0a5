// The recovery file's reader, which a start runs over what a crashed or
// killed window left in the state folder. Input: two bytes giving the size of
// the lines file's part (the rest is the walk file; a first byte with its top
// bit set leaves the walk file out), then the two files' bytes.
//
// Checked: the window's files are found; each of its lines is the line the
// file holds, decoded where it is one the writer makes and as it stands where
// it is not (no line lost, split or joined); a walk is offered only with a
// positive count of entries done and then with every line after the count.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "RecoveryFile.h"
#include "Share.h"
#include "fuzz_check.h"

namespace {

// The pid the files are named by: never this process's own.
constexpr qint64 kGonePid = 999999999;

std::vector<std::string_view> SplitLf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void WriteFile(const QString& path, std::string_view bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
    std::abort();  // the fuzzer's own folder: a failure here is no finding
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static QTemporaryDir folder;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t split = std::min<size_t>(static_cast<size_t>((data[0] & 0x7F) << 8 | data[1]), rest.size());
  const bool withWalk = (data[0] & 0x80) == 0;
  const std::string_view linesText = rest.substr(0, split), walkText = rest.substr(split);

  TRecoveryFile recovery(folder.path());
  WriteFile(recovery.LinesPath(kGonePid), linesText);
  if (withWalk) WriteFile(recovery.WalkPath(kGonePid), walkText);

  const std::vector<TRecoveryFile::TLeft> left = recovery.FindLeft();
  FUZZ_CHECK(left.size() == 1 && left[0].Pid == kGonePid, "the window's files are not found");
  const TRecoveryFile::TLeft& found = left[0];

  const std::vector<std::string_view> raw = SplitLf(linesText);
  FUZZ_CHECK(found.Lines.size() == raw.size(), linesText);
  for (size_t i = 0; i < raw.size(); ++i) {
    const std::optional<std::string> decoded = UnescapeLineBreaks(raw[i]);
    FUZZ_CHECK(found.Lines[i] == (decoded ? *decoded : std::string(raw[i])), raw[i]);
    // A raw CR is no escape, but the writer would have written one for it.
    if (decoded && raw[i].find('\r') == std::string_view::npos)
      FUZZ_CHECK(TRecoveryFile::Escape(found.Lines[i]) == raw[i], raw[i]);
  }

  const std::vector<std::string_view> walk = withWalk ? SplitLf(walkText) : std::vector<std::string_view>{};
  if (found.Done) {
    FUZZ_CHECK(*found.Done > 0, walkText);
    FUZZ_CHECK(found.WalkList.size() == walk.size() - 1, walkText);
  } else {
    FUZZ_CHECK(found.WalkList.empty(), walkText);
  }

  recovery.Forget(kGonePid);
  FUZZ_CHECK(!QFile::exists(recovery.LinesPath(kGonePid)) && !QFile::exists(recovery.WalkPath(kGonePid)),
             "the files stay after Forget");
  return 0;
}
