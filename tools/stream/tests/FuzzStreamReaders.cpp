// Drives the stream readers (typed values, Strings, lines, number text, put-back and seeks) over
// arbitrary bytes. The first bytes choose the buffer size, byte order, key and character sets;
// each following byte picks an operation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/stream/LuMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Four bytes are set aside before the block. With exactly four the block is empty and the loop
    // below does not run.
    if (size < 4)
        return 0;
    const USHORT buffers[] = {0, 1, 7, 64, 256};
    // A copy, because the stream takes a pointer to non-const char and the fuzzer's input is
    // const.
    std::vector<char> block(data + 4, data + size);
    LuMemoryStream s(block.data(), ULONG(block.size()), StreamRead);
    s.SetBufferSize(buffers[data[0] % 5]);
    s.SetNumberFormatInt(data[1] & 1 ? NUMBERFORMAT_INT_BIGENDIAN : NUMBERFORMAT_INT_LITTLEENDIAN);
    if (data[1] & 2)
        s.SetKey(String("key"));
    if (data[1] & 4)
    {
        s.SetStreamCharSet(CHARSET_IBMPC_850);
        s.SetTargetCharSet(CHARSET_ANSI);
    }
    // The remainder picks the radix: 0 gives 16, 1 gives 8 and 2 gives 10, so a byte of 7 selects
    // 8.
    s.SetRadix(data[2] % 3 == 0 ? 16 : data[2] % 3 == 1 ? 8 : 10);

    String text;
    ULONG ul;
    LONG l;
    USHORT us;
    double d;
    float f;
    char c;
    // The block is both the script and the stream's data: operations are taken from it in order,
    // wherever the stream stands.
    for (size_t step = 0; step < 200 && step < block.size(); ++step)
    {
        switch (BYTE(block[step]) % 12)
        {
        case 0:
            s >> ul;
            break;
        case 1:
            s >> us;
            break;
        case 2:
            s >> text;
            break;
        case 3:
            s.ReadLine(text);
            break;
        case 4:
            s.ReadNumber(l);
            break;
        case 5:
            s.ReadNumber(ul);
            break;
        case 6:
            s.ReadNumber(d);
            break;
        case 7:
            s >> c;
            s.PutBack(c);
            s >> c;
            break;
        case 8:
            // This case sees the bytes 8, 20 and so on up to 248, so the targets run from 24 to
            // 744, inside a long block and beyond a short one.
            s.Seek(BYTE(block[step]) * 3u);
            break;
        case 9:
            s.SeekRel(-3);
            break;
        case 10:
            s >> f >> d;
            break;
        default:
            s.EatWhite();
            break;
        }
        // Clears the error so that one failed read does not decide the outcome of the operations
        // after it.
        if (s.GetError() != 0)
            s.ResetError();
    }
    return 0;
}
