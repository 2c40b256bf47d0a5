// Waiting for the Qt event loop in tests: the loop runs (it is woken by the
// events themselves, never polled by sleeping) until a condition holds or a
// deadline passes.
#pragma once

#include <algorithm>
#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// Waits for the next events, or until the deadline at the latest. The wake-up
// timer is armed again whenever it has gone off early (a timer may do so by a
// little), so a wait never outlasts the deadline for want of a timer.
inline void WaitForEventsUntil(const QDeadlineTimer& deadline, QTimer& wake) {
  if (!wake.isActive()) {
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs the calling thread's event loop until cond() holds; false when the
// deadline came first. cond is looked at after every batch of events, so it
// should depend on what those events change.
inline bool RunUntil(const std::function<bool()>& cond, int timeoutMs = 20000) {
  const QDeadlineTimer deadline(timeoutMs);
  QTimer wake;
  while (!cond()) {
    if (deadline.hasExpired()) return false;
    WaitForEventsUntil(deadline, wake);
  }
  return true;
}

// Runs the event loop for a while, to let anything that would still come arrive.
inline void RunFor(int ms) {
  const QDeadlineTimer deadline(ms);
  QTimer wake;
  while (!deadline.hasExpired()) WaitForEventsUntil(deadline, wake);
}
