// A host that accepts the connection and never answers: the window keeps
// handling events, its controls answer, and closing it ends the program at
// once. The real program runs here, so this is a program of its own: closing
// the main form closes every getter's gate for the rest of the process.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app_support.h"
#include "loop_wait.h"
#include "netqt_server.h"

namespace {

// Ends the program with a failure when the test has not finished in time: a
// window that waits on the network, or a close that waits for the transfer,
// would otherwise hang until the host's limit of ten minutes.
class TWatchdog {
 public:
  explicit TWatchdog(int seconds)
      : thread_([this, seconds] {
          std::unique_lock<std::mutex> hold(lock_);
          if (!done_.wait_for(hold, std::chrono::seconds(seconds), [this] { return finished_; })) {
            std::fprintf(stderr, "FAILED: the program did not answer or did not end while the host was silent\n");
            std::_Exit(1);
          }
        }) {}
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

TEST(Unanswered, WindowStaysResponsiveAndClosesAtOnce) {
  TTestServer server([](const TTestServer::TRequest&) {
    TTestServer::TAnswer a;
    a.Hold = true;  // reads the request, sends nothing
    return a;
  });
  // Long limits: only cancelling the transfer can end the wait within the test.
  THIHTTP_Get::SetTimeLimits(10 * 60 * 1000, 20 * 60 * 1000);
  TWatchdog watchdog(60);

  int probe = 0;  // advanced by the GUI thread's loop while the request waits
  QTimer prober;
  QObject::connect(&prober, &QTimer::timeout, [&] { ++probe; });
  prober.start(10);

  enum class TStep { Start, Requested, Stopped, Closed };
  TStep step = TStep::Start;
  int probeAtRequest = 0;
  QString captionAfterStop;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    TClassMainForm_1FEF530* s = ClassMainForm_1FEF530;
    if (s == nullptr || QApplication::activeModalWidget() != nullptr) return;
    switch (step) {
      case TStep::Start:
        if (!s->MainForm->Control()->isVisible()) return;
        s->BaseList->SetStrings("/7001\r\n/7002\r\n");
        s->IntervalEdit->Edit()->setText("10");
        QTest::mouseClick(s->StartButton->Button(), Qt::LeftButton);
        step = TStep::Requested;
        return;
      case TStep::Requested:
        if (server.Requests().empty()) return;
        probeAtRequest = probe;
        step = TStep::Stopped;
        return;
      case TStep::Stopped:
        if (probe < probeAtRequest + 20) return;  // the loop went on while the request waits
        QTest::mouseClick(s->StartButton->Button(), Qt::LeftButton);
        captionAfterStop = s->StartButton->Button()->text();
        s->MainForm->Control()->close();
        step = TStep::Closed;
        return;
      case TStep::Closed: return;
    }
  });
  driver.start(10);
  TBoxAnswerer answerer;  // the start-up notice

  EXPECT_EQ(RunDropminer({"--base-url", server.Url("/npc/")}), 0);
  EXPECT_EQ(step, TStep::Closed);
  EXPECT_GE(probe, probeAtRequest + 20);
  EXPECT_EQ(captionAfterStop, QString::fromUtf8("Запустить перебор"));
  EXPECT_EQ(ClassMainForm_1FEF530, nullptr);
  server.WaitForClientCloseWhileHeld();  // the waiting transfer was cancelled, not waited out
  EXPECT_EQ(server.Requests().size(), 1u) << "the size query of the first page, nothing more";
}

}  // namespace

DM_APP_TEST_SETUP()
