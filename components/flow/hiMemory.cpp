#include "hiMemory.h"

void THIMemory::SetDefault(const TData& v) {
  CopyValue(default_, v);
  Value = default_;
}

void THIMemory::doValue(TData& d, uint16_t) {
  TData v;
  ReadValuePoint(d, dataData, nullptr, v);
  CopyValue(Value, v);
  SetTailValue(d, onData, Value);
}

void THIMemory::doClear(TData& d, uint16_t) {
  Value = default_;
  SetTailValue(d, onData, Value);
}

void THIMemory::varValue(TData& d, uint16_t) { CopyValue(d, Value); }
