#include <gtest/gtest.h>

#include "Base64.h"

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Base64, EncodesWithPaddingAndNoLineBreaks) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foobar", "Zm9vYmFy"},
      {"user:pa:ss", "dXNlcjpwYTpzcw=="},
      {std::string("\0\xff\xfe", 3), "AP/+"},      // high bytes and the last two letters
      {std::string(60, 'x'), Repeat("eHh4", 20)},  // long: still one line
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Base64Encode(in), out) << in;
}

}  // namespace
