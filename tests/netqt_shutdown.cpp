// Closing the main form closes every getter's gate. Its own program: the gate
// stays closed for the rest of the process.
#include "netqt_server.h"
#include "netqt_support.h"

namespace {

TEST(GetterGates, ClosingAllGatesCancelsDownloadsAndDeliversNothingMore) {
  TTestServer server([](const TTestServer::TRequest&) {
    TTestServer::TAnswer a;
    a.Bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(3000, 'p');
    a.Hold = true;  // the rest never comes
    return a;
  });
  THIHTTP_Get running;
  THIHTTP_Get idle;
  TRecorder runningEvents(&running);
  TRecorder idleEvents(&idle);
  running.URL = server.Url("/slow");
  TData none;
  running.doDownload(none, 0);
  ASSERT_TRUE(WaitForEvent(runningEvents, "progress"));

  THIHTTP_Get::CloseAllGates();
  server.WaitForClientCloseWhileHeld();  // cancelled although the getter still exists
  const size_t seen = runningEvents.Events.size();
  DrainEvents();
  EXPECT_EQ(runningEvents.Events.size(), seen);
  EXPECT_EQ(runningEvents.Count("end"), 0u);

  // Nothing starts any more, threaded or not.
  for (uint8_t synchronous : {0, 1}) {
    idle.Synchronous = synchronous;
    idle.URL = server.Url("/later");
    idle.doDownload(none, 0);
  }
  running.doDownload(none, 0);
  DrainEvents();
  EXPECT_TRUE(idleEvents.Events.empty());
  EXPECT_EQ(runningEvents.Events.size(), seen);
  EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
