// Colour, polygon and polypolygon stream readers over arbitrary bytes. First byte: bit 0 the
// compact form, bits 1-2 the reader. What was read is written and read back unchanged.
#include "gui/base/Color.h"
#include "gui/base/Polygon.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// Picks one of three stream readers by the first byte, reads values with it from the remaining
// bytes and checks that each cleanly read value survives being written and read again. The value
// goes through RoundTrip, which uses a second memory stream in the same compression mode, and a
// difference ends the process with abort, which the fuzzer reports as a crash. Bad input is no
// finding: once the input stream has an error, the comparison is skipped and the loop ends.
template <class T> T RoundTrip(const T& value, USHORT compress)
{
    LuMemoryStream out(256, 256);
    out.SetCompressMode(compress);
    out << value;
    LuMemoryStream in(const_cast<char*>(out.GetData()), out.GetEndOfData(), StreamRead);
    in.SetCompressMode(compress);
    T back;
    in >> back;
    if (in.GetError())
        std::abort();
    return back;
}

bool SamePoints(const Polygon& a, const Polygon& b)
{
    // Equal sizes come first, so that the index below is valid for both polygons.
    if (a.GetSize() != b.GetSize())
        return false;
    for (USHORT i = 0; i < a.GetSize(); ++i)
        if (a.GetPoint(i) != b.GetPoint(i))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const USHORT compress = (data[0] & 1) ? 0xFFFF : 0;
    // Two bits give 0 to 3, and both 2 and 3 take the polypolygon branch. A first byte of 0x05
    // means the compact form with reader 2.
    const int reader = (data[0] >> 1) & 3;
    LuMemoryStream in(reinterpret_cast<char*>(const_cast<std::uint8_t*>(data + 1)),
                      static_cast<ULONG>(size - 1), StreamRead);
    in.SetCompressMode(compress);
    for (int round = 0; round < 4 && !in.GetError(); ++round)
    {
        if (reader == 0)
        {
            Color c;
            in >> c;
            if (!in.GetError() && !(RoundTrip(c, compress) == c))
                std::abort();
        }
        else if (reader == 1)
        {
            Polygon p;
            in >> p;
            if (!in.GetError() && !SamePoints(RoundTrip(p, compress), p))
                std::abort();
        }
        else
        {
            PolyPolygon pp;
            in >> pp;
            if (in.GetError())
                break;
            const PolyPolygon back = RoundTrip(pp, compress);
            if (back.Count() != pp.Count())
                std::abort();
            for (USHORT i = 0; i < pp.Count(); ++i)
                if (!SamePoints(back.GetObject(i), pp.GetObject(i)))
                    std::abort();
        }
    }
    return 0;
}
