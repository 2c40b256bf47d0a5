// Reads one element of an Array value by index.
#pragma once

#include "Share.h"

class THIArrayRW {
 public:
  // ---- properties
  TData Index;  // default of the point Index

  // ---- event points
  TPointLink onRead;  // the element read, as a single value (tail)

  // ---- data points
  TPointLink dataArray;
  TPointLink dataIndex;

  // ---- methods
  void doRead(TData& d, uint16_t index);

 private:
  TData item_;  // the element of the last successful read
};
