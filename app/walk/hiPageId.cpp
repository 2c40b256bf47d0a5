#include "hiPageId.h"

#include <utility>

std::string THIPageId::Find() {
  TData none;
  std::string url = ReadTextPoint(none, dataURL);
  if (url.empty()) return ReadTextPoint(none, dataId);
  if (url != url_ || Base != base_) {
    id_ = url;
    ReplaceAll(id_, Base, "");
    url_ = std::move(url);
    base_ = Base;
  }
  return id_;
}

void THIPageId::doPage(TData& d, uint16_t) {
  // A page delivered while another's rows are built (a modal box runs the
  // loop) has its own id; the other's is back once it is done.
  const bool wasHolding = std::exchange(holding_, false);
  std::string before = std::exchange(held_, Find());
  holding_ = true;
  FireEvent(onPage, d);
  held_ = std::move(before);
  holding_ = wasHolding;
}

void THIPageId::varId(TData& d, uint16_t) { MakeString(d, holding_ ? held_ : Find()); }
