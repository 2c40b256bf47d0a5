// Answers the NPC id of the page being delivered: the address that page was
// fetched from, with every occurrence of the base address removed. The rows of
// a page are built with it, so a slow page keeps its own id even when a later
// address is already in the address field. A page that was not fetched
// (no address is known) takes the id from dataId.
#pragma once

#include "Share.h"

class THIPageId {
 public:
  // ---- properties
  std::string Base;  // the NPC page base address

  // ---- data points
  TPointLink dataURL;  // the address the current page was fetched from
  TPointLink dataId;   // the id to use for a page that came from no address

  // ---- methods
  void varId(TData& d, uint16_t index);
};
