// Shrinking (method 1): LZW with codes of 9 to 13 bits whose width the compressor raises
// explicitly (code 256 then 1), and a partial clear (code 256 then 2) that frees every leaf of
// the code tree; freed codes are reused lowest first.
#include "os2/zip/ZipDecoders.h"
#include "os2/zip/ZipResult.h"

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
constexpr USHORT NO_PARENT = 0xFFFF;

struct ShrinkTable
{
    USHORT parent[CODES];
    BYTE suffix[CODES];
    BYTE first[CODES];
    bool used[CODES];
    bool hasChild[CODES];
    BYTE stack[CODES];
    unsigned nextFree = FIRST_FREE;

    void Reset()
    {
        for (unsigned c = 0; c < CODES; ++c)
        {
            parent[c] = NO_PARENT;
            suffix[c] = BYTE(c);
            first[c] = BYTE(c);
            used[c] = c < CONTROL;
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
        first[nextFree] = first[prefix];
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

    // Writes the string of a used code; false when its chain is broken (a cycle through
    // reused codes in a damaged stream).
    bool Emit(unsigned code, ZipOutput& output)
    {
        unsigned depth = 0;
        while (code >= FIRST_FREE)
        {
            if (depth == CODES || parent[code] == NO_PARENT)
                return false;
            stack[depth++] = suffix[code];
            code = parent[code];
        }
        output.Put(BYTE(code));
        while (depth > 0 && !output.Full())
            output.Put(stack[--depth]);
        return true;
    }
};
} // namespace

LONG Unshrink(ZipInput& input, ZipOutput& output)
{
    std::unique_ptr<ShrinkTable> table(new (std::nothrow) ShrinkTable);
    if (!table)
        return UNZIP_NO_MEMORY;
    table->Reset();
    ZipBitReader bits(input);
    unsigned width = MIN_BITS;
    unsigned previous = CODES; // none yet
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
                table->PartialClear();
            else
                return UNZIP_ERROR;
            continue;
        }
        if (table->used[code])
        {
            if (previous != CODES)
                table->Add(previous, table->first[code]);
        }
        else if (previous != CODES && code == table->nextFree)
        {
            // The code being defined right now: the previous string plus its own first byte.
            table->Add(previous, table->first[previous]);
        }
        else
        {
            return UNZIP_ERROR;
        }
        if (!table->Emit(code, output))
            return UNZIP_ERROR;
        previous = code;
    }
    if (output.Failed())
        return output.Finish();
    if (bits.ReadFailed())
        return UNZIP_EARLY_EOF;
    return output.Full() ? UNZIP_OK : UNZIP_EARLY_EOF;
}
} // namespace os2::zip
