// A sink for the tests, benchmarks and fuzz targets of the flow: what reached
// a point, as text.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Share.h"

// Records every value fired at it, as text, and its tag.
struct TTextRecorder {
  std::vector<std::string> texts;
  std::vector<uint8_t> tags;
  void doRecord(TData& d, uint16_t) {
    texts.push_back(ValueToString(d));
    tags.push_back(d.Tag);
  }
  TPointLink Point() { return Link<&TTextRecorder::doRecord>(this); }
  bool Has(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
};
