// Replaces every occurrence of one text by another in the text that arrives
// and passes the result on.
#pragma once

#include "Share.h"

class THIReplace {
 public:
  // ---- properties
  std::string SubStr;   // text to look for (default of the point SubStr)
  std::string DestStr;  // replacement (default of the point DestStr)

  // ---- event points
  TPointLink onResult;

  // ---- data points
  TPointLink dataText;
  TPointLink dataSubStr;
  TPointLink dataDestStr;
  TPointLink dataSkip;  // asked per occurrence; non-zero keeps it

  // ---- methods
  void doReplace(TData& d, uint16_t index);

 private:
  void Apply(std::string& text, std::string_view s, std::string_view r);
};
