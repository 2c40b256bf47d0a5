// Turns an event into one that carries a value of its own: the data point's
// answer, else the property Data. The value that arrived is dropped.
#pragma once

#include "Share.h"

class THIDoData {
 public:
  TData Data;  // sent when the data point gives none (may be NULL)

  TPointLink onData;
  TPointLink dataData;

  void doData(TData& d, uint16_t index);
};
