/*
 * Checks the queue, windows, timers and cross-thread sends through the PM calls, with the test
 * driver standing in for input and idle time. Windows mostly belong to the class "REC", whose
 * procedure records what it hears and answers WM_USER with twice mp1; TakeSeen hands over that
 * record and empties it, so tests call it before a step to drop older entries. Timers run on a
 * virtual clock that moves by AdvanceClock or through the driver, while the cross-thread tests use
 * real threads that must be joined before their locals go away.
 */
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/Clock.h"
#include "os2/DosThreads.h"
#include "os2/desktop/WinError.h"
#include "os2/pm/PmControl.h"
#include "os2/pm/WinTimers.h"

#include <atomic>
#include <thread>

using namespace pmtest;

namespace
{
// Keeps only the message numbers, in order, so that a whole sequence can be compared at once;
// windows and parameters are dropped.
std::vector<ULONG> Numbers(const std::vector<Seen>& seen)
{
    std::vector<ULONG> out;
    for (const Seen& s : seen)
        out.push_back(s.msg);
    return out;
}

// A second PM thread with its own queue and one "REC" window; it serves its queue until told
// to stop with WM_QUIT.
class OtherThread
{
public:
    // The thread starts in the body and not in an initializer, because m_ready and m_window are
    // declared after m_thread and must be initialised before the lambda touches them. Returning
    // only once m_ready is set means Window() has its handle from the start.
    OtherThread()
    {
        m_thread = std::thread(
            [this]
            {
                const HAB hab = WinInitialize(0);
                WinCreateMsgQueue(hab, 10);
                // Created inside the thread because a window belongs to the thread that makes it,
                // and its messages go to that thread's queue.
                m_window =
                    WinCreateWindow(HWND_OBJECT, "REC", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
                // Set after m_window: the atomic store publishes the plain handle to the thread
                // spinning in the constructor.
                m_ready = true;
                QMSG q;
                // WinGetMsg also runs sends from other threads while it waits, and returns FALSE
                // for WM_QUIT, which ends the loop.
                while (WinGetMsg(hab, &q, 0, 0, 0))
                    WinDispatchMsg(hab, &q);
                WinTerminate(hab);
            });
        while (!m_ready)
            std::this_thread::yield();
    }
    // The quit must come before the join, since the loop ends on nothing else. The join keeps the
    // members alive for as long as the thread uses them; destroying a thread still joinable would
    // end the program.
    ~OtherThread()
    {
        WinPostMsg(m_window, WM_QUIT, nullptr, nullptr);
        m_thread.join();
    }
    HWND Window() const { return m_window; }

private:
    std::thread m_thread;
    std::atomic<bool> m_ready{false};
    HWND m_window = 0;
};
} // namespace

TEST_F(PmTest, MessagesComeInKernelOrder)
{
    const HWND w = Make();
    // Posted out of kind order on purpose: retrieval sorts by kind, posts keep their order.
    WinInvalidateRect(w, nullptr, FALSE);
    ASSERT_EQ(WinStartTimer(m_hab, w, 7, 10), 7u);
    // Exactly one period, so the timer is due once when the retrieval starts.
    os2::testing::AdvanceClock(10);
    m_driver.InjectInput(w, WM_CHAR, MPFROMLONG(1), nullptr);
    WinPostMsg(w, WM_USER + 1, nullptr, nullptr);
    WinPostMsg(w, WM_USER + 2, nullptr, nullptr);
    std::vector<ULONG> order;
    QMSG q;
    // Five messages are expected, and the count also bounds the loop should WM_PAINT keep coming
    // back.
    for (int i = 0; i < 5 && WinPeekMsg(m_hab, &q, 0, 0, 0, PM_REMOVE); ++i)
    {
        order.push_back(q.msg);
        WinDispatchMsg(m_hab, &q); // WM_PAINT goes away only when the window validates
    }
    WinStopTimer(m_hab, w, 7);
    EXPECT_EQ(order, (std::vector<ULONG>{WM_USER + 1, WM_USER + 2, WM_CHAR, WM_TIMER, WM_PAINT}));
}

TEST_F(PmTest, FiltersByWindowTreeAndRange)
{
    const HWND a = Make();
    const HWND child = Make(a);
    const HWND b = Make();
    WinPostMsg(b, WM_USER, nullptr, nullptr);
    WinPostMsg(child, WM_USER + 5, nullptr, nullptr);
    WinPostMsg(a, WM_CHAR, nullptr, nullptr);
    WinPostQueueMsg(m_hmq, WM_USER + 9, nullptr, nullptr);
    // The rows depend on each other: each peek removes its message, so a later row sees only what
    // is left. Row one passes over b's older WM_USER because b is not under a. Row three has first
    // above last, which shuts out numbers strictly between WM_CHAR and WM_USER + 6; b's WM_USER
    // falls in that gap and WM_USER + 9 does not, though it was posted last.
    struct Case
    {
        HWND filter;
        ULONG first, last;
        HWND hwnd;
        ULONG msg;
    } cases[] = {
        {a, 0, 0, child, WM_USER + 5},             // descendants count
        {0, WM_CHAR, WM_CHAR, a, WM_CHAR},         // range
        {0, WM_USER + 6, WM_CHAR, 0, WM_USER + 9}, // inverted: all but what lies between
        {0, 0, 0, b, WM_USER},
    };
    for (const Case& c : cases)
    {
        QMSG q{};
        ASSERT_TRUE(WinPeekMsg(m_hab, &q, c.filter, c.first, c.last, PM_REMOVE));
        EXPECT_EQ(q.hwnd, c.hwnd);
        EXPECT_EQ(q.msg, c.msg);
    }
    QMSG q;
    // Each of the four rows took one of the four posts, so the queue must now be empty.
    EXPECT_FALSE(WinPeekMsg(m_hab, &q, 0, 0, 0, PM_NOREMOVE));
}

TEST_F(PmTest, SixtyFirstPostFails)
{
    const HWND w = Make();
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(WinPostMsg(w, WM_USER, MPFROMLONG(static_cast<ULONG>(i)), nullptr)) << i;
    EXPECT_FALSE(WinPostMsg(w, WM_USER, nullptr, nullptr));
    // Posts to the queue itself count against the same limit as posts to a window.
    EXPECT_FALSE(WinPostQueueMsg(m_hmq, WM_USER, nullptr, nullptr));
    QMSG q;
    ASSERT_TRUE(WinGetMsg(m_hab, &q, 0, 0, 0));
    // Each post carries its loop index in mp1, so 0 marks the oldest one.
    EXPECT_EQ(LONGFROMMP(q.mp1), 0u); // FIFO
    // Taking one message out made room for one more.
    EXPECT_TRUE(WinPostMsg(w, WM_USER, nullptr, nullptr));
}

TEST_F(PmTest, StaleHandleAfterSlotReuse)
{
    const HWND first = Make();
    ASSERT_TRUE(WinDestroyWindow(first));
    const HWND second = Make();
    ASSERT_NE(second, 0u);
    // The low 16 bits of a handle name the slot and the rest must differ on reuse; that difference
    // is how an old handle is told from the new window in the same slot.
    EXPECT_EQ(second & 0xFFFF, first & 0xFFFF) << "the slot is reused";
    EXPECT_NE(second, first);
    EXPECT_FALSE(WinIsWindow(m_hab, first));
    // Reading the last error also clears it, so the code checked below can only come from the
    // failed post.
    WinGetLastError(m_hab);
    EXPECT_FALSE(WinPostMsg(first, WM_USER, nullptr, nullptr));
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(m_hab)), PMERR_INVALID_HWND);
    EXPECT_EQ(WinSendMsg(first, WM_USER, MPFROMLONG(4), nullptr), nullptr);
    EXPECT_FALSE(WinSetWindowPtr(first, 0, &m_hab));
    // The new window answers 4 with 8, which shows that the null above came from the stale handle
    // and not from the slot's present window.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(second, WM_USER, MPFROMLONG(4), nullptr)), 8u);
    EXPECT_FALSE(WinDestroyWindow(first));
}

