// LWinList: line-oriented bulk operations of list-like window components:
// replacing the content by the lines of one text, and loading a text file.
#pragma once

#include <cstddef>
#include <string>

#include "LineCutter.h"
#include "WinList.h"

class THILWinList : public THIWinList {
 public:
  explicit THILWinList(QWidget* parent);

  // ---- methods
  // Loads the lines of an existing regular file, replacing all lines.
  void doLoad(TData& d, uint16_t index);

  void SetLines(const std::string& text) override;

  // How the list cuts a text that is set and a file that is loaded into
  // lines: the line ends of TLineCutter; in a file a Ctrl-Z ends the input.
  static constexpr TLineRules TextRules{};
  static constexpr TLineRules FileRules{.ZeroEnds = false, .CtrlZEnds = true, .TrimBlanks = false};

  // Replaces all lines by those that read gives (drawing off meanwhile).
  // On a read error the lines read so far stay and drawing is switched
  // back on; the result is false.
  bool LoadLines(const TLineCutter::TReadFn& read, size_t sizeHint);
};
