/*
 * Checks that the convertor turns a stream into one String event and stays silent for other
 * values. The fixture links the result to a logging probe, and Convert fires a value at the
 * convertor. The tests look at the content, at whether the bytes are shared with the stream, and
 * at which stream is read when the data point is linked.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "Stream.h"
#include "hiConvertor.h"

namespace {

class ConvertorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableDispatch();
    conv.onResult = out.link();
  }
  void Convert(TData& d) { FireEvent(Link<&THIConvertor::doConvert>(&conv), d); }

  THIConvertor conv;
  TEventLog log;
  TProbe out{&log, "out"};
};

TEST_F(ConvertorTest, StreamBecomesItsWholeContentFromTheStart) {
  // The length is given because a plain literal would end at its zero byte.
  const std::string bytes("A\0B\r\n\xFF", 6);
  TMemoryStream stream(bytes);
  // Reading on from position 4 would give only the last two bytes, so the full text proves a start
  // from 0.
  stream.SetPosition(4);
  TData d;
  MakeStream(d, &stream);
  Convert(d);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(out.last.Tag, data_str);
  EXPECT_EQ(out.last.StrValue, bytes);  // zero byte kept, length 6
  EXPECT_EQ(stream.Position(), bytes.size());
}

// The String shares the memory stream's bytes, and a page written into the
// stream afterwards (the next download, say) leaves it as it was.
TEST_F(ConvertorTest, MemoryStreamIsSharedNotCopiedAndKeptWhenTheStreamChanges) {
  TMemoryStream stream(std::string("page one"));
  TData seen;
  // TProbe runs OwnString on what it keeps; this one stores the value as it came, so SharedStr can
  // be examined.
  struct Keeper {
    TData* seen;
    void doKeep(TData& d, uint16_t) { *seen = d; }
  } keeper{&seen};
  conv.onResult = Link<&Keeper::doKeep>(&keeper);
  FireStream(Link<&THIConvertor::doConvert>(&conv), &stream);
  ASSERT_NE(seen.SharedStr, nullptr);
  // Equal addresses, not just equal text, show that nothing was copied. This must come before the
  // write below.
  EXPECT_EQ(seen.SharedStr.get(), &stream.Bytes());
  stream.SetPosition(0);
  stream.Write("PAGE", 4);
  EXPECT_EQ(ValueToString(seen), "page one");
  EXPECT_EQ(stream.Bytes(), "PAGE one");
}

TEST_F(ConvertorTest, EmptyStreamGivesEmptyString) {
  TMemoryStream stream;
  FireStream(Link<&THIConvertor::doConvert>(&conv), &stream);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"out:String:"}));
}

TEST_F(ConvertorTest, ValueThatIsNoStreamFiresNothing) {
  for (TData d : {StringValue("page"), IntegerValue(1), TData{}}) {
    Convert(d);
  }
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(ConvertorTest, LinkedDataPoint) {
  TMemoryStream linked(std::string("linked"));
  TMemoryStream incoming(std::string("incoming"));
  TSource src;
  MakeStream(src.answer, &linked);
  conv.dataData = src.link();

  FireStream(Link<&THIConvertor::doConvert>(&conv), &incoming);
  EXPECT_EQ(out.last.StrValue, "linked");

  src.answer = BreakValue();  // no answer: the incoming stream
  FireStream(Link<&THIConvertor::doConvert>(&conv), &incoming);
  EXPECT_EQ(out.last.StrValue, "incoming");

  src.answer = StringValue("text");  // an answer that is no stream: nothing
  FireStream(Link<&THIConvertor::doConvert>(&conv), &incoming);
  // Still the two events from before: a linked answer of the wrong kind does not fall back to the
  // incoming stream.
  EXPECT_EQ(log.lines.size(), 2u);
}

}  // namespace