TEST_F(PmTest, CreateAndDestroySequences)
{
    struct Case
    {
        const char* name;
        // What the window procedure returns for WM_CREATE; anything but zero refuses the window.
        MRESULT createAnswer;
        // Used for both width and height. At 0 no WM_SIZE is expected, at 30 one follows WM_CREATE
        // unless creation was refused.
        LONG cx;
        std::vector<ULONG> expected;
        bool created;
    } cases[] = {
        {"plain", nullptr, 0, {WM_CREATE}, true},
        {"with a size", nullptr, 30, {WM_CREATE, WM_SIZE}, true},
        {"refused", MRFROMLONG(1), 30, {WM_CREATE, WM_DESTROY}, false},
    };
    for (const Case& c : cases)
    {
        g_createAnswer = c.createAnswer;
        const HWND w =
            WinCreateWindow(HWND_DESKTOP, "REC", "t", 0, 0, 0, c.cx, c.cx, 0, HWND_TOP, 3, nullptr, nullptr);
        EXPECT_EQ(w != 0, c.created) << c.name;
        EXPECT_EQ(Numbers(TakeSeen()), c.expected) << c.name;
        if (w)
            WinDestroyWindow(w);
        // Drops the messages of the destroy so that the next case starts with an empty record.
        TakeSeen();
    }
    // The answer is a global read by the window procedure; left at 1 it would make the windows
    // below fail to be created.
    g_createAnswer = nullptr;
    const HWND parent = Make();
    const HWND child = Make(parent, 1);
    const HWND grandChild = Make(child, 2);
    const HWND sibling = Make(parent, 3);
    TakeSeen();
    ASSERT_TRUE(WinDestroyWindow(parent));
    std::vector<HWND> destroyed;
    for (const Seen& s : TakeSeen())
        if (s.msg == WM_DESTROY)
            destroyed.push_back(s.hwnd);
    // A parent hears before its children, and a child's whole subtree goes before the next
    // sibling: grandChild comes ahead of sibling.
    EXPECT_EQ(destroyed, (std::vector<HWND>{parent, child, grandChild, sibling}));
    EXPECT_FALSE(WinIsWindow(m_hab, grandChild));
}

