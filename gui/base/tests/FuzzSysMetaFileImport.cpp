// The OS/2 metafile import over arbitrary bytes: every read stays inside the bytes and the
// fields, and whatever is drawn becomes actions of the target.
#include "gui/base/SysMetaFile.h"

#include <cstddef>
#include <cstdint>

// The system's font configuration library reloads its configuration now and then and keeps
// what it loaded where the leak check cannot see it; that is not ours to find.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GDIMetaFile target;
    ConvertSysMetaFileBytesToGDI(data, static_cast<ULONG>(size), target);
    return 0;
}
