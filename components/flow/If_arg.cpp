/*
 * Compares two values by the kind of the first, turning the second into that kind where needed.
 * Numbers go straight to Ordered. Texts go through CompareText, which tests equality on the exact
 * bytes but orders by the case-folded result of CompareTextFold.
 */
#include "If_arg.h"

namespace {

template <class T>
bool Ordered(const T& a, const T& b, uint8_t mode) {
  switch (mode) {
    case cmp_equal: return a == b;
    case cmp_less: return a < b;
    case cmp_greater: return a > b;
    case cmp_less_equal: return a <= b;
    case cmp_greater_equal: return a >= b;
    case cmp_not_equal: return a != b;
    default: return false;
  }
}

std::string_view UpToZero(std::string_view s) {
  const size_t zero = s.find('\0');
  return zero == std::string_view::npos ? s : s.substr(0, zero);
}

unsigned char Fold(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

bool CompareText(const std::string& a, const std::string& b, uint8_t mode) {
  // "abc" and "ABC" are therefore not equal, yet both cmp_less_equal and cmp_greater_equal hold,
  // since their folded difference is 0.
  if (mode == cmp_equal) return a == b;
  if (mode == cmp_not_equal) return a != b;
  return Ordered(CompareTextFold(a, b), 0, mode);
}

}  // namespace

int CompareTextFold(std::string_view a, std::string_view b) {
  a = UpToZero(a);
  b = UpToZero(b);
  // Over b's length plus its terminating zero.
  for (size_t i = 0; i <= b.size(); ++i) {
    // Past its end a text counts as zero, so the shorter one sorts first: "ab" against "abc" gives
    // 0 - 67 at i = 2, and the swapped call gives 67.
    const unsigned char ca = i < a.size() ? Fold(static_cast<unsigned char>(a[i])) : 0;
    const unsigned char cb = i < b.size() ? Fold(static_cast<unsigned char>(b[i])) : 0;
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
  }
  return 0;
}

bool CompareData(const TData& first, const TData& second, uint8_t mode) {
  switch (first.Tag) {
    case data_null:
      if (mode == cmp_equal) return second.Tag == data_null;
      if (mode == cmp_not_equal) return second.Tag != data_null;
      return false;
    case data_int: return Ordered(static_cast<int32_t>(first.IntValue), ValueToInteger(second), mode);
    case data_str:
      if (second.Tag == data_str) return CompareText(StringText(first), StringText(second), mode);
      return CompareText(StringText(first), ValueToString(second), mode);
    case data_real: return Ordered(first.RealValue, ValueToReal(second), mode);
    default: return false;
  }
}
