// Windows and their children built from arbitrary resource records: a plain window record under
// a work window, and a work window record of its own. The input's first word gives the length of
// the record's own fields; the bytes after them are its nested child records.
#include "gui/app/Application.h"
#include "gui/app/SysWin.h"
#include "gui/app/Window.h"
#include "gui/app/main/AppMain.h"
#include "os2/ModuleState.h"
#include "os2/pm/WinQueue.h"
#include "os2/testing/FuzzRootSupport.h"
#include "os2/testing/ModuleTesting.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// The windows reach the stand-in's root: the run gets its own.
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
    const std::size_t ownLength = size >= 2 ? static_cast<std::size_t>(data[0] | (data[1] << 8)) : 0;
    const std::size_t own = ownLength <= size - (size >= 2 ? 2 : 0) ? ownLength : size - (size >= 2 ? 2 : 0);
    const std::uint8_t* body = data + (size >= 2 ? 2 : 0);
    const std::size_t bodySize = size >= 2 ? size - 2 : 0;
    std::vector<BYTE> r;
    auto word = [&r](std::size_t v)
    {
        r.push_back(static_cast<BYTE>(v & 0xFF));
        r.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
    };
    word(id);
    word(type);
    word(8 + bodySize);
    word(8 + own);
    r.insert(r.end(), body, body + bodySize);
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
    const std::vector<os2::testing::BundleRecord> records = {{309, 1, Record(1, 309, data, size)},
                                                             {311, 2, Record(2, 311, data, size)}};
    const std::vector<BYTE> bundle = os2::testing::MakeBundle(records);
    if (!os2::SetProgramBundle(bundle.data(), static_cast<ULONG>(bundle.size())))
        return 0;
    delete new Window(g_start.parent, ResId(1));
    delete new WorkWindow(nullptr, ResId(2));
    Drain();
    return 0;
}
