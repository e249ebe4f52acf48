// Tool boxes built from arbitrary resource records: the box record (with its item records and
// image list nested in it) under a work window, and the same bytes as one item record inserted
// into a box. The input's first word gives the length of the record's own fields; the bytes
// after them are nested records. The box is then laid out, painted and docked and floated.
#include "gui/app/Application.h"
#include "gui/app/SysWin.h"
#include "gui/app/main/AppMain.h"
#include "gui/app/tests/FuzzWindowSupport.h"
#include "gui/controls/ToolBox.h"
#include "os2/ModuleState.h"
#include "os2/pm/WinQueue.h"
#include "os2/testing/FuzzRootSupport.h"
#include "os2/testing/ModuleTesting.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
fuzzroot::FuzzRoot g_root;

fuzzwin::FuzzApp g_app;
fuzzwin::Start g_start;

using fuzzwin::Drain;
using fuzzwin::Record;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!g_start.started || size > 0xFFF0)
        return 0;
    const std::vector<os2::testing::BundleRecord> records = {
        {WINDOW_TOOLBOX, 1, Record(1, WINDOW_TOOLBOX, data, size)},
        {RSC_TOOLBOXITEM, 2, Record(2, RSC_TOOLBOXITEM, data, size)}};
    const std::vector<BYTE> bundle = os2::testing::MakeBundle(records);
    if (!os2::SetProgramBundle(bundle.data(), static_cast<ULONG>(bundle.size())))
        return 0;
    {
        ToolBox box(g_start.parent, ResId(1));
        box.InsertItem(ResId(2));
        box.SetSizePixel(Size(120, 60));
        box.GetItemRect(1);
        box.Show();
        Drain();
        box.SetFloatingMode(!box.IsFloatingMode());
        box.GetItemRect(box.GetItemId(0));
        Drain();
        box.Clear();
    }
    Drain();
    return 0;
}
