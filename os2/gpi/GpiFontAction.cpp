/*
 * Keeps one process-wide set of changed-font bits that NoteFontChange adds to and a query reads
 * and clears in a single atomic step.
 */
#include "os2/gpi/GpiFontAction.h"

#include <atomic>

namespace
{
std::atomic<ULONG> g_changed{0};
} // namespace

LONG GpiQueryFontAction(HAB, ULONG options)
{
    if (options & ~(QFA_PUBLIC | QFA_PRIVATE))
        return QFA_ERROR;
    return static_cast<LONG>(g_changed.fetch_and(~options) & options);
}

namespace os2
{
void NoteFontChange(ULONG kinds)
{
    g_changed.fetch_or(kinds & (QFA_PUBLIC | QFA_PRIVATE));
}

void ResetFontActions()
{
    g_changed = 0;
}
} // namespace os2
