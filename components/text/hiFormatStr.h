// Fills the placeholders %1 ... %N of Mask with the texts of the argument
// points; "%%" stands for one "%".
#pragma once

#include <vector>

#include "Share.h"

class THIFormatStr {
 public:
  // ---- properties
  std::string Mask;
  // Number of arguments; sizes dataArg (negative counts as 0).
  void SetCount(int n);
  int Count() const { return static_cast<int>(dataArg.size()); }

  // ---- event points
  TPointLink onFormatted;

  // ---- data points
  std::vector<TPointLink> dataArg;  // dataArg[0] is Arg1; sized by SetCount

  // ---- methods
  void doString(TData& d, uint16_t index);

  // The last formatted text.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};
