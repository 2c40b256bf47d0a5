// Points for the tests of components: a probe that logs every event it
// receives, and a source whose data point answers a fixed value.
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "Share.h"

struct TProbe;

// One line per event, in the order the events came: "<name>:<tag name>:<value
// as text>". Point(name) gives an event point of a probe that the log keeps.
struct TEventLog {
  TEventLog() = default;
  TEventLog(const TEventLog&) = delete;  // its probes log to this one
  TEventLog& operator=(const TEventLog&) = delete;
  std::vector<std::string> lines;
  TPointLink Point(std::string name);

 private:
  std::list<TProbe> probes_;
};

struct TProbe {
  explicit TProbe(TEventLog* l = nullptr, std::string n = {}) : log(l), name(std::move(n)) {}
  TEventLog* log;
  std::string name;
  bool consume = false;  // take the value as a reader would
  bool sawChain = false;
  TData last;

  void doEvent(TData& d, uint16_t) {
    last = d;
    OwnString(last);  // the text in StrValue, where the tests look for it
    sawChain = d.Next != nullptr;
    if (log != nullptr) log->lines.push_back(name + ":" + TagNames[d.Tag] + ":" + ValueToString(d));
    if (consume) ConsumeData(d);
  }
  TPointLink link() { return Link<&TProbe::doEvent>(this); }
};

inline TPointLink TEventLog::Point(std::string name) { return probes_.emplace_back(this, std::move(name)).link(); }

// Answers every question with answer and counts the questions.
struct TSource {
  explicit TSource(TData a = {}) : answer(std::move(a)) {}
  TData answer;
  int asked = 0;
  void varAnswer(TData& d, uint16_t) {
    ++asked;
    d = answer;
  }
  TPointLink link() { return Link<&TSource::varAnswer>(this); }
};

// Links values[0] -> values[1] -> ... through Next and returns the head.
inline TData& Chain(std::vector<TData>& values) {
  for (size_t i = 0; i + 1 < values.size(); ++i) values[i].Next = &values[i + 1];
  return values.front();
}
