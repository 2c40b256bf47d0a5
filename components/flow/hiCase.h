// One-way switch: a value equal to Value goes to onMatch (as MatchData), any
// other value passes on unchanged to onNext.
#pragma once

#include "Share.h"

class THICase {
 public:
  // ---- properties
  TData Value;      // compared with
  TData MatchData;  // sent on a match

  // ---- event points
  TPointLink onMatch;
  TPointLink onNext;

  // ---- methods
  void doCase(TData& d, uint16_t index);
};
