// Keeps one value for others to read and reports every change.
#pragma once

#include "Share.h"

class THIMemory {
 public:
  // ---- properties
  TData Value;  // the stored value (a single value, never a chain)
  // The value doClear restores; also becomes Value.
  void SetDefault(const TData& v);
  const TData& Default() const { return default_; }

  // ---- event points
  TPointLink onData;  // Value after every doValue and doClear (tail)

  // ---- data points
  TPointLink dataData;  // the value to store

  // ---- methods
  void doValue(TData& d, uint16_t index);
  void doClear(TData& d, uint16_t index);
  void varValue(TData& d, uint16_t index);

 private:
  TData default_;
  TData spare_;  // the previous value's record, reused by the next doValue
};
