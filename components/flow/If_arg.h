// Comparison of two values, and the ASCII case-fold text comparison.
#pragma once

#include <string_view>

#include "Share.h"

// Modes of CompareData.
enum : uint8_t {
  cmp_equal = 0,
  cmp_less = 1,
  cmp_greater = 2,
  cmp_less_equal = 3,
  cmp_greater_equal = 4,
  cmp_not_equal = 5,
};

// The kind of first decides the comparison; second is converted to that kind.
// A NULL first equals only a NULL second and differs from everything else
// (modes 0 and 5); the ordering modes answer false for it. Other kinds of
// first, and unknown modes, answer false.
bool CompareData(const TData& first, const TData& second, uint8_t mode);

// Compares a and b, each up to its first zero byte, with 'a'..'z' folded to
// 'A'..'Z' and every other byte as it is. Negative: a sorts first.
int CompareTextFold(std::string_view a, std::string_view b);
