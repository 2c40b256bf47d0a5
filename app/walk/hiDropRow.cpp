#include "hiDropRow.h"

#include <array>

namespace {

constexpr std::string_view kOpen = "(";
constexpr std::string_view kClose = "),";
constexpr std::string_view kSeparator = ", ";
constexpr size_t kChance = 2;

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string_view WithoutSign(std::string_view s) { return !s.empty() && s[0] == '-' ? s.substr(1) : s; }

std::string_view WithoutLeadingZeros(std::string_view digits) {
  const size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// Whether the digit string (no leading zeros) is at most limit, a digit string
// of the same kind; compares lengths first, so any length is fine.
bool AtMost(std::string_view digits, std::string_view limit) {
  if (digits.size() != limit.size()) return digits.size() < limit.size();
  return digits <= limit;
}

// int(11) is signed 32 bit; FLOAT is a single-precision float, whose largest
// value the server accepts is a little above this bound.
constexpr std::string_view kIntMax = "2147483647";
constexpr std::string_view kIntMinMagnitude = "2147483648";
constexpr std::string_view kFloatMaxInteger = "340282346600000000000000000000000000000";
// Digit strings this long are below every bound above, leading zeros or not.
constexpr size_t kAlwaysFits = kIntMax.size() - 1;

bool DigitsFitInt(std::string_view digits, bool negative) {
  if (!IsDigits(digits)) return false;
  return digits.size() <= kAlwaysFits || AtMost(WithoutLeadingZeros(digits), negative ? kIntMinMagnitude : kIntMax);
}

bool FieldFitsInt(std::string_view s) {
  const bool negative = !s.empty() && s[0] == '-';
  return DigitsFitInt(negative ? s.substr(1) : s, negative);
}

// Splits "(a, b, c, d, e)," into its five fields in one pass; false when the
// shape differs. The fields are what lies between the separators ", ", read
// from the left.
bool SplitRow(std::string_view row, std::array<std::string_view, 5>& fields) {
  if (row.size() < kOpen.size() + kClose.size() || !row.starts_with(kOpen) || !row.ends_with(kClose)) return false;
  const std::string_view inner = row.substr(kOpen.size(), row.size() - kOpen.size() - kClose.size());
  size_t count = 0, start = 0;
  for (size_t at = 0; at + 1 < inner.size(); ++at) {
    if (inner[at] != kSeparator[0] || inner[at + 1] != kSeparator[1]) continue;
    if (count + 1 == fields.size()) return false;  // a sixth field
    fields[count++] = inner.substr(start, at - start);
    start = at + kSeparator.size();
    ++at;
  }
  if (count + 1 != fields.size()) return false;
  fields[count] = inner.substr(start);
  return true;
}

}  // namespace

bool THIDropRow::IsPlainInteger(std::string_view s) { return IsDigits(WithoutSign(s)); }

bool THIDropRow::IsPlainDecimal(std::string_view s) {
  const std::string_view unsigned_part = WithoutSign(s);
  const size_t point = unsigned_part.find('.');
  if (point == std::string_view::npos) return IsDigits(unsigned_part);
  return IsDigits(unsigned_part.substr(0, point)) && IsDigits(unsigned_part.substr(point + 1));
}

bool THIDropRow::FitsInt(std::string_view s) { return FieldFitsInt(s); }

bool THIDropRow::FitsFloat(std::string_view s) {
  if (!IsPlainDecimal(s)) return false;
  const std::string_view magnitude = WithoutSign(s);
  const size_t point = magnitude.find('.');
  const std::string_view whole = WithoutLeadingZeros(magnitude.substr(0, point));
  if (whole != kFloatMaxInteger) return AtMost(whole, kFloatMaxInteger);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : magnitude.substr(point + 1);
  return fraction.find_first_not_of('0') == std::string_view::npos;
}

std::string THIDropRow::CommentLine(std::string_view row) {
  std::string line = "-- ";
  line.reserve(line.size() + row.size());
  for (const char c : row) {
    const auto byte = static_cast<unsigned char>(c);
    line.push_back(byte < 0x20 || byte == 0x7F ? ' ' : c);
  }
  return line;
}

void THIDropRow::doRow(TData& d, uint16_t) {
  std::string row = TakeTextPoint(d, dataRow);  // d is overwritten by the result
  std::array<std::string_view, 5> fields;
  if (!SplitRow(row, fields)) {
    SetTailString(d, onResult, CommentLine(row));
    return;
  }
  std::string chance(fields[kChance]);
  const bool replaced = chance == "-1" && onChance.Assigned();
  if (replaced) {
    TData answer;
    MakeString(answer, chance);
    FireEvent(onChance, answer);
    chance = ValueToString(answer);
  }
  const bool fits = FieldFitsInt(fields[0]) && FieldFitsInt(fields[1]) && FitsFloat(chance) &&
                    FieldFitsInt(fields[3]) && FieldFitsInt(fields[4]);
  // A row whose chance stays is passed on as it came, without a copy.
  std::string out;
  if (replaced) {
    out.reserve(row.size() + chance.size());
    out += kOpen;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i) out += kSeparator;
      out += i == kChance ? std::string_view(chance) : fields[i];
    }
    out += kClose;
  } else {
    out = std::move(row);
  }
  if (!fits) out = CommentLine(out);
  SetTailString(d, onResult, std::move(out));
}
