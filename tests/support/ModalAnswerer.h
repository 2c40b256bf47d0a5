// Answering the modal dialogs a test brings up: message boxes, file dialogs.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

// One-shot answers whose lifetime is their owner's (a test or its fixture):
// each WhenOpen runs its answer on the next modal dialog of type T, however
// long that takes. An answerer that has answered stops; every one, answered
// or still waiting, goes with the owner, so none outlives the test.
class TOneShotAnswers {
 public:
  template <class T>
  void WhenOpen(std::function<void(T*)> answer, int intervalMs = 5) {
    answerers_.push_back(std::make_shared<TModalAnswerer<T>>(std::move(answer), TModalAnswerer<T>::Once, intervalMs));
  }

 private:
  std::vector<std::shared_ptr<void>> answerers_;
};
