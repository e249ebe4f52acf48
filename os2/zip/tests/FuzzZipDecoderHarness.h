// Shared body of the decoder fuzz targets. Input: one parameter byte (the method's variant), the
// declared size (16 bits, little-endian), then the compressed stream. The output goes nowhere.
#pragma once

#include "os2/zip/ZipDecoders.h"
#include "os2/zip/ZipStreams.h"

#include <cstdint>

template <typename Decode> int RunDecoder(const std::uint8_t* data, std::size_t size, Decode decode)
{
    if (size < 3)
        return 0;
    unsigned parameter = data[0];
    std::uint64_t declared = data[1] | (data[2] << 8);
    static os2::zip::ZipBuffer buffer;
    if (buffer.size() == 0 && !buffer.Allocate(os2::zip::ZipOutput::HISTORY + 64 * 1024))
        return 0;
    os2::zip::ZipNullSink sink;
    os2::zip::ZipInput input(data + 3, size - 3);
    os2::zip::ZipOutput output(sink, declared, buffer);
    decode(parameter, input, output);
    output.Finish();
    if (output.Total() > declared)
        __builtin_trap();
    return 0;
}
