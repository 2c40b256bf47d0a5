// Points and links: firing, tail events, the reading rules of data points,
// the dispatch switch, the start-up list, array records and the core helpers.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Probe.h"
#include "Share.h"
#include "Stream.h"

namespace {

// A data point that writes nothing at all.
struct Silent {
  // Leaves the record as the caller prepared it, which lets a test see what a reading function put
  // there beforehand.
  void varSilent(TData&, uint16_t) {}
};

// Records every value it is fired with.
struct Recorder {
  std::vector<std::string> texts;
  std::vector<uint8_t> tags;
  std::vector<uint16_t> indexes;
  // Addresses for comparison only; the records they point to may be gone by the time a test looks.
  std::vector<const TData*> nexts;
  // Sets no tail event, so a chain that reaches this handler ends here.
  void doWork(TData& d, uint16_t index) {
    texts.push_back(ValueToString(d));
    tags.push_back(d.Tag);
    indexes.push_back(index);
    nexts.push_back(d.Next);
  }
};

// Appends its mark to the text it receives and hands the result on as a tail event.
struct Appender {
  std::string mark;
  // While this is unassigned, the tail event has no receiver and the chain ends with this handler.
  TPointLink onResult;
  // The texts as received, before the mark is added.
  std::vector<std::string> seen;
  // Calls the next handler not itself but through the record: SetTailString stores the new text
  // and the address of onResult in d, and the function that fired the event goes on from there
  // once this handler has returned.
  void doAppend(TData& d, uint16_t) {
    seen.push_back(ValueToString(d));
    SetTailString(d, onResult, ValueToString(d) + mark);
  }
};

// Dispatching is one global switch. It is turned on for each test here and off again afterwards,
// so no test depends on the state another one left.
class Points : public ::testing::Test {
 protected:
  void SetUp() override { EnableDispatch(); }
  void TearDown() override { DisableDispatch(); }
};

// ---------------------------------------------------------------- firing

TEST_F(Points, FiringAnUnassignedEventDoesNothing) {
  // A default-made link is unassigned. Every way of firing must accept it, and FireEvent, which
  // gets the caller's own record, must leave that record as it was.
  TPointLink none;
  TData d = StringValue("x");
  FireEvent(none, d);
  FireCopy(none, d);
  FireString(none, "x");
  FireInteger(none, 1);
  FireReal(none, 1.0);
  FireStream(none, nullptr);
  FireNull(none);
  EXPECT_EQ(d.StrValue, "x");
  EXPECT_EQ(d.Tag, data_str);
}

TEST_F(Points, FireKindsDeliverFreshRecordsWithTheLinkIndex) {
  Recorder rec;
  // The 7 is the index stored in the link; the handler receives it with each event, which lets one
  // handler tell several links apart.
  const TPointLink link = Link<&Recorder::doWork>(&rec, 7);
  TMemoryStream stream;
  FireInteger(link, -3);
  FireReal(link, 0.5);
  FireString(link, "s");
  FireStream(link, &stream);
  FireNull(link);
  // A stream and a NULL both read as the empty text, so only the tags below tell these two events
  // apart.
  EXPECT_EQ(rec.texts, (std::vector<std::string>{"-3", "0.5", "s", "", ""}));
  EXPECT_EQ(rec.tags, (std::vector<uint8_t>{data_int, data_real, data_str, data_stream, data_null}));
  EXPECT_EQ(rec.indexes, (std::vector<uint16_t>(5, 7)));
}

// The handler's result stays in the caller's record even though nobody receives it. The flag must
// be removed, or a later look at the tag would not recognise a plain String.
TEST_F(Points, TailStringOnAnUnassignedEventEndsTheDispatch) {
  Appender a{"!", {}, {}};  // onResult left unassigned
  TData d = StringValue("x");
  FireEvent(Link<&Appender::doAppend>(&a), d);
  EXPECT_EQ(a.seen, (std::vector<std::string>{"x"}));
  EXPECT_EQ(d.Tag, data_str);  // the tail flag is gone
  EXPECT_EQ(d.StrValue, "x!");
}

// The text grows from "x" to "x1" to "x12" as it passes a and b. c makes "x123", but its own link
// is unassigned, so the chain stops there.
TEST_F(Points, ThreeTailEventsRunInTurnFromOneFire) {
  Appender a{"1", {}, {}}, b{"2", {}, {}}, c{"3", {}, {}};
  a.onResult = Link<&Appender::doAppend>(&b);
  b.onResult = Link<&Appender::doAppend>(&c);
  FireString(Link<&Appender::doAppend>(&a), "x");
  EXPECT_EQ(a.seen, (std::vector<std::string>{"x"}));
  EXPECT_EQ(b.seen, (std::vector<std::string>{"x1"}));
  EXPECT_EQ(c.seen, (std::vector<std::string>{"x12"}));
}

// FireEvent works on the caller's record itself, so after a and b have run it holds "x12", the
// last result, with its tail flag cleared.
TEST_F(Points, FireEventLetsTheCallerSeeWhatTheLastHandlerLeft) {
  Appender a{"1", {}, {}}, b{"2", {}, {}};
  a.onResult = Link<&Appender::doAppend>(&b);
  TData d = StringValue("x");
  FireEvent(Link<&Appender::doAppend>(&a), d);
  EXPECT_EQ(d.StrValue, "x12");
  EXPECT_EQ(d.Tag, data_str);
}

// FireCopy runs the chain on a copy of the record. The copy is shallow: its Next is the same
// pointer, so the handler sees &second. Appender's SetTailString clears Next and changes the text,
// but in the copy alone, and the caller's record keeps "a" and its chain.
TEST_F(Points, FireCopyKeepsTheChainAndLeavesTheCallerAlone) {
  Appender a{"1", {}, {}};
  Recorder rec;
  a.onResult = Link<&Recorder::doWork>(&rec);
  TData second = StringValue("b");
  TData d = StringValue("a");
  d.Next = &second;
  Recorder direct;
  FireCopy(Link<&Recorder::doWork>(&direct), d);
  EXPECT_EQ(direct.nexts, (std::vector<const TData*>{&second}));
  FireCopy(Link<&Appender::doAppend>(&a), d);
  EXPECT_EQ(rec.texts, (std::vector<std::string>{"a1"}));
  EXPECT_EQ(d.StrValue, "a");
  EXPECT_EQ(d.Tag, data_str);
  EXPECT_EQ(d.Next, &second);
}

// The four ways to set a tail differ in what they keep. SetTail leaves value and chain alone;
// SetTailNull changes the kind but not the stored text or chain; SetTailValue copies the given
// record with its Next; SetTailString starts a new value without a chain. TailLink holds the
// link's address, not a copy, so the link must live until the tail has run.
TEST_F(Points, TailOperations) {
  TPointLink target;
  TData other = StringValue("o");
  TData d = StringValue("v");
  d.Next = &other;

  SetTail(d, target);
  EXPECT_EQ(d.Tag, data_str | TailFlag);
  EXPECT_EQ(d.TailLink, &target);
  EXPECT_EQ(d.StrValue, "v");
  EXPECT_EQ(d.Next, &other);

  d = StringValue("v");
  d.Next = &other;
  SetTailNull(d, target);
  EXPECT_EQ(d.Tag, data_null | TailFlag);
  EXPECT_EQ(d.StrValue, "v");
  EXPECT_EQ(d.Next, &other);
  EXPECT_EQ(d.TailLink, &target);

  TData v = IntegerValue(4);
  v.Next = &other;
  d = StringValue("v");
  SetTailValue(d, target, v);
  EXPECT_EQ(d.Tag, data_int | TailFlag);
  EXPECT_EQ(d.IntValue, 4);
  EXPECT_EQ(d.Next, &other);  // a plain copy
  EXPECT_EQ(d.TailLink, &target);

  d = IntegerValue(1);
  d.Next = &other;
  SetTailString(d, target, "s");
  EXPECT_EQ(d.Tag, data_str | TailFlag);
  EXPECT_EQ(d.StrValue, "s");
  EXPECT_EQ(d.Next, nullptr);
  EXPECT_EQ(d.TailLink, &target);
}

// A handler that switches dispatching off (the main form closing) ends the
// chain it runs in: nothing after it is reached.
TEST_F(Points, SwitchingDispatchOffInsideAChainStopsIt) {
  struct Closer {
    TPointLink onResult;
    // The handler still sets a tail after switching off. The firing function must then drop that
    // tail without calling Recorder, and still clear the flag, so that the record ends as a plain
    // String.
    void doClose(TData& d, uint16_t) {
      DisableDispatch();
      SetTailString(d, onResult, "after close");
    }
  } closer;
  Recorder rec;
  closer.onResult = Link<&Recorder::doWork>(&rec);
  TData d = StringValue("x");
  FireEvent(Link<&Closer::doClose>(&closer), d);
  EXPECT_TRUE(rec.texts.empty());
  EXPECT_EQ(d.Tag, data_str);
}

// ---------------------------------------------------------------- reading rules

TEST_F(Points, ReadTextPointRules) {
  TSource src;
  const TPointLink linked = src.link();
  const TPointLink none;
  const struct {
    const char* name;
    bool link;
    TData answer;
    // The property's text; empty counts as not set.
    std::string def;
    TData incoming;
    std::string result;
    uint8_t tagAfter;  // the incoming record afterwards
  } cases[] = {
      {"linked answer wins over property and incoming", true, IntegerValue(12), "abc", StringValue("in"), "12",
       data_str},
      {"linked NULL answer gives the empty text", true, TData{}, "abc", StringValue("in"), "", data_str},
      {"linked Break falls back to the property", true, BreakValue(), "abc", StringValue("in"), "abc", data_str},
      {"linked Break, no property: incoming", true, BreakValue(), "", StringValue("in"), "in", data_null},
      {"property wins over incoming", false, TData{}, "abc", StringValue("in"), "abc", data_str},
      {"no property: incoming, consumed", false, TData{}, "", StringValue("in"), "in", data_null},
      {"no property, incoming Integer", false, TData{}, "", IntegerValue(-4), "-4", data_null},
      {"no property, incoming NULL", false, TData{}, "", TData{}, "", data_null},
  };
  for (const auto& c : cases) {
    src.answer = c.answer;
    TData d = c.incoming;
    EXPECT_EQ(ReadTextPoint(d, c.link ? linked : none, c.def), c.result) << c.name;
    EXPECT_EQ(d.Tag, c.tagAfter) << c.name;
  }
}

// A String whose text is a buffer shared with a stream reads as that text
// wherever a text is read, and a reader that may keep the buffer keeps it
// instead of a copy.
TEST_F(Points, SharedStringReadsAsItsTextEverywhere) {
  const auto page = std::make_shared<const std::string>("0042 page");
  // Makes a new record on each call, because reading an incoming value consumes it.
  const auto shared = [&] {
    TData d;
    MakeSharedString(d, page);
    return d;
  };
  EXPECT_EQ(ValueToString(shared()), "0042 page");
  // Number reading takes the leading digits as decimal and stops at the blank, so "0042 page" is
  // 42.
  EXPECT_EQ(ValueToInteger(shared()), 42);
  EXPECT_EQ(ValueToIndex(shared()), 42);
  EXPECT_EQ(ValueToReal(shared()), 42.0);
  EXPECT_EQ(shared().StrValue, "") << "the text is in the buffer only";

  TSource src;
  const TPointLink linked = src.link(), none;
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "linked answer" : "incoming value");
    src.answer = shared();
    std::string buf;
    // With a link the incoming text is "in", so a reader that wrongly preferred it would be
    // noticed. Without one the shared text itself arrives.
    TData d = link ? StringValue("in") : shared();
    EXPECT_EQ(ReadTextPoint(d, link ? linked : none), "0042 page");
    d = link ? StringValue("in") : shared();
    EXPECT_EQ(TakeTextPoint(d, link ? linked : none), "0042 page");
    d = link ? StringValue("in") : shared();
    EXPECT_EQ(ReadTextView(d, link ? linked : none, "", buf), "0042 page");
    d = link ? StringValue("in") : shared();
    const TTextRead read = TakeTextShared(d, link ? linked : none);
    // Compares the pointers, not the texts: equal contents in a new buffer would fail.
    EXPECT_EQ(read.Shared, page) << "kept, not copied";
    EXPECT_EQ(read.View(), "0042 page");
    if (!link) {
      EXPECT_EQ(d.Tag, data_null) << "the incoming value is consumed";
    }
  }
  // An unshared text comes as its own copy.
  TData own = StringValue("own");
  const TTextRead read = TakeTextShared(own, none);
  EXPECT_EQ(read.Shared, nullptr);
  EXPECT_EQ(read.View(), "own");
}

