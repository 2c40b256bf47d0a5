// The number conversions of the core. Input: any bytes; they are read as a
// text, and their first bytes as an int32 and as a double.
//
// Checked: reading any text as a number is defined (no undefined behaviour,
// which UBSan reports); IntToText then TextToInt gives the integer back;
// RealToText writes a plain decimal, "Inf" or "-Inf", and reading it back
// gives the real to within 15 significant digits wherever the real is not
// tiny (or so large that the rounded text is past the largest double); RoundToInt32 is defined for every double.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "Share.h"
#include "fuzz_check.h"

namespace {

// "0", "Inf", "-Inf", or an optional '-', digits without a leading zero (or
// one zero), optionally a point and digits that do not end in zero.
bool IsRealText(std::string_view t) {
  if (t == "0" || t == "Inf" || t == "-Inf") return true;
  if (!t.empty() && t[0] == '-') t.remove_prefix(1);
  const size_t point = t.find('.');
  const std::string_view whole = t.substr(0, point);
  if (!fuzz_check::IsDigits(whole) || (whole.size() > 1 && whole[0] == '0')) return false;
  if (point == std::string_view::npos) return whole != "0";
  const std::string_view fraction = t.substr(point + 1);
  return fuzz_check::IsDigits(fraction) && fraction.back() != '0';
}

void CheckText(std::string_view text) {
  const int32_t n = TextToInt(text);
  const double x = TextToReal(text);
  (void)n;
  const std::string back = RealToText(x);
  FUZZ_CHECK(IsRealText(back), back);
  (void)RoundToInt32(x);
}

void CheckInteger(int32_t n) {
  const std::string t = IntToText(n);
  FUZZ_CHECK(TextToInt(t) == n, t);
}

void CheckReal(double x) {
  const std::string t = RealToText(x);
  FUZZ_CHECK(IsRealText(t), t);
  (void)RoundToInt32(x);
  (void)TextToInt(t);
  if (std::isnan(x)) {
    FUZZ_CHECK(t == "0", t);
    return;
  }
  if (std::isinf(x)) {
    FUZZ_CHECK(t == (x < 0 ? "-Inf" : "Inf"), t);
    return;
  }
  // Below about 1e-280 the digit-by-digit reading loses precision; the text
  // itself is still well formed.
  if (std::fabs(x) < 1e-280) return;
  const double y = TextToReal(t);
  // Fifteen digits round the largest reals up past the largest double, whose
  // text then reads back as infinite.
  if (std::isinf(y) && std::fabs(x) > 1.79769313486231e308) return;
  FUZZ_CHECK(std::fabs(y - x) <= 2e-14 * std::fabs(x), t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckText(text);
  if (size >= sizeof(int32_t)) {
    int32_t n;
    std::memcpy(&n, data, sizeof n);
    CheckInteger(n);
  }
  if (size >= sizeof(double)) {
    double x;
    std::memcpy(&x, data, sizeof x);
    CheckReal(x);
  }
  return 0;
}
