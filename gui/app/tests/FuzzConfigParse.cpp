// INI files come from disk, where anything may stand: parsing must stay inside the bytes, and
// the written form of what was read must read back to the same written form.
#include "gui/app/Config.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ConfigData first;
    first.Parse(reinterpret_cast<const char*>(data), size);
    const std::string written = first.Written();
    ConfigData second;
    second.Parse(written.data(), written.size());
    if (second.Written() != written)
        std::abort();
    return 0;
}
