// The replace component: reading order of its points, the Skip check, and a
// chain of replace components handing a page fragment on by tail events.
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Probe.h"
#include "Share.h"
#include "TextRecorder.h"
#include "hiReplace.h"

namespace {

// Answers the Skip question from a list, one answer per question, 0 when used up.
struct SkipAnswers {
  std::vector<int32_t> answers;
  size_t asked = 0;
  void varSkip(TData& d, uint16_t) {
    MakeInteger(d, asked < answers.size() ? answers[asked] : 0);
    ++asked;
  }
};

class Replace : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableDispatch();
    rep.onResult = out.Point();
  }
  void TearDown() override { DisableDispatch(); }
  std::string Run(std::string text) {
    FireString(Link<&THIReplace::doReplace>(&rep), std::move(text));
    return out.texts.empty() ? "<nothing>" : out.texts.back();
  }
  THIReplace rep;
  TTextRecorder out;
};

TEST_F(Replace, PropertiesTable) {
  const struct {
    const char* text;
    const char* sub;
    const char* dest;
    const char* result;
  } cases[] = {
      {"a,b,c", ",", "", "abc"},
      {"aXa", "a", "aa", "aaXaa"},
      {"aaaa", "aa", "b", "bb"},
      {"aaa", "aa", "b", "ba"},
      {"Id", "id", "X", "Id"},
      {"abc", "", "X", "abc"},  // no search text: unchanged, still fired
      {"", "a", "X", ""},       // empty text: fired with the empty string
      {"/123", "/", "https://db.example/npc/", "https://db.example/npc/123"},
  };
  for (const auto& c : cases) {
    rep.SubStr = c.sub;
    rep.DestStr = c.dest;
    out.texts.clear();
    EXPECT_EQ(Run(c.text), c.result) << "'" << c.text << "' '" << c.sub << "' -> '" << c.dest << "'";
    EXPECT_EQ(out.texts.size(), 1u);
  }
  EXPECT_TRUE(std::all_of(out.tags.begin(), out.tags.end(), [](uint8_t t) { return t == data_str; }));
}

TEST_F(Replace, EmptyTextRunsNoSearch) {
  SkipAnswers skip;
  rep.dataSkip = Link<&SkipAnswers::varSkip>(&skip);
  rep.SubStr = std::string("a");
  EXPECT_EQ(Run(""), "");
  EXPECT_EQ(skip.asked, 0u);
  FireNull(Link<&THIReplace::doReplace>(&rep));  // a NULL value is the empty text
  EXPECT_EQ(out.texts, (std::vector<std::string>{"", ""}));
}

TEST_F(Replace, SkipIsAskedPerOccurrenceAndKeepsOnNonZero) {
  const struct {
    const char* text;
    std::vector<int32_t> answers;
    size_t asked;
    const char* result;
  } cases[] = {
      {"aaa", {1}, 2, "ab"},  // keep the one at 1, the one at 2 is replaced
      {"aaa", {0}, 1, "ba"},
      {"aaaa", {-1, 7, 0}, 3, "aab"},
      {"xyz", {1}, 0, "xyz"},
  };
  rep.SubStr = "aa";
  rep.DestStr = "b";
  for (const auto& c : cases) {
    SkipAnswers skip{c.answers, 0};
    rep.dataSkip = Link<&SkipAnswers::varSkip>(&skip);
    EXPECT_EQ(Run(c.text), c.result) << c.text;
    EXPECT_EQ(skip.asked, c.asked) << c.text;
  }
  TSource breaker;  // a Skip source that answers Break counts as 0: replace
  breaker.answer.Tag = data_break;
  rep.dataSkip = breaker.link();
  EXPECT_EQ(Run("aaaa"), "bb");
  EXPECT_EQ(breaker.asked, 2);
}

