#include "hiDropRow.h"

#include <array>

namespace {

constexpr std::string_view kOpen = "(";
constexpr std::string_view kClose = "),";
constexpr std::string_view kSeparator = ", ";
// Zero-based: the chance is the third field.
constexpr size_t kChance = 2;

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Takes off one minus, so --5 keeps its second one and IsDigits refuses it.
std::string_view WithoutSign(std::string_view s) { return !s.empty() && s[0] == '-' ? s.substr(1) : s; }

// 0 and 000 become empty, which AtMost takes as shorter than either limit.
std::string_view WithoutLeadingZeros(std::string_view digits) {
  const size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// Whether the digit string (no leading zeros) is at most limit, a digit string
// of the same kind; compares lengths first, so any length is fine.
bool AtMost(std::string_view digits, std::string_view limit) {
  // At equal length the order of the texts is the order of the numbers.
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// IsPlainDecimal and FitsFloat in one pass for what a chance mostly is: a few
// digits, maybe a fraction.
bool DecimalFitsFloat(std::string_view s) {
  size_t at = !s.empty() && s[0] == '-' ? 1 : 0;
  const size_t whole = at;
  while (at < s.size() && IsDigit(s[at])) ++at;
  const size_t wholeDigits = at - whole;
  if (wholeDigits == 0) return false;
  if (at < s.size()) {
    if (s[at] != '.') return false;
    const size_t fraction = ++at;
    while (at < s.size() && IsDigit(s[at])) ++at;
    if (at != s.size() || at == fraction) return false;
  }
  if (wholeDigits < kFloatMaxInteger.size()) return true;
  const std::string_view magnitude = s.substr(whole);
  const size_t point = magnitude.find('.');
  const std::string_view digits = WithoutLeadingZeros(magnitude.substr(0, point));
  if (digits != kFloatMaxInteger) return AtMost(digits, kFloatMaxInteger);
  const std::string_view rest = point == std::string_view::npos ? std::string_view() : magnitude.substr(point + 1);
  return rest.find_first_not_of('0') == std::string_view::npos;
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

// A point needs digits on both sides: .5, 5. and 1.2.3 fail, and so does 1e5.
bool THIDropRow::IsPlainDecimal(std::string_view s) {
  const std::string_view unsigned_part = WithoutSign(s);
  const size_t point = unsigned_part.find('.');
  if (point == std::string_view::npos) return IsDigits(unsigned_part);
  return IsDigits(unsigned_part.substr(0, point)) && IsDigits(unsigned_part.substr(point + 1));
}

bool THIDropRow::FitsInt(std::string_view s) { return FieldFitsInt(s); }

bool THIDropRow::FitsFloat(std::string_view s) { return DecimalFitsFloat(s); }

std::string THIDropRow::CommentLine(std::string_view row) {
  std::string line = "-- ";
  line.reserve(line.size() + row.size());
  for (const char c : row) {
    // A line feed left in would end the comment and leave the rest of the row as SQL. The unsigned
    // value keeps UTF-8 bytes from 0x80 up out of the control range.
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
  bool fits = FieldFitsInt(fields[0]) && FieldFitsInt(fields[1]) && FieldFitsInt(fields[3]) && FieldFitsInt(fields[4]);
  const std::string_view chance = fields[kChance];
  if (chance == "-1" && onChance.Assigned()) {
    TData answer;
    MakeString(answer, std::string(chance));
    FireEvent(onChance, answer);
    const std::string zero = ValueToString(answer);
    fits = fits && DecimalFitsFloat(zero);
    // The fields were split at their separators: putting the answer in
    // place of the chance gives the row joined again.
    row.replace(static_cast<size_t>(chance.data() - row.data()), chance.size(), zero);
  } else {
    fits = fits && DecimalFitsFloat(chance);
  }
  // A row that fits is passed on as it came, without a copy.
  SetTailString(d, onResult, fits ? std::move(row) : CommentLine(row));
}
