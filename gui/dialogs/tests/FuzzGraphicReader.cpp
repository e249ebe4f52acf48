// The graphic's stream form over arbitrary bytes: reading never runs past the data, and what was
// read can be written.
#include "gui/dialogs/Graphic.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LuMemoryStream in(reinterpret_cast<char*>(const_cast<std::uint8_t*>(data)), static_cast<ULONG>(size),
                      StreamRead);
    Graphic g;
    in >> g;
    LuMemoryStream out(1024, 1024);
    out << g;
    return 0;
}
