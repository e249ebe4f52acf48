// The embedded form over arbitrary bytes, read at once or to be swapped later (then swapped in):
// lengths beyond the data are refused before anything is made for them, and a failed read
// leaves nothing swapped out. What was read is written again.
#include "gui/dialogs/Graphic.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    LuMemoryStream in(reinterpret_cast<char*>(const_cast<std::uint8_t*>(data + 1)),
                      static_cast<ULONG>(size - 1), StreamRead);
    Graphic g;
    const BYTE swapLater = data[0] & 1;
    const BOOL ok = g.ReadEmbedded(in, swapLater);
    if (!ok && g.IsSwappedOut())
        std::abort();
    if (g.IsSwappedOut() && !g.SwapIn() && g.GetType() != GRAPHIC_NONE)
        std::abort();
    LuMemoryStream out(1024, 1024);
    g.WriteEmbedded(out);
    return 0;
}
