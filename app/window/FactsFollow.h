// TFactsFollow: the web view shows the facts of the page whose title the
// window shows, or nothing. A page without a facts block (a page of another
// kind, an error page) empties the view instead of leaving the facts of the
// page before beside the new title.
#pragma once

#include "Share.h"

class TFactsFollow {
 public:
  // ---- event points
  TPointLink onFacts;  // String: the text for the view; empty: nothing to show

  // ---- methods
  void doPage(TData& d, uint16_t index);     // a page comes, before its facts are looked for
  void doFacts(TData& d, uint16_t index);    // String: the page's facts
  void doPageEnd(TData& d, uint16_t index);  // its facts have been looked for

 private:
  bool pageHasFacts_ = false;
  bool viewHasFacts_ = false;
};
