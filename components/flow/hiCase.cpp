#include "hiCase.h"

#include "If_arg.h"

void THICase::doCase(TData& d, uint16_t) {
  // The test looks at the first incoming value only; the comparison never
  // looks at Next, so d itself stands for that value.
  if (CompareData(d, Value, cmp_equal)) {
    TData first;
    TakeValue(d, first);
    FireCopy(onMatch, MatchData);
    return;
  }
  // No match: the whole value as it arrived, chain included, goes on. Moving
  // it out and leaving d as the read would leave it saves a copy of the text.
  TData c = std::move(d);
  if (c.Next != nullptr && c.Tag != data_null) {  // a NULL ends the chain
    d = *c.Next;
  } else {
    d.Tag = data_null;
    d.Next = nullptr;
    d.TailLink = c.TailLink;
    d.IntValue = c.IntValue;
    d.RealValue = c.RealValue;
  }
  FireEvent(onNext, c);
}
