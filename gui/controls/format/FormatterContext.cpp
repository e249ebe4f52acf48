#include "gui/controls/format/FormatterContext.h"

#include "gui/base/LuData.h"

namespace
{
DateTime SystemToday()
{
    return DateTime();
}

FormatterClock g_clock = &SystemToday;
} // namespace

International FormatterAppInternational()
{
    // Read without creating it: until an application sets or asks for its International it is
    // the system's, which is what a default International is.
    const LUDATA* d = GetLUData();
    return d && d->appInternational ? *d->appInternational : International();
}

Date FormatterToday()
{
    return g_clock();
}

Time FormatterNow()
{
    return g_clock();
}

FormatterClock SetFormatterClock(FormatterClock clock)
{
    const FormatterClock previous = g_clock;
    g_clock = clock ? clock : &SystemToday;
    return previous;
}