TEST_F(PmTest, WindowWordsAndRelations)
{
    const HWND parent = Make();
    const HWND a = Make(parent, 10);
    const HWND b = Make(parent, 11);
    int value = 0;
    EXPECT_TRUE(WinSetWindowPtr(a, 0, &value));
    EXPECT_EQ(WinQueryWindowPtr(a, 0), &value) << "a window word holds a whole pointer";
    // Offset 4 starts past the single word the class reserved, so the write is refused.
    EXPECT_FALSE(WinSetWindowPtr(a, 4, &value)) << "the class asked for one word";
    EXPECT_EQ(WinQueryWindowUShort(b, QWS_ID), 11u);
    EXPECT_EQ(WinQueryWindow(a, QW_PARENT), parent);
    EXPECT_EQ(WinQueryWindow(a, QW_NEXT), b);
    // Of two siblings the one made first is on top here, and QW_NEXT leads down to the later one.
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP), a);
    EXPECT_EQ(WinWindowFromID(parent, 11), b);
    EXPECT_EQ(WinQueryWindow(parent, QW_PARENT), HWND_DESKTOP);
    char name[16];
    // The returned length leaves out the terminating NUL: 3 for "REC".
    EXPECT_EQ(WinQueryClassName(a, sizeof name, name), 3);
    EXPECT_STREQ(name, "REC");
    EXPECT_EQ(reinterpret_cast<PFNWP>(WinQueryWindowPtr(a, QWP_PFNWP)), &RecProc);
    EXPECT_EQ(WinSubclassWindow(a, &WinDefWindowProc), &RecProc);
    // With the default procedure in place the doubling is gone: 2 gives null and not 4.
    EXPECT_EQ(WinSendMsg(a, WM_USER, MPFROMLONG(2), nullptr), nullptr);
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "NOCLASS", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr),
              0u);
}

