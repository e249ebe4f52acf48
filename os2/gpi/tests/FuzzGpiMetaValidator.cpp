// The stand-in's check of metafile bits: arbitrary bytes are refused or taken whole; taken bits
// read back the same.
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiMeta.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DEVOPENSTRUC dop{};
    dop.pszDriverName = "DISPLAY";
    const HMF hmf = static_cast<HMF>(DevCloseDC(DevOpenDC(0, OD_METAFILE, "*", 2, &dop, 0)));
    if (!hmf)
        std::abort();
    if (GpiSetMetaFileBits(hmf, 0, static_cast<LONG>(size), data))
    {
        std::vector<BYTE> back(size);
        if (GpiQueryMetaFileLength(hmf) != static_cast<LONG>(size) ||
            !GpiQueryMetaFileBits(hmf, 0, static_cast<LONG>(size), back.data()) ||
            (size && std::memcmp(back.data(), data, size) != 0))
            std::abort();
    }
    GpiDeleteMetaFile(hmf);
    return 0;
}