// A value made again over a shared String no longer reads as the old buffer.
TEST_F(Points, MakingAValueDropsTheSharedText) {
  const auto page = std::make_shared<const std::string>("7");
  const std::vector<std::pair<const char*, std::function<void(TData&)>>> makers = {
      {"MakeString", [](TData& d) { MakeString(d, "new"); }},
      {"SetTailString", [](TData& d) { SetTailString(d, TPointLink{}, "new"); }},
      {"MakeInteger", [](TData& d) { MakeInteger(d, 3); }},
      {"MakeNull", [](TData& d) { MakeNull(d); }},
  };
  for (const auto& [name, make] : makers) {
    TData d;
    MakeSharedString(d, page);
    make(d);
    // SetTailString leaves the tail flag in the tag. It is removed so that the comparison with
    // data_str works for all four makers; the tail itself is not run.
    d.Tag = static_cast<uint8_t>(d.Tag & ~TailFlag);
    EXPECT_EQ(d.SharedStr, nullptr) << name;
    if (d.Tag == data_str) {
      EXPECT_EQ(ValueToString(d), "new") << name;
    }
  }
  TData d;
  MakeSharedString(d, page);
  OwnString(d);
  EXPECT_EQ(d.SharedStr, nullptr);
  EXPECT_EQ(d.StrValue, "7");
  // Only the local pointer still holds the buffer, so OwnString and the makers above really let go
  // of it.
  EXPECT_EQ(page.use_count(), 1);
}

