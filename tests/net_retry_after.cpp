// What a response's Retry-After asks for, and which addresses may be sent at
// all: the two texts the getter reads before and after a transfer.
#include <climits>

#include <gtest/gtest.h>

#include "CurlTransfer.h"

namespace {

// Fri, 25 Dec 2026 12:00:00 GMT
constexpr int64_t kNow = 1798200000;

TEST(RetryAfter, SecondsAndHttpDates) {
  const struct {
    const char* value;
    int32_t seconds;
  } cases[] = {
      {"0", 0},
      {"120", 120},
      {" 7 ", 7},
      {"9999999999", INT32_MAX},  // more than anyone waits; the walk clamps it
      {"0000000005", 5},          // leading zeros add nothing
      {"000", 0},
      {"Fri, 25 Dec 2026 12:00:30 GMT", 30},
      {"Friday, 25-Dec-26 12:01:00 GMT", 60},  // the obsolete RFC 850 form
      {"Fri Dec 25 12:00:05 2026", 5},         // asctime
      {"Fri, 25 Dec 2026 11:00:00 GMT", 0},    // a date gone by: at once
      {"", -1},
      {"-5", -1},
      {"soon", -1},
      {"1.5", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(RetryAfterSeconds(c.value, kNow), c.seconds) << "'" << c.value << "'";
}

TEST(SendableAddress, BlanksQuotesAndControlCharactersAreNot) {
  for (const char* url : {"http://h/npc/1", "https://h/npc/a-b_c.d~e%20f?x=1&y=2#z", "http://h/npc/\xD0\xB0"})
    EXPECT_TRUE(IsSendableAddress(url)) << url;
  for (const char* url : {"http://h/npc/1 2", "http://h/npc/1\t2", "http://h/npc/\"1", "http://h/npc/<1>",
                          "http://h/npc/1\x7F", "http://h/npc/1\x01"})
    EXPECT_FALSE(IsSendableAddress(url)) << url;
}

}  // namespace