TEST_F(PmTest, EnableShowAndFocusSendTheirMessages)
{
    const HWND a = Make();
    const HWND b = Make();
    TakeSeen();
    WinEnableWindow(a, FALSE);
    WinEnableWindow(a, FALSE); // no change, no message
    WinShowWindow(a, TRUE);
    EXPECT_FALSE(WinIsWindowEnabled(a));
    EXPECT_TRUE(WinIsWindowVisible(a));
    WinSetFocus(HWND_DESKTOP, a);
    WinSetFocus(HWND_DESKTOP, b);
    // The whole focus sequence (activation and z-order included) is the input tests' business;
    // here only WM_SETFOCUS.
    auto seen = TakeSeen();
    // What remains is one enable, one show and three WM_SETFOCUS: a gains, a loses, b gains.
    std::erase_if(seen,
                  [](const Seen& s)
                  {
                      return s.msg == WM_FOCUSCHANGE || s.msg == WM_ACTIVATE || s.msg == WM_SETSELECTION ||
                             s.msg == WM_ADJUSTWINDOWPOS;
                  });
    // An assertion that stops the test, because the lines below index up to seen[4].
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].msg, WM_ENABLE);
    EXPECT_EQ(seen[1].msg, WM_SHOW);
    EXPECT_EQ(seen[2].hwnd, a);
    EXPECT_EQ(seen[2].mp1, 0u) << "no window lost the focus";
    EXPECT_EQ(seen[3].hwnd, a) << "the losing window hears first";
    EXPECT_EQ(seen[4].hwnd, b);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
}

TEST_F(PmTest, CrossThreadSends)
{
    OtherThread other;
    const HWND mine = Make();
    // From this thread to the other thread's window: runs there, the answer comes back.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(other.Window(), WM_USER, MPFROMLONG(21), nullptr)), 42u);

    // The other thread sends to this thread's window while this thread waits in WinGetMsg.
    std::atomic<ULONG> answer{0};
    // WinSendMsg blocks this thread until the window's own thread has run the procedure, so answer
    // stays 0 until the loops below serve the send. The doubled 5 can never be 0, which makes 0
    // usable as "not yet".
    std::thread sender([&] { answer = LONGFROMMR(WinSendMsg(mine, WM_USER, MPFROMLONG(5), nullptr)); });
    m_driver.AddStep([] {}); // nothing posted: the loop would block, the send must still come
    QMSG q;
    // The send is run inside the peek and is not returned in q; only posted messages reach the
    // dispatch.
    while (answer == 0 && WinPeekMsg(m_hab, &q, 0, 0, 0, PM_REMOVE))
        WinDispatchMsg(m_hab, &q);
    // The loop above may stop on an empty queue before the sender has got going, so peeking goes
    // on until the answer is in.
    while (answer == 0)
        WinPeekMsg(m_hab, &q, 0, 0, 0, PM_NOREMOVE); // a peek serves sends too
    sender.join();
    EXPECT_EQ(answer.load(), 10u);
    bool sawOnThisThread = false;
    // The value 5 in mp1 tells this send from the 21 sent to the other window.
    for (const Seen& s : TakeSeen())
        sawOnThisThread |= s.hwnd == mine && s.msg == WM_USER && s.mp1 == 5;
    EXPECT_TRUE(sawOnThisThread);
}

namespace
{
// Written on the other thread and read by the test, hence atomic.
std::atomic<ULONG> g_sentBack{0};

// Answers WM_USER+1 by sending WM_USER back to a window of the thread that sent it.
MRESULT SendBackProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_USER + 1)
    {
        // At this point both threads are inside WinSendMsg, each waiting for the other. It ends
        // only because a waiting sender still serves sends to its own windows: 50 comes back as
        // 100, and the first sender gets 101.
        g_sentBack = LONGFROMMR(WinSendMsg(HWNDFROMMP(mp1), WM_USER, MPFROMLONG(50), nullptr));
        return MRFROMLONG(g_sentBack + 1);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
} // namespace