// The search order is the same as for texts, with 0 standing for a property that is not set. Any
// other number, negative ones included, is a set property and keeps the incoming value unread.
TEST_F(Points, ReadIntAndRealPointRules) {
  TSource src;
  const TPointLink linked = src.link();
  const TPointLink none;
  {
    TData d = StringValue("42");
    EXPECT_EQ(ReadIntPoint(d, none, 0), 42);
    EXPECT_EQ(d.Tag, data_null);
  }
  {
    TData d = StringValue("42");
    EXPECT_EQ(ReadIntPoint(d, none, 5), 5);
    EXPECT_EQ(d.Tag, data_str);
  }
  {
    src.answer = StringValue("7.6");
    TData d = StringValue("42");
    // Reading "7.6" as an integer cuts off the fraction; rounding would give 8. The same answer
    // read as a real keeps it.
    EXPECT_EQ(ReadIntPoint(d, linked, 5), 7);
    EXPECT_EQ(ReadRealPoint(d, linked, 5.0), 7.6);
    EXPECT_EQ(d.Tag, data_str);
  }
  {
    src.answer = BreakValue();
    TData d = StringValue("42");
    // Break skips the source and 0 skips the property, so the incoming "42" is used and consumed.
    EXPECT_EQ(ReadIntPoint(d, linked, 0), 42);
    EXPECT_EQ(d.Tag, data_null);
  }
  {
    TData d = StringValue("2.5");
    EXPECT_EQ(ReadRealPoint(d, none, 0.0), 2.5);
    EXPECT_EQ(d.Tag, data_null);
    // The record was consumed by the read before, so there is nothing left but 0.
    EXPECT_EQ(ReadRealPoint(d, none, 0.0), 0.0);
  }
  {
    TData d = StringValue("2.5");
    EXPECT_EQ(ReadRealPoint(d, none, -1.5), -1.5);
    EXPECT_EQ(d.Tag, data_str);
  }
}

