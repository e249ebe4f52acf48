/*
 * Checks when timers and idle handlers run, against a millisecond counter the tests move by hand.
 * Advance steps that counter and hands the queued messages to Application::DispatchQueueMessage,
 * from which the timeouts reach their Link handlers; Recorder and IdleLog store the counter value
 * at each call. The tests then compare those values with a start value read beforehand, and look
 * at the timer manager's one system timer to see what it is armed with.
 */
#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/Timer.h"

using namespace apptest;

namespace
{
// The tick is stored before onFire runs, so a timeout is on record even when the callback restarts
// its timer or starts another. Links hold the recorder's address, so it is declared ahead of the
// timers and outlives them.
struct Recorder
{
    std::vector<ULONG> fired; // ms counter at each timeout
    std::function<void(Timer*)> onFire;
    LONG Fire(Timer* t)
    {
        fired.push_back(GetSystemTicks());
        if (onFire)
            onFire(t);
        return 0;
    }
};

class TimerTest : public AppTest
{
protected:
    void Advance(ULONG ms)
    {
        driver.Advance(ms, [](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    ULONG Now() const { return GetSystemTicks(); }
};
} // namespace

TEST_F(TimerTest, OneShotFiresOnceAndMayRestartItself)
{
    Recorder r;
    Timer t;
    t.SetTimeout(100);
    t.SetTimeoutHdl(Link::Create<&Recorder::Fire>(&r));
    const ULONG start = Now();
    t.Start();
    int restarts = 1;
    r.onFire = [&](Timer* timer)
    {
        EXPECT_FALSE(timer->IsActive()) << "stopped before its handler";
        // The counter is 1 at the first timeout, which restarts the timer, and 0 at the second,
        // which does not: two entries, 100 ms apart, then silence for the rest of the 1000 ms.
        if (restarts-- > 0)
            timer->Start();
    };
    Advance(1000);
    EXPECT_EQ(r.fired, (std::vector<ULONG>{start + 100, start + 200}));
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(d->timerManager->GetSysTimerId(), 0u) << "no entry left: system timer stopped";
    EXPECT_EQ(d->timerManager->GetCurrentInterval(), TimerManager::kMaxInterval);
}

TEST_F(TimerTest, TimerStartedInsideATimeoutWaitsForTheNextDispatch)
{
    Recorder first, second;
    Timer a, b;
    a.SetTimeout(50);
    b.SetTimeout(0);
    a.SetTimeoutHdl(Link::Create<&Recorder::Fire>(&first));
    b.SetTimeoutHdl(Link::Create<&Recorder::Fire>(&second));
    // With a timeout of 0, b is due as soon as a's handler starts it, which would let it run in
    // the same pass if the manager did not hold it back.
    first.onFire = [&](Timer*) { b.Start(); };
    const ULONG start = Now();
    a.Start();
    Advance(50);
    EXPECT_EQ(first.fired.size(), 1u);
    EXPECT_TRUE(second.fired.empty()) << "not in the same dispatch";
    EXPECT_EQ(d->timerManager->GetCurrentInterval(), 1u) << "timeout 0 arms with 1 ms";
    Advance(1);
    EXPECT_EQ(second.fired, (std::vector<ULONG>{start + 51}));
}

TEST_F(TimerTest, LongTimeoutArmsWith65533AndFiresAfterItsOwnTime)
{
    Recorder r;
    Timer t;
    t.SetTimeout(70000);
    t.SetTimeoutHdl(Link::Create<&Recorder::Fire>(&r));
    const ULONG start = Now();
    t.Start();
    EXPECT_EQ(d->timerManager->GetCurrentInterval(), 65533u);
    Advance(69999);
    EXPECT_TRUE(r.fired.empty());
    // The first system timer tick, at 65533 ms, comes too early for 70000. The two advances add up
    // to 139999 ms, enough for a second full interval ending at 131066, the latest firing time
    // accepted below.
    Advance(70000);
    ASSERT_EQ(r.fired.size(), 1u);
    EXPECT_GE(r.fired[0] - start, 70000u);
    EXPECT_LE(r.fired[0] - start, 65533u * 2);
}

TEST_F(TimerTest, DueAcrossTheCounterWrap)
{
    // Set before Start, so that the expiry lies beyond the wrap: the counter reaches 0 after 31 ms
    // and the timer is due at 69. A plain comparison of 0xFFFFFFE1 with 69 would call it overdue
    // at once.
    os2::testing::SetMsCount(0xFFFFFFFFu - 30);
    Recorder r;
    AutoTimer t;
    t.SetTimeout(100);
    t.SetTimeoutHdl(Link::Create<&Recorder::Fire>(&r));
    t.Start();
    Advance(99);
    EXPECT_TRUE(r.fired.empty()) << "the counter wrapped; the timer is not due yet";
    Advance(201);
    EXPECT_EQ(r.fired,
              (std::vector<ULONG>{0xFFFFFFFFu - 30 + 100, 0xFFFFFFFFu - 30 + 200, 0xFFFFFFFFu - 30 + 300}));
}

TEST_F(TimerTest, SharedSystemTimerFollowsTheNearestExpiry)
{
    Recorder r;
    Timer a, b;
    a.SetTimeout(300);
    b.SetTimeout(120);
    a.SetTimeoutHdl(Link::Create<&Recorder::Fire>(&r));
    b.SetTimeoutHdl(Link::Create<&Recorder::Fire>(&r));
    const ULONG start = Now();
    a.Start();
    EXPECT_EQ(d->timerManager->GetCurrentInterval(), 300u);
    b.Start();
    EXPECT_EQ(d->timerManager->GetCurrentInterval(), 120u);
    // Once b has fired at 120 the system timer must be armed again for the 180 ms a still has to
    // wait.
    Advance(300);
    EXPECT_EQ(r.fired, (std::vector<ULONG>{start + 120, start + 300}));
    const HWND app = MakeAppWindow();
    Timer c;
    c.SetTimeout(10);
    c.SetTimeoutHdl(Link::Create<&Recorder::Fire>(&r));
    c.Start(); // the first timer since the window came: armed on it with id 10
    EXPECT_EQ(d->timerManager->GetSysTimerId(), TimerManager::kWindowTimerId);
    driver.Spy(app);
    Advance(10);
    EXPECT_EQ(r.fired.back(), start + 310);
}

namespace
{
struct IdleLog
{
    // The handler's number, 1 for A and 4 for B, equals the priority it is inserted with in the
    // rate test, paired with the tick of the call.
    std::vector<std::pair<int, ULONG>> calls;
    LONG A(void*)
    {
        calls.emplace_back(1, GetSystemTicks());
        return 0;
    }
    LONG B(void*)
    {
        calls.emplace_back(4, GetSystemTicks());
        return 0;
    }
    LONG C(void*) { return 0; }
};
} // namespace

TEST_F(TimerTest, IdleHandlersOrderAndRates)
{
    IdleLog log;
    const Link p5 = Link::Create<&IdleLog::C>(&log);
    IdleLog other, third;
    EXPECT_TRUE(Application::InsertIdleHdl(p5, 5));
    EXPECT_TRUE(Application::InsertIdleHdl(Link::Create<&IdleLog::C>(&other), 10));
    EXPECT_TRUE(Application::InsertIdleHdl(Link::Create<&IdleLog::C>(&third), 3));
    // Inserted as 5, 10, 3: the 3 goes ahead of the 10 but not ahead of the first entry.
    EXPECT_EQ(d->idleScheduler->Priorities(), (std::vector<USHORT>{5, 3, 10}));
    EXPECT_FALSE(Application::InsertIdleHdl(p5, 7)) << "same handler";
    EXPECT_FALSE(Application::InsertIdleHdl(Link::Create<&IdleLog::A>(&log), 0)) << "priority 0";
    // Handlers are found by object and method, so a freshly made Link removes the one inserted
    // earlier.
    Application::RemoveIdleHdl(p5);
    Application::RemoveIdleHdl(Link::Create<&IdleLog::C>(&other));
    Application::RemoveIdleHdl(Link::Create<&IdleLog::C>(&third));
    EXPECT_FALSE(d->idleScheduler->IsTimerActive());

    const ULONG start = Now();
    Application::InsertIdleHdl(Link::Create<&IdleLog::A>(&log), 1);
    Application::InsertIdleHdl(Link::Create<&IdleLog::B>(&log), 4);
    // Four idle ticks of 350 ms: priority 1 runs on each, priority 4 on the fourth alone, after
    // priority 1.
    Advance(1400);
    std::vector<std::pair<int, ULONG>> expected;
    for (ULONG tick = 1; tick <= 4; ++tick)
    {
        expected.emplace_back(1, start + tick * 350);
        if (tick % 4 == 0)
            expected.emplace_back(4, start + tick * 350);
    }
    EXPECT_EQ(log.calls, expected);
}

TEST_F(TimerTest, MouseMovementKeepsIdleHandlersAway)
{
    const HWND w = MakeAppWindow();
    IdleLog log;
    Application::InsertIdleHdl(Link::Create<&IdleLog::A>(&log), 1);
    for (int i = 0; i < 20; ++i)
    {
        driver.InjectInput(w, WM_MOUSEMOVE, nullptr, nullptr);
        Advance(100);
    }
    EXPECT_TRUE(log.calls.empty());
    // By now 450 ms have passed since the last movement, room for one wait of 350 ms but not for
    // two.
    Advance(350);
    EXPECT_EQ(log.calls.size(), 1u) << "350 ms after the last input";
}

TEST_F(TimerTest, CopiesTakeTimeoutAndHandlerAndRunWhenTheSourceRuns)
{
    Recorder r;
    Timer source;
    source.SetTimeout(40);
    source.SetTimeoutHdl(Link::Create<&Recorder::Fire>(&r));
    Timer idle(source);
    EXPECT_FALSE(idle.IsActive());
    EXPECT_EQ(idle.GetTimeout(), 40u);
    source.Start();
    Timer running(source);
    EXPECT_TRUE(running.IsActive());
    Timer assigned;
    assigned.SetTimeout(5);
    assigned.Start();
    // The old 5 ms timeout must not survive the assignment: assigned now shares the recorder, and
    // a call from it would spoil the count below.
    assigned = idle; // stopped first, then the inactive source's values
    EXPECT_FALSE(assigned.IsActive());
    EXPECT_EQ(assigned.GetTimeout(), 40u);
    source.Stop();
    Advance(40);
    EXPECT_EQ(r.fired.size(), 1u) << "only the running copy fired";
}
