// Shrinking (method 1): LZW with codes of 9 to 13 bits whose width the compressor raises
// explicitly (code 256 then 1), and a partial clear (code 256 then 2) that frees every leaf of
// the code tree; freed codes are reused lowest first.
//
// A code may be defined on a prefix that the clear has just freed, and that slot may be reused
// before the code is; a code's string is therefore whatever its parent chain spells when it is
// read, and the byte that extends the previous code is the first byte actually written.
#include "os2/zip/ZipDecoders.h"
#include "os2/zip/ZipResult.h"

#include <cstring>
#include <memory>
#include <new>

namespace os2::zip
{
namespace
{
constexpr unsigned MIN_BITS = 9;
constexpr unsigned MAX_BITS = 13;
constexpr unsigned CODES = 1u << MAX_BITS;
constexpr unsigned CONTROL = 256;
constexpr unsigned FIRST_FREE = 257;
constexpr unsigned NONE = CODES;

struct ShrinkTable
{
    USHORT parent[CODES];
    BYTE suffix[CODES];
    bool used[CODES];
    bool hasChild[CODES];
    unsigned nextFree = FIRST_FREE;
    // The strings of the current and the previous code; a string is at most one byte longer
    // than the longest chain.
    BYTE current[CODES + 1];
    std::size_t currentLength = 0;
    BYTE previous[CODES + 1];
    std::size_t previousLength = 0;

    void Reset()
    {
        for (unsigned c = 0; c < CODES; ++c)
        {
            parent[c] = 0;
            suffix[c] = BYTE(c);
            used[c] = c < FIRST_FREE;
        }
        nextFree = FIRST_FREE;
    }

    void FindFree(unsigned from)
    {
        nextFree = from;
        while (nextFree < CODES && used[nextFree])
            ++nextFree;
    }

    void Add(unsigned prefix, BYTE last)
    {
        if (nextFree >= CODES)
            return; // full until the next partial clear
        parent[nextFree] = USHORT(prefix);
        suffix[nextFree] = last;
        used[nextFree] = true;
        FindFree(nextFree + 1);
    }

    void PartialClear()
    {
        for (unsigned c = FIRST_FREE; c < CODES; ++c)
            hasChild[c] = false;
        for (unsigned c = FIRST_FREE; c < CODES; ++c)
            if (used[c] && parent[c] >= FIRST_FREE)
                hasChild[parent[c]] = true;
        for (unsigned c = FIRST_FREE; c < CODES; ++c)
            if (used[c] && !hasChild[c])
                used[c] = false;
        FindFree(FIRST_FREE);
    }

    // Spells a used code into current; false when its chain does not end in a byte (a cycle
    // through reused codes in a damaged stream).
    bool Spell(unsigned code)
    {
        std::size_t pos = CODES;
        while (code >= FIRST_FREE)
        {
            if (pos == 0)
                return false;
            current[--pos] = suffix[code];
            code = parent[code];
        }
        if (code == CONTROL || pos == 0)
            return false;
        current[--pos] = BYTE(code);
        currentLength = CODES - pos;
        std::memmove(current, current + pos, currentLength);
        return true;
    }
};
} // namespace

LONG Unshrink(ZipInput& input, ZipOutput& output)
{
    std::unique_ptr<ShrinkTable> table(new (std::nothrow) ShrinkTable);
    if (!table)
        return UNZIP_NO_MEMORY;
    ShrinkTable& t = *table;
    t.Reset();
    ZipBitReader bits(input);
    unsigned width = MIN_BITS;
    unsigned previous = NONE;
    while (!output.Full() && !output.Failed())
    {
        unsigned code = bits.Get(width);
        if (bits.Overrun())
            break;
        if (code == CONTROL)
        {
            unsigned what = bits.Get(width);
            if (bits.Overrun())
                break;
            if (what == 1 && width < MAX_BITS)
                ++width;
            else if (what == 2)
                t.PartialClear();
            else
                return UNZIP_ERROR;
            continue;
        }
        if (t.used[code])
        {
            if (!t.Spell(code))
                return UNZIP_ERROR;
            if (previous != NONE)
                t.Add(previous, t.current[0]);
        }
        else if (previous != NONE && code == t.nextFree)
        {
            // The code being defined right now: the previous string plus its own first byte.
            std::memcpy(t.current, t.previous, t.previousLength);
            t.current[t.previousLength] = t.previous[0];
            t.currentLength = t.previousLength + 1;
            t.Add(previous, t.previous[0]);
        }
        else
        {
            return UNZIP_ERROR;
        }
        for (std::size_t i = 0; i < t.currentLength && !output.Full(); ++i)
            output.Put(t.current[i]);
        std::memcpy(t.previous, t.current, t.currentLength);
        t.previousLength = t.currentLength;
        previous = code;
    }
    if (output.Failed())
        return output.Finish();
    if (bits.ReadFailed())
        return UNZIP_EARLY_EOF;
    return output.Full() ? UNZIP_OK : UNZIP_EARLY_EOF;
}
} // namespace os2::zip
