/*
 * Finds the PC character set of the process and converts single bytes between sets. The code page
 * that DosQueryCp reports is mapped to a set and kept in an atomic cache, which
 * ForgetSystemCharSet empties so that the next call asks again. String::Convert first replaces
 * CHARSET_SYSTEM by that set, then goes from byte to library code to target byte.
 */
#include "tools/text/CharSet.h"

#include "tools/text/CharSetTables.h"
#include "tools/text/String.h"

#include "os2/DosNls.h"
#include "os2/Os2Errors.h"

#include <atomic>

using namespace tools::detail;

namespace
{
// 0 until the first GetSystemCharSet(); concurrent first calls store the same value.
std::atomic<USHORT> g_systemCharSet{0};

// The first code page of the process; 0 when the system cannot say.
ULONG QueryProcessCodePage()
{
    ULONG codePage = 0;
    ULONG written = 0;
    // A failed query and a short answer both give 0, which CharSetFromCodePage turns into the 850
    // set.
    if (DosQueryCp(sizeof(codePage), &codePage, &written) != NO_ERROR || written < sizeof(codePage))
        return 0;
    return codePage;
}
} // namespace

CharSet CharSetFromCodePage(ULONG codePage)
{
    switch (codePage)
    {
    case 437:
        return CHARSET_IBMPC_437;
    case 860:
        return CHARSET_IBMPC_860;
    case 861:
        return CHARSET_IBMPC_861;
    case 863:
        return CHARSET_IBMPC_863;
    case 865:
        return CHARSET_IBMPC_865;
    default:
        return CHARSET_IBMPC_850;
    }
}

namespace tools::detail
{
void ForgetSystemCharSet()
{
    g_systemCharSet.store(0, std::memory_order_relaxed);
}
} // namespace tools::detail

CharSet GetSystemCharSet()
{
    USHORT charSet = g_systemCharSet.load(std::memory_order_relaxed);
    if (charSet == 0)
    {
        charSet = CharSetFromCodePage(QueryProcessCodePage());
        g_systemCharSet.store(charSet, std::memory_order_relaxed);
    }
    return static_cast<CharSet>(charSet);
}

char String::Convert(char c, CharSet source, CharSet target)
{
    if (source == CHARSET_SYSTEM)
        source = GetSystemCharSet();
    if (target == CHARSET_SYSTEM)
        target = GetSystemCharSet();
    const BYTE byte = static_cast<BYTE>(c);
    if (byte < 0x80)
        return byte == 0x15 && IsPcCharSet(source) ? static_cast<char>(ConvertSectionSign(target)) : c;
    if (source == target && IsTableCharSet(source))
        return c;
    if (!IsTableCharSet(source) || !IsTableCharSet(target))
        return 0;
    const WChar code = ByteToCode(byte, source);
    // A code below 0x80 is already the ASCII replacement and must not reach CodeToByte, whose
    // table starts at 0x80.
    return static_cast<char>(code < 0x80 ? code : CodeToByte(code, target));
}