// Each read takes the first value and moves the next one into d. After "b" the record is NULL, and
// further reads give the empty text again and again.
TEST_F(Points, UnlinkedReadsTakeTheChainInTurn) {
  TData b = StringValue("b");
  TData d = StringValue("a");
  d.Next = &b;
  const TPointLink none;
  EXPECT_EQ(ReadTextPoint(d, none), "a");
  EXPECT_EQ(ReadTextPoint(d, none), "b");
  EXPECT_EQ(ReadTextPoint(d, none), "");
  EXPECT_EQ(ReadTextPoint(d, none), "");
}

TEST_F(Points, ASingleIncomingValueIsReadOnce) {
  TData d = StringValue("a");
  const TPointLink none;
  EXPECT_EQ(ReadTextPoint(d, none), "a");
  EXPECT_EQ(ReadTextPoint(d, none), "");
  // Consuming the last value changes only its tag; its text stays in the record.
  EXPECT_EQ(d.Tag, data_null);
  EXPECT_EQ(d.StrValue, "a");
}

// The same search order for whole records. Whatever the source, the value handed out carries no
// chain of its own. The default is a pointer here, and both a null pointer and a record tagged
// NULL count as no default.
TEST_F(Points, ReadValuePointRules) {
  TSource src;
  const TPointLink linked = src.link();
  const TPointLink none;
  TData second = StringValue("b");
  // A fresh chain of two values, "a" then "b"; after one consuming read d holds "b".
  auto incoming = [&] {
    TData d = StringValue("a");
    d.Next = &second;
    return d;
  };
  TData out;
  {  // linked: the answer, without a chain; the incoming data is untouched
    TData chained = IntegerValue(3);
    chained.Next = &second;
    src.answer = chained;
    TData d = incoming();
    ReadValuePoint(d, linked, nullptr, out);
    EXPECT_EQ(out.Tag, data_int);
    EXPECT_EQ(out.Next, nullptr);
    EXPECT_EQ(d.StrValue, "a");
  }
  {  // linked Break: the default
    src.answer = BreakValue();
    TData def = IntegerValue(9);
    TData d = incoming();
    ReadValuePoint(d, linked, &def, out);
    EXPECT_EQ(ValueToInteger(out), 9);
    EXPECT_EQ(d.StrValue, "a");
  }
  {  // a NULL default is no default
    TData def;
    TData d = incoming();
    ReadValuePoint(d, none, &def, out);
    EXPECT_EQ(out.StrValue, "a");
    EXPECT_EQ(out.Next, nullptr);
    EXPECT_EQ(d.StrValue, "b");  // consumed: now the second value
    EXPECT_EQ(d.Next, nullptr);
  }
  {  // an incoming NULL ends the chain
    TData d;
    // A second value is waiting behind the NULL, yet the read does not go on to it: the chain is
    // cut and "b" is lost.
    d.Next = &second;
    ReadValuePoint(d, none, nullptr, out);
    EXPECT_EQ(out.Tag, data_null);
    EXPECT_EQ(d.Tag, data_null);
    EXPECT_EQ(d.Next, nullptr);
  }
  {  // TakeValue: the first value of the chain
    TData d = incoming();
    TakeValue(d, out);
    EXPECT_EQ(out.StrValue, "a");
    TakeValue(d, out);
    EXPECT_EQ(out.StrValue, "b");
    TakeValue(d, out);
    EXPECT_EQ(out.Tag, data_null);
  }
}

