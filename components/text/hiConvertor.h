// Turns a Stream value into a String value holding the stream's whole
// content, byte for byte (shared with a memory stream, not copied).
#pragma once

#include "Share.h"

class THIConvertor {
 public:
  // ---- event points
  TPointLink onResult;

  // ---- data points
  TPointLink dataData;  // the stream to convert

  // ---- methods
  void doConvert(TData& d, uint16_t index);
};
