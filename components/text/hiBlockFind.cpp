#include "hiBlockFind.h"

// Positions are 1-based, as SearchFrom gives them. The search runs over the
// text as it came; cut blocks go into a copy that is made at the first cut.
// After a cut the search goes on where the text that follows the cut block
// begins, so the text searched is the same as in the copy.
void THIBlockFind::doSearch(TData& d, uint16_t) {
  // d is overwritten by the result at the end, so its text can be taken;
  // a shared page is searched where it lies.
  TTextRead read = TakeTextShared(d, dataText);
  const std::string_view t = read.View();
  const size_t ls = StartMarker.size();
  const size_t le = EndMarker.size();
  std::string cut;  // the text with its blocks cut out, up to `copied`
  bool anyCut = false;
  size_t copied = 0;  // 0-based: t before this is in `cut` already
  size_t a = SearchFrom(StartMarker, t, 1);
  size_t b = 0;
  while (a > 0) {
    // The end marker is looked for only after the start marker.
    b = SearchFrom(EndMarker, t, a + ls);
    if (b == 0) break;
    if (IncludeMarkers) {
      FireString(onFound, std::string(t.substr(a - 1, le + b - a)));
    } else {
      FireString(onFound, std::string(t.substr(a - 1 + ls, b - a - ls)));
    }
    if (!Cut) {
      b += le;
    } else if (!AskCut || AskInteger(dataCutCheck) != 0) {
      // 0-based: the cut runs from `from` up to `to`.
      const size_t from = IncludeMarkers ? a - 1 : a - 1 + ls;
      const size_t to = IncludeMarkers ? b - 1 + le : b - 1;
      if (!anyCut) cut.reserve(t.size() - (to - from) + Replacement.size());
      anyCut = true;
      cut.append(t.substr(copied, from - copied));
      cut += Replacement;
      copied = to;
      b = to + 1;
    }
    // A kept block leaves b at its end marker.
    a = SearchFrom(StartMarker, t, b);
  }
  if (b == 0) FireNull(onNotFound);
  if (anyCut) {
    cut.append(t.substr(copied));
    SetTailString(d, onResult, std::move(cut));
  } else if (read.Shared) {
    SetTailSharedString(d, onResult, std::move(read.Shared));
  } else {
    SetTailString(d, onResult, std::move(read.Own));
  }
}
