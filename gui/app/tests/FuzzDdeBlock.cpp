// DDE blocks arrive from other programs: every offset and length in them is checked against the
// block before anything is read.
#include "gui/app/AppEvents.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so that the sanitizer sees any read past the block. Item and data may
    // overlap; each lies within the block.
    std::vector<std::uint8_t> block(data, data + size);
    DdeBlockContents out;
    if (ReadDdeBlock(block.empty() ? nullptr : block.data(), static_cast<ULONG>(block.size()), out) &&
        (out.item.Len() >= size || out.data.Len() > size - 12))
        std::abort();
    return 0;
}
