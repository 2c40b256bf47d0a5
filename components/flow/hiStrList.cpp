#include "hiStrList.h"

#include <climits>

#include "Stream.h"

THIStrList::~THIStrList() = default;

std::vector<std::string> THIStrList::SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  const size_t n = text.size();
  while (pos < n && text[pos] != '\0') {
    size_t cr = text.find('\r', pos);
    if (cr == std::string_view::npos) cr = n;
    std::string_view line = text.substr(pos, cr - pos);
    const size_t zero = line.find('\0');
    if (zero != std::string_view::npos) line = line.substr(0, zero);
    lines.emplace_back(line);
    pos = cr + 1;
    if (pos < n && text[pos] == '\n') ++pos;
  }
  return lines;
}

void THIStrList::SetStrings(std::string_view text) { lines_ = SplitLines(text); }

void THIStrList::doLoad(TData& d, uint16_t) {
  const std::string name = ReadTextPoint(d, dataFileName, FileName);
  if (!FileExists(name)) return;  // no such file, or a folder
  TFileStream file(name, TFileStream::Mode::Read);
  if (file.IsOpen()) {
    std::string content;
    char buf[65536];
    for (;;) {
      const size_t got = file.Read(buf, sizeof buf);
      if (got == 0) break;
      content.append(buf, got);
    }
    // A read that fails part-way is treated like a file that cannot be opened.
    if (!file.Failed()) lines_ = SplitLines(content);
  }
  SetTailNull(d, onLoad);
}

void THIStrList::varCount(TData& d, uint16_t) {
  const size_t n = lines_.size();
  MakeInteger(d, n > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n));
}

void THIStrList::varArray(TData& d, uint16_t) {
  if (!array_) {
    auto inRange = [this](const TData& index, size_t& i) {
      const int32_t k = ValueToIndex(index);
      if (k < 0 || static_cast<size_t>(k) >= lines_.size()) return false;
      i = static_cast<size_t>(k);
      return true;
    };
    array_ = MakeArrayRecord(
        [this, inRange](const TData& index, const TData& value) {
          size_t i = 0;
          if (inRange(index, i)) lines_[i] = ValueToString(value);
        },
        [this, inRange](const TData& index, TData& item) {
          size_t i = 0;
          if (!inRange(index, i)) return false;
          MakeString(item, lines_[i]);
          return true;
        },
        [this]() {
          const size_t n = lines_.size();
          return n > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n);
        },
        [this](const TData& value) { lines_.push_back(ValueToString(value)); });
  }
  MakeArray(d, array_.get());
}
