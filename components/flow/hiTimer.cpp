#include "hiTimer.h"

#include <algorithm>

#include <QTimer>

THITimer::THITimer() : timer_(std::make_unique<QTimer>()) {
  timer_->setTimerType(Qt::CoarseTimer);
  timer_->setInterval(1000);
  // A Qt timer never fires again while its own handler runs, but a tick must
  // be able to arrive inside onTimer's chain (a modal box pumps events). So
  // the arrival is counted at once and the handler runs as a posted call.
  QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { Arrived(run_); });
}

THITimer::~THITimer() { StopTimer(); }

int THITimer::ClampInterval(int32_t interval) {
  constexpr int32_t kMin = 10;
  constexpr int32_t kMax = 0x7FFFFFFF;
  if (interval < 0) return kMax;  // as an unsigned number it is above the maximum
  return interval < kMin ? kMin : interval;
}

void THITimer::Init() {
  SetPeriod(Interval);
  countdown_ = AutoStop;
  if (Enable != 0) StartTimer();
}

void THITimer::SetPeriod(int32_t interval) {
  Interval = interval;
  const int period = ClampInterval(interval);
  if (period == timer_->interval()) return;  // the same period changes nothing
  timer_->setInterval(period);               // a running timer restarts with it
}

void THITimer::StartTimer() {
  if (!timer_->isActive()) timer_->start();
}

void THITimer::StopTimer() {
  if (timer_ == nullptr) return;
  timer_->stop();
  ++run_;
}

void THITimer::doTimer(TData&, uint16_t) {
  countdown_ = AutoStop;
  StartTimer();
}

void THITimer::doInterval(TData& d, uint16_t) { SetPeriod(ValueToInteger(d)); }

void THITimer::doAutoStop(TData& d, uint16_t) {
  const int32_t n = ValueToInteger(d);
  AutoStop = n;
  countdown_ = n;
}

void THITimer::Arrived(uint64_t run) {
  ++busy_;
  if (busy_ > 1) {
    // An earlier tick is still being handled: this one waits or is dropped.
    if (QueueTicks == 0) --busy_;
    return;
  }
  QMetaObject::invokeMethod(
      timer_.get(), [this, run] { Handle(run); }, Qt::QueuedConnection);
}

void THITimer::doStop(TData&, uint16_t) {
  StopTimer();
  // Only the tick being handled (or held, or about to be handled and found
  // stale) keeps its count; ticks waiting behind it are discarded.
  busy_ = std::min(busy_, 1);
}

void THITimer::doHold(TData&, uint16_t) {
  if (inTick_) holdAsked_ = true;
}

void THITimer::doRelease(TData&, uint16_t) {
  if (inTick_) {
    holdAsked_ = false;  // released within its own onTimer: nothing is held
    return;
  }
  if (!held_) return;
  held_ = false;
  if (EndTick(heldLast_, heldRun_)) RunTicks();
}

void THITimer::Handle(uint64_t run) {
  if (run != run_) {  // the timer stopped after this tick arrived
    if (busy_ > 0) --busy_;
    return;
  }
  RunTicks();
}

void THITimer::RunTicks() {
  for (;;) {
    if (countdown_ >= 0) --countdown_;
    const bool last = countdown_ == 0;  // decided before the event fires
    const uint64_t run = run_;
    inTick_ = true;
    holdAsked_ = false;
    FireNull(onTimer);
    inTick_ = false;
    if (holdAsked_) {
      held_ = true;  // the busy count stays raised until doRelease
      heldLast_ = last;
      heldRun_ = run;
      return;
    }
    if (!EndTick(last, run)) return;
  }
}

// The end of a tick's work; true when a waiting tick is to run next.
bool THITimer::EndTick(bool last, uint64_t run) {
  if (run != run_) {
    // Stopped during the tick: ticks that wait now came after a new start.
    if (busy_ > 0) --busy_;
    return busy_ != 0;
  }
  if (last) {
    busy_ = 0;  // waiting ticks are discarded
    StopTimer();
    FireNull(onStop);
  }
  if (busy_ > 0) --busy_;
  return busy_ != 0;
}
