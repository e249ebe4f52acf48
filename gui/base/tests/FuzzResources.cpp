// Fuzz target of the resource readers: the input as a bundle, as a colour pointer, and as the
// record of every resource form (served as a module record of exactly its size), with a nested
// record looked for inside it.
#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Font.h"
#include "gui/base/LuData.h"
#include "gui/base/MapMode.h"
#include "gui/base/Pen.h"
#include "gui/base/ResMgr.h"
#include "gui/base/ResReaders.h"
#include "os2/ModuleState.h"
#include "os2/WinPointers.h"
#include "os2/testing/FuzzRootSupport.h"
#include "os2/testing/ModuleTesting.h"

#include <cstring>

namespace
{
// The readers reach the stand-in's root (national settings, modules): the run gets its own.
fuzzroot::FuzzRoot g_root;
LUDATA g_luData;

void Ignore(SHORT) {}

struct Setup
{
    Setup()
    {
        g_luData = LUDATA{};
        g_luData.resExceptionHook = Ignore;
        SetLUData(&g_luData);
    }
} g_setup;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFF)
        return 0;
    const ULONG n = static_cast<ULONG>(size);
    os2::IsSoundBundle(data, n);
    os2::PointerShape shape;
    os2::ParseColorPointer(data, n, shape);

    std::vector<BYTE> record(data, data + size);
    std::vector<os2::testing::BundleRecord> records;
    for (USHORT type : {RSC_RESOURCE, RSC_STRING, RSC_TIME, RSC_DATE, RSC_INTERNATIONAL, RSC_RESSTRINGARRAY,
                        RSC_COLOR, RSC_PEN, RSC_BRUSH, RSC_FONT, RSC_MAPMODE})
        records.push_back({type, 1, record});
    const std::vector<BYTE> bundle = os2::testing::MakeBundle(records);
    os2::SetProgramBundle(bundle.data(), static_cast<ULONG>(bundle.size()));
    g_luData.roots = CreateResMgrData();

    ResMgr* mgr = Resource::GetResManager();
    ResId parent(1 | RSC_KEEP);
    parent.SetClassType(RSC_RESOURCE);
    if (mgr->GetResource(parent))
    {
        // Nested records of every form by the id that the input's first child would carry.
        const USHORT child = size >= 2 ? static_cast<USHORT>((data[0] | (data[1] << 8)) & 0x7FFF) : 0;
        ResString(ResId(child));
        ResTime(ResId(child));
        ResStringArray nested{ResId(child)};
        mgr->IsAvailable(ResId(child).SetOverrideType(RSC_INTERNATIONAL));
        mgr->PopContext();
    }
    ResString(ResId(1));
    ResTime(ResId(1));
    ResDate(ResId(1));
    ResInternational(ResId(1));
    ResStringArray array(ResId(1));
    array.FindIndex(0);
    Color color{ResId(1)};
    Pen pen{ResId(1)};
    Brush brush{ResId(1)};
    Font font{ResId(1)};
    MapMode map{ResId(1)};
    delete[] mgr->CreateBlock(ResId(1).SetOverrideType(RSC_STRING));

    DestroyResMgrData(g_luData.roots);
    return 0;
}
