// 10,000 entries inserted into a list box and read back, against the same with a
// std::vector<std::string>; 10,000 image entries inserted, against as many text entries; and the
// selection of a multi-selection list (every other entry selected) read back entry by entry at
// three sizes, whose time per entry stays flat. Prints the ratios.
// Run: build/release/bench/BenchListBoxEntries
#include "gui/app/Application.h"
#include "gui/app/LibInit.h"
#include "gui/app/SysWin.h"
#include "gui/app/main/AppMain.h"
#include "gui/base/VirtualDevice.h"
#include "gui/controls/ListBox.h"
#include "os2/pm/WinQueue.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/Os2Testing.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Has to stay within the 32,767 entries a list can hold; the read loop also counts in a USHORT,
// which would wrap at 65,536 and never end.
constexpr int kEntries = 10000;

struct BenchApp : Application
{
    void Main(int, char**) override {}
};

// Parent of each list box created here. main() sets it just while its work window exists, so the
// benchmarks may run only inside that block.
Window* g_parent = nullptr;

std::string EntryText(int i)
{
    // Entry 42 becomes "Package file 00042.zip": 22 characters and the terminator, so 32 bytes are
    // enough. The zero padding keeps the texts at one length.
    char text[32];
    std::snprintf(text, sizeof text, "Package file %05d.zip", i);
    return text;
}

// Builds the texts ahead of the timed loops, so that formatting and conversion to String do not
// count in the results.
std::vector<String> EntryTexts()
{
    std::vector<String> texts;
    for (int i = 0; i < kEntries; ++i)
        texts.emplace_back(EntryText(i).c_str());
    return texts;
}

void BM_ListBoxInsertRead(benchmark::State& state)
{
    const std::vector<String> texts = EntryTexts();
    for (auto _ : state)
    {
        // A new list for each iteration, so inserting starts from empty; its creation and
        // destruction fall inside the timed loop as well.
        ListBox list(g_parent);
        for (const String& t : texts)
            list.InsertEntry(t);
        std::size_t total = 0;
        for (USHORT i = 0; i < kEntries; ++i)
            total += list.GetEntry(i).Len();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ListBoxInsertRead)->Unit(benchmark::kMillisecond);

void BM_VectorInsertRead(benchmark::State& state)
{
    std::vector<std::string> texts;
    for (int i = 0; i < kEntries; ++i)
        texts.push_back(EntryText(i));
    for (auto _ : state)
    {
        std::vector<std::string> list;
        for (const std::string& t : texts)
            list.push_back(t);
        std::size_t total = 0;
        // The temporary std::string makes each read pay for a copy instead of just looking at the
        // size in place.
        for (int i = 0; i < kEntries; ++i)
            total += std::string(list[static_cast<std::size_t>(i)]).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_VectorInsertRead)->Unit(benchmark::kMillisecond);

Image EntryImage()
{
    VirtualDevice device;
    device.SetOutputSizePixel(Size(16, 16));
    device.SetFillInBrush(Brush(Color(COL_BLUE)));
    device.DrawRect(Rectangle(0, 0, 15, 15));
    return Image(device.GetBitmap(Point(0, 0), Size(16, 16)));
}

// Baseline for BM_ListBoxImageInsert: the same texts and loop without an image, so the ratio of
// the two shows what the image costs.
void BM_ListBoxTextInsert(benchmark::State& state)
{
    const std::vector<String> texts = EntryTexts();
    for (auto _ : state)
    {
        ListBox list(g_parent);
        for (const String& t : texts)
            list.InsertEntry(t);
        benchmark::DoNotOptimize(list.GetEntryCount());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ListBoxTextInsert)->Unit(benchmark::kMillisecond);

void BM_ListBoxImageInsert(benchmark::State& state)
{
    const std::vector<String> texts = EntryTexts();
    // Made once before the loop, so drawing is not timed and the entries are all given the same
    // image.
    const Image image = EntryImage();
    for (auto _ : state)
    {
        ListBox list(g_parent);
        for (const String& t : texts)
            list.InsertEntry(t, image);
        benchmark::DoNotOptimize(list.GetEntryCount());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ListBoxImageInsert)->Unit(benchmark::kMillisecond);

// The selection read back in position order; items are entries, so the time per item is the
// time per entry.
void BM_MultiListSelection(benchmark::State& state)
{
    const auto count = static_cast<USHORT>(state.range(0));
    MultiListBox list(g_parent);
    for (USHORT i = 0; i < count; ++i)
        list.InsertEntry("entry");
    for (USHORT i = 0; i < count; i += 2)
        list.SelectEntryPos(i);
    for (auto _ : state)
    {
        const USHORT selected = list.GetSelectEntryCount();
        std::size_t sum = 0;
        // n counts selected entries, not positions: of 1,000 entries 500 are selected, at 0, 2, 4
        // and on to 998, and the sum is 249,500.
        for (USHORT n = 0; n < selected; ++n)
            sum += list.GetSelectEntryPos(n);
        benchmark::DoNotOptimize(sum);
    }
    // Counts the whole list, though half of it is read; the factor is the same at each size and
    // cancels in the ratios.
    state.SetItemsProcessed(state.iterations() * count);
}
// A 16-bit position holds at most 32,767 entries: the largest size is the fullest list.
BENCHMARK(BM_MultiListSelection)->Arg(1000)->Arg(10000)->Arg(32000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    os2::testing::Reset();
    BenchApp app;
    if (!InitPresentation())
        return 1;
    int rc = 0;
    {
        // The block ends the window's life before DeInitLU takes down the library under it.
        WorkWindow window(nullptr, WB_APP | WB_MOVEABLE | WB_SIZEABLE);
        g_parent = &window;
        // The number ending the selection rows is how many times more entries the first run has,
        // 32,000 / 1,000 = 32 and 10,000 / 1,000 = 10, which makes the ratio one per entry.
        rc = RunBenchmarksWithRatios(
            argc, argv,
            {{"BM_ListBoxInsertRead", "BM_VectorInsertRead", "std::vector<std::string> insert and read"},
             {"BM_ListBoxImageInsert", "BM_ListBoxTextInsert", "the same count of text entries"},
             {"BM_MultiListSelection/32000", "BM_MultiListSelection/1000",
              "itself on 1,000 entries, per entry", 32},
             {"BM_MultiListSelection/10000", "BM_MultiListSelection/1000",
              "itself on 1,000 entries, per entry", 10}});
        g_parent = nullptr;
    }
    LUDATA* d = GetLUData();
    DeInitLU();
    WinDestroyMsgQueue(d->hmq);
    WinTerminate(d->hab);
    return rc;
}
