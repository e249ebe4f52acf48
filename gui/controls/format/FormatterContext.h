// What the formatter cores take from their surroundings: the application's International and
// today's date. Tests put a fixed clock in place of the system's.
#pragma once

#include "tools/intl/DateTime.h"
#include "tools/intl/International.h"

// The application's International; before an application exists, the system's.
International FormatterAppInternational();

using FormatterClock = DateTime (*)();
// Today and now by the clock in force (the system's unless one was set).
Date FormatterToday();
Time FormatterNow();
// Null restores the system's clock; returns the clock that was in force.
FormatterClock SetFormatterClock(FormatterClock clock);
