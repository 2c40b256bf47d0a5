/*
 * Checks that THIHub passes one event to its outputs in index order and that what one receiver
 * does to its record does not reach the next. SetOutCount has to come before the links, as it
 * sizes onEvent.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "hiHub.h"
#include "hiReplace.h"

namespace {

TEST(Hub, EveryOutputGetsTheValueAsItArrivedInOrder) {
  EnableDispatch();
  THIHub hub;
  hub.SetOutCount(3);
  TEventLog log;
  // Output 1 runs a replace whose result goes on to a probe: that whole chain
  // runs, and consumes and overwrites its record, before output 2 fires.
  THIReplace rep;
  rep.SubStr = "a";
  rep.DestStr = "X";
  TProbe after(&log, "1b"), second(&log, "2"), third(&log, "3");
  second.consume = true;
  hub.onEvent[0] = Link<&THIReplace::doReplace>(&rep);
  rep.onResult = after.link();
  hub.onEvent[1] = second.link();
  hub.onEvent[2] = third.link();
  FireString(Link<&THIHub::doEvent>(&hub), "abc");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"1b:String:Xbc", "2:String:abc", "3:String:abc"}));
}

TEST(Hub, CopiesKeepTheChainAndUnlinkedOutputsAreSkipped) {
  EnableDispatch();
  THIHub hub;
  hub.SetOutCount(3);
  TEventLog log;
  TProbe first(&log, "1"), third(&log, "3");
  first.consume = true;
  hub.onEvent[0] = first.link();
  hub.onEvent[2] = third.link();
  std::vector<TData> values{StringValue("a"), StringValue("b")};
  // Output 1 consumes its record and output 2 is unlinked; output 3 must still get "a" with "b"
  // behind it.
  FireEvent(Link<&THIHub::doEvent>(&hub), Chain(values));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"1:String:a", "3:String:a"}));
  EXPECT_TRUE(third.sawChain);
}

TEST(Hub, OutCountIsKeptWithinOneTo255) {
  THIHub hub;
  // Zero and negative counts become 1, and 300 becomes 255.
  for (auto [set, want] : {std::pair{2, 2}, {0, 1}, {-5, 1}, {255, 255}, {300, 255}}) {
    hub.SetOutCount(set);
    EXPECT_EQ(hub.OutCount(), want) << set;
    EXPECT_EQ(hub.onEvent.size(), static_cast<size_t>(want));
  }
}

}  // namespace
