// 10,000 items inserted into a list box and read back (LM_INSERTITEM, LM_QUERYITEMTEXT)
// against the same texts pushed into and read from a std::vector<std::string>.
// Run: bash scripts/bench.sh BenchListBox
#include "os2/pm/WinControls.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/BenchRatio.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Times filling and reading back a list box through window messages, and does the same work on a
// vector as the yardstick. Both loops take their strings from one shared set, built on first use,
// and both create and discard their container inside the timed loop, so set-up and teardown count
// on each side. The list box also needs an owner window, made once together with the thread's
// message queue and reused by later runs.
constexpr int kItems = 10000;

// The longest text, "Item number 9999", has 16 characters, so neither side's 64-byte buffer ever
// cuts one short.
const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> texts = []
    {
        std::vector<std::string> t;
        for (int i = 0; i < kItems; ++i)
            t.push_back("Item number " + std::to_string(i));
        return t;
    }();
    return texts;
}

HWND Owner()
{
    static HWND owner = []
    {
        const HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 60);
        WinRegisterClass(hab, "BENCHOWNER", &WinDefWindowProc, 0, 0);
        return WinCreateWindow(HWND_DESKTOP, "BENCHOWNER", "", 0, 0, 0, 400, 400, 0, HWND_TOP, 1, nullptr,
                               nullptr);
    }();
    return owner;
}

void BM_ListBoxInsertAndRead(benchmark::State& state)
{
    const HWND owner = Owner();
    std::size_t total = 0;
    for (auto _ : state)
    {
        const HWND list =
            WinCreateWindow(owner, WC_LISTBOX, "", 0, 0, 0, 200, 200, owner, HWND_TOP, 2, nullptr, nullptr);
        // LIT_END appends, so item i holds text i and the loop below can read by index.
        for (const std::string& t : Texts())
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(t.c_str()));
        char buf[64];
        for (int i = 0; i < kItems; ++i)
            total += SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMTEXT,
                                             MPFROM2SHORT(static_cast<USHORT>(i), sizeof buf), MPFROMP(buf)));
        // Destroying the list here lets the next iteration start from an empty one.
        WinDestroyWindow(list);
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_ListBoxInsertAndRead);

void BM_VectorInsertAndRead(benchmark::State& state)
{
    std::size_t total = 0;
    for (auto _ : state)
    {
        std::vector<std::string> v;
        for (const std::string& t : Texts())
            v.emplace_back(t.c_str());
        char buf[64];
        for (int i = 0; i < kItems; ++i)
        {
            const std::string& s = v[static_cast<std::size_t>(i)];
            // Leaves room for the terminator: "Item number 42" gives n = 14 and the zero goes to
            // buf[14].
            const std::size_t n = std::min(s.size(), sizeof buf - 1);
            std::memcpy(buf, s.data(), n);
            buf[n] = 0;
            total += n;
        }
        benchmark::DoNotOptimize(buf);
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_VectorInsertAndRead);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_ListBoxInsertAndRead", "BM_VectorInsertAndRead", "std::vector<std::string> insert and read"}});
}
