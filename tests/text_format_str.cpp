/*
 * Checks how the formatter fills %1, %2 and so on in a mask from its arguments. An argument comes
 * from its linked point or, when unlinked, from the values chained to the incoming event. The
 * table covers the rules for filling and for percent signs with linked sources; the tests after it
 * cover the incoming values and the argument count.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "hiFormatStr.h"

namespace {

struct FormatCase {
  const char* name;
  std::string mask;
  int count;
  std::vector<std::string> args;  // answers of linked Arg1 ... (fewer: the rest unlinked)
  std::string expected;
};

class FormatStrTest : public ::testing::TestWithParam<FormatCase> {
 protected:
  void SetUp() override { EnableDispatch(); }
};

TEST_P(FormatStrTest, FillsPlaceholders) {
  const FormatCase& c = GetParam();
  THIFormatStr f;
  f.Mask = c.mask;
  f.SetCount(c.count);
  // Sized before linking, since each link refers to its source in place; a vector that grew would
  // move them.
  std::vector<TSource> sources(c.args.size());
  for (size_t i = 0; i < c.args.size(); ++i) {
    sources[i].answer = StringValue(c.args[i]);
    f.dataArg[i] = sources[i].link();
  }
  TProbe out;
  f.onFormatted = out.link();
  // The event carries no value, so arguments beyond args come out empty, as in "[%1][%2]" with
  // only "a": "[a][]".
  FireNull(Link<&THIFormatStr::doString>(&f));
  EXPECT_EQ(out.last.Tag, data_str);
  EXPECT_EQ(out.last.StrValue, c.expected);
  // The formatted text can also be read from the object after the event.
  EXPECT_EQ(f.Text(), c.expected);
}

const std::string kTraffic = "%2Kb \xD0\xA2\xD1\x80\xD0\xB0\xD1\x84\xD0\xB8\xD0\xBA\xD0\xB0";  // "%2Kb Трафика"

// Arguments are filled in number order, so a value is searched again only for higher numbers:
// "<%2>" put in for %1 becomes "<b>", but "<%1>" put in for %2 stays. A value never completes a
// placeholder: in "%2%1" with "5" and "x" the 5 lands behind %2, and the result is still "x5". In
// a value, byte 1 disappears and byte 0 comes out as a percent sign; the literal with byte 1 is
// split so that the b after it is not read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatStrTest,
    ::testing::Values(FormatCase{"NoArguments", "a%%b%1", 0, {}, "a%b%1"},
                      FormatCase{"Traffic", kTraffic, 2, {"7", "15"}, "15" + kTraffic.substr(2)},
                      FormatCase{"SameTwice", "%1%1", 1, {"a"}, "aa"},
                      FormatCase{"EscapedPercent", "100%%", 1, {"x"}, "100%"},
                      FormatCase{"EscapedPlaceholder", "%%1", 1, {"x"}, "%1"},
                      FormatCase{"LongerPlaceholderNotFilled", "%12", 2, {"a", "b"}, "%12"},
                      FormatCase{
                          "TwelveArguments", "%12|%1", 12, {"a", "", "", "", "", "", "", "", "", "", "", "L"}, "L|a"},
                      FormatCase{"ValueDigitDoesNotJoin", "%2%1", 2, {"5", "x"}, "x5"},
                      FormatCase{"PlaceholderAboveCount", "%1 %3", 2, {"a", "b"}, "a %3"},
                      FormatCase{"BarePercents", "% a%", 1, {"x"}, "% a%"},
                      FormatCase{"EarlierValueFilledLater", "%1", 2, {"<%2>", "b"}, "<b>"},
                      FormatCase{"LaterValueNotFilled", "%2", 2, {"a", "<%1>"}, "<%1>"},
                      FormatCase{"PercentPairInValueStays", "%1", 1, {"50%%"}, "50%%"},
                      FormatCase{"MarkerBytesInValue",
                                 "%1",
                                 1,
                                 {std::string("a\x01"
                                              "b\0c",
                                              5)},
                                 "ab%c"},
                      FormatCase{"UnlinkedArgumentEmpty", "[%1][%2]", 2, {"a"}, "[a][]"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FormatStr, UnlinkedArgumentsTakeChainedValuesInTurn) {
  EnableDispatch();
  THIFormatStr f;
  f.Mask = "%1-%2-%3";
  f.SetCount(3);
  TProbe out;
  f.onFormatted = out.link();
  // Two values for three arguments: the number arrives as the text 7, and %3 finds nothing left
  // and is empty, giving "a-7-".
  std::vector<TData> values{StringValue("a"), IntegerValue(7)};
  // Chain stores pointers into the vector, which must keep its size until the event is done.
  FireEvent(Link<&THIFormatStr::doString>(&f), Chain(values));
  EXPECT_EQ(out.last.StrValue, "a-7-");
}

TEST(FormatStr, LinkedArgumentIsConvertedAndLeavesIncomingValue) {
  EnableDispatch();
  THIFormatStr f;
  f.Mask = "%1/%2";
  f.SetCount(2);
  TSource twelve(IntegerValue(12));
  f.dataArg[0] = twelve.link();
  TProbe out;
  f.onFormatted = out.link();
  // %1 is answered by its link and takes nothing from the event, so "in" is still there for %2.
  FireString(Link<&THIFormatStr::doString>(&f), "in");
  EXPECT_EQ(out.last.StrValue, "12/in");
}

TEST(FormatStr, SetCountResizesArguments) {
  THIFormatStr f;
  f.SetCount(2);
  EXPECT_EQ(f.dataArg.size(), 2u);
  // A negative count is taken as 0.
  f.SetCount(-1);
  EXPECT_EQ(f.Count(), 0);
}

}  // namespace
