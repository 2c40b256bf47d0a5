// Values: constructors, the four conversions and the text forms of numbers.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Share.h"

namespace {

// Forces the tag while the integer, text and real payloads all hold 77. A conversion that reads a
// payload without looking at the tag first would give 77 where the tables expect 0, -1 or an empty
// text.
TData Tagged(uint8_t tag) {
  TData d;
  d.Tag = tag;
  d.IntValue = 77;
  d.StrValue = "77";
  d.RealValue = 77.0;
  return d;
}

// ---------------------------------------------------------------- IntToText / TextToInt

TEST(IntToText, Forms) {
  const struct {
    int32_t n;
    const char* text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {-7, "-7"},
               {100, "100"},
               {2147483647, "2147483647"},
               {std::numeric_limits<int32_t>::min(), "-2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(IntToText(c.n), c.text) << c.n;
}

// The scan takes one optional sign and then digits, and stops at the first other character, so a
// leading blank or a second sign leaves no digits and gives 0. Overflow keeps the low 32 bits:
// 4294967297 is 2^32 + 1 and gives 1.
TEST(TextToInt, Table) {
  const struct {
    const char* text;
    int32_t n;
  } cases[] = {
      {"", 0},
      {"12abc", 12},
      {" 5", 0},
      {"-", 0},
      {"+", 0},
      {"+7", 7},
      {"-12", -12},
      {"12.9", 12},
      {"4294967297", 1},
      {"abc", 0},
      {"007", 7},
      {"--5", 0},
      {"+-5", 0},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"2147483648", std::numeric_limits<int32_t>::min()},  // wraps around
      {"99999999999999999999", static_cast<int32_t>(1661992959)},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.n) << "'" << c.text << "'";
}

// ---------------------------------------------------------------- TextToReal

TEST(TextToReal, Table) {
  // Characters that fit no number are passed over instead of ending the scan, so "1,5" gives 15
  // and "1 000" gives 1000. A minus counts as a sign only in front: in "x-2" it is skipped like
  // the x. An exponent without digits counts as 0, so "1e" stays 1.
  const struct {
    const char* text;
    double x;
  } cases[] = {
      {"", 0.0},        {"12.5", 12.5}, {"-0.25", -0.25}, {"1,5", 15.0},    {"1 000", 1000.0}, {"1.2.3", 1.2},
      {"2e3", 2000.0},  {"5E-1", 0.5},  {"abc", 0.0},     {"+3", 3.0},      {"-", 0.0},        {".5", 0.5},
      {"7.", 7.0},      {"1e", 1.0},    {"x-2", 2.0},     {"3e2x5", 300.0},  // the exponent ends the scan
      {"0.001", 0.001},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToReal(c.text), c.x) << "'" << c.text << "'";
}

// Each step is computed in extended precision and stored back as a double.
// These texts give a different double when computed in double arithmetic
// throughout, and a different one again from a correctly rounded parser.
TEST(TextToReal, ExtendedPrecisionSteps) {
  // The hexadecimal literal fixes every bit of the expected double. The decimal literal on the
  // next line is rounded by the compiler and must come out as a different double, so a switch to a
  // library parser would fail here.
  EXPECT_EQ(TextToReal("6883.893794"), 0x1.ae3e4cfaeff5dp+12);
  EXPECT_NE(TextToReal("6883.893794"), 6883.893794);
  EXPECT_EQ(TextToReal("4813.306499774"), 0x1.2cd4e76c4e991p+12);
  EXPECT_NE(TextToReal("4813.306499774"), 4813.306499774);
}

// The exponents reach both ends of the 32-bit range, where -2147483648 has no positive counterpart
// to negate into. The comparison with 0.0 also accepts a negative zero. The text of 400 nines
// overflows through its digits alone, since a double ends near 1.8e308.
TEST(TextToReal, HugeExponentsNeitherHangNorCrash) {
  EXPECT_TRUE(std::isinf(TextToReal("1e99999")));
  EXPECT_EQ(TextToReal("1e-99999"), 0.0);
  EXPECT_EQ(TextToReal("-1e-2147483648"), 0.0);
  EXPECT_TRUE(std::isinf(TextToReal("1e2147483647")));
  EXPECT_TRUE(std::isinf(TextToReal(std::string(400, '9'))));
}

// ---------------------------------------------------------------- RealToText

TEST(RealToText, Table) {
  // The text carries at most 15 significant digits, never an exponent, and no trailing zeros after
  // the point. 2/3 is rounded up in its last digit to 0.666666666666667, and the 16 digits of
  // 9007199254740992 become 9007199254740990, with a zero filling the place that was rounded away.
  // Negative zero loses its sign.
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0.001, "0.001"},
      {12.5, "12.5"},
      {100.0, "100"},
      {5.0, "5"},
      {-0.5, "-0.5"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {0.1 + 0.2, "0.3"},
      {1e-5, "0.00001"},
      {1.5e-10, "0.00000000015"},
      {1e20, "100000000000000000000"},
      {123456789012345678.0, "123456789012346000"},
      {9007199254740992.0, "9007199254740990"},
      {999999999999999.0, "1000000000000000"},
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-2147483648.0, "-2147483648"},
      {1e15, "1000000000000000"},
      {10.0, "10"},
      {0.5, "0.5"},
      {5e12, "5000000000000"},
      {1e13, "10000000000000"},

  };
  for (const auto& c : cases) EXPECT_EQ(RealToText(c.x), c.text) << c.x;
  // The largest double has 309 digits before the point: 15 significant ones, then 294 zeros.
  EXPECT_EQ(RealToText(std::numeric_limits<double>::max()), "179769313486232" + std::string(294, '0'));
}

