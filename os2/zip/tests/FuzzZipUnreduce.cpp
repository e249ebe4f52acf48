// Fuzz target: the Unreduce decoder on arbitrary streams (see FuzzZipDecoderHarness.h).
#include "os2/zip/tests/FuzzZipDecoderHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return RunDecoder(data, size,
                      [](unsigned p, os2::zip::ZipInput& in, os2::zip::ZipOutput& out)
                      { os2::zip::Unreduce(in, out, int(p % 4) + 1); });
}
