// TAddressNote: a text put into the address field that gives no page (no
// http or https address, or the base address without an NPC id) is said so in
// the progress line, instead of nothing happening while the views still show
// the NPC before. The walk names its own entries; while it runs this is quiet.
#pragma once

#include <string>

#include "Share.h"

class THIWalk;

class TAddressNote {
 public:
  TAddressNote(const THIWalk& walk, std::string base);

  // ---- event points
  TPointLink onNote;  // String: the text for the progress line

  // ---- methods
  void doAddress(TData& d, uint16_t index);  // String: the address field's new text

  // The note for an address; empty when it gives a page (or is empty).
  std::string NoteFor(const std::string& address) const;

 private:
  const THIWalk& walk_;
  std::string base_;
};
