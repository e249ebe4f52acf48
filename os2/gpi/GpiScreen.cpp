// The screen surface as the window manager and the presenter reach it (os2/gpi/GpiScreen.h).
#include "os2/gpi/GpiScreen.h"

#include "os2/gpi/GpiState.h"
#include "os2/pm/RectList.h"

#include <algorithm>
#include <cstring>

namespace os2::gpi
{
// Moves, fills and copies out the pixels of the one screen surface, holding the graphics lock
// while it touches them. Each move or fill raises `g_screenVersion`, so a reader can poll
// ScreenVersion cheaply and call CopyScreen only when the number has changed.
void MoveScreenPixels(const std::vector<RECTL>& destinations, LONG dx, LONG dy)
{
    std::lock_guard<std::recursive_mutex> lock(G().mutex);
    Surface& s = G().screen;
    std::vector<std::vector<ULONG>> blocks;
    std::vector<RECTL> rects;
    const RECTL screen{0, 0, s.cx, s.cy};
    if (destinations.size() == 1)
    {
        // One rectangle moves in place, its rows taken in the order that reads each source row
        // before it is written over; a row's own overlap is memmove's.
        const RECTL r =
            os2::pm::Intersect(os2::pm::Intersect(destinations[0], screen), os2::pm::Offset(screen, dx, dy));
        if (!os2::pm::IsEmpty(r))
        {
            const std::size_t bytes = static_cast<std::size_t>(r.xRight - r.xLeft) * sizeof(ULONG);
            // Moving up (`dy` > 0) goes from the top row down. On a screen 10 rows high with `dy`
            // = 2, rows 2 to 9 are written: row 9 reads row 7 first, whereas going upwards row 4
            // would read row 2 after it was overwritten.
            const LONG first = dy > 0 ? r.yTop - 1 : r.yBottom, step = dy > 0 ? -1 : 1;
            for (LONG y = first; y >= r.yBottom && y < r.yTop; y += step)
                std::memmove(s.Row(y) + r.xLeft, s.Row(y - dy) + (r.xLeft - dx), bytes);
        }
        g_screenVersion.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    for (const RECTL& d : destinations)
    {
        // Both ends on the screen.
        const RECTL r = os2::pm::Intersect(os2::pm::Intersect(d, screen), os2::pm::Offset(screen, dx, dy));
        if (os2::pm::IsEmpty(r))
            continue;
        std::vector<ULONG> block;
        block.reserve(static_cast<std::size_t>(r.xRight - r.xLeft) *
                      static_cast<std::size_t>(r.yTop - r.yBottom));
        for (LONG y = r.yBottom; y < r.yTop; ++y)
        {
            const ULONG* src = s.Row(y - dy) + (r.xLeft - dx);
            block.insert(block.end(), src, src + (r.xRight - r.xLeft));
        }
        blocks.push_back(std::move(block));
        rects.push_back(r);
    }
    // Writing waits until all blocks are taken, since one destination may cover the source of
    // another.
    for (std::size_t i = 0; i < rects.size(); ++i)
    {
        const RECTL& r = rects[i];
        const std::size_t width = static_cast<std::size_t>(r.xRight - r.xLeft);
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            std::copy_n(blocks[i].data() + static_cast<std::size_t>(y - r.yBottom) * width, width,
                        s.Row(y) + r.xLeft);
    }
    g_screenVersion.fetch_add(1, std::memory_order_relaxed);
}

void FillScreenRects(const std::vector<RECTL>& rects, LONG colour)
{
    std::lock_guard<std::recursive_mutex> lock(G().mutex);
    Surface& s = G().screen;
    Attrs defaults;
    DefaultAttrs(defaults);
    // Default attributes have no colour table and RGB mode off, so `colour` is a system colour or
    // an index: 2 gives 0xFF0000, and 16 or above gives black.
    const ULONG rgb = Resolve(defaults, colour, false);
    for (const RECTL& d : rects)
    {
        // A part beside the screen intersects to an inverted rectangle: nothing to fill.
        const RECTL r = os2::pm::Intersect(d, RECTL{0, 0, s.cx, s.cy});
        if (os2::pm::IsEmpty(r))
            continue;
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            std::fill(s.Row(y) + r.xLeft, s.Row(y) + r.xRight, rgb);
    }
    g_screenVersion.fetch_add(1, std::memory_order_relaxed);
}

ULONG ScreenVersion()
{
    // Takes no lock: the number only tells that something may have changed, not that the pixels
    // are ready to read.
    return g_screenVersion.load(std::memory_order_relaxed);
}

ULONG CopyScreen(std::vector<ULONG>& pixels, LONG& cx, LONG& cy)
{
    std::lock_guard<std::recursive_mutex> lock(G().mutex);
    // Read under the same lock as the pixels, so the number belongs to this copy.
    const ULONG version = g_screenVersion.load(std::memory_order_relaxed);
    cx = G().screen.cx;
    cy = G().screen.cy;
    pixels.assign(G().screen.pixels.begin(), G().screen.pixels.end());
    return version;
}
} // namespace os2::gpi
