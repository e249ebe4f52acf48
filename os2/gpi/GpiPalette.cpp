/*
 * Keeps palettes in a map from handle to record. GpiCreatePalette hands out the handle under which
 * the other functions find, read or erase the record. One mutex guards both the map and the handle
 * counter.
 */
#include "os2/gpi/GpiPalette.h"

#include "os2/desktop/WinError.h"

#include <map>
#include <mutex>
#include <vector>

namespace
{
struct PaletteRecord
{
    ULONG options = 0;
    std::vector<ULONG> entries;
};

std::mutex g_mutex;
std::map<HPAL, PaletteRecord> g_palettes;
HPAL g_next = 0x50000001;
} // namespace

HPAL GpiCreatePalette(HAB, ULONG flOptions, ULONG ulFormat, ULONG ulCount, const ULONG* aulTable)
{
    if (ulFormat != static_cast<ULONG>(LCOLF_CONSECRGB) || !ulCount || !aulTable)
    {
        os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
        return 0;
    }
    // The record is filled before the lock is taken, so copying a long table does not hold up
    // other callers.
    PaletteRecord record;
    record.options = flOptions;
    record.entries.reserve(ulCount);
    // Drops the top byte: 0xFF123456 is kept as 0x00123456.
    for (ULONG i = 0; i < ulCount; ++i)
        record.entries.push_back(aulTable[i] & 0x00FFFFFF);
    std::lock_guard<std::mutex> lock(g_mutex);
    const HPAL handle = g_next++;
    g_palettes.emplace(handle, std::move(record));
    return handle;
}

BOOL GpiDeletePalette(HPAL hpal)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_palettes.erase(hpal))
        return TRUE;
    os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
    return FALSE;
}

LONG GpiQueryPaletteInfo(HPAL hpal, HPS, ULONG, ULONG ulStart, ULONG ulCount, ULONG* aulArray)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_palettes.find(hpal);
    if (it == g_palettes.end())
    {
        os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
        return PAL_ERROR;
    }
    const std::vector<ULONG>& entries = it->second.entries;
    // ulStart is checked first because the unsigned entries.size() - ulStart would otherwise wrap.
    // With 16 entries, start 12 and count 10, four are copied; a null array just asks for the
    // count.
    for (ULONG i = 0; aulArray && ulStart < entries.size() && i < ulCount && i < entries.size() - ulStart;
         ++i)
        aulArray[i] = entries[ulStart + i];
    return static_cast<LONG>(entries.size());
}

namespace os2
{
ULONG QueryPaletteOptions(HPAL hpal)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_palettes.find(hpal);
    return it == g_palettes.end() ? 0 : it->second.options;
}
} // namespace os2
