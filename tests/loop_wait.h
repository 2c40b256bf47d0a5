// Waiting for the Qt event loop in tests: the loop runs (it is woken by the
// events themselves, never polled by sleeping) until a condition holds or a
// deadline passes.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the calling thread's event loop until cond() holds; false when the
// deadline came first. cond is looked at after every batch of events, so it
// should depend on what those events change.
inline bool RunUntil(const std::function<bool()>& cond, int timeoutMs = 20000) {
  const QDeadlineTimer deadline(timeoutMs);
  QTimer wake;  // ends the last wait at the deadline
  wake.setSingleShot(true);
  wake.start(timeoutMs);
  while (!cond()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Runs the event loop for a while, to let anything that would still come arrive.
inline void RunFor(int ms) {
  const QDeadlineTimer deadline(ms);
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(ms);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}
