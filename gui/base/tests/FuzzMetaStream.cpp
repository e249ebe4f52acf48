// The metafile stream reader over arbitrary bytes, embedded BMPs included. What reads without an
// error is written and read again without an error and with the same actions; from the second
// writing on the bytes stay the same (the first may still normalise, e.g. an invalid scale
// Fraction).
#include "gui/base/GDIMetaFile.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
std::vector<char> Write(const GDIMetaFile& mf)
{
    LuMemoryStream out(4096, 4096);
    out << mf;
    if (out.GetError())
        std::abort();
    return std::vector<char>(out.GetData(), out.GetData() + out.GetEndOfData());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> input(data, data + size);
    LuMemoryStream in(input.data(), static_cast<ULONG>(input.size()), StreamRead);
    GDIMetaFile mf;
    in >> mf;
    if (in.GetError())
        return 0;
    std::vector<char> written = Write(mf);
    std::vector<char> previous;
    for (int round = 0; round < 2; ++round)
    {
        LuMemoryStream again(written.data(), static_cast<ULONG>(written.size()), StreamRead);
        GDIMetaFile back;
        again >> back;
        if (again.GetError() || back.GetActionCount() != mf.GetActionCount())
            std::abort();
        previous = std::move(written);
        written = Write(back);
    }
    if (written != previous)
        std::abort();
    return 0;
}
