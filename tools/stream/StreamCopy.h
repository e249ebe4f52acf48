// Byte copies of the stream paths; internal to the tools library.
#pragma once

#include <cstddef>
#include <cstring>

namespace tools::detail
{
// Copies n bytes between two blocks that do not overlap. The buffered paths move a value or one
// buffer of up to 64 bytes at a time; these take a few fixed-size moves instead of a library
// call, longer copies go to memcpy.
[[gnu::always_inline]] inline void CopyStreamBytes(void* dest, const void* src, std::size_t n)
{
    auto* d = static_cast<char*>(dest);
    const auto* s = static_cast<const char*>(src);
    if (n > 64)
    {
        std::memcpy(d, s, n);
    }
    else if (n >= 16)
    {
        // Two or four 16-byte moves that overlap where n is not a multiple of 16.
        if (n > 32)
        {
            std::memcpy(d + 16, s + 16, 16);
            std::memcpy(d + n - 32, s + n - 32, 16);
        }
        std::memcpy(d, s, 16);
        std::memcpy(d + n - 16, s + n - 16, 16);
    }
    else if (n >= 8)
    {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    }
    else if (n >= 4)
    {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    }
    else if (n != 0)
    {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
}
} // namespace tools::detail
