// Answers the NPC id of the page being delivered: the address that page was
// fetched from, with every occurrence of the base address removed. The rows of
// a page are built with it, so a slow page keeps its own id even when a later
// address is already in the address field. A page that was not fetched
// (no address is known) takes the id from dataId.
//
// A page passes through doPage on its way to the rows: while they are built,
// the id is the one found when the page came in, so that the thousands of
// rows of a big page do not each ask for the address again.
#pragma once

#include "Share.h"

class THIPageId {
 public:
  // ---- properties
  std::string Base;  // the NPC page base address

  // ---- event points
  TPointLink onPage;  // the page, passed on at once; its rows are built meanwhile

  // ---- data points
  TPointLink dataURL;  // the address the current page was fetched from
  TPointLink dataId;   // the id to use for a page that came from no address

  // ---- methods
  void doPage(TData& d, uint16_t index);
  void varId(TData& d, uint16_t index);

 private:
  std::string Find();

  bool holding_ = false;  // inside doPage: held_ is the page's id
  std::string held_;
  // The id last found for an address, and what it was made from.
  std::string url_, base_, id_;
};
