// Helpers for the text and flow tests: a probe that records every event it
// receives, and a source whose variable point answers a fixed value.
#pragma once

#include <string>
#include <vector>

#include "Share.h"

// One line per event: "<name>:<tag name>:<value as text>".
struct TEventLog {
  std::vector<std::string> lines;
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
    sawChain = d.Next != nullptr;
    if (log != nullptr) log->lines.push_back(name + ":" + TagNames[d.Tag] + ":" + ValueToString(d));
    if (consume) ConsumeData(d);
  }
  TPointLink link() { return Link<&TProbe::doEvent>(this); }
};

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
