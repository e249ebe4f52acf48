// WinSendMsg on the window's own thread against a virtual call chain and a std::function call;
// a cross-thread WinSendMsg against a condition-variable ping-pong between two threads.
// Run: bash scripts/bench.sh BenchPmSend
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
// Times sending a message to a window, on its own thread and across threads, beside plain C++ ways
// of making the same call. In each benchmark a counter goes to a handler that adds one, and the
// answer is the argument of the next call, so no call can start before the last has finished. This
// window procedure is that handler for the sends: it answers WM_USER and leaves the rest to the
// default procedure. The cross-thread cases add a serving thread, which is told to stop and joined
// before the benchmark returns.
MRESULT AddOne(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_USER)
        return MRFROMLONG(LONGFROMMP(mp1) + 1);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// What a class library does instead: a window object whose event goes through a virtual
// dispatch to the handler of the derived class.
struct Base
{
    virtual ~Base() = default;
    // One event costs two virtual calls, this one and Handle: with Derived, Dispatch(0x1000, 5)
    // calls Handle(5) and returns 6, while another message number gives 0.
    virtual ULONG Dispatch(ULONG msg, ULONG arg) { return msg == 0x1000 ? Handle(arg) : 0; }
    virtual ULONG Handle(ULONG arg) = 0;
};
struct Derived : Base
{
    ULONG Handle(ULONG arg) override { return arg + 1; }
};
// A second window class, so that the compiler cannot know which handler runs.
struct Other : Base
{
    ULONG Handle(ULONG arg) override { return arg + 2; }
};
// Being volatile, it must be read at run time, so the compiler cannot settle the choice of object
// in advance; at 0 it selects Derived.
volatile int g_which = 0;

HWND OwnWindow()
{
    static HWND hwnd = []
    {
        const HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 60);
        WinRegisterClass(hab, "BENCH", &AddOne, 0, 0);
        return WinCreateWindow(HWND_OBJECT, "BENCH", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    }();
    return hwnd;
}

void BM_WinSendMsgSameThread(benchmark::State& state)
{
    const HWND hwnd = OwnWindow();
    ULONG v = 0;
    for (auto _ : state)
        v = LONGFROMMR(WinSendMsg(hwnd, WM_USER, MPFROMLONG(v), nullptr));
    benchmark::DoNotOptimize(v);
}
BENCHMARK(BM_WinSendMsgSameThread);

void BM_VirtualCallChain(benchmark::State& state)
{
    Derived d;
    Other o;
    // The pointer itself is volatile, so it is loaded again for each call and the calls stay
    // virtual.
    Base* volatile b = g_which ? static_cast<Base*>(&o) : &d;
    ULONG v = 0;
    for (auto _ : state)
        v = b->Dispatch(0x1000, v);
    benchmark::DoNotOptimize(v);
}
BENCHMARK(BM_VirtualCallChain);

void BM_StdFunctionCall(benchmark::State& state)
{
    std::function<ULONG(ULONG)> f = [](ULONG a) { return a + 1; };
    benchmark::DoNotOptimize(f);
    ULONG v = 0;
    for (auto _ : state)
        v = f(v);
    benchmark::DoNotOptimize(v);
}
BENCHMARK(BM_StdFunctionCall);

void BM_WinSendMsgCrossThread(benchmark::State& state)
{
    // This call also registers the "BENCH" class, which the new thread needs for its own window.
    OwnWindow(); // this thread's queue: the sender serves its own sends while it waits
    // Carries the window handle from the new thread to this one; 0 means the window is not there
    // yet, and the loop below waits for it to change.
    std::atomic<HWND> target{0};
    std::thread owner(
        [&]
        {
            const HAB hab = WinInitialize(0);
            WinCreateMsgQueue(hab, 60);
            target =
                WinCreateWindow(HWND_OBJECT, "BENCH", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
            QMSG q;
            // Sends from the other thread are served inside WinGetMsg while it waits; only posted
            // messages come out to be dispatched.
            while (WinGetMsg(hab, &q, 0, 0, 0))
                WinDispatchMsg(hab, &q);
            WinTerminate(hab);
        });
    while (!target)
        std::this_thread::yield();
    ULONG v = 0;
    for (auto _ : state)
        v = LONGFROMMR(WinSendMsg(target, WM_USER, MPFROMLONG(v), nullptr));
    benchmark::DoNotOptimize(v);
    // WM_QUIT makes WinGetMsg return FALSE, which ends the owner's loop; without it the join would
    // wait forever.
    WinPostMsg(target, WM_QUIT, nullptr, nullptr);
    owner.join();
}
BENCHMARK(BM_WinSendMsgCrossThread)->UseRealTime();

void BM_ConditionVariablePingPong(benchmark::State& state)
{
    std::mutex m;
    std::condition_variable cv;
    ULONG request = 0, answer = 0;
    // The flags, not the wake-ups, carry the state, so a spurious wake-up or a notification meant
    // for the other side just leads back to waiting.
    bool asked = false, answered = false, stop = false;
    std::thread server(
        [&]
        {
            std::unique_lock lock(m);
            for (;;)
            {
                cv.wait(lock, [&] { return asked || stop; });
                if (stop)
                    return;
                asked = false;
                answer = request + 1;
                answered = true;
                cv.notify_all();
            }
        });
    ULONG v = 0;
    for (auto _ : state)
    {
        std::unique_lock lock(m);
        request = v;
        asked = true;
        cv.notify_all();
        cv.wait(lock, [&] { return answered; });
        // Must be cleared before the next request, or the next wait would pass at once and take
        // the old answer.
        answered = false;
        v = answer;
    }
    benchmark::DoNotOptimize(v);
    {
        // Setting stop under the mutex keeps it from falling between the server's check and its
        // sleep, where the notification would be lost.
        std::lock_guard lock(m);
        stop = true;
    }
    cv.notify_all();
    server.join();
}
BENCHMARK(BM_ConditionVariablePingPong)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_WinSendMsgSameThread", "BM_VirtualCallChain", "a class library's virtual event dispatch"},
         {"BM_WinSendMsgSameThread", "BM_StdFunctionCall", "a std::function call"},
         {"BM_WinSendMsgCrossThread", "BM_ConditionVariablePingPong",
          "a condition-variable ping-pong between threads"}});
}
