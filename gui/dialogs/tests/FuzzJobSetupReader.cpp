// The job setup stream reader over arbitrary bytes: whatever it takes is a whole record whose
// names end within their fields and whose driver data, when offered, lies inside it; written
// again it reads back equal.
#include "gui/dialogs/JobSetup.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LuMemoryStream in(reinterpret_cast<char*>(const_cast<std::uint8_t*>(data)), static_cast<ULONG>(size),
                      StreamRead);
    JobSetup setup;
    in >> setup;
    if (!setup.GetData())
        return 0;
    const USHORT n = setup.GetDataLen();
    if (n < JOBSETUP_DRIVER_DATA || setup.GetPrinterName().Len() > 63 || setup.GetDriverName().Len() > 31)
        std::abort();
    if (const BYTE* d = setup.GetDriverData())
    {
        LONG own = 0;
        std::memcpy(&own, d, 4);
        if (own < 4 || d + own > setup.GetData() + n)
            std::abort();
    }
    LuMemoryStream out(512, 512);
    out << setup;
    LuMemoryStream back(const_cast<char*>(out.GetData()), out.GetEndOfData(), StreamRead);
    JobSetup again;
    back >> again;
    if (back.GetError() || !(again == setup))
        std::abort();
    return 0;
}
