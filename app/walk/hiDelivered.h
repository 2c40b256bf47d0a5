// Keeps the NPC ids of the pages delivered whole, in page order, for a
// script that replaces the rows of those NPCs. A page that ends (doPageEnd,
// the getter's end, passed on through onEnd) counts when it did not fail; a
// drop file that replaces the list (doLoad, passed on through onLoad) makes
// the ids of its VALUES rows the delivered ones.
#pragma once

#include <string>
#include <vector>

#include "Share.h"

class THIDelivered {
 public:
  // ---- event points
  TPointLink onEnd;   // the incoming value of doPageEnd, passed on (tail)
  TPointLink onLoad;  // the incoming value of doLoad, passed on before the list is read again

  // ---- data points
  TPointLink dataId;        // the NPC id of the page that ended
  TPointLink dataStatus;    // Integer: its HTTP status
  TPointLink dataFailure;   // Integer: the getter's failure code
  TPointLink dataNpcPage;   // Integer: 0 when its body is no NPC page (unlinked: every body is one)
  TPointLink dataFileName;  // the drop file doLoad loads
  TPointLink dataText;      // the list's whole text, lines joined by CR LF

  // ---- methods
  void doPageEnd(TData& d, uint16_t index);
  void doLoad(TData& d, uint16_t index);

  const std::vector<std::string>& Ids() const { return ids_; }
  // A page delivered whole in an earlier run (a journal's page), in page order.
  void Add(std::string id) { ids_.push_back(std::move(id)); }
  // The ids of the VALUES rows of a text of CR LF ended lines, in order.
  static std::vector<std::string> RowIds(const std::string& text);

 private:
  std::vector<std::string> ids_;
};
