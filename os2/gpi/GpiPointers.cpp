// Pointers drawn into a PS: loaded pointers and the system icons.
#include "os2/gpi/Gpi.h"

#include "os2/ModuleState.h"
#include "os2/WinPointers.h"
#include "os2/gpi/GpiState.h"
#include "os2/gpi/SystemIcons.h"
#include "os2/pm/WinSysValues.h"

namespace os2::gpi
{
namespace
{
// A loaded colour pointer record (checked when it was loaded).
bool LoadedPointerPels(const std::vector<BYTE>& d, PointerPels& p)
{
    // A record that begins with BA has a 14-byte array header in front of the mask's own header.
    std::size_t at = d.size() >= 2 && d[0] == 'B' && d[1] == 'A' ? 14 : 0;
    const BYTE* m = &d[at];
    // The offsets to the bits count from the start of the whole record, so they index d and not m.
    const ULONG maskBits = Le32(m + 10);
    // The mask bitmap holds two masks, one above the other, so a stored height of 64 means a
    // pointer 32 pels high.
    const LONG cx = Le16(m + 18), cy = Le16(m + 20) / 2;
    // Steps over the mask's 14-byte file header, 12-byte info header and two 3-byte colour entries
    // to the colour bitmap's header.
    const std::size_t next = at + 14 + 12 + 6;
    const BYTE* c = &d[next];
    const ULONG colourBits = Le32(c + 10);
    const USHORT bits = Le16(c + 24);
    p.cx = cx;
    p.cy = cy;
    const std::size_t n = static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy);
    p.rgb.assign(n, 0);
    p.andMask.assign(n, 0);
    p.xorMask.assign(n, 0);
    const std::size_t maskStride = (static_cast<std::size_t>(cx) + 31) / 32 * 4;
    const std::size_t stride = (static_cast<std::size_t>(cx) * bits + 31) / 32 * 4;
    const std::size_t tableAt = next + 14 + 12;
    for (LONG y = 0; y < cy; ++y)
        for (LONG x = 0; x < cx; ++x)
        {
            const std::size_t i =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x);
            // The leftmost pel is the top bit of its byte: x = 10 is in byte 1, shifted right by
            // 5.
            const auto bit = [&](LONG row)
            {
                return (d[maskBits + static_cast<std::size_t>(row) * maskStride +
                          static_cast<std::size_t>(x) / 8] >>
                        (7 - x % 8)) &
                       1;
            };
            // The XOR mask is the lower half, the AND mask the upper.
            p.xorMask[i] = static_cast<BYTE>(bit(y));
            p.andMask[i] = static_cast<BYTE>(bit(y + cy));
            const BYTE* row = &d[colourBits + static_cast<std::size_t>(y) * stride];
            if (bits == 24)
                p.rgb[i] = static_cast<ULONG>(row[x * 3 + 2]) << 16 |
                           static_cast<ULONG>(row[x * 3 + 1]) << 8 | row[x * 3];
            else
            {
                const std::size_t bitPos = static_cast<std::size_t>(x) * bits;
                // At 4 bits, x = 5 starts at bit 20, the low half of byte 2. Table entries are
                // three bytes, blue first.
                const ULONG index = (row[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
                const BYTE* e = &d[tableAt + index * 3];
                p.rgb[i] = static_cast<ULONG>(e[2]) << 16 | static_cast<ULONG>(e[1]) << 8 | e[0];
            }
        }
    return true;
}
} // namespace
} // namespace os2::gpi

using namespace os2::gpi;

// Tries the system icons first and then a loaded record; a handle that is neither fails.
BOOL WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs)
{
    GPI_PS(FALSE);
    const PointerPels* system = SystemIconPels(os2::SysPointerId(hptr));
    PointerPels loaded;
    std::vector<BYTE> record;
    if (!system && !(os2::QueryLoadedPointerRecord(hptr, record) && LoadedPointerPels(record, loaded)))
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    const PointerPels& p = system ? *system : loaded;
    Surface* s = SurfaceOf(*ps);
    // Without a surface there is nothing to draw on, which counts as success.
    if (!s)
        return TRUE;
    Clip clip(*ps, *s);
    // Only the position goes through the PS transform; the pointer's pels are drawn one to one.
    const POINTL d = ToDevice(*ps, {x, y});
    for (LONG row = 0; row < p.cy; ++row)
        clip.ForSpan(*s, d.y + ps->orgY + row, d.x + ps->orgX, d.x + ps->orgX + p.cx,
                     [&](ULONG* out, LONG yy, LONG a, LONG b)
                     {
                         for (LONG xx = a; xx < b; ++xx)
                         {
                             // Skips the pels whose coordinates add up to an odd number, leaving a
                             // chequerboard.
                             if ((fs & DP_HALFTONED) && ((xx + yy) & 1))
                                 continue;
                             // Clipping may start the span late, so the column comes from xx: with
                             // the left edge at 100, xx = 104 reads column 4.
                             const std::size_t i =
                                 static_cast<std::size_t>(row) * static_cast<std::size_t>(p.cx) +
                                 static_cast<std::size_t>(xx - (d.x + ps->orgX));
                             // A set AND bit keeps the screen pel, inverted if the XOR bit is set
                             // too; a clear one takes the pointer's colour.
                             if (p.andMask[i])
                             {
                                 if (p.xorMask[i])
                                     out[xx] = ~out[xx] & RGB_MASK;
                                 continue;
                             }
                             out[xx] = (fs & DP_INVERTED) ? ~p.rgb[i] & RGB_MASK : p.rgb[i];
                         }
                     });
    return TRUE;
}
