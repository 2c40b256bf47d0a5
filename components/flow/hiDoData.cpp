#include "hiDoData.h"

void THIDoData::doData(TData& d, uint16_t) {
  MakeNull(d);  // the value that arrived is dropped, with its chain
  TData v;
  ReadValuePoint(d, dataData, &Data, v);
  d = std::move(v);
  SetTail(d, onData);
}
