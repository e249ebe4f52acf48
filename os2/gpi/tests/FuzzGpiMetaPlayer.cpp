// The stand-in's player over arbitrary drawing orders in a well-formed document, with a view
// matrix, the boundary accumulation and images picked by the first bytes.
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiMeta.h"
#include "os2/gpi/GpiMetaDoc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
HPS Surface()
{
    static HPS ps = []
    {
        const HDC dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
        SIZEL zero{0, 0};
        const HPS p = GpiCreatePS(0, dc, &zero, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
        BITMAPINFOHEADER2 h{};
        h.cbFix = sizeof h;
        h.cx = 64;
        h.cy = 48;
        h.cPlanes = 1;
        h.cBitCount = 24;
        GpiSetBitmap(p, GpiCreateBitmap(0, &h, 0, nullptr, nullptr));
        return p;
    }();
    return ps;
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
    if (size < 2)
        return 0;
    const HPS ps = Surface();
    os2::gpi::meta::Doc doc;
    doc.coords32 = (data[0] & 1) != 0;
    doc.right = 63;
    doc.top = 47;
    doc.colours = {0xFF0000, 0x00FF00};
    doc.fonts[1] = "Helvetica";
    os2::gpi::meta::DocImage image;
    image.name = 1;
    image.width = 2;
    image.height = 2;
    image.bits = (data[0] & 2) ? 8 : 24;
    image.table = {0x123456};
    image.data.assign(image.bits == 8 ? 8 : 16, 0x5A);
    doc.images.push_back(image);
    doc.orders.assign(data + 2, data + size);
    const std::vector<BYTE> bytes = os2::gpi::meta::BuildDoc(doc);
    DEVOPENSTRUC dop{};
    dop.pszDriverName = "DISPLAY";
    const HMF hmf = static_cast<HMF>(DevCloseDC(DevOpenDC(0, OD_METAFILE, "*", 2, &dop, 0)));
    if (!GpiSetMetaFileBits(hmf, 0, static_cast<LONG>(bytes.size()), bytes.data()))
        std::abort();
    MATRIXLF m{0x10000 + data[1] * 256, 0, 0, 0, 0x10000 - data[1] * 128, 0, data[1] % 7, -(data[1] % 5), 1};
    GpiSetDefaultViewMatrix(ps, 9, &m, TRANSFORM_REPLACE);
    GpiSetDrawControl(ps, DCTL_BOUNDARY, (data[0] & 4) ? DCTL_ON : DCTL_OFF);
    const LONG options[9] = {0, 1, 0, 3, (data[0] & 8) ? 2 : 1, 1, 3, 2, 3};
    LONG segments = 0;
    char desc[20];
    GpiPlayMetaFile(ps, hmf, 9, options, &segments, sizeof desc, desc);
    GpiDeleteMetaFile(hmf);
    return 0;
}
