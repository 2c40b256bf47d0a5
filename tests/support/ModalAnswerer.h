// Answering the modal dialogs a test brings up: message boxes, file dialogs.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <QApplication>
#include <QTimer>

// While it lives, looks every intervalMs for an active modal dialog of type T
// and runs answer on it: on every one that comes up, or with Once only on the
// first.
template <class T>
class TModalAnswerer {
 public:
  enum TTimes { Every, Once };
  explicit TModalAnswerer(std::function<void(T*)> answer, TTimes times = Every, int intervalMs = 20)
      : answer_(std::move(answer)), times_(times) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(intervalMs);
  }
  TModalAnswerer(const TModalAnswerer&) = delete;
  TModalAnswerer& operator=(const TModalAnswerer&) = delete;

 private:
  void Poll() {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    if (times_ == Once) timer_.stop();
    answer_(dialog);
  }
  std::function<void(T*)> answer_;
  TTimes times_;
  QTimer timer_;
};
