// Imploding (method 6): LZ77 over a 4 or 8 KB window, with Shannon-Fano coded lengths and
// distance high bits, and, with three trees, coded literals (else literals are plain bytes).
#include "os2/zip/ZipDecoders.h"
#include "os2/zip/ZipResult.h"

#include <algorithm>

namespace os2::zip
{
namespace
{
constexpr unsigned MAX_LENGTH = 16;

// A Shannon-Fano code as the format builds it: values sorted by bit length (stable), the
// longest lengths getting the lowest codes. Codes of one length are consecutive, so decoding
// keeps, per length, the first code and the values in code order.
class ShannonFano
{
public:
    // Reads the run-length coded bit lengths of count values; false for a malformed table.
    bool Read(ZipBitReader& bits, unsigned count)
    {
        BYTE lengths[256];
        unsigned have = 0;
        unsigned bytes = bits.Get(8) + 1;
        for (unsigned i = 0; i < bytes; ++i)
        {
            unsigned b = bits.Get(8);
            unsigned run = (b >> 4) + 1;
            unsigned length = (b & 0x0F) + 1;
            if (run > count - have)
                return false;
            for (unsigned k = 0; k < run; ++k)
                lengths[have++] = BYTE(length);
        }
        if (bits.Overrun() || have != count)
            return false;
        return Build(lengths, count);
    }

    // Decodes one value; -1 for a bit sequence that is no code.
    int Decode(ZipBitReader& bits) const
    {
        unsigned code = 0;
        for (unsigned length = 1; length <= MAX_LENGTH; ++length)
        {
            // Stream bits are the code's bits from the top.
            code = (code << 1) | bits.Get(1);
            unsigned k = code - m_first[length];
            if (code >= m_first[length] && k < m_count[length])
                return m_values[m_offset[length] + k];
        }
        return -1;
    }

private:
    bool Build(const BYTE* lengths, unsigned count)
    {
        unsigned order[256];
        for (unsigned i = 0; i < count; ++i)
            order[i] = i;
        std::stable_sort(order, order + count,
                         [&](unsigned a, unsigned b) { return lengths[a] < lengths[b]; });
        std::fill(m_count, m_count + MAX_LENGTH + 1, 0u);
        for (unsigned i = 0; i < count; ++i)
            ++m_count[lengths[i]];
        unsigned offset = 0;
        for (unsigned length = 1; length <= MAX_LENGTH; ++length)
        {
            m_offset[length] = offset;
            offset += m_count[length];
        }
        // Walk from the longest length down; within a length the last value in sorted order
        // gets the lowest code.
        ULONG code = 0;
        ULONG increment = 0;
        unsigned lastLength = 0;
        for (unsigned i = count; i-- > 0;)
        {
            code += increment;
            unsigned length = lengths[order[i]];
            if (length != lastLength)
            {
                lastLength = length;
                increment = 1u << (16 - length);
            }
            if (code > 0xFFFF)
                return false;
            unsigned top = unsigned(code >> (16 - length));
            unsigned k = m_count[length] - 1 - (i - m_offset[length]);
            if (k == 0)
                m_first[length] = top;
            m_values[m_offset[length] + k] = BYTE(order[i]);
        }
        return true;
    }

    unsigned m_count[MAX_LENGTH + 1];
    unsigned m_first[MAX_LENGTH + 1] = {};
    unsigned m_offset[MAX_LENGTH + 1];
    BYTE m_values[256];
};
} // namespace

LONG Explode(ZipInput& input, ZipOutput& output, bool window8k, bool literalTree)
{
    ZipBitReader bits(input);
    ShannonFano literals, lengths, distances;
    if (output.Expected() == 0)
        return UNZIP_OK;
    if ((literalTree && !literals.Read(bits, 256)) || !lengths.Read(bits, 64) || !distances.Read(bits, 64))
        return bits.Overrun() ? UNZIP_EARLY_EOF : UNZIP_ERROR;
    const unsigned lowBits = window8k ? 7 : 6;
    const unsigned minimum = literalTree ? 3 : 2;
    while (!output.Full() && !output.Failed())
    {
        if (bits.Get(1))
        {
            int value = literalTree ? literals.Decode(bits) : int(bits.Get(8));
            if (bits.Overrun())
                break;
            if (value < 0)
                return UNZIP_ERROR;
            output.Put(BYTE(value));
            continue;
        }
        unsigned low = bits.Get(lowBits);
        int high = distances.Decode(bits);
        int length = lengths.Decode(bits);
        if (length == 63)
            length += int(bits.Get(8));
        if (bits.Overrun())
            break;
        if (high < 0 || length < 0)
            return UNZIP_ERROR;
        output.Copy((std::size_t(high) << lowBits | low) + 1, std::size_t(length) + minimum);
    }
    if (output.Failed())
        return output.Finish();
    if (bits.ReadFailed())
        return UNZIP_EARLY_EOF;
    return output.Full() ? UNZIP_OK : UNZIP_EARLY_EOF;
}
} // namespace os2::zip
