// Tool boxes built from arbitrary resource records: the box record (with its item records and
// image list nested in it) under a work window, and the same bytes as one item record inserted
// into a box. The input's first word gives the length of the record's own fields; the bytes
// after them are nested records. The box is then laid out, painted and docked and floated.
#include "gui/app/Application.h"
#include "gui/app/SysWin.h"
#include "gui/app/main/AppMain.h"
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

class FuzzApp : public Application
{
public:
    void Main(int, char**) override {}
    void Exception(short) override {}
};
FuzzApp g_app;

struct Start
{
    Start()
    {
        started = InitPresentation();
        if (started)
            parent = new WorkWindow(nullptr, WB_MOVEABLE | WB_SIZEABLE);
    }
    bool started = false;
    WorkWindow* parent = nullptr;
} g_start;

std::vector<BYTE> Record(USHORT id, USHORT type, const std::uint8_t* data, std::size_t size)
{
    const std::size_t body = size >= 2 ? size - 2 : 0;
    const std::uint8_t* at = data + (size >= 2 ? 2 : 0);
    std::size_t own = size >= 2 ? static_cast<std::size_t>(data[0] | (data[1] << 8)) : 0;
    if (own > body)
        own = body;
    std::vector<BYTE> r;
    auto word = [&r](std::size_t v)
    {
        r.push_back(static_cast<BYTE>(v & 0xFF));
        r.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
    };
    word(id);
    word(type);
    word(8 + body);
    word(8 + own);
    r.insert(r.end(), at, at + body);
    return r;
}

void Drain()
{
    QMSG q;
    for (int i = 0; i < 1000 && WinPeekMsg(GetLUData()->hab, &q, 0, 0, 0, PM_REMOVE); ++i)
        if (q.msg != WM_QUIT)
            WinDispatchMsg(GetLUData()->hab, &q);
}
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
