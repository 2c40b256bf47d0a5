// The timer: tick counts and order, the automatic stop, waiting and dropped
// ticks while onTimer shows a modal box, and interval changes. Tests order
// events against each other and against reference timers; they never measure
// how long anything took.
#include <functional>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "Probe.h"
#include "hiTimer.h"
#include "loop_wait.h"

namespace {

struct TTickRecorder {
  std::vector<std::string> events;
  std::function<void(int)> onTick;  // called with the tick's number, from 1
  int ticks = 0;
  void doTick(TData&, uint16_t) {
    events.push_back("tick");
    ++ticks;
    if (onTick) onTick(ticks);
  }
  void doStop(TData&, uint16_t) { events.push_back("stop"); }
};

class Timer : public ::testing::Test {
 protected:
  void SetUp() override { EnableDispatch(); }
  void TearDown() override { DisableDispatch(); }

  void Wire(THITimer& t, int interval, int autoStop) {
    t.Interval = interval;
    t.AutoStop = autoStop;
    t.onTimer = Link<&TTickRecorder::doTick>(&rec);
    t.onStop = Link<&TTickRecorder::doStop>(&rec);
    t.Init();
  }
  // Runs the loop until the timer has stopped, then lets anything already
  // queued arrive.
  void RunToStop(THITimer& t) {
    ASSERT_TRUE(RunUntil([&] { return !rec.events.empty() && rec.events.back() == "stop"; }, 20000));
    EXPECT_FALSE(t.PlatformTimer().isActive());
    RunFor(50);
  }
  static std::vector<std::string> Ticks(int n, bool stop) {
    std::vector<std::string> v(static_cast<size_t>(n), "tick");
    if (stop) v.push_back("stop");
    return v;
  }

