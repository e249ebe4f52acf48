/*
 * Turns a member's method number into a call of the decoder for it, and holds the decoder for
 * uncompressed data itself. Input is pulled block by block and output is bounded by the declared
 * size, so too much and too little data both end as errors.
 */
#include "os2/zip/ZipDecoders.h"

#include "os2/zip/ZipArchive.h"
#include "os2/zip/ZipResult.h"

#include <algorithm>
#include <cstring>

namespace os2::zip
{
LONG CopyStored(ZipInput& input, ZipOutput& output)
{
    const BYTE* data;
    std::size_t size;
    while (input.Next(data, size))
    {
        while (size > 0)
        {
            if (output.Failed())
                return output.Finish();
            std::size_t room;
            BYTE* space = output.Space(room);
            // For a member declared as 10 bytes that carries 12, the first 10 are committed, then
            // no room is left for the other 2.
            if (room == 0)
                return UNZIP_ERROR; // more data than the declared size
            std::size_t n = std::min(room, size);
            std::memcpy(space, data, n);
            output.Commit(n);
            data += n;
            size -= n;
        }
    }
    if (input.ReadFailed())
        return UNZIP_EARLY_EOF;
    return output.Full() ? UNZIP_OK : UNZIP_EARLY_EOF;
}

bool IsSupportedMethod(USHORT method)
{
    return method <= ZIP_IMPLODED || method == ZIP_DEFLATED;
}

LONG DecodeMember(USHORT method, USHORT flags, ZipInput& input, ZipOutput& output)
{
    switch (method)
    {
    case ZIP_STORED:
        return CopyStored(input, output);
    case ZIP_SHRUNK:
        return Unshrink(input, output);
    case ZIP_IMPLODED:
        return Explode(input, output, (flags & ZIP_FLAG_IMPLODE_8K) != 0,
                       (flags & ZIP_FLAG_IMPLODE_3_TREES) != 0);
    case ZIP_DEFLATED:
        return Inflate(input, output);
    default:
        // The four reduced methods share one decoder: method 4 gives factor 4 - 1 = 3. Method 7
        // reaches this point too and is turned down.
        if (method >= ZIP_REDUCED_1 && method <= ZIP_REDUCED_4)
            return Unreduce(input, output, method - ZIP_SHRUNK);
        return UNZIP_UNSUPPORTED;
    }
}
} // namespace os2::zip
