// The image-list reader over arbitrary bytes: a list that reads is written and read back to the
// same ids and image size, and its images draw.
#include "gui/base/Image.h"
#include "gui/base/ImageStrip.h"
#include "os2/gpi/Gpi.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Reads an image list from arbitrary bytes and aborts when the results contradict each other: a
// failed read has to leave the list empty, and a list with images has to come back from its own
// written form with the same count, image size and ids. A list that passes has up to eight of its
// images drawn in both styles into a 16 x 16 bitmap on a memory presentation space.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LuMemoryStream in(reinterpret_cast<char*>(const_cast<std::uint8_t*>(data)), static_cast<ULONG>(size),
                      StreamRead);
    ImageList list(1, 1);
    in >> list;
    if (in.GetError() && list.GetImageCount() != 0)
        std::abort();
    if (list.GetImageCount() == 0)
        return 0;
    LuMemoryStream out(1024, 1024);
    out << list;
    LuMemoryStream back(const_cast<char*>(out.GetData()), out.GetEndOfData(), StreamRead);
    ImageList again(1, 1);
    back >> again;
    if (back.GetError() || again.GetImageCount() != list.GetImageCount() ||
        again.GetImageSize() != list.GetImageSize())
        std::abort();
    for (USHORT i = 0; i < list.GetImageCount(); ++i)
        if (again.GetImageId(i) != list.GetImageId(i))
            std::abort();
    // Every image draws on a small memory surface.
    const HDC dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL sz{0, 0};
    const HPS ps = GpiCreatePS(0, dc, &sz, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    h.cx = h.cy = 16;
    h.cPlanes = 1;
    h.cBitCount = 24;
    const HBITMAP target = GpiCreateBitmap(ps, &h, 0, nullptr, nullptr);
    GpiSetBitmap(ps, target);
    for (USHORT i = 0; i < list.GetImageCount() && i < 8; ++i)
        for (USHORT style : {0, 1})
            DrawImageOnPS(ps, 0, 0, list.GetImage(list.GetImageId(i)), style);
    // The teardown runs backwards: GPI does not delete a bitmap that is still selected, and the
    // presentation space gives up its device context before both go.
    GpiSetBitmap(ps, 0);
    GpiDeleteBitmap(target);
    GpiAssociate(ps, 0);
    GpiDestroyPS(ps);
    DevCloseDC(dc);
    return 0;
}