// Source and target are the same record here. Copying the value out and then moving the next one
// in would leave "b", so TakeValue has to recognise this case and end with "a" and no chain.
TEST_F(Points, TakingAValueIntoItsOwnRecordKeepsIt) {
  TData second = StringValue("b");
  TData d = StringValue("a");
  d.Next = &second;
  TakeValue(d, d);
  EXPECT_EQ(d.Tag, data_str);
  EXPECT_EQ(d.StrValue, "a");
  EXPECT_EQ(d.Next, nullptr);
}

// Streams follow the same order, but kinds are not converted. Results are compared by address, so
// each expected stream is a separate object.
TEST_F(Points, ReadStreamPointRules) {
  TMemoryStream own, incomingStream, fallback;
  TSource src;
  const TPointLink linked = src.link();
  const TPointLink none;
  auto streamData = [](TStream* s) {
    TData d;
    MakeStream(d, s);
    return d;
  };
  {
    src.answer = streamData(&own);
    TData d = streamData(&incomingStream);
    EXPECT_EQ(ReadStreamPoint(d, linked, &fallback), &own);
    EXPECT_EQ(d.Tag, data_stream);
  }
  {  // a linked answer of another kind is nil, not the default
    src.answer = StringValue("x");
    TData d = streamData(&incomingStream);
    EXPECT_EQ(ReadStreamPoint(d, linked, &fallback), nullptr);
  }
  {
    src.answer = BreakValue();
    TData d = streamData(&incomingStream);
    EXPECT_EQ(ReadStreamPoint(d, linked, &fallback), &fallback);
    // With no default either, the read reaches the incoming stream and consumes it; the read
    // before stopped at the default and left it in place.
    EXPECT_EQ(ReadStreamPoint(d, linked, nullptr), &incomingStream);
    EXPECT_EQ(d.Tag, data_null);
  }
  {  // incoming data that is not a stream is not consumed
    TData d = StringValue("x");
    EXPECT_EQ(ReadStreamPoint(d, none, nullptr), nullptr);
    EXPECT_EQ(d.Tag, data_str);
  }
}

