/*
 * Writes a window's position and size as decimal text and reads it back, both in the order x, y,
 * width, height.
 */
#include "dqa/host/fw/FwWindowState.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

String FwPosSizeText(const Point& pos, const Size& size)
{
    char text[64];
    std::snprintf(text, sizeof text, "%ld %ld %ld %ld", static_cast<long>(pos.X()),
                  static_cast<long>(pos.Y()), static_cast<long>(size.Width()),
                  static_cast<long>(size.Height()));
    return String(text);
}

BOOL FwParsePosSize(const String& text, Point& pos, Size& size)
{
    long values[4];
    const char* p = text.GetStr();
    for (long& value : values)
    {
        // Each number after the first needs a blank before it: "10-5" stops here instead of
        // reading as 10 and -5.
        if (*p != ' ' && p != text.GetStr())
            return FALSE;
        while (*p == ' ')
            ++p;
        char* end = nullptr;
        errno = 0;
        value = std::strtol(p, &end, 10);
        if (end == p || errno == ERANGE || value < -0x7FFFFFFFL || value > 0x7FFFFFFFL)
            return FALSE;
        p = end;
    }
    if (*p || values[2] < 0 || values[3] < 0)
        return FALSE;
    // Set last, so a refused text leaves pos and size untouched.
    pos = Point(values[0], values[1]);
    size = Size(values[2], values[3]);
    return TRUE;
}
