#include "setup/engine/PendingEngine.h"

namespace
{
ULONG g_reschedules = 0;
String g_boxTitle;
String g_boxText;
} // namespace

void PendingReschedule()
{
    ++g_reschedules;
}

ULONG PendingRescheduleCount()
{
    return g_reschedules;
}

void ClearPendingRescheduleCount()
{
    g_reschedules = 0;
}

PendingBoxAnswer PendingYesNoCancelBox(const String& title, const String& text)
{
    g_boxTitle = title;
    g_boxText = text;
    return PendingBoxAnswer::Cancel;
}

String PendingLastBoxTitle()
{
    return g_boxTitle;
}

String PendingLastBoxText()
{
    return g_boxText;
}
