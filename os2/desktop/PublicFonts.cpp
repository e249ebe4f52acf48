/*
 * Checks that a font file can be opened for reading, notes a public font change if so, and logs
 * the attempt, failed ones included, in a list behind one mutex.
 */
#include "os2/desktop/PublicFonts.h"

#include "os2/DosFile.h"
#include "os2/desktop/WinError.h"
#include "os2/gpi/GpiFontAction.h"

#include <mutex>

namespace
{
std::mutex g_mutex;
std::vector<os2::FontLoadRecord> g_loads;
} // namespace

BOOL GpiLoadPublicFonts(HAB hab, PCSZ pszFilename)
{
    BOOL result = FALSE;
    HFILE file;
    ULONG action;
    if (pszFilename &&
        DosOpen(pszFilename, &file, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) == 0)
    {
        DosClose(file);
        result = TRUE;
        os2::NoteFontChange(QFA_PUBLIC);
    }
    else
        os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
    // The lock covers only the log, not the file access or the notification before it. A null name
    // is logged as an empty string.
    std::lock_guard lock(g_mutex);
    g_loads.push_back({hab, pszFilename ? pszFilename : "", result});
    return result;
}

namespace os2
{
std::vector<FontLoadRecord> PublicFontLoads()
{
    std::lock_guard lock(g_mutex);
    return g_loads;
}

void ResetPublicFontLoads()
{
    std::lock_guard lock(g_mutex);
    g_loads.clear();
}
} // namespace os2
