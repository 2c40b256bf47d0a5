#include "hiBlockFind.h"

// Positions are 1-based, as SearchFrom gives them.
void THIBlockFind::doSearch(TData& d, uint16_t) {
  // d is overwritten by the result at the end, so its text can be taken.
  std::string t = TakeTextPoint(d, dataText);
  const size_t ls = StartMarker.size();
  const size_t le = EndMarker.size();
  size_t a = SearchFrom(StartMarker, t, 1);
  size_t b = 0;
  while (a > 0) {
    // The end marker is looked for only after the start marker.
    b = SearchFrom(EndMarker, t, a + ls);
    if (b == 0) break;
    if (IncludeMarkers) {
      FireString(onFound, t.substr(a - 1, le + b - a));
    } else {
      FireString(onFound, t.substr(a - 1 + ls, b - a - ls));
    }
    if (!Cut) {
      b += le;
    } else if (!AskCut || AskInteger(dataCutCheck) != 0) {
      if (IncludeMarkers) {
        t.erase(a - 1, le + b - a);
      } else {
        a += ls;
        t.erase(a - 1, b - a);
      }
      if (!Replacement.empty()) t.insert(a - 1, Replacement);
      b = a + Replacement.size();
    }
    // A kept block leaves b at its end marker.
    a = SearchFrom(StartMarker, t, b);
  }
  if (b == 0) FireNull(onNotFound);
  SetTailString(d, onResult, std::move(t));
}
