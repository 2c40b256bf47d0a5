// Reads one element of an Array value by index.
#pragma once

#include "Share.h"

class THIArrayRW {
 public:
  TData Index;  // default of the point Index

  TPointLink onRead;  // the element read, as a single value (tail)
  TPointLink dataArray;
  TPointLink dataIndex;

  void doRead(TData& d, uint16_t index);

 private:
  TData item_;  // the element of the last successful read
};
