// Checks shared by the fuzz targets. A failed check prints what broke and
// aborts, which libFuzzer reports as a crash and keeps the input for.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define FUZZ_CHECK(cond, what)                                        \
  do {                                                                \
    if (!(cond)) ::fuzz_check::Fail(__FILE__, __LINE__, #cond, what); \
  } while (0)

namespace fuzz_check {

[[noreturn]] inline void Fail(const char* file, int line, const char* cond, std::string_view what) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n  %.*s\n", file, line, cond, static_cast<int>(what.size()),
               what.data());
  std::abort();
}

inline bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A plain integer (optional '-', digits) whose value fits a signed 32-bit
// column. Worked out in 64 bits, separately from the row check's own digit
// comparison.
inline bool IsInt32(std::string_view s) {
  const bool negative = !s.empty() && s[0] == '-';
  std::string_view digits = negative ? s.substr(1) : s;
  if (!IsDigits(digits)) return false;
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  if (digits.size() > 10) return false;
  long long v = 0;
  for (const char c : digits) v = v * 10 + (c - '0');
  if (negative) v = -v;
  return v >= -2147483648LL && v <= 2147483647LL;
}

// A plain decimal (optional '-', digits, optionally '.' and digits) whose
// value is finite and of magnitude at most 3.402823466e38.
inline bool IsFloatColumn(std::string_view s) {
  const std::string_view magnitude = !s.empty() && s[0] == '-' ? s.substr(1) : s;
  const size_t point = magnitude.find('.');
  if (point == std::string_view::npos) {
    if (!IsDigits(magnitude)) return false;
  } else if (!IsDigits(magnitude.substr(0, point)) || !IsDigits(magnitude.substr(point + 1))) {
    return false;
  }
  const double v = std::strtod(std::string(s).c_str(), nullptr);
  return v >= -3.402823466e38 && v <= 3.402823466e38;
}

// The five fields of a VALUES row "(npc, item, chance, min, max),"; false when
// the text does not have that shape.
inline bool SplitValuesRow(std::string_view row, std::string_view (&fields)[5]) {
  if (row.size() < 3 || row.front() != '(' || row.substr(row.size() - 2) != "),") return false;
  std::string_view inner = row.substr(1, row.size() - 3);
  for (int i = 0; i < 5; ++i) {
    const size_t sep = inner.find(", ");
    if (i == 4) {
      if (sep != std::string_view::npos) return false;
      fields[i] = inner;
    } else {
      if (sep == std::string_view::npos) return false;
      fields[i] = inner.substr(0, sep);
      inner.remove_prefix(sep + 2);
    }
  }
  return true;
}

// What may leave the row check: a VALUES row of five plain numbers in range
// (npc id, item id, min and max in int32, the chance a FLOAT), or an SQL
// comment line "-- ..." without control characters, which cannot end the
// comment or the line early.
inline void CheckDropLine(std::string_view line) {
  if (line.substr(0, 3) == "-- ") {
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      FUZZ_CHECK(byte >= 0x20 && byte != 0x7F, line);
    }
    return;
  }
  std::string_view f[5];
  FUZZ_CHECK(SplitValuesRow(line, f), line);
  FUZZ_CHECK(IsInt32(f[0]) && IsInt32(f[1]) && IsInt32(f[3]) && IsInt32(f[4]), line);
  FUZZ_CHECK(IsFloatColumn(f[2]), line);
}

}  // namespace fuzz_check
