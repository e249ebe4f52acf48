// The BMP reader and the RLE decoder over arbitrary bytes. First byte: 0 a file, 1 an RLE8
// buffer, 2 an RLE4 buffer (then width and height bytes). A file read is written and read back
// to the same pixels.
#include "gui/base/BmpFile.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int kind = data[0] % 3;
    if (kind != 0)
    {
        const LONG w = 1 + data[1], h = 1 + data[2] % 64;
        std::vector<BYTE> pixels(bmp::BytesPerRow(w, kind == 1 ? 8 : 4) * h, 0);
        GraphicTools::DecodeRLEBuffer(data + 3, static_cast<ULONG>(size - 3), pixels.data(), Size(w, h),
                                      kind);
        return 0;
    }
    LuMemoryStream in(reinterpret_cast<char*>(const_cast<std::uint8_t*>(data + 1)),
                      static_cast<ULONG>(size - 1), StreamRead);
    BmpDataOS2 bmp;
    BmpFileInfo info;
    if (bmp::ReadFile(in, bmp, info) && bmp.pixelBlock && bmp::Bits(bmp.pixelBlock) <= 8 && !bmp.colorTable)
        std::abort();
    if (bmp.pixelBlock)
    {
        for (BOOL compressed : {FALSE, TRUE})
        {
            LuMemoryStream out(1024, 1024);
            bmp::WriteFile(out, bmp, info, compressed);
            LuMemoryStream back(const_cast<char*>(out.GetData()), out.GetEndOfData(), StreamRead);
            BmpDataOS2 again;
            BmpFileInfo againInfo;
            if (!bmp::ReadFile(back, again, againInfo) ||
                bmp::ByteSize(again.pixelBlock) != bmp::ByteSize(bmp.pixelBlock))
                std::abort();
            // Rows keep their pixels; the padding of a row is not encoded.
            const ULONG rowBits = bmp::Width(bmp.pixelBlock) * bmp::Bits(bmp.pixelBlock);
            for (ULONG y = 0; y < bmp::Height(bmp.pixelBlock); ++y)
            {
                const std::uint64_t at = std::uint64_t(y) * bmp::BytesPerRowOf(bmp.pixelBlock);
                const BYTE* a = bmp::Pixels(bmp.pixelBlock) + at;
                const BYTE* b = bmp::Pixels(again.pixelBlock) + at;
                if (std::memcmp(a, b, rowBits / 8) != 0)
                    std::abort();
            }
            bmp::FreeBmpData(again);
        }
    }
    bmp::FreeBmpData(bmp);
    return 0;
}
