// A block fetched from another program's drag source: its 32-bit length and its bitmap or
// metafile stream are checked against the block's size before anything is copied. The first
// byte picks the format (text, bitmap, metafile or a registered one).
#include "gui/app/DragServer.h"
#include "gui/base/LuData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static LUDATA luData{};
    static const bool ready = []
    {
        SetLUData(&luData);
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;
    static const ULONG formats[] = {FORMAT_STRING, FORMAT_BITMAP, FORMAT_GDIMETAFILE, 0xC123};
    const ULONG format = formats[data[0] % 4];
    std::vector<std::uint8_t> block(data + 1, data + size);
    DragServer::NewItem();
    const BOOL stored = DragServer::ImplStoreFetchedBlock(format, block.empty() ? nullptr : block.data(),
                                                          static_cast<ULONG>(block.size()));
    if (stored && format == 0xC123)
    {
        ULONG length = 0;
        std::memcpy(&length, block.data(), 4);
        if (DragServer::GetDataLen(0, format) != length || length > block.size() - 4)
            std::abort();
    }
    DragServer::Clear();
    return 0;
}
