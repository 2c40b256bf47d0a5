/*
 * Runs THIMath additions and divisions and checks the fired result, the stored one and the error
 * state. An operand comes from its linked point if there is one, else from its property, else from
 * the incoming chain. ResultType 0 rounds the outcome to an integer and 1 keeps it real. Other
 * objects read the result through varResult, which ResultOf calls directly.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "hiMath.h"

namespace {

TData ResultOf(THIMath& m) {
  TData d;
  m.varResult(d, 0);
  return d;
}

TEST(Math, CounterCountsFromZeroAfterClear) {
  EnableDispatch();
  THIMath counter(TMathOp::Add);
  counter.dataOp1 = Link<&THIMath::varResult>(&counter);
  counter.Op2 = 1.0;
  // The first operand is the object's own last result, so each event adds 1 to it. Starting from
  // -1, the first event gives 0; doClear goes back to -1, and the next three give 0, 1 and 2. The
  // incoming 5 is not used, as both operands are already supplied.
  counter.SetDefault(-1.0);
  TEventLog log;
  TProbe out(&log, "r");
  counter.onResult = out.link();
  FireInteger(Link<&THIMath::doOperation>(&counter), 5);  // before doClear: from Default
  FireNull(Link<&THIMath::doClear>(&counter));
  for (int i = 0; i < 3; ++i) FireNull(Link<&THIMath::doOperation>(&counter));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"r:Integer:0", "r:Integer:0", "r:Integer:1", "r:Integer:2"}));
  const TData r = ResultOf(counter);
  EXPECT_EQ(r.Tag, data_int);
  EXPECT_EQ(r.IntValue, 2);
}

struct DivideCase {
  TData in;
  int resultType;
  std::string fired;
};

TEST(Math, DividerRoundsHalfToEven) {
  EnableDispatch();
  // With the divisor 1024, 1536 is 1.5 and rounds to 2, 2560 is 2.5 and also gives 2, 3584 is 3.5
  // and gives 4, and 512 is 0.5 and gives 0.
  const DivideCase cases[] = {
      {IntegerValue(1536), 0, "r:Integer:2"},  {IntegerValue(2560), 0, "r:Integer:2"},
      {IntegerValue(3584), 0, "r:Integer:4"},  {IntegerValue(511), 0, "r:Integer:0"},
      {IntegerValue(512), 0, "r:Integer:0"},   {IntegerValue(-1536), 0, "r:Integer:-2"},
      {StringValue("2048"), 0, "r:Integer:2"}, {IntegerValue(1536), 1, "r:Real:1.5"},
  };
  for (const DivideCase& c : cases) {
    THIMath div(TMathOp::Divide);
    div.Op2 = 1024.0;
    div.ResultType = c.resultType;
    TEventLog log;
    TProbe out(&log, "r");
    div.onResult = out.link();
    TData d = c.in;
    FireEvent(Link<&THIMath::doOperation>(&div), d);
    EXPECT_EQ(log.lines, (std::vector<std::string>{c.fired})) << ValueToString(c.in);
  }
}

TEST(Math, UnlinkedOperandsTakeChainedValuesOp1First) {
  EnableDispatch();
  THIMath div(TMathOp::Divide);
  div.ResultType = 1;
  TProbe out;
  div.onResult = out.link();
  std::vector<TData> values{IntegerValue(10), StringValue("4")};
  FireEvent(Link<&THIMath::doOperation>(&div), Chain(values));
  EXPECT_EQ(out.last.Tag, data_real);
  EXPECT_DOUBLE_EQ(out.last.RealValue, 2.5);
}

TEST(Math, DivisionByZeroReportsErrorUntilNextSuccessOrClear) {
  EnableDispatch();
  THIMath div(TMathOp::Divide);
  div.SetDefault(7.0);
  TEventLog log;
  TProbe out(&log, "r"), err(&log, "e");
  div.onResult = out.link();
  div.onError = err.link();
  FireInteger(Link<&THIMath::doOperation>(&div), 1536);  // Op2 has no value: 0.0
  EXPECT_EQ(log.lines, (std::vector<std::string>{"e:NULL:"}));
  // The failed division leaves the stored number at 7, but varResult answers NULL until the error
  // state ends.
  EXPECT_EQ(div.Result(), 7.0);
  EXPECT_EQ(ResultOf(div).Tag, data_null);

  FireNull(Link<&THIMath::doClear>(&div));
  EXPECT_EQ(ResultOf(div).IntValue, 7);
  EXPECT_EQ(log.lines.size(), 1u);  // doClear fires nothing

  FireInteger(Link<&THIMath::doOperation>(&div), 0);
  EXPECT_EQ(ResultOf(div).Tag, data_null);
  // The chain supplies both operands, 9 / 3, and this success ends the error state without a
  // doClear.
  std::vector<TData> values{IntegerValue(9), IntegerValue(3)};
  FireEvent(Link<&THIMath::doOperation>(&div), Chain(values));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"e:NULL:", "e:NULL:", "r:Integer:3"}));
  EXPECT_EQ(ResultOf(div).IntValue, 3);
}

TEST(Math, PropertyWinsOverIncomingAndLinkedWinsOverProperty) {
  EnableDispatch();
  THIMath add(TMathOp::Add);
  add.Op1 = 1.0;
  add.Op2 = 2.0;
  add.ResultType = 1;
  TProbe out;
  add.onResult = out.link();
  // The incoming 100 is ignored while both properties are set: 1 + 2 gives 3. Linking 0.5 as the
  // second operand then gives 1.5.
  FireInteger(Link<&THIMath::doOperation>(&add), 100);
  EXPECT_EQ(out.last.RealValue, 3.0);
  TSource src(StringValue("0.5"));
  add.dataOp2 = src.link();
  FireInteger(Link<&THIMath::doOperation>(&add), 100);
  EXPECT_EQ(out.last.RealValue, 1.5);
  const TData r = ResultOf(add);
  EXPECT_EQ(r.Tag, data_real);
  EXPECT_EQ(r.RealValue, 1.5);
}

}  // namespace
