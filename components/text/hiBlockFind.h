// Finds, left to right, every block of a text that begins with StartMarker
// and ends with the next EndMarker after it; reports each block at once, can
// cut the blocks out of the text, and passes the text on.
#pragma once

#include "Share.h"

class THIBlockFind {
 public:
  // ---- properties
  std::string StartMarker;
  std::string EndMarker;
  bool IncludeMarkers = false;  // blocks (and what is cut) include both markers
  bool Cut = false;             // remove each block from the working text
  std::string Replacement;      // put in place of each removed block
  bool AskCut = false;          // ask CutCheck before each cut; 0 keeps the block

  // ---- event points
  TPointLink onFound;     // each block, String, in text order
  TPointLink onNotFound;  // NULL: the search ended without a complete block
  TPointLink onResult;    // the working text after the search (tail)

  // ---- data points
  TPointLink dataText;
  TPointLink dataCutCheck;

  // ---- methods
  void doSearch(TData& d, uint16_t index);
};
