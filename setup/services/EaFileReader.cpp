#include "setup/services/Os2Services.h"

#include "os2/DosPathInfo.h"
#include "setup/services/EaRecords.h"
#include "tools/stream/LuFileStream.h"

namespace
{
ULONG Get32(const BYTE* p)
{
    return static_cast<ULONG>(p[0]) | static_cast<ULONG>(p[1]) << 8 | static_cast<ULONG>(p[2]) << 16 |
           static_cast<ULONG>(p[3]) << 24;
}
} // namespace

BOOL Os2SetEAsFromFile(const String& path, const String& eaFile)
{
    LuFileStream in(eaFile, StreamRead | StreamNoCreate | StreamShareDenyWrite);
    if (!in.IsOpen())
        return FALSE;
    const ULONG size = in.Seek(0xFFFFFFFF);
    in.Seek(0);
    if (in.GetError())
        return FALSE;
    ULONG pos = 0;
    while (pos < size)
    {
        // Every length is checked against what the file still holds before anything is sized
        // by it; a block cut short is not applied.
        BYTE word[4];
        if (size - pos < 4 || in.Read(word, 4) != 4)
            return FALSE;
        pos += 4;
        const ULONG length = Get32(word);
        if (length > size - pos || length < 4)
            return FALSE;
        ea::EaList block(length);
        if (in.Read(block.Bytes(), length) != length)
            return FALSE;
        pos += length;
        // The list's own total must stay inside its block.
        if (block.List()->cbList > length || block.List()->cbList < 4)
            return FALSE;
        EAOP2 eaop{};
        eaop.fpFEA2List = block.List();
        if (DosSetPathInfo(path.GetStr(), FIL_QUERYEASIZE, &eaop, sizeof eaop, DSPI_WRTTHRU) != 0)
            return FALSE;
    }
    return TRUE;
}
