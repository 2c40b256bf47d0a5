// Fans one event out to OutCount events, in order, each with its own copy of
// the value as it arrived.
#pragma once

#include <vector>

#include "Share.h"

class THIHub {
 public:
  THIHub() { SetOutCount(1); }

  // ---- properties
  // Number of outputs, 1 ... 255 (values outside are clamped); resizes onEvent.
  void SetOutCount(int n);
  int OutCount() const { return static_cast<int>(onEvent.size()); }

  // ---- event points
  std::vector<TPointLink> onEvent;  // onEvent[0] is onEvent1

  // ---- methods
  void doEvent(TData& d, uint16_t index);
};
