// Asks before the drop file replaces the SQL list. When the file is there to
// be read and the list holds anything besides the SQL header it started with,
// a Yes/No box asks; Yes, or nothing to lose, passes the call on, No ends it
// and the list stays as it is.
#pragma once

#include <string>

#include "Share.h"

class THILoadDropAsk {
 public:
  // ---- properties
  std::string Header;  // the text the list starts with

  // ---- event points
  TPointLink onGo;  // the incoming value, passed on (tail)

  // ---- data points
  TPointLink dataFileName;  // the drop file
  TPointLink dataText;      // the list's whole text

  // ---- methods
  void doAsk(TData& d, uint16_t index);

  // The question for a drop file name.
  static std::string Question(const std::string& name);
};
