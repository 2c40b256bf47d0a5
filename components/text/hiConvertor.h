// Turns a Stream value into a String value holding the stream's whole
// content, byte for byte.
#pragma once

#include "Share.h"

class THIConvertor {
 public:
  TPointLink onResult;
  TPointLink dataData;  // the stream to convert

  void doConvert(TData& d, uint16_t index);
};
