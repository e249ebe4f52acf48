#include "tools/CharSet.h"

#include "tools/CharSetTables.h"
#include "tools/String.h"

#include <atomic>

using namespace tools::detail;

namespace
{
// 0 until the first GetSystemCharSet(); concurrent first calls store the same value.
std::atomic<USHORT> g_systemCharSet{0};

// The first code page of the process. The stand-in's national language support is not there
// yet: until it is, the process runs in its default code page 850.
ULONG QueryProcessCodePage()
{
    return 850;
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

CharSet GetSystemCharSet()
{
    USHORT nCharSet = g_systemCharSet.load(std::memory_order_relaxed);
    if (nCharSet == 0)
    {
        nCharSet = CharSetFromCodePage(QueryProcessCodePage());
        g_systemCharSet.store(nCharSet, std::memory_order_relaxed);
    }
    return static_cast<CharSet>(nCharSet);
}

char String::Convert(char c, CharSet eSource, CharSet eTarget)
{
    if (eSource == CHARSET_SYSTEM)
        eSource = GetSystemCharSet();
    if (eTarget == CHARSET_SYSTEM)
        eTarget = GetSystemCharSet();
    const BYTE nByte = static_cast<BYTE>(c);
    if (nByte < 0x80)
        return nByte == 0x15 && IsPcCharSet(eSource) ? static_cast<char>(ConvertSectionSign(eTarget)) : c;
    if (eSource == eTarget && IsTableCharSet(eSource))
        return c;
    if (!IsTableCharSet(eSource) || !IsTableCharSet(eTarget))
        return 0;
    const WChar nCode = ByteToCode(nByte, eSource);
    return static_cast<char>(nCode < 0x80 ? nCode : CodeToByte(nCode, eTarget));
}