TEST_F(PmTest, CrossThreadSendWhileTheOwnerSendsBack)
{
    ASSERT_TRUE(WinRegisterClass(m_hab, "BACK", &SendBackProc, 0, 0));
    OtherThread other;
    // Must belong to the test's thread, as the send back has to arrive at the thread that is
    // waiting.
    const HWND mine = Make();
    // Swap the other thread's window procedure; the window stays the other thread's.
    WinSubclassWindow(other.Window(), &SendBackProc);
    // mp1 carries the handle to which the procedure sends back.
    const ULONG result = LONGFROMMR(WinSendMsg(other.Window(), WM_USER + 1, MPFROMHWND(mine), nullptr));
    EXPECT_EQ(g_sentBack.load(), 100u) << "the waiting sender served the send back";
    EXPECT_EQ(result, 101u);
}

TEST_F(PmTest, SendToAQueueThatGoesAwayGivesZero)
{
    std::atomic<HWND> window{0};
    std::atomic<bool> sent{false};
    std::thread owner(
        [&]
        {
            const HAB hab = WinInitialize(0);
            const HMQ hmq = WinCreateMsgQueue(hab, 10);
            window = WinCreateWindow(HWND_OBJECT, "REC", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
            // Holds the queue open until the sender is about to send; the flag is set before the
            // call, so the short sleep below gives the send time to be waiting. Should it come
            // late after all, it meets a window that is gone and gives null as well.
            while (!sent)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            WinDestroyMsgQueue(hmq); // never serves the send
            WinTerminate(hab);
        });
    // The handle doubles as the ready flag: it is 0 until the owner has made the window.
    while (!window)
        std::this_thread::yield();
    std::thread sender(
        [&]
        {
            sent = true;
            EXPECT_EQ(WinSendMsg(window, WM_USER, MPFROMLONG(3), nullptr), nullptr);
        });
    // Returns only if destroying the queue released the waiting sender.
    sender.join();
    owner.join();
}

TEST_F(PmTest, TimersOnTheVirtualClock)
{
    const HWND w = Make();
    ASSERT_EQ(WinStartTimer(m_hab, w, 1, 100), 1u);
    QMSG q;
    // One millisecond short of the period of 100.
    os2::testing::AdvanceClock(99);
    EXPECT_FALSE(WinPeekMsg(m_hab, &q, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
    // 99 + 901 = 1000, ten whole periods, with no peek for the timer having succeeded in between.
    os2::testing::AdvanceClock(901);
    ASSERT_TRUE(WinPeekMsg(m_hab, &q, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(q.hwnd, w);
    EXPECT_EQ(SHORT1FROMMP(q.mp1), 1u);
    EXPECT_FALSE(WinPeekMsg(m_hab, &q, 0, WM_TIMER, WM_TIMER, PM_REMOVE))
        << "ten periods late is one message";

    // Without a window the id passed in is not used: the system picks one from 0x8000 up, and the
    // return value is the only way to learn it.
    const ULONG lessId = WinStartTimer(m_hab, 0, 0, 50);
    EXPECT_GE(lessId, 0x8000u);
    os2::testing::AdvanceClock(50);
    ASSERT_TRUE(WinPeekMsg(m_hab, &q, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(q.hwnd, 0u);
    EXPECT_EQ(SHORT1FROMMP(q.mp1), lessId);
    EXPECT_TRUE(WinStopTimer(m_hab, 0, lessId));
    // The first stop removed the timer, so there is none left under this id.
    EXPECT_FALSE(WinStopTimer(m_hab, 0, lessId));
    WinDestroyWindow(w);
    // Time enough for ten more periods of timer 1, had it outlived its window.
    os2::testing::AdvanceClock(1000);
    EXPECT_FALSE(WinPeekMsg(m_hab, &q, 0, WM_TIMER, WM_TIMER, PM_REMOVE)) << "timers die with their window";
}

TEST_F(PmTest, TimerAcrossTheCounterWrap)
{
    const HWND w = Make();
    // The due time wraps: 0xFFFFFF00 + 0x200 is 0x100 in 32 bits. A plain test of now against due
    // would fire at once, since 0xFFFFFF00 is above 0x100; after 0x1FF the counter reads 0xFF,
    // still one short.
    os2::testing::SetMsCount(0xFFFFFF00u);
    WinStartTimer(m_hab, w, 2, 0x200);
    QMSG q;
    os2::testing::AdvanceClock(0x1FF); // counter wrapped, one short
    EXPECT_FALSE(WinPeekMsg(m_hab, &q, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
    os2::testing::AdvanceClock(1);
    EXPECT_TRUE(WinPeekMsg(m_hab, &q, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(PmTest, DriverAdvancesThroughTimersInOrder)
{
    const HWND w = Make();
    WinStartTimer(m_hab, w, 1, 100);
    WinStartTimer(m_hab, w, 2, 150);
    TakeSeen();
    const ULONG start = os2::ReadClock().msCount;
    std::vector<std::pair<ULONG, ULONG>> fired; // (id, ms after start)
    m_driver.Advance(320,
                     [&](QMSG& q)
                     {
                         if (q.msg == WM_TIMER)
                             fired.emplace_back(SHORT1FROMMP(q.mp1), q.time - start);
                         WinDispatchMsg(m_hab, &q);
                     });
    // At 300 both timers are due and id 1 comes first. The next ones, at 400 and 450, lie beyond
    // the 320 asked for.
    EXPECT_EQ(fired,
              (std::vector<std::pair<ULONG, ULONG>>{{1, 100}, {2, 150}, {1, 200}, {1, 300}, {2, 300}}));
    // The clock runs on to the full 320 after the last timer at 300.
    EXPECT_EQ(os2::ReadClock().msCount - start, 320u);
}

TEST_F(PmTest, DriverStepsSpyAndStuckLoops)
{
    const HWND w = Make();
    // Spying starts after creation, so the list holds only what the steps cause.
    m_driver.Spy(w);
    // A step runs when the loop has nothing left to take, so the second post, the quit, comes only
    // after the first message has been handled.
    m_driver.AddStep([w] { WinPostMsg(w, WM_USER + 3, nullptr, nullptr); });
    m_driver.AddStep([w] { WinPostMsg(w, WM_QUIT, nullptr, nullptr); });
    QMSG q;
    while (WinGetMsg(m_hab, &q, 0, 0, 0))
        WinDispatchMsg(m_hab, &q);
    EXPECT_EQ(m_driver.MessageNumbers(w), (std::vector<ULONG>{WM_USER + 3}));
    // The flag tells sent messages from posted ones; this one was posted.
    EXPECT_FALSE(m_driver.Messages(w)[0].sent);
    EXPECT_FALSE(m_driver.Stuck());

    // Nothing posted, no step, no timer: the loop ends with the tree instead of hanging.
    std::string dump;
    // A second driver with its own callback takes the idle loop from here on; the callback keeps
    // the dump for the checks below.
    os2::testing::PmDriver quiet([&](const std::string& d) { dump = d; });
    quiet.SetGrace(50);
    WinSetWindowText(w, "Main");
    // The driver breaks the wait by letting WinGetMsg return FALSE with WM_QUIT, so an ordinary
    // message loop would end by itself.
    EXPECT_FALSE(WinGetMsg(m_hab, &q, 0, 0, 0));
    EXPECT_EQ(q.msg, WM_QUIT);
    EXPECT_TRUE(quiet.Stuck());
    EXPECT_NE(dump.find("REC"), std::string::npos);
    EXPECT_NE(dump.find("\"Main\""), std::string::npos);
}

TEST_F(PmTest, IdleLoopJumpsToTheNextTimer)
{
    const HWND w = Make();
    WinStartTimer(m_hab, w, 4, 5000);
    const ULONG start = os2::ReadClock().msCount;
    QMSG q;
    ASSERT_TRUE(WinGetMsg(m_hab, &q, 0, 0, 0));
    EXPECT_EQ(q.msg, WM_TIMER);
    // The 5000 ms pass on the virtual clock: with nothing else to do, the wait moves it straight
    // to the due time.
    EXPECT_EQ(os2::ReadClock().msCount - start, 5000u);
}

TEST_F(PmTest, InjectedShutdownAndCancel)
{
    EXPECT_EQ(m_driver.InjectShutdown(), 1u);
    QMSG q;
    EXPECT_FALSE(WinGetMsg(m_hab, &q, 0, 0, 0));
    EXPECT_EQ(q.msg, WM_QUIT);
    // FALSE turns down this one shutdown and is counted, but a later one can still reach the
    // queue, as the next injection shows.
    EXPECT_TRUE(WinCancelShutdown(m_hmq, FALSE));
    EXPECT_EQ(os2::pm::ShutdownCancelCount(m_hmq), 1u);
    EXPECT_EQ(m_driver.InjectShutdown(), 1u);
    EXPECT_FALSE(WinGetMsg(m_hab, &q, 0, 0, 0));
    // TRUE also shuts out later shutdowns, so the next injection reaches no queue and returns 0.
    WinCancelShutdown(m_hmq, TRUE);
    EXPECT_EQ(m_driver.InjectShutdown(), 0u) << "refused for good";
}

TEST_F(PmTest, DefaultCloseQuitsAndTerminateResets)
{
    const HWND w = Make();
    // The recording procedure leaves WM_CLOSE to the default one, which posts WM_QUIT.
    WinSendMsg(w, WM_CLOSE, nullptr, nullptr);
    QMSG q;
    EXPECT_FALSE(WinGetMsg(m_hab, &q, 0, 0, 0));
    EXPECT_EQ(q.msg, WM_QUIT);
    EXPECT_EQ(WinCreateMsgQueue(m_hab, 5), 0u) << "one queue per thread";

    WinTerminate(m_hab);
    EXPECT_FALSE(WinIsWindow(0, w));
    // The old anchor and queue are gone, so the fixture's members must take the new ones before
    // anything below uses them.
    m_hab = WinInitialize(0);
    m_hmq = WinCreateMsgQueue(m_hab, 0);
    EXPECT_EQ(Make(), 0u) << "classes went with the last anchor";
    // Registered again as a class with one window word of 4 bytes, since termination dropped it.
    ASSERT_TRUE(WinRegisterClass(m_hab, "REC", &RecProc, 0, 4));
    const HWND x = Make();
    EXPECT_NE(x, w);
    EXPECT_FALSE(WinIsWindow(0, w)) << "no handle from before the reset comes back";
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(WinPostMsg(x, WM_USER, nullptr, nullptr));
    EXPECT_FALSE(WinPostMsg(x, WM_USER, nullptr, nullptr)) << "size 0 means ten";
}

TEST_F(PmTest, SendThatIsNeverTakenUpEndsAsStuck)
{
    std::atomic<HWND> window{0};
    std::atomic<bool> release{false};
    std::thread owner(
        [&]
        {
            const HAB hab = WinInitialize(0);
            WinCreateMsgQueue(hab, 10);
            window = WinCreateWindow(HWND_OBJECT, "REC", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
            // The thread stays alive with its queue but makes no PM call, so a send to it can
            // neither be served nor fail for want of a queue.
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5)); // never reads its queue
            WinTerminate(hab);
        });
    while (!window)
        std::this_thread::yield();
    std::string dump;
    os2::testing::PmDriver quiet([&](const std::string& d) { dump = d; });
    quiet.SetGrace(20);
    // The driver gives up on the wait, and the send returns null as if it had no answer.
    EXPECT_EQ(WinSendMsg(window, WM_USER, MPFROMLONG(1), nullptr), nullptr);
    EXPECT_TRUE(quiet.Stuck());
    EXPECT_NE(dump.find("REC"), std::string::npos);
    // Only after the checks: releasing the owner earlier would end the send through its queue
    // going away, not through the driver.
    release = true;
    owner.join();
}
