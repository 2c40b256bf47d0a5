/*
 * Covers how THIMemory stores a value, sends it on through onData and answers it through varValue.
 * doValue takes the linked dataData point before the incoming value and keeps a single value
 * without its chain. doClear puts the default back and fires as well, whereas SetDefault and
 * reading fire nothing.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "hiMemory.h"

namespace {

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableDispatch();
    mem.onData = out.link();
  }
  TData ReadValue() {
    TData d;
    mem.varValue(d, 0);
    return d;
  }
  THIMemory mem;
  TEventLog log;
  TProbe out{&log, "data"};
};

TEST_F(MemoryTest, NothingArrivedStoresNull) {
  mem.Value = StringValue("old");
  // An empty event is not skipped: its null replaces "old" and is sent on.
  FireNull(Link<&THIMemory::doValue>(&mem));
  EXPECT_EQ(mem.Value.Tag, data_null);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"data:NULL:"}));
}

TEST_F(MemoryTest, ChainStoresOnlyItsFirstValue) {
  std::vector<TData> values{StringValue("a"), StringValue("b")};
  FireEvent(Link<&THIMemory::doValue>(&mem), Chain(values));
  EXPECT_EQ(mem.Value.StrValue, "a");
  EXPECT_EQ(mem.Value.Next, nullptr);
  EXPECT_FALSE(out.sawChain);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"data:String:a"}));
}

TEST_F(MemoryTest, LinkedDataWinsOverIncoming) {
  TSource src(IntegerValue(5));
  mem.dataData = src.link();
  FireString(Link<&THIMemory::doValue>(&mem), "in");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"data:Integer:5"}));
}

TEST_F(MemoryTest, ClearRestoresDefault) {
  mem.SetDefault(StringValue("lootatlasdrop.txt"));
  EXPECT_EQ(ReadValue().StrValue, "lootatlasdrop.txt");  // setting Default sets Value
  FireString(Link<&THIMemory::doValue>(&mem), "other");
  EXPECT_EQ(ReadValue().StrValue, "other");
  // The text sent with doClear is not stored; the default is restored and sent.
  FireString(Link<&THIMemory::doClear>(&mem), "ignored");
  EXPECT_EQ(ReadValue().StrValue, "lootatlasdrop.txt");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"data:String:other", "data:String:lootatlasdrop.txt"}));
}

TEST_F(MemoryTest, ClearWithoutDefaultFiresNull) {
  FireInteger(Link<&THIMemory::doValue>(&mem), 3);
  FireNull(Link<&THIMemory::doClear>(&mem));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"data:Integer:3", "data:NULL:"}));
}

TEST_F(MemoryTest, ReadingValueAnswersACopyAndChangesNothing) {
  FireString(Link<&THIMemory::doValue>(&mem), "kept");
  // Changing the answer must not reach the stored value, and the log still holds just the line
  // from doValue, so reading fires no event.
  TData a = ReadValue();
  a.StrValue = "changed";
  EXPECT_EQ(ReadValue().StrValue, "kept");
  EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
