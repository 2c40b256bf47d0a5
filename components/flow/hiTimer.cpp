#include "hiTimer.h"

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
  QMetaObject::invokeMethod(timer_.get(), [this, run] { Handle(run); }, Qt::QueuedConnection);
}

void THITimer::Handle(uint64_t run) {
  if (run != run_) return;  // the timer stopped after this tick arrived
  for (;;) {
    if (countdown_ >= 0) --countdown_;
    const bool last = countdown_ == 0;  // decided before the event fires
    FireNull(onTimer);
    if (last) {
      busy_ = 0;  // waiting ticks are discarded
      StopTimer();
      FireNull(onStop);
    }
    if (busy_ > 0) --busy_;
    if (busy_ == 0) return;
  }
}
