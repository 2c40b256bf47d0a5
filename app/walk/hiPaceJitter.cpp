/*
 * Varies the pause between pages, reading the interval anew at each release.
 */
#include "hiPaceJitter.h"

#include "NetSetup.h"

void THIPaceJitter::doRelease(TData&, uint16_t) {
  if (Enabled) {
    TData none;
    FireInteger(onInterval, PauseMs(ReadIntPoint(none, dataInterval), true));
  }
  FireNull(onRelease);
}
