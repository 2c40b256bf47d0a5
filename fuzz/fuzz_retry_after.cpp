// A response's Retry-After, which the site sends. Input: the header's value.
//
// Checked: the answer is -1 (no wait asked for) or a wait of 0 to 2^31-1
// seconds; a number of seconds is that number whatever the time (from a
// billion on, at least that); a
// date is a wait that shrinks one for one as the clock goes on, and is 0 once
// the date has gone by.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CurlTransfer.h"
#include "fuzz_check.h"

namespace {

// Fri, 25 Dec 2026 12:00:00 GMT
constexpr int64_t kNow = 1798200000;

// The seconds a value of digits alone (blanks around) asks for, capped at
// 2^31-1; -1 for any other value.
int64_t DelaySeconds(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t\r\n");
  if (first == std::string::npos || last < first) return -1;
  const std::string_view digits = std::string_view(text).substr(first, last - first + 1);
  if (!fuzz_check::IsDigits(digits)) return -1;
  int64_t seconds = 0;
  for (const char c : digits) seconds = std::min<int64_t>(seconds * 10 + (c - '0'), INT32_MAX);
  return seconds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  const int32_t wait = RetryAfterSeconds(value, kNow);
  FUZZ_CHECK(wait >= -1, value);
  FUZZ_CHECK(RetryAfterSeconds(value, kNow) == wait, "another answer the second time");
  if (wait < 0) return 0;
  const int32_t later = RetryAfterSeconds(value, kNow + 100);
  const int32_t muchLater = RetryAfterSeconds(value, kNow + 4LL * INT32_MAX);
  if (const int64_t seconds = DelaySeconds(value); seconds >= 0) {
    // From a billion seconds on, any wait that long will do: the walk caps it.
    FUZZ_CHECK(seconds < 1000000000 ? wait == seconds : wait >= 1000000000, value);
    FUZZ_CHECK(later == wait && muchLater == wait, value);
  } else if (wait < INT32_MAX) {
    FUZZ_CHECK(later == (wait > 100 ? wait - 100 : 0), value);
    FUZZ_CHECK(muchLater == 0, value);
  }
  return 0;
}
