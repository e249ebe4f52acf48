// Reducing (methods 2 to 5): each byte is coded against a follower set of the byte before it,
// and the resulting stream is expanded by a DLE (144) escape into literals and back references.
// The factor (1 to 4) is the number of distance bits taken from the length byte.
#include "os2/zip/ZipDecoders.h"
#include "os2/zip/ZipResult.h"

namespace os2::zip
{
namespace
{
constexpr BYTE DLE = 144;
constexpr unsigned MAX_FOLLOWERS = 32;

// Bits for an index into a follower set of n bytes.
unsigned IndexBits(unsigned n)
{
    unsigned bits = 1;
    while ((1u << bits) < n)
        ++bits;
    return bits;
}
} // namespace

LONG Unreduce(ZipInput& input, ZipOutput& output, int factor)
{
    if (factor < 1 || factor > 4)
        return UNZIP_UNSUPPORTED;
    BYTE followers[256][MAX_FOLLOWERS];
    BYTE count[256];
    ZipBitReader bits(input);
    for (int i = 255; i >= 0; --i)
    {
        unsigned n = bits.Get(6);
        if (n > MAX_FOLLOWERS)
            return UNZIP_ERROR;
        count[i] = BYTE(n);
        for (unsigned j = 0; j < n; ++j)
            followers[i][j] = BYTE(bits.Get(8));
    }
    if (bits.Overrun())
        return bits.ReadFailed() ? UNZIP_EARLY_EOF : (output.Expected() == 0 ? UNZIP_OK : UNZIP_EARLY_EOF);

    const unsigned lengthMask = 0x7Fu >> (factor - 1);
    unsigned state = 0;
    unsigned lengthByte = 0;
    unsigned length = 0;
    BYTE last = 0;
    while (!output.Full() && !output.Failed())
    {
        BYTE c;
        unsigned n = count[last];
        if (n == 0 || bits.Get(1))
        {
            c = BYTE(bits.Get(8));
        }
        else
        {
            unsigned index = bits.Get(IndexBits(n));
            if (index >= n && !bits.Overrun())
                return UNZIP_ERROR;
            c = followers[last][index < n ? index : 0];
        }
        if (bits.Overrun())
            break;
        last = c;
        switch (state)
        {
        case 0:
            if (c == DLE)
                state = 1;
            else
                output.Put(c);
            break;
        case 1:
            if (c == 0)
            {
                output.Put(DLE);
                state = 0;
            }
            else
            {
                lengthByte = c;
                length = c & lengthMask;
                state = length == lengthMask ? 2 : 3;
            }
            break;
        case 2:
            length += c;
            state = 3;
            break;
        default:
        {
            std::size_t distance = ((std::size_t(lengthByte) >> (8 - factor)) << 8) + c + 1;
            output.Copy(distance, length + 3);
            state = 0;
        }
        }
    }
    if (output.Failed())
        return output.Finish();
    if (bits.ReadFailed())
        return UNZIP_EARLY_EOF;
    return output.Full() ? UNZIP_OK : UNZIP_EARLY_EOF;
}
} // namespace os2::zip
