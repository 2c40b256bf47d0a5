// A list of text lines, loaded from a file or set as text, offered as a line
// count and as an Array value.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "LineCutter.h"
#include "Share.h"

class THIStrList {
 public:
  THIStrList() = default;
  virtual ~THIStrList();
  THIStrList(const THIStrList&) = delete;
  THIStrList& operator=(const THIStrList&) = delete;

  // ---- properties
  std::string FileName;  // default of the point FileName
  // Replaces the lines by the lines of text.
  void SetStrings(std::string_view text);

  // ---- event points
  TPointLink onLoad;  // NULL after doLoad went to an existing file (tail)

  // ---- data points
  TPointLink dataFileName;

  // ---- methods
  void doLoad(TData& d, uint16_t index);
  void varCount(TData& d, uint16_t index);
  void varArray(TData& d, uint16_t index);  // always the same record

  const std::vector<std::string>& Lines() const { return lines_; }

  // How the list cuts a text into lines: the line ends of TLineCutter, a zero
  // byte ends its line (or, where a line would begin, the text), and blanks
  // and tabs around each line are dropped.
  static constexpr TLineRules Rules{.ZeroEnds = true, .CtrlZEnds = false, .TrimBlanks = true};

 private:
  std::vector<std::string> lines_;
  std::unique_ptr<TArrayRec> array_;
};
