// A rendering string comes from another program's drag item: the parse never reads past the
// string nor beyond its 1023 characters, and every entry it returns lies inside them.
#include "gui/app/DragServer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so that the sanitizer sees any read past the end.
    std::vector<char> text(data, data + size);
    std::size_t used = 0;
    for (const RenderingEntry& e : ParseRenderingString(text.empty() ? nullptr : text.data(), text.size()))
        used += e.mechanism.size() + e.format.size() + 4;
    if (used > 1023 + 2)
        std::abort();
    return 0;
}