TEST_F(Points, ReadArrayPointRules) {
  // The functions are given in the order set, get, count, add. This test needs just the record's
  // address, so set and add are left out.
  auto rec = MakeArrayRecord(
      nullptr, [](const TData&, TData&) { return false; }, [] { return 0; }, nullptr);
  TSource src;
  const TPointLink linked = src.link();
  MakeArray(src.answer, rec.get());
  EXPECT_EQ(ReadArrayPoint(linked), rec.get());
  // An Integer made from the record's address must not pass as an array: the tag decides, not the
  // bits.
  src.answer = IntegerValue(static_cast<int32_t>(reinterpret_cast<intptr_t>(rec.get())));
  EXPECT_EQ(ReadArrayPoint(linked), nullptr);
  src.answer = BreakValue();
  EXPECT_EQ(ReadArrayPoint(linked), nullptr);
  EXPECT_EQ(ReadArrayPoint(TPointLink{}), nullptr);
}

// AskPoint has no default and no incoming value to turn to. An unlinked point is reported by the
// tag Break, while a linked one leaves the outcome to the source, even if that writes nothing.
TEST_F(Points, AskPointAndAskInteger) {
  TSource src;
  const TPointLink linked = src.link();
  Silent nothing;
  const TPointLink silent = Link<&Silent::varSilent>(&nothing);
  TData out = StringValue("keep");
  AskPoint(out, TPointLink{});
  EXPECT_EQ(out.Tag, data_break);
  EXPECT_EQ(out.StrValue, "keep");  // only the tag changes

  out = StringValue("keep");
  AskPoint(out, silent);  // the source overwrites nothing: out stays as it was
  EXPECT_EQ(out.Tag, data_str);
  EXPECT_EQ(out.StrValue, "keep");

  src.answer = IntegerValue(8);
  AskPoint(out, linked);
  EXPECT_EQ(out.Tag, data_int);

  EXPECT_EQ(AskInteger(linked), 8);
  src.answer = StringValue("12x");
  // The leading digits are used and the rest of the text is ignored.
  EXPECT_EQ(AskInteger(linked), 12);
  src.answer = BreakValue();
  EXPECT_EQ(AskInteger(linked), 0);
  EXPECT_EQ(AskInteger(TPointLink{}), 0);
  EXPECT_EQ(AskInteger(silent), 0);  // the fresh record was NULL
}

// ---------------------------------------------------------------- dispatching off

