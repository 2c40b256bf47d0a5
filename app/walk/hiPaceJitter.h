// THIPaceJitter: --random-wait in the window. It stands between the walk's
// release of a tick and the step timer: with Enabled set, each release first
// gives the timer a new period, the interval times a random factor from 0.5
// to 1.5, so that the pause after this page is that long; then it releases
// the tick. Without it a release only passes on.
#pragma once

#include <cstdint>

#include "Share.h"

class THIPaceJitter {
 public:
  // ---- properties
  bool Enabled = false;

  // ---- event points
  TPointLink onInterval;  // Integer: the period of the pause to come
  TPointLink onRelease;   // NULL: the held tick goes on

  // ---- data points
  TPointLink dataInterval;  // Integer: the interval the user set

  // ---- methods
  void doRelease(TData& d, uint16_t index);
};
