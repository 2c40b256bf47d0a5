#include "hiDoData.h"

void THIDoData::doData(TData& d, uint16_t) {
  MakeNull(d);  // the value that arrived is dropped, with its chain
  // Read straight into d: d is NULL now, so without an answer or a property
  // it stays NULL, and its text buffer is reused for the answer.
  ReadValuePoint(d, dataData, &Data, d);
  d.Next = nullptr;
  SetTail(d, onData);
}
