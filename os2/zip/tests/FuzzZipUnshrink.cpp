// Fuzz target: the Unshrink decoder on arbitrary streams (see FuzzZipDecoderHarness.h).
#include "os2/zip/tests/FuzzZipDecoderHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return RunDecoder(data, size,
                      [](unsigned, os2::zip::ZipInput& in, os2::zip::ZipOutput& out)
                      { os2::zip::Unshrink(in, out); });
}
