/*
 * Sends values through THICase::doCase and checks which of its two outputs fires and with what,
 * then tests the comparison functions CompareData and CompareTextFold directly. A match sends
 * MatchData to onMatch; anything else goes on through onNext with its chain. Probes write each
 * event as a line of text, so comparing the whole log also shows that the other output stayed
 * silent. EnableDispatch runs before events are fired.
 */
#include <gtest/gtest.h>

#include "If_arg.h"
#include "Probe.h"
#include "hiCase.h"

namespace {

struct CaseInput {
  // Becomes the last part of the test's name, so within a suite it has to be unique and made of
  // letters, digits or underscores.
  const char* name;
  TData value;
  bool matches;
};

class CaseZero : public ::testing::TestWithParam<CaseInput> {};

TEST_P(CaseZero, OnlyZeroMatchesAndEverythingElsePassesUnchanged) {
  EnableDispatch();
  THICase c;
  c.Value = IntegerValue(0);
  c.MatchData = StringValue("matched");
  TEventLog log;
  TProbe match(&log, "match"), next(&log, "next");
  c.onMatch = match.link();
  c.onNext = next.link();
  // The event takes its record by reference and may consume it, so a copy is sent and the expected
  // line is built from the untouched parameter.
  TData d = GetParam().value;
  FireEvent(Link<&THICase::doCase>(&c), d);
  const TData& v = GetParam().value;
  const std::string expected = GetParam().matches ? "match:String:matched"
                                                  : std::string("next:") + TagNames[v.Tag] + ":" + ValueToString(v);
  EXPECT_EQ(log.lines, (std::vector<std::string>{expected}));
}

// The comparison with the integer 0 follows the kind of the incoming value. Strings are compared
// as text, so "00", " 0", "" and "x" do not match although each converts to the integer 0. A null
// does not equal 0 either.
INSTANTIATE_TEST_SUITE_P(
    Values, CaseZero,
    ::testing::Values(CaseInput{"String0", StringValue("0"), true}, CaseInput{"Integer0", IntegerValue(0), true},
                      CaseInput{"Real0", RealValue(0.0), true}, CaseInput{"String00", StringValue("00"), false},
                      CaseInput{"SpaceZero", StringValue(" 0"), false}, CaseInput{"Empty", StringValue(""), false},
                      CaseInput{"Letter", StringValue("x"), false}, CaseInput{"Integer1", IntegerValue(1), false},
                      CaseInput{"Null", TData{}, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Case, NextGetsTheWholeChainAndTheCallerSeesItConsumed) {
  EnableDispatch();
  THICase c;
  c.Value = IntegerValue(0);
  TProbe next;
  c.onNext = next.link();
  std::vector<TData> values{StringValue("block"), StringValue("second")};
  TData& d = Chain(values);
  // Called directly with the test's own record, so that its state after the call can be checked:
  // the head "block" is gone and "second" has moved into its place.
  c.doCase(d, 0);
  EXPECT_EQ(next.last.StrValue, "block");
  ASSERT_TRUE(next.sawChain);
  EXPECT_EQ(next.last.Next->StrValue, "second");
  // The tested value was taken from the caller's record.
  EXPECT_EQ(d.Tag, data_str);
  EXPECT_EQ(d.StrValue, "second");
}

TEST(Case, MatchSendsACopyOfMatchData) {
  EnableDispatch();
  THICase c;
  c.Value = StringValue("stop");
  c.MatchData = StringValue("m");
  TProbe match;
  // The probe empties the record it receives. If doCase sent MatchData itself instead of a copy,
  // the first event would take "m" and the second would find nothing.
  match.consume = true;
  c.onMatch = match.link();
  FireString(Link<&THICase::doCase>(&c), "stop");
  FireString(Link<&THICase::doCase>(&c), "stop");
  EXPECT_EQ(match.last.StrValue, "m");
  EXPECT_EQ(c.MatchData.Tag, data_str);
  EXPECT_EQ(c.MatchData.StrValue, "m");
}

struct CompareCase {
  const char* name;
  TData first, second;
  uint8_t mode;
  bool expected;
};

class CompareDataTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareDataTest, Answers) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(CompareData(c.first, c.second, c.mode), c.expected);
}

const std::string kBigBe = "\xC1", kSmallBe = "\xE1";  // Cyrillic capital and small Be, one byte each

// The kind of the first value decides how both are compared: "12" and 12 meet as text, 5 and "7"
// as integers, and 2 equals 2.5 because the real is rounded to 2. For texts, equality respects
// case while the order ignores it for ASCII letters. So "abc" and "ABC" are not equal, yet both
// less-or-equal and greater-or-equal hold, and less does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareDataTest,
    ::testing::Values(
        CompareCase{"TextEqualIsCaseSensitive", StringValue("abc"), StringValue("ABC"), cmp_equal, false},
        CompareCase{"TextNotEqual", StringValue("abc"), StringValue("ABC"), cmp_not_equal, true},
        CompareCase{"TextLessEqualFolds", StringValue("abc"), StringValue("ABC"), cmp_less_equal, true},
        CompareCase{"TextGreaterEqualFolds", StringValue("abc"), StringValue("ABC"), cmp_greater_equal, true},
        CompareCase{"TextLessFoldsToEqual", StringValue("abc"), StringValue("ABC"), cmp_less, false},
        CompareCase{"CyrillicNotFoldedEqual", StringValue(kBigBe), StringValue(kSmallBe), cmp_equal, false},
        CompareCase{"CyrillicNotFoldedLess", StringValue(kBigBe), StringValue(kSmallBe), cmp_less, true},
        CompareCase{"ShorterSortsFirst", StringValue("ab"), StringValue("ABC"), cmp_less, true},
        CompareCase{"LongerSortsLast", StringValue("abcd"), StringValue("ABC"), cmp_greater, true},
        CompareCase{"TextVsIntegerAsText", StringValue("12"), IntegerValue(12), cmp_equal, true},
        CompareCase{"IntegerVsTextAsInteger", IntegerValue(5), StringValue("7"), cmp_less, true},
        CompareCase{"IntegerVsTextPrefix", IntegerValue(7), StringValue("7x"), cmp_equal, true},
        CompareCase{"IntegerSigned", IntegerValue(-1), IntegerValue(1), cmp_less, true},
        CompareCase{"IntegerGreaterEqual", IntegerValue(3), RealValue(2.5), cmp_greater_equal, true},
        CompareCase{"IntegerVsRealRounded", IntegerValue(2), RealValue(2.5), cmp_equal, true},
        CompareCase{"RealVsText", RealValue(1.5), StringValue("1.5"), cmp_equal, true},
        CompareCase{"RealGreater", RealValue(1.5), IntegerValue(1), cmp_greater, true},
        CompareCase{"NullEqualsNull", TData{}, TData{}, cmp_equal, true},
        CompareCase{"NullNotEqualInteger", TData{}, IntegerValue(0), cmp_equal, false},
        CompareCase{"NullDiffersFromInteger", TData{}, IntegerValue(0), cmp_not_equal, true},
        CompareCase{"OtherKindNeverEqual", BreakValue(), BreakValue(), cmp_equal, false},
        CompareCase{"UnknownMode", IntegerValue(1), IntegerValue(1), 9, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CompareTextFold, StopsAtZeroBytesAndFoldsAsciiOnly) {
  struct Row {
    std::string a, b;
    int sign;
  };
  // Strings with a zero byte are given their length, since the literal alone would be cut at the
  // zero. The byte E1 is 225 unsigned and sorts after 'A' at 65; as a signed char it would be
  // negative and sort before it.
  const Row rows[] = {
      {"abc", "ABC", 0},
      {"a", "b", -1},
      {"[", "a", 1},  // '[' (0x5B) is above 'A' (0x41) after folding
      {"", "", 0},
      {"", "a", -1},
      {"a", "", 1},
      {std::string("ab\0x", 4), "AB", 0},
      {"AB", std::string("ab\0y", 4), 0},
      {"\xE1", "a", 1},  // bytes compare unsigned
  };
  for (const Row& r : rows) {
    const int got = CompareTextFold(r.a, r.b);
    // Reduces the result to -1, 0 or 1, because only its sign is checked.
    EXPECT_EQ((got > 0) - (got < 0), r.sign) << '"' << r.a << "\" vs \"" << r.b << '"';
  }
}

}  // namespace
