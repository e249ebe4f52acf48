// The drawing-order interpreter over arbitrary runs: the first byte picks the coordinate width
// and the shift, the rest is orders. Each order is handed over in a copy of its own, so that a
// read past its data is seen.
#include "gui/base/GocaInterpreter.h"

#include "gui/base/GDIMetaFile.h"
#include "gui/base/VirtualDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
VirtualDevice& Device()
{
    static VirtualDevice* device = []
    {
        auto* d = new VirtualDevice;
        d->SetRecordOnly(TRUE);
        return d;
    }();
    return *device;
}
} // namespace

// The system's font configuration library reloads its configuration now and then and keeps
// what it loaded where the leak check cannot see it; that is not ours to find.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    VirtualDevice& device = Device();
    GDIMetaFile target;
    target.Record(&device);
    {
        GocaInterpreter goca(device);
        goca.SetWindow(0, 0, 1000, data[0] & 7, (data[0] & 8) != 0);
        goca.SetTableColor(3, Color(1, 2, 3));
        const BYTE* run = data + 1;
        const ULONG left = static_cast<ULONG>(size - 1);
        ULONG pos = 0, header = 0, length = 0;
        while (pos < left && GocaInterpreter::OrderFrame(run + pos, left - pos, header, length))
        {
            const std::vector<BYTE> order(run + pos, run + pos + header + length);
            goca.ExecuteOrder(order.data(), header, length);
            pos += header + length;
        }
        if (goca.ExecuteRun(run, left) != pos)
            std::abort();
    }
    target.Stop();
    return 0;
}
