#include "hiHub.h"

void THIHub::SetOutCount(int n) {
  if (n < 1) n = 1;
  if (n > 255) n = 255;
  onEvent.resize(static_cast<size_t>(n));
}

void THIHub::doEvent(TData& d, uint16_t) {
  // Each output gets its own copy, so what one chain consumes never reaches
  // the next output.
  for (size_t i = 0; i < onEvent.size(); ++i) FireCopy(onEvent[i], d);
}
