// LWinList: line-oriented bulk operations of list-like window components:
// replacing the content by the lines of one text, and loading a text file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "WinList.h"

class THILWinList : public THIWinList {
 public:
  explicit THILWinList(QWidget* parent);

  // Loads the lines of an existing regular file, replacing all lines.
  void doLoad(TData& d, uint16_t index);

  void SetLines(const std::string& text) override;

  // A line ends at CR; one LF right after the CR belongs to the break; a lone
  // LF is part of the line; the text after the last CR is a line only when it
  // is not empty.
  static std::vector<std::string> SplitLines(std::string_view text);

  // Reads a file's bytes through a 64 KiB buffer and hands on each line as
  // SplitLines would cut it, stopping at the first byte 26 (Ctrl-Z).
  // read(buf, n) returns the count read, 0 at the end, or -1 on an error.
  // Returns false when a read failed; the lines before the failure have
  // been handed on.
  using TReadFn = std::function<ptrdiff_t(char* buf, size_t n)>;
  using TLineFn = std::function<void(std::string&& line)>;
  static bool ReadLines(const TReadFn& read, const TLineFn& line);
  static constexpr size_t ReadBufferSize = 64 * 1024;

  // Replaces all lines by those that read gives (drawing off meanwhile).
  // On a read error the lines read so far stay and drawing is switched
  // back on; the result is false.
  bool LoadLines(const TReadFn& read, size_t sizeHint);
};
