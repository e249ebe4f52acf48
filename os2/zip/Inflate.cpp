// Deflate (method 8) through zlib's raw inflate, decoding straight into the output's buffer so
// that zlib works on large blocks.
#include "os2/zip/ZipDecoders.h"
#include "os2/zip/ZipResult.h"

#include <zlib.h>

namespace os2::zip
{
LONG Inflate(ZipInput& input, ZipOutput& output)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return UNZIP_NO_MEMORY;
    LONG result = UNZIP_EARLY_EOF;
    BYTE overflow[64];
    // zlib counts in 32 bits: a block of input is handed over in pieces of at most 1 GB.
    constexpr std::size_t PIECE = std::size_t(1) << 30;
    const BYTE* rest = nullptr;
    std::size_t restSize = 0;
    bool more = true;
    while (more)
    {
        if (z.avail_in == 0)
        {
            if (restSize == 0 && !input.Next(rest, restSize))
                break;
            std::size_t piece = restSize < PIECE ? restSize : PIECE;
            z.next_in = const_cast<BYTE*>(rest);
            z.avail_in = uInt(piece);
            rest += piece;
            restSize -= piece;
        }
        std::size_t room;
        BYTE* space = output.Space(room);
        // Past the declared size zlib still has to reach the end of its stream; anything it
        // writes then makes the member too long.
        bool past = room == 0;
        if (past)
        {
            space = overflow;
            room = sizeof overflow;
        }
        z.next_out = space;
        z.avail_out = uInt(room < PIECE ? room : PIECE);
        uInt before = z.avail_out;
        int rc = inflate(&z, Z_NO_FLUSH);
        std::size_t produced = before - z.avail_out;
        if (past && produced > 0)
        {
            result = UNZIP_ERROR;
            break;
        }
        if (!past)
            output.Commit(produced);
        switch (rc)
        {
        case Z_STREAM_END:
            result = UNZIP_OK;
            more = false;
            break;
        case Z_OK:
            break;
        case Z_BUF_ERROR: // no progress possible: input is needed
            if (z.avail_in != 0)
            {
                result = UNZIP_ERROR;
                more = false;
            }
            break;
        case Z_MEM_ERROR:
            result = UNZIP_NO_MEMORY;
            more = false;
            break;
        default:
            result = UNZIP_ERROR;
            more = false;
        }
        if (output.Failed())
            break;
    }
    inflateEnd(&z);
    if (output.Failed())
        return output.Finish();
    return result;
}
} // namespace os2::zip
