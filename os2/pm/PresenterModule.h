// The X11 presenter is a module of its own (libos2x11.so beside the presentation library), loaded
// by os2/pm/Display.cpp only when the environment asks for a display, so that a headless program
// never loads Xlib. It hands over its calls in one table; each does what os2/pm/Display.h says.
#pragma once

#include "os2/pm/PmDefs.h"

namespace os2::pm
{
struct PresenterCalls
{
    bool (*start)();
    void (*stop)();
    bool (*active)();
    bool (*poll)();
    bool (*presentNow)();
    ULONG (*presentedPixel)(LONG x, LONG y);
    bool (*sendClick)(LONG x, LONG y, int button);
    bool (*sendKey)(unsigned long keysym);
};

inline constexpr const char* PRESENTER_MODULE = "libos2x11.so";
inline constexpr const char* PRESENTER_ENTRY = "Os2PresenterCalls";
using PresenterEntry = const PresenterCalls* (*)();
} // namespace os2::pm
