// THITimer: ticks at a fixed interval on the GUI thread's event loop.
//
// doTimer loads the countdown from AutoStop and starts the timer (a running
// timer keeps its rhythm). With AutoStop N > 0 exactly N onTimer events
// follow, the N-th followed at once by onStop. The period is the Interval
// in milliseconds, taken as an unsigned number: below 10 gives 10, negative
// values give 2^31-1. The first tick comes one period after the start.
//
// A tick that arrives while onTimer of an earlier tick is still running (its
// chain shows a modal box, for instance) waits and runs afterwards with
// QueueTicks on, and is dropped with it off. A dropped tick does not count
// towards AutoStop.
//
// A tick's work can outlast onTimer: doHold, called from onTimer's chain,
// keeps the tick running until doRelease (the page it started has arrived,
// say). Meanwhile later ticks wait or are dropped as above, and the automatic
// stop after the last tick, with its onStop, comes at doRelease.
#pragma once

#include <cstdint>
#include <memory>

#include "Share.h"

class QTimer;

class THITimer {
 public:
  THITimer();
  virtual ~THITimer();
  THITimer(const THITimer&) = delete;
  THITimer& operator=(const THITimer&) = delete;

  // ---- properties (apply them with Init after setting)
  int32_t Interval = 1000;
  uint8_t Enable = 0;
  int32_t AutoStop = 0;
  uint8_t QueueTicks = 0;

  // ---- event points
  TPointLink onTimer;
  TPointLink onStop;

  // ---- methods
  void doTimer(TData& d, uint16_t index);
  void doInterval(TData& d, uint16_t index);
  void doAutoStop(TData& d, uint16_t index);
  // Stops the timer at once, without onStop; waiting ticks are discarded. A
  // held tick stays held: after a new doTimer, ticks are dropped until its
  // doRelease.
  void doStop(TData& d, uint16_t index);
  // From onTimer's chain: the running tick goes on after onTimer returns.
  // Anywhere else: nothing.
  void doHold(TData& d, uint16_t index);
  // The held tick's work is done: it ends as it would have when onTimer
  // returned (after the last tick: stop and onStop). No held tick: nothing.
  void doRelease(TData& d, uint16_t index);

  // Applies Interval and AutoStop, and starts the timer when Enable is set.
  void Init();

  // The platform timer, for observers (its timeout is one arriving tick).
  QTimer& PlatformTimer() const { return *timer_; }

  // The period a given Interval gives.
  static int ClampInterval(int32_t interval);

 private:
  void Arrived(uint64_t run);
  void Handle(uint64_t run);
  void RunTicks();
  bool EndTick(bool last, uint64_t run);
  void SetPeriod(int32_t interval);
  void StartTimer();
  void StopTimer();

  std::unique_ptr<QTimer> timer_;
  int32_t countdown_ = 0;
  int busy_ = 0;
  uint64_t run_ = 0;        // advanced on every stop: ticks of an earlier run are stale
  bool inTick_ = false;     // onTimer is running
  bool holdAsked_ = false;  // doHold came during this onTimer
  bool held_ = false;       // a tick's work goes on after its onTimer returned
  bool heldLast_ = false;   // ... and it is the last tick of its run
  uint64_t heldRun_ = 0;
};
