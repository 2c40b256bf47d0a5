// A threaded download in a program without a Qt application object: its
// events have no main loop to go to and are dropped; the transfer still
// happens and the getter still goes away cleanly.
#include <memory>

#include "netqt_server.h"
#include "netqt_support.h"

namespace {

TEST(GetterWithoutApplication, DropsThreadedEventsAndTearsDownCleanly) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  EnableDispatch();
  TTestServer server([](const TTestServer::TRequest&) {
    TTestServer::TAnswer a;
    a.Bytes = HttpAnswer("200 OK", std::string(30000, 'n'));
    return a;
  });
  auto getter = std::make_unique<THIHTTP_Get>();
  TRecorder recorder(getter.get());
  getter->URL = server.Url("/unseen");
  TData none;
  getter->doDownload(none, 0);
  server.WaitForAnswersSent(1);
  getter.reset();
  EXPECT_TRUE(recorder.Events.empty());
  EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
