// TListFigures: what a list of SQL lines holds, counted as the walk's
// progress line counts it: VALUES rows, and the comment lines that name a
// failed page. The header and other comment lines count as neither.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SqlScript.h"

struct TListFigures {
  int32_t Rows = 0;
  int32_t Failed = 0;
  int32_t Other = 0;  // lines that are neither, the header's aside

  static TListFigures Of(const TLineSource& lines, const std::vector<std::string>& header);
  static TListFigures Of(const std::vector<std::string>& lines, const std::vector<std::string>& header);
};
