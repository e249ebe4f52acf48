// The metafile stream reader over arbitrary bytes, embedded BMPs included. What reads without an
// error is written, read and written again to the same bytes.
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
    const std::vector<char> first = Write(mf);
    LuMemoryStream again(const_cast<char*>(first.data()), static_cast<ULONG>(first.size()), StreamRead);
    GDIMetaFile back;
    again >> back;
    if (again.GetError() || back.GetActionCount() != mf.GetActionCount())
        std::abort();
    if (Write(back) != first)
        std::abort();
    return 0;
}
