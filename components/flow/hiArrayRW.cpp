/*
 * Reads one array element and leaves onRead alone when the array or element is missing.
 */
#include "hiArrayRW.h"

void THIArrayRW::doRead(TData& d, uint16_t) {
  TArrayRec* rec = ReadArrayPoint(dataArray);
  if (rec == nullptr || !rec->Get) return;
  TData i;
  ReadValuePoint(d, dataIndex, &Index, i);
  if (!rec->Get(i, item_)) return;
  CopyValue(d, item_);
  SetTail(d, onRead);
}
