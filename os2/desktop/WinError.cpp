/*
 * Holds the last error in a thread-local variable, so no lock is needed; a later failure
 * overwrites an unread earlier one.
 */
#include "os2/desktop/WinError.h"

namespace
{
thread_local ERRORID t_lastError = 0;
} // namespace

ERRORID WinGetLastError(HAB)
{
    const ERRORID id = t_lastError;
    t_lastError = 0;
    return id;
}

namespace os2
{
void SetLastWinError(USHORT error)
{
    t_lastError = MAKEERRORID(SEVERITY_ERROR, error);
}
} // namespace os2
