// Profile files are read from disk, where anything may stand: the parser must refuse what is
// not a profile without a fault, and what it accepts must write back to the same profile.
#include "os2/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    os2::ProfileFile file;
    if (!file.Parse(text))
        return 0;
    const std::string formatted = file.Format();
    os2::ProfileFile again;
    if (!again.Parse(formatted) || again.Format() != formatted)
        std::abort();
    return 0;
}
