// Windows and their children built from arbitrary resource records: a plain window record under
// a work window, and a work window record of its own. The input's first word gives the length of
// the record's own fields; the bytes after them are its nested child records.
#include "gui/app/Application.h"
#include "gui/app/SysWin.h"
#include "gui/app/Window.h"
#include "gui/app/main/AppMain.h"
#include "gui/app/tests/FuzzWindowSupport.h"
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

fuzzwin::FuzzApp g_app;
fuzzwin::Start g_start;

using fuzzwin::Drain;
using fuzzwin::Record;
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
