// Turns an event into one that carries a value of its own: the data point's
// answer, else the property Data. The value that arrived is dropped.
#pragma once

#include "Share.h"

class THIDoData {
 public:
  // ---- properties
  TData Data;  // sent when the data point gives none (may be NULL)

  // ---- event points
  TPointLink onData;

  // ---- data points
  TPointLink dataData;

  // ---- methods
  void doData(TData& d, uint16_t index);
};
