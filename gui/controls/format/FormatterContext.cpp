#include "gui/controls/format/FormatterContext.h"

#include "gui/app/Application.h"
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
    return GetLUData() ? Application::GetAppInternational() : International();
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