// Values whose text differs when the scaling is done in double arithmetic.
TEST(RealToText, ExtendedPrecisionScaling) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0x1.3fea82630a3a4p-14, "0.0000762739305605457"},      {0x1.52e66a8e89b2fp+9, "677.800126855121"},
      {0x1.851177f95b5d6p+35, "52219854794.8551"},           {0x1.45b992c5f1cf3p+56, "91683407468285700"},
      {0x1.4c49eaf120aafp-32, "0.000000000302214849561065"},
  };
  for (const auto& c : cases) EXPECT_EQ(RealToText(c.x), c.text) << c.text;
}

TEST(RealToText, SpecialValuesAndExtremes) {
  // NaN gives a plain 0 whatever its sign bit, so the text cannot be told from that of a real
  // zero; the infinities keep their sign.
  EXPECT_EQ(RealToText(std::numeric_limits<double>::quiet_NaN()), "0");
  EXPECT_EQ(RealToText(-std::numeric_limits<double>::quiet_NaN()), "0");
  EXPECT_EQ(RealToText(std::numeric_limits<double>::infinity()), "Inf");
  EXPECT_EQ(RealToText(-std::numeric_limits<double>::infinity()), "-Inf");
  // The smallest subnormal: 0.(323 zeros)494065645841247
  const std::string tiny = RealToText(std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(tiny, "0." + std::string(323, '0') + "494065645841247");
  EXPECT_EQ(RealToText(-std::numeric_limits<double>::denorm_min()), "-" + tiny);
}

// ---------------------------------------------------------------- constructors

TEST(Constructors, SetTagPayloadAndClearReferences) {
  TData other;
  TPointLink link;
  TData d;
  // Points both references at live objects before a maker runs. Without this, a maker that forgot
  // to clear them could pass on pointers that were already null.
  auto dirty = [&] {
    d.TailLink = &link;
    d.Next = &other;
  };
  dirty();
  MakeInteger(d, -5);
  EXPECT_EQ(d.Tag, data_int);
  EXPECT_EQ(ValueToInteger(d), -5);
  EXPECT_EQ(d.TailLink, nullptr);
  EXPECT_EQ(d.Next, nullptr);
  dirty();
  MakeString(d, "abc");
  EXPECT_EQ(d.Tag, data_str);
  EXPECT_EQ(d.StrValue, "abc");
  EXPECT_EQ(d.Next, nullptr);
  EXPECT_EQ(d.TailLink, nullptr);
  dirty();
  MakeReal(d, 2.5);
  EXPECT_EQ(d.Tag, data_real);
  EXPECT_EQ(d.RealValue, 2.5);
  EXPECT_EQ(d.Next, nullptr);
  int dummy = 0;
  dirty();
  // The pointer only serves as an address to compare; the test never reads a stream through it.
  MakeStream(d, reinterpret_cast<TStream*>(&dummy));
  EXPECT_EQ(d.Tag, data_stream);
  EXPECT_EQ(StreamOf(d), reinterpret_cast<TStream*>(&dummy));
  EXPECT_EQ(d.Next, nullptr);
  dirty();
  MakeArray(d, reinterpret_cast<TArrayRec*>(&dummy));
  EXPECT_EQ(d.Tag, data_array);
  EXPECT_EQ(ArrayOf(d), reinterpret_cast<TArrayRec*>(&dummy));
  EXPECT_EQ(d.TailLink, nullptr);
}

TEST(Constructors, MakeNullKeepsPayloadButConvertsAsNull) {
  TData other;
  TData d = StringValue("abc");
  d.IntValue = 9;
  d.RealValue = 9.5;
  d.Next = &other;
  // Only the tag and the chain change here, and the old text stays in the record. Readers must
  // therefore go by Tag. A null converts to index -1 and not 0, because 0 would name a real first
  // element.
  MakeNull(d);
  EXPECT_EQ(d.Tag, data_null);
  EXPECT_EQ(d.StrValue, "abc");
  EXPECT_EQ(d.Next, nullptr);
  EXPECT_EQ(ValueToString(d), "");
  EXPECT_EQ(ValueToInteger(d), 0);
  EXPECT_EQ(ValueToReal(d), 0.0);
  EXPECT_EQ(ValueToIndex(d), -1);
}

TEST(Constructors, CopyValueDropsChainAndTail) {
  TData second = StringValue("b");
  TPointLink link;
  TData src = StringValue("a");
  src.Next = &second;
  src.TailLink = &link;
  TData dst;
  CopyValue(dst, src);
  EXPECT_EQ(dst.StrValue, "a");
  EXPECT_EQ(dst.Next, nullptr);
  EXPECT_EQ(dst.TailLink, nullptr);
  // The source keeps its chain when the target is another record; it loses it only when it is the
  // target as well.
  EXPECT_EQ(src.Next, &second);
  CopyValue(src, src);  // onto itself: the value stays, the chain goes
  EXPECT_EQ(src.StrValue, "a");
  EXPECT_EQ(src.Next, nullptr);
}

TEST(TagNames, CodesAndNames) {
  EXPECT_STREQ(TagNames[data_null], "NULL");
  EXPECT_STREQ(TagNames[data_str], "String");
  EXPECT_STREQ(TagNames[data_real], "Real");
  EXPECT_STREQ(TagNames[data_stream], "Stream");
  EXPECT_STREQ(TagNames[data_array], "Array");
  EXPECT_STREQ(TagNames[21], "Type");
  EXPECT_STREQ(TagNames[data_break], "Break");
  EXPECT_EQ(data_break, 22);
}

// ---------------------------------------------------------------- conversions

TEST(ValueToInteger, Table) {
  // Reals round half to even, so 2.5 gives 2 and 3.5 gives 4, while the text "2.5" is cut at its
  // point. A real beyond 32 bits is rounded to 64 bits first and then cut to the low half:
  // 4294967297.0 gives 1 and 2147483648.0 gives the lowest negative integer.
  const struct {
    TData d;
    int32_t n;
  } cases[] = {
      {TData{}, 0},
      {IntegerValue(-9), -9},
      {StringValue("42"), 42},
      {StringValue("2.5"), 2},
      {StringValue(""), 0},
      {RealValue(2.5), 2},
      {RealValue(3.5), 4},
      {RealValue(-2.5), -2},
      {RealValue(-3.5), -4},
      {RealValue(2.4999), 2},
      {RealValue(-0.6), -1},
      {Tagged(data_break), 0},
      {Tagged(3), 0},
      {Tagged(data_stream), 0},
      // the low 32 bits of the 64-bit rounding
      {RealValue(4294967297.0), 1},
      {RealValue(2147483648.0), std::numeric_limits<int32_t>::min()},
      {RealValue(-4294967296.0), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueToInteger(c.d), c.n) << TagNames[c.d.Tag] << " " << c.d.RealValue;
}

TEST(ValueToInteger, RealsOutsideTheIntegerRangeGiveZero) {
  for (double x : {1e19, -1e19, 1e300, std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(ValueToInteger(RealValue(x)), 0) << x;
    // An unusable real gives index 0 here, not the -1 that a null or a text without a number
    // gives.
    EXPECT_EQ(ValueToIndex(RealValue(x)), 0) << x;
  }
  // Just inside the 64-bit range the low 32 bits still count.
  EXPECT_EQ(ValueToInteger(RealValue(9223372036854774784.0)), -1024);  // 2^63 - 1024
  // This value still fits in 64 bits, and its low 32 bits are all zero, so the 0 also follows from
  // the cut. In the line above, 2^63 - 1024 ends in the bits FFFFFC00, which read as a signed
  // integer are -1024.
  EXPECT_EQ(ValueToInteger(RealValue(-9223372036854775808.0)), 0);
}

TEST(ValueToString, Table) {
  // Only integers, strings and reals have a text form; the tagged rows must not let their "77"
  // through.
  const struct {
    TData d;
    const char* text;
  } cases[] = {
      {TData{}, ""},
      {IntegerValue(-12), "-12"},
      {StringValue("x y"), "x y"},
      {RealValue(0.001), "0.001"},
      {RealValue(100.0), "100"},
      {Tagged(3), ""},
      {Tagged(data_font), ""},
      {Tagged(data_break), ""},
      {Tagged(data_stream), ""},
      {Tagged(data_array), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueToString(c.d), c.text) << TagNames[c.d.Tag];
}

TEST(ValueToReal, Table) {
  const struct {
    TData d;
    double x;
  } cases[] = {
      {TData{}, 0.0},
      {IntegerValue(std::numeric_limits<int32_t>::min()), -2147483648.0},
      {StringValue("12.5"), 12.5},
      {RealValue(-0.25), -0.25},
      {Tagged(3), 0.0},
      {Tagged(data_break), 0.0},
      {Tagged(data_matrix), 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueToReal(c.d), c.x) << TagNames[c.d.Tag];
}

// A text that converts to 0 counts as index 0 only if it begins with the digit 0. "0" and "00"
// pass, while "x", "", "+0" and "-0" give -1. Other numbers go through as they are, so "-3" gives
// -3 and callers still have to check the range.
TEST(ValueToIndex, Table) {
  const struct {
    TData d;
    int32_t n;
  } cases[] = {
      {StringValue("0"), 0},    {StringValue("7x"), 7},  {StringValue("x"), -1}, {StringValue(""), -1},
      {StringValue("+0"), -1},  {StringValue("-3"), -3}, {TData{}, -1},          {StringValue("00"), 0},
      {StringValue("-0"), -1},  {IntegerValue(5), 5},    {IntegerValue(-1), -1}, {RealValue(2.5), 2},
      {Tagged(data_break), -1}, {Tagged(3), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueToIndex(c.d), c.n) << "'" << c.d.StrValue << "' " << TagNames[c.d.Tag];
}

TEST(Conversions, LookAtTheCurrentValueOnly) {
  TData second = IntegerValue(5);
  TData d;  // NULL with a chain behind it
  // The 5 behind the null must not stand in for it: conversions do not search the chain for a
  // usable value.
  d.Next = &second;
  EXPECT_EQ(ValueToInteger(d), 0);
  EXPECT_EQ(ValueToString(d), "");
  TData s = StringValue("3");
  s.Next = &second;
  EXPECT_EQ(ValueToInteger(s), 3);
}

}  // namespace
