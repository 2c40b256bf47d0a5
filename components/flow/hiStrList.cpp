/*
 * Holds lines that SetStrings and doLoad replace as a whole. The Array record works on the same
 * vector, so writes and appends through it change the list, and a later load shows through it.
 */
#include "hiStrList.h"

#include <climits>

#include "Stream.h"

THIStrList::~THIStrList() = default;

void THIStrList::SetStrings(std::string_view text) { lines_ = TLineCutter::Split(text, Rules); }

void THIStrList::doLoad(TData& d, uint16_t) {
  const std::string name = ReadTextPoint(d, dataFileName, FileName);
  if (!FileExists(name)) return;  // no such file, or a folder
  TFileStream file(name, TFileStream::Mode::Read);
  if (file.IsOpen()) {
    std::vector<std::string> lines;
    const bool read = TLineCutter::ReadLines(TLineCutter::FileReader(file), Rules,
                                             [&lines](std::string&& line) { lines.push_back(std::move(line)); });
    // A read that fails part-way is treated like a file that cannot be opened.
    if (read) lines_ = std::move(lines);
  }
  // Reached even when opening or reading failed; the old lines are then still in place.
  SetTailNull(d, onLoad);
}

void THIStrList::varCount(TData& d, uint16_t) {
  const size_t n = lines_.size();
  MakeInteger(d, n > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n));
}

void THIStrList::varArray(TData& d, uint16_t) {
  // Built on first use and kept; its callbacks capture this, so the record must not be used after
  // the list is gone.
  if (!array_) {
    auto inRange = [this](const TData& index, size_t& i) {
      const int32_t k = ValueToIndex(index);
      // The sign is tested before the cast, which would turn -1 into a huge index. With three
      // lines, 0 to 2 pass and 3 is refused.
      if (k < 0 || static_cast<size_t>(k) >= lines_.size()) return false;
      i = static_cast<size_t>(k);
      return true;
    };
    array_ = MakeArrayRecord(
        [this, inRange](const TData& index, const TData& value) {
          size_t i = 0;
          // A write outside the range is dropped without a report.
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