TEST_F(Replace, ReadsTextThenSubStrThenDestStrFromTheChain) {
  rep.SubStr = ",";
  rep.DestStr = "";
  TData second = StringValue(";");
  TData d = StringValue("a,b");
  d.Next = &second;
  FireEvent(Link<&THIReplace::doReplace>(&rep), d);
  EXPECT_EQ(out.texts, (std::vector<std::string>{"a;b"}));
  EXPECT_EQ(d.Next, nullptr);  // the result is a single value

  // With both properties empty the chain gives text, search text and replacement.
  rep.SubStr = "";
  TData third = StringValue("+");
  TData sub = StringValue("-");
  sub.Next = &third;
  TData e = StringValue("1-2-3");
  e.Next = &sub;
  FireEvent(Link<&THIReplace::doReplace>(&rep), e);
  EXPECT_EQ(out.texts.back(), "1+2+3");
}

TEST_F(Replace, LinkedPointsWinAndBreakFallsBackToTheProperty) {
  TSource text, sub, dest;
  text.answer = StringValue("x-y-z");
  sub.answer = StringValue("-");
  dest.answer = StringValue("=");
  rep.dataText = text.link();
  rep.dataSubStr = sub.link();
  rep.dataDestStr = dest.link();
  rep.SubStr = "y";
  rep.DestStr = "Y";
  EXPECT_EQ(Run("ignored"), "x=y=z");
  dest.answer.Tag = data_break;
  EXPECT_EQ(Run("ignored"), "xYyYz");
  MakeNull(dest.answer);  // a NULL answer is the empty replacement
  EXPECT_EQ(Run("ignored"), "xyz");
}

// The fragment of a loot table becomes a VALUES row through eight replace
// components; each hands its result to the next as a tail event.
// A text shared with a stream is replaced in a copy of its own, both where
// the incoming text is edited in place and where the text point is linked.
TEST_F(Replace, SharedTextIsNeverChangedInItsBuffer) {
  const auto page = std::make_shared<const std::string>("a-b-c");
  rep.SubStr = "-";
  rep.DestStr = "+";
  TSource linkedText;
  for (const bool linked : {false, true}) {
    TData d;
    MakeSharedString(d, page);
    if (linked) {
      linkedText.answer = d;
      rep.dataText = linkedText.link();
      MakeNull(d);
    }
    FireEvent(Link<&THIReplace::doReplace>(&rep), d);
    ASSERT_FALSE(out.texts.empty());
    EXPECT_EQ(out.texts.back(), "a+b+c") << (linked ? "linked" : "in place");
    EXPECT_EQ(*page, "a-b-c") << (linked ? "linked" : "in place");
  }
}

TEST_F(Replace, PageFragmentThroughAChainOfReplaces) {
  const struct {
    const char* sub;
    const char* dest;
  } steps[] = {
      {"{\"", "("},   {"id", nullptr}, {"\":", ", "},      {"\"pct,", ""},
      {"\"mia,", ""}, {"\"mxa,", ""},  {",\"n, \"", "),"}, {"-1", nullptr},
  };
  TSource npcId, zeroChance;
  npcId.answer = StringValue("215644");
  zeroChance.answer = StringValue("0.001");
  std::vector<THIReplace> chain(std::size(steps));
  for (size_t i = 0; i < chain.size(); ++i) {
    chain[i].SubStr = steps[i].sub;
    if (steps[i].dest != nullptr) chain[i].DestStr = steps[i].dest;
    chain[i].onResult = i + 1 < chain.size() ? Link<&THIReplace::doReplace>(&chain[i + 1]) : out.Point();
  }
  chain[1].dataDestStr = npcId.link();
  chain[7].dataDestStr = zeroChance.link();

  const TPointLink first = Link<&THIReplace::doReplace>(&chain[0]);
  FireString(first, "{\"id\":1275,\"pct\":-1,\"mia\":1,\"mxa\":2,\"n\":\"");
  FireString(first, "{\"id\":40,\"pct\":12.5,\"mia\":3,\"mxa\":10,\"n\":\"");
  npcId.answer = StringValue("7");
  FireString(first, "{\"id\":9,\"pct\":100,\"mia\":1,\"mxa\":1,\"n\":\"");
  EXPECT_EQ(out.texts, (std::vector<std::string>{"(215644, 1275, 0.001, 1, 2),", "(215644, 40, 12.5, 3, 10),",
                                                 "(7, 9, 100, 1, 1),"}));
  EXPECT_EQ(npcId.asked, 3);
}

}  // namespace