TEST(DispatchOff, FiringDoesNothingAndLinkedPointsAnswerNull) {
  DisableDispatch();
  ASSERT_FALSE(DispatchEnabled());
  TSource src;
  src.answer = StringValue("answer");
  const TPointLink linked = src.link();
  Recorder rec;
  FireString(Link<&Recorder::doWork>(&rec), "x");
  EXPECT_TRUE(rec.texts.empty());

  TData d = StringValue("in");
  EXPECT_EQ(ReadTextPoint(d, linked, "abc"), "");  // NULL, not Break: no default
  EXPECT_EQ(ReadIntPoint(d, linked, 5), 0);
  EXPECT_EQ(ReadRealPoint(d, linked, 5.0), 0.0);
  EXPECT_EQ(d.StrValue, "in");
  EXPECT_EQ(d.Tag, data_str);

  TMemoryStream fallback;
  EXPECT_EQ(ReadStreamPoint(d, linked, &fallback), nullptr);
  TData def = IntegerValue(3);
  TData out = StringValue("old");
  ReadValuePoint(d, linked, &def, out);
  EXPECT_EQ(out.Tag, data_null);

  out = StringValue("unchanged");
  // Unlike an unlinked point, which sets the tag to Break, a linked one with dispatching off
  // leaves the record entirely alone.
  AskPoint(out, linked);
  EXPECT_EQ(out.Tag, data_str);
  EXPECT_EQ(out.StrValue, "unchanged");
  EXPECT_EQ(AskInteger(linked), 0);
  // Counts the calls to the source: it was not asked at all, so the empty results above were not
  // made from its answer.
  EXPECT_EQ(src.asked, 0);

  EnableDispatch();
  // The same link works again at once; switching off does not unlink anything.
  EXPECT_EQ(ReadTextPoint(d, linked, "abc"), "answer");
  DisableDispatch();
}

// ---------------------------------------------------------------- start-up list

TEST(Startup, RunsInOrderIncludingHandlersAddedMeanwhileThenEmpties) {
  std::vector<int> order;
  RegisterStartup([&] {
    order.push_back(1);
    // Registers a handler while the list is being run. It has to run in the same pass, after the
    // handler that was already waiting, hence the order 1, 2, 3. A change to RunStartup must allow
    // for the list growing while one of its entries is executing.
    RegisterStartup([&] { order.push_back(3); });
  });
  RegisterStartup([&] { order.push_back(2); });
  RunStartup();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  // The list was emptied by the first run, so a second run calls nothing.
  RunStartup();
  EXPECT_EQ(order.size(), 3u);
}

// ---------------------------------------------------------------- array record

TEST(ArrayRecord, MissingSetAndAddIgnoreWrites) {
  std::vector<std::string> items{"x", "y"};
  // The functions refer to items by reference, so items must be declared before the record and
  // outlive it.
  auto rec = MakeArrayRecord(
      nullptr,
      [&](const TData& index, TData& item) {
        const int32_t i = ValueToIndex(index);
        // An index outside the list is reported by returning false; item is then left unwritten.
        if (i < 0 || i >= static_cast<int32_t>(items.size())) return false;
        MakeString(item, items[static_cast<size_t>(i)]);
        return true;
      },
      [&] { return static_cast<int32_t>(items.size()); }, nullptr);
  // Neither a set nor an add function was given, so both writes are dropped without an error: the
  // count stays 2 and item 0 is still "x".
  rec->Set(IntegerValue(0), StringValue("changed"));
  rec->Add(StringValue("z"));
  EXPECT_EQ(rec->Count(), 2);
  TData item;
  EXPECT_TRUE(rec->Get(IntegerValue(1), item));
  EXPECT_EQ(item.StrValue, "y");
  EXPECT_TRUE(rec->Get(IntegerValue(0), item));
  EXPECT_EQ(item.StrValue, "x");
  EXPECT_FALSE(rec->Get(IntegerValue(2), item));
}

