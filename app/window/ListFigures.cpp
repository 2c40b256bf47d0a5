/*
 * Skips the header at the top, then puts each remaining line into exactly one of three counts.
 */
#include "ListFigures.h"

#include "hiWalk.h"

TListFigures TListFigures::Of(const TLineSource& lines, const std::vector<std::string>& header) {
  TListFigures f;
  size_t i = 0;
  // The header's lines where they stand at the top.
  while (i < lines.Count && i < header.size() && lines.Line(i) == header[i]) ++i;
  for (; i < lines.Count; ++i) {
    const std::string_view line = lines.Line(i);
    if (!RowNpcId(line).empty())
      ++f.Rows;
    else if (THIWalk::IsFailureLine(line))
      ++f.Failed;
    else
      ++f.Other;
  }
  return f;
}

TListFigures TListFigures::Of(const std::vector<std::string>& lines, const std::vector<std::string>& header) {
  // The source only borrows the strings, which is enough because the counting ends before this
  // call returns.
  return Of(TLineSource{lines.size(), [&lines](size_t i) { return std::string_view(lines[i]); }}, header);
}