  TTickRecorder rec;
};

TEST_F(Timer, StartsStoppedWithTheCreationInterval) {
  THITimer t;
  EXPECT_EQ(t.PlatformTimer().interval(), 1000);
  EXPECT_FALSE(t.PlatformTimer().isActive());
  t.Interval = 6000;
  t.Init();
  EXPECT_EQ(t.PlatformTimer().interval(), 6000);
  EXPECT_FALSE(t.PlatformTimer().isActive());
  t.Enable = 1;
  t.Init();
  EXPECT_TRUE(t.PlatformTimer().isActive());
}

// AutoStop ticks, then onStop; doTimer during a tick other than the last
// loads the countdown again, during the last it does not prevent the stop.
TEST_F(Timer, AutoStopCountsTicksAndDoTimerDuringATickReloadsTheCountdown) {
  struct Case {
    int autoStop;
    int doTimerAtTick;  // 0: none
    int ticks;
  };
  for (const Case& c : {Case{3, 0, 3}, Case{3, 2, 5}, Case{2, 2, 2}}) {
    rec = TTickRecorder{};
    THITimer t;
    Wire(t, 10, c.autoStop);
    rec.onTick = [&t, &c](int n) {
      TData d;
      if (n == c.doTimerAtTick) t.doTimer(d, 0);
    };
    TData d;
    t.doTimer(d, 0);
    RunToStop(t);
    EXPECT_EQ(rec.events, Ticks(c.ticks, true)) << "AutoStop " << c.autoStop << ", doTimer at tick " << c.doTimerAtTick;
    rec.onTick = nullptr;
  }
}

TEST_F(Timer, AutoStopZeroNeverStops) {
  THITimer t;
  Wire(t, 10, 0);
  TData d;
  t.doTimer(d, 0);
  ASSERT_TRUE(RunUntil([&] { return rec.ticks >= 6; }, 20000));
  EXPECT_EQ(rec.events, Ticks(rec.ticks, false));
  EXPECT_TRUE(t.PlatformTimer().isActive());
}

TEST_F(Timer, DoAutoStopTakesTheValueAsAnInteger) {
  THITimer t;
  Wire(t, 10, 0);
  TData two = StringValue("2");
  t.doAutoStop(two, 0);
  EXPECT_EQ(t.AutoStop, 2);
  TData d;
  t.doTimer(d, 0);
  RunToStop(t);
  EXPECT_EQ(rec.events, Ticks(2, true));
}

TEST_F(Timer, IntervalIsClampedAsAnUnsignedPeriod) {
  struct Case {
    TData value;
    int period;
  };
  const Case cases[] = {
      {IntegerValue(0), 10},      {IntegerValue(9), 10},          {IntegerValue(10), 10},
      {IntegerValue(6000), 6000}, {IntegerValue(-1), 0x7FFFFFFF}, {IntegerValue(INT32_MIN), 0x7FFFFFFF},
      {StringValue("abc"), 10},   {StringValue("250ms"), 250},
  };
  for (const Case& c : cases) {
    THITimer t;
    TData d = c.value;
    t.doInterval(d, 0);
    EXPECT_EQ(t.PlatformTimer().interval(), c.period) << ValueToString(c.value);
    EXPECT_EQ(TagOf(d), TagOf(c.value)) << "the incoming value is read, not consumed";
  }
}

// Which comes first: the timer's first tick or a reference timer at 300 ms,
// when doInterval arrives 100 ms after the start with the given value.
TEST_F(Timer, DoIntervalWithTheSameValueDoesNotDelayAnotherRestarts) {
  struct Case {
    int32_t newInterval;
    bool tickFirst;
  };
  for (const Case& c : {Case{200, true}, Case{600, false}}) {
    THITimer t;
    t.Interval = 200;
    t.Init();
    std::vector<std::string> order;
    QObject::connect(&t.PlatformTimer(), &QTimer::timeout, [&order] { order.push_back("tick"); });
    TData d;
    t.doTimer(d, 0);
    QTimer::singleShot(100, Qt::PreciseTimer, [&t, &c] {
      TData v = IntegerValue(c.newInterval);
      t.doInterval(v, 0);
    });
    QTimer::singleShot(300, Qt::PreciseTimer, [&order] { order.push_back("reference"); });
    ASSERT_TRUE(RunUntil([&order] { return order.size() >= 2; }, 20000));
    EXPECT_EQ(order[0], c.tickFirst ? "tick" : "reference") << c.newInterval;
  }
}

TEST_F(Timer, FirstTickComesOnePeriodAfterTheStartAndStartingAgainKeepsTheRhythm) {
  THITimer t;
  t.Interval = 300;
  t.Init();
  std::vector<std::string> order;
  QObject::connect(&t.PlatformTimer(), &QTimer::timeout, [&order] { order.push_back("tick"); });
  TData d;
  t.doTimer(d, 0);
  // A second start 200 ms in must not push the tick behind the reference.
  QTimer::singleShot(200, Qt::PreciseTimer, [&t] {
    TData again;
    t.doTimer(again, 0);
  });
  QTimer::singleShot(100, Qt::PreciseTimer, [&order] { order.push_back("early"); });
  QTimer::singleShot(420, Qt::PreciseTimer, [&order] { order.push_back("late"); });
  ASSERT_TRUE(RunUntil([&order] { return order.size() >= 3; }, 20000));
  EXPECT_EQ(order, (std::vector<std::string>{"early", "tick", "late"}));
}

// The first tick's onTimer shows a modal box; the box is answered as soon as
// one more tick has arrived. With QueueTicks on that tick runs right after
// the first handler returns; with it off it is lost and the second onTimer
// needs a tick that arrives later.
TEST_F(Timer, TickArrivingWhileOnTimerShowsAModalBox) {
  for (uint8_t queue : {uint8_t{0}, uint8_t{1}}) {
    TTickRecorder r;
    rec = r;
    THITimer t;
    t.QueueTicks = queue;
    int arrivals = 0;
    int arrivalsWhenClosed = -1;
    std::vector<int> arrivalsAtTick;
    QMessageBox* box = nullptr;
    int arrivalsAtOpen = 0;
    QObject::connect(&t.PlatformTimer(), &QTimer::timeout, [&] {
      ++arrivals;
      if (box != nullptr && arrivals > arrivalsAtOpen) {
        QMessageBox* answer = box;
        box = nullptr;
        QTimer::singleShot(0, answer, [answer] { answer->accept(); });
      }
    });
    rec.onTick = [&](int n) {
      arrivalsAtTick.push_back(arrivals);
      if (n != 1) return;
      QMessageBox message(QMessageBox::Information, "t", "waiting", QMessageBox::Ok);
      box = &message;
      arrivalsAtOpen = arrivals;
      message.exec();
      arrivalsWhenClosed = arrivals;
    };
    Wire(t, 20, 2);
    TData d;
    t.doTimer(d, 0);
    RunToStop(t);
    ASSERT_EQ(rec.events, Ticks(2, true)) << "QueueTicks " << int(queue);
    ASSERT_EQ(arrivalsAtTick.size(), 2u);
    ASSERT_GT(arrivalsWhenClosed, arrivalsAtOpen);
    if (queue != 0)
      EXPECT_EQ(arrivalsAtTick[1], arrivalsWhenClosed) << "the waiting tick runs at once";
    else
      EXPECT_GT(arrivalsAtTick[1], arrivalsWhenClosed) << "the tick during the box was dropped";
  }
}

TEST_F(Timer, NothingFiresWhileDispatchingIsOff) {
  DisableDispatch();
  THITimer t;
  Wire(t, 10, 2);
  TData d;
  t.doTimer(d, 0);
  ASSERT_TRUE(RunUntil([&t] { return !t.PlatformTimer().isActive(); }, 20000));
  EXPECT_TRUE(rec.events.empty());
}

// ---- a tick's work that outlasts onTimer (doHold / doRelease) and doStop

class HeldTimer : public Timer {
 protected:
  // Counts the platform timer's arrivals, dropped ones included.
  void Count(THITimer& t) {
    QObject::connect(&t.PlatformTimer(), &QTimer::timeout, [this] { ++arrivals; });
  }
  // Runs the loop until n more ticks have arrived.
  void AwaitArrivals(int n) {
    const int target = arrivals + n;
    ASSERT_TRUE(RunUntil([&] { return arrivals >= target; }));
  }
  static void Hold(THITimer& t) {
    TData d;
    t.doHold(d, 0);
  }
  static void Release(THITimer& t) {
    TData d;
    t.doRelease(d, 0);
  }
  // Starts t every 10 ms for autoStop ticks, counting arrivals, with the
  // first tick's work held; true once that tick has run.
  bool StartHoldingTheFirstTick(THITimer& t, int autoStop) {
    Wire(t, 10, autoStop);
    Count(t);
    rec.onTick = [&t](int n) {
      if (n == 1) Hold(t);
    };
    TData d;
    t.doTimer(d, 0);
    return RunUntil([&] { return rec.ticks == 1; });
  }
  int arrivals = 0;
};

TEST_F(HeldTimer, TicksDuringAHoldAreDroppedAndDoNotCount) {
  THITimer t;
  Wire(t, 10, 2);
  Count(t);
  std::vector<int> arrivalsAtTick;
  rec.onTick = [&](int n) {
    arrivalsAtTick.push_back(arrivals);
    if (n == 1) Hold(t);
  };
  TData d;
  t.doTimer(d, 0);
  ASSERT_TRUE(RunUntil([&] { return rec.ticks == 1; }));
  AwaitArrivals(3);
  EXPECT_EQ(rec.events, Ticks(1, false));
  const int atRelease = arrivals;
  Release(t);
  RunToStop(t);
  EXPECT_EQ(rec.events, Ticks(2, true));
  ASSERT_EQ(arrivalsAtTick.size(), 2u);
  EXPECT_GT(arrivalsAtTick[1], atRelease) << "the second tick is a new arrival, not a kept one";
}

TEST_F(HeldTimer, WithQueueTicksTheWaitingTickRunsAtTheRelease) {
  THITimer t;
  t.QueueTicks = 1;
  ASSERT_TRUE(StartHoldingTheFirstTick(t, 2));
  AwaitArrivals(2);
  Release(t);  // the second tick is the last: it runs and stops the timer right here
  EXPECT_EQ(rec.events, Ticks(2, true));
  EXPECT_FALSE(t.PlatformTimer().isActive());
}

TEST_F(HeldTimer, TheLastTicksStopComesAtItsRelease) {
  THITimer t;
  Wire(t, 10, 1);
  Count(t);
  rec.onTick = [&](int) { Hold(t); };
  TData d;
  t.doTimer(d, 0);
  ASSERT_TRUE(RunUntil([&] { return rec.ticks == 1; }));
  AwaitArrivals(3);
  EXPECT_EQ(rec.events, Ticks(1, false)) << "no stop while the last tick's work goes on";
  Release(t);
  EXPECT_EQ(rec.events, Ticks(1, true));
  EXPECT_FALSE(t.PlatformTimer().isActive());
}

TEST_F(HeldTimer, StopGivesNoOnStopAndAHeldTickKeepsANewStartWaiting) {
  THITimer t;
  ASSERT_TRUE(StartHoldingTheFirstTick(t, 3));
  TData d;
  t.doStop(d, 0);
  EXPECT_FALSE(t.PlatformTimer().isActive());
  TData two = IntegerValue(2);
  t.doAutoStop(two, 0);
  t.doTimer(d, 0);
  AwaitArrivals(3);
  EXPECT_EQ(rec.events, Ticks(1, false)) << "the new run waits for the held tick";
  Release(t);
  EXPECT_EQ(rec.events, Ticks(1, false)) << "the held tick was of the stopped run: no onStop";
  RunToStop(t);
  EXPECT_EQ(rec.events, Ticks(3, true));
}

TEST_F(HeldTimer, StopDuringTheLastTickGivesNoOnStop) {
  THITimer t;
  Wire(t, 10, 2);
  rec.onTick = [&](int n) {
    TData d;
    if (n == 2) t.doStop(d, 0);
  };
  TData d;
  t.doTimer(d, 0);
  ASSERT_TRUE(RunUntil([&] { return rec.ticks == 2; }));
  RunFor(100);
  EXPECT_EQ(rec.events, Ticks(2, false));
  EXPECT_FALSE(t.PlatformTimer().isActive());
}

TEST_F(HeldTimer, HoldOutsideATickAndReleaseWithinItsOwnTickHoldNothing) {
  THITimer t;
  Wire(t, 10, 3);
  Hold(t);  // no tick runs: nothing to hold
  rec.onTick = [&](int) {
    Hold(t);
    Release(t);
  };
  TData d;
  t.doTimer(d, 0);
  RunToStop(t);
  EXPECT_EQ(rec.events, Ticks(3, true));
  Release(t);  // nothing is held
  EXPECT_EQ(rec.events, Ticks(3, true));
}

}  // namespace