TEST(ArrayRecord, SuppliedMethodsAreUsed) {
  std::vector<std::string> items;
  auto rec = MakeArrayRecord([&](const TData& i, const TData& v) { items.at(ValueToIndex(i)) = ValueToString(v); },
                             [](const TData&, TData&) { return false; },
                             [&] { return static_cast<int32_t>(items.size()); },
                             [&](const TData& v) { items.push_back(ValueToString(v)); });
  // Add comes first because the set function uses at(), which throws for an index that does not
  // exist yet.
  rec->Add(StringValue("a"));
  rec->Set(IntegerValue(0), StringValue("b"));
  EXPECT_EQ(items, (std::vector<std::string>{"b"}));
}

// ---------------------------------------------------------------- helpers

TEST(FontHeight, RoundsThePixelSizeAtTheScreenDpi) {
  const struct {
    int dpi;
    int size;
    int height;
  } cases[] = {{96, 8, -11},  {96, 9, -12},  {96, 10, -13},  {96, 12, -16},
               {120, 8, -13}, {120, 9, -15}, {120, 10, -17}, {120, 12, -20}};
  // Static, so that the hook below can use them without a capture.
  static int dpi = 0;
  static int asked = 0;
  const auto saved = WindowHooks.ScreenDpi;
  WindowHooks.ScreenDpi = [] {
    ++asked;
    return dpi;
  };
  for (const auto& c : cases) {
    dpi = c.dpi;
    // The dpi is kept after the first call, so without this reset every row would be computed with
    // the first row's 96.
    ResetFontDpiForTests();
    EXPECT_EQ(FontHeight(c.size), c.height) << c.size << " at " << c.dpi;
  }
  // The dpi is asked once and kept.
  ResetFontDpiForTests();
  dpi = 120;
  asked = 0;
  FontHeight(8);
  dpi = 96;
  // At 96 dpi the result would be -11. Getting -13 shows that the 120 from the first call is still
  // in use.
  EXPECT_EQ(FontHeight(8), -13);
  EXPECT_EQ(asked, 1);
  WindowHooks.ScreenDpi = saved;
  // Restoring the hook is not enough: the dpi kept from this test would otherwise be used by later
  // ones.
  ResetFontDpiForTests();
}

// The fallback of 96 dpi must not be kept. The second call gives -13, the height at 120 dpi,
// without a reset in between, so a size asked for before a screen exists does not fix the value
// for good.
TEST(FontHeight, WithoutAScreenUses96DpiUntilOneIsThere) {
  const auto saved = WindowHooks.ScreenDpi;
  WindowHooks.ScreenDpi = nullptr;
  ResetFontDpiForTests();
  EXPECT_EQ(FontHeight(8), -11);
  WindowHooks.ScreenDpi = [] { return 120; };
  EXPECT_EQ(FontHeight(8), -13);
  WindowHooks.ScreenDpi = [] { return 0; };  // a screen that gives no answer
  ResetFontDpiForTests();
  // Size 10 tells the two apart: -13 means 96 dpi, while a leftover 120 would give -17.
  EXPECT_EQ(FontHeight(10), -13);
  WindowHooks.ScreenDpi = saved;
  ResetFontDpiForTests();
}

TEST(Helpers, HooksAndOptionalCalls) {
  const TWindowHooks saved = WindowHooks;
  // With no hooks set, the helpers must answer with a null window and an empty text and not call
  // an empty hook.
  WindowHooks = TWindowHooks{};
  EXPECT_EQ(OwnerWindow(), nullptr);
  EXPECT_EQ(LoadTextResource("Str1"), "");
  // Only its address is used, as a stand-alone value that can be recognised when it comes back.
  static int window = 0;
  WindowHooks.OwnerWindow = [] { return static_cast<void*>(&window); };
  WindowHooks.LoadTextResource = [](const std::string& name) {
    return name == "Str1" ? std::string("text") : std::string();
  };
  EXPECT_EQ(OwnerWindow(), &window);
  EXPECT_EQ(LoadTextResource("Str1"), "text");
  WindowHooks = saved;

  EXPECT_EQ(CallOptional(nullptr, 1, 2), 0);
  // 1 * 10 + 2 is 12; swapped arguments would give 21.
  EXPECT_EQ(CallOptional([](intptr_t a, intptr_t b) { return a * 10 + b; }, 1, 2), 12);
}

}  // namespace
