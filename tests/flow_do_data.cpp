/*
 * Fires THIDoData::doData and checks which value reaches onData. A linked dataData point is asked
 * first, at the time of each event; if it answers Break, or nothing is linked, the Data property
 * is sent. The incoming value is never passed on, even when the property is null.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "hiDoData.h"
#include "hiMemory.h"

namespace {

class DoDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableDispatch();
    dd.onData = out.link();
  }
  THIDoData dd;
  TEventLog log;
  TProbe out{&log, "data"};
};

TEST_F(DoDataTest, NullPropertySendsNullWhateverArrived) {
  std::vector<TData> values{StringValue("a"), StringValue("b")};
  FireEvent(Link<&THIDoData::doData>(&dd), Chain(values));
  FireInteger(Link<&THIDoData::doData>(&dd), 4);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"data:NULL:", "data:NULL:"}));
  EXPECT_FALSE(out.sawChain);
}

TEST_F(DoDataTest, PropertyIsSentInsteadOfTheIncomingValue) {
  dd.Data = IntegerValue(9);
  FireString(Link<&THIDoData::doData>(&dd), "in");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"data:Integer:9"}));
}

TEST_F(DoDataTest, LinkedPointIsAskedAtThatMoment) {
  THIMemory mem;
  dd.dataData = Link<&THIMemory::varValue>(&mem);
  dd.Data = StringValue("property");
  FireNull(Link<&THIDoData::doData>(&dd));  // memory holds NULL: NULL is an answer
  FireString(Link<&THIMemory::doValue>(&mem), "first");
  FireNull(Link<&THIDoData::doData>(&dd));
  FireString(Link<&THIMemory::doValue>(&mem), "second");
  FireNull(Link<&THIDoData::doData>(&dd));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"data:NULL:", "data:String:first", "data:String:second"}));
}

// Break means that the source has no answer, unlike NULL, which is an answer and is sent on.
// Mixing up the two would let a null hide the property.
TEST_F(DoDataTest, BreakAnswerFallsBackToProperty) {
  TSource src(BreakValue());
  dd.dataData = src.link();
  dd.Data = StringValue("property");
  FireNull(Link<&THIDoData::doData>(&dd));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"data:String:property"}));
}

}  // namespace
