// A list of text lines, loaded from a file or set as text, offered as a line
// count and as an Array value.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "Share.h"

class THIStrList {
 public:
  THIStrList() = default;
  virtual ~THIStrList();
  THIStrList(const THIStrList&) = delete;
  THIStrList& operator=(const THIStrList&) = delete;

  std::string FileName;  // default of the point FileName

  TPointLink onLoad;  // NULL after doLoad went to an existing file (tail)
  TPointLink dataFileName;

  // Replaces the lines by the lines of text.
  void SetStrings(std::string_view text);
  const std::vector<std::string>& Lines() const { return lines_; }

  void doLoad(TData& d, uint16_t index);
  void varCount(TData& d, uint16_t index);
  void varArray(TData& d, uint16_t index);  // always the same record

  // Line splitting: a CR ends a line and an LF right after it belongs to the
  // same break; a lone LF stays in the line. A zero byte inside a line ends
  // that line (the rest up to its CR is dropped); a zero byte where a line
  // would begin ends the text. A final break adds no empty line.
  static std::vector<std::string> SplitLines(std::string_view text);

 private:
  std::vector<std::string> lines_;
  std::unique_ptr<TArrayRec> array_;
};
