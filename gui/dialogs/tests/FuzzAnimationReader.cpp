// The animation stream reader over arbitrary bytes: it stops at the data's end or an error,
// takes no frame of negative or huge geometry, and what it read writes and reads back to the
// same number of frames.
#include "gui/dialogs/Animation.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LuMemoryStream in(reinterpret_cast<char*>(const_cast<std::uint8_t*>(data)), static_cast<ULONG>(size),
                      StreamRead);
    Animation a;
    in >> a;
    for (USHORT i = 0; i < a.Count(); ++i)
    {
        const AnimationBitmap& f = a.GetAnimationBitmap(i);
        if (f.size.Width() < 0 || f.size.Height() < 0 || f.canvasSize.Width() > 0x7FFF)
            std::abort();
    }
    LuMemoryStream out(1024, 1024);
    out << a;
    LuMemoryStream back(const_cast<char*>(out.GetData()), out.GetEndOfData(), StreamRead);
    Animation again;
    back >> again;
    if (again.Count() != a.Count())
        std::abort();
    return 0;
}
