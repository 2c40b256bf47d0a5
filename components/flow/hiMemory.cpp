#include "hiMemory.h"

#include <utility>

void THIMemory::SetDefault(const TData& v) {
  CopyValue(default_, v);
  Value = default_;
}

void THIMemory::doValue(TData& d, uint16_t) {
  // Read into the spare record, then swap: the two records keep their text
  // buffers, so storing a text of a similar size allocates nothing.
  ReadValuePoint(d, dataData, nullptr, spare_);
  spare_.TailLink = nullptr;
  spare_.Next = nullptr;
  std::swap(Value, spare_);
  SetTailValue(d, onData, Value);
}

void THIMemory::doClear(TData& d, uint16_t) {
  Value = default_;
  SetTailValue(d, onData, Value);
}

void THIMemory::varValue(TData& d, uint16_t) { CopyValue(d, Value); }
