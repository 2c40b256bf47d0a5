/*
 * Two flags, carried through doPage, doFacts and doPageEnd in that order, decide when the view
 * must be emptied.
 */
#include "FactsFollow.h"

void TFactsFollow::doPage(TData&, uint16_t) { pageHasFacts_ = false; }

void TFactsFollow::doFacts(TData& d, uint16_t) {
  pageHasFacts_ = true;
  viewHasFacts_ = true;
  SetTail(d, onFacts);
}

void TFactsFollow::doPageEnd(TData&, uint16_t) {
  if (pageHasFacts_ || !viewHasFacts_) return;
  viewHasFacts_ = false;
  FireString(onFacts, std::string());
}
