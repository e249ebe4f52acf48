// Rectangles as the window manager keeps regions: lists of disjoint RECTLs, right and top edges
// exclusive.
#pragma once

#include "os2/pm/PmDefs.h"

#include <algorithm>
#include <vector>

namespace os2::pm
{
// An inverted rectangle counts as empty too, which lets callers test the raw result of Intersect.
inline bool IsEmpty(const RECTL& r)
{
    return r.xLeft >= r.xRight || r.yBottom >= r.yTop;
}

// Without an overlap the result has left at or past right, or bottom at or past top, so test it
// with IsEmpty before use.
inline RECTL Intersect(const RECTL& a, const RECTL& b)
{
    return RECTL{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
                 std::min(a.yTop, b.yTop)};
}

inline RECTL Offset(const RECTL& r, LONG dx, LONG dy)
{
    return RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy};
}

// Appends the parts of `r` outside `cut` (at most four).
inline void Subtract(const RECTL& r, const RECTL& cut, std::vector<RECTL>& out)
{
    const RECTL in = Intersect(r, cut);
    // Nothing is cut, so r goes out unchanged, even when r itself is empty.
    if (IsEmpty(in))
    {
        out.push_back(r);
        return;
    }
    // The bands below and above take the full width; the left and right pieces are only as high as
    // the overlap, so no two pieces overlap. {0,0,10,10} less {3,3,6,6} gives {0,0,10,3},
    // {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
    if (r.yBottom < in.yBottom)
        out.push_back({r.xLeft, r.yBottom, r.xRight, in.yBottom});
    if (in.yTop < r.yTop)
        out.push_back({r.xLeft, in.yTop, r.xRight, r.yTop});
    if (r.xLeft < in.xLeft)
        out.push_back({r.xLeft, in.yBottom, in.xLeft, in.yTop});
    if (in.xRight < r.xRight)
        out.push_back({in.xRight, in.yBottom, r.xRight, in.yTop});
}

inline void SubtractAll(std::vector<RECTL>& list, const RECTL& cut)
{
    // A cut that touches nothing leaves the list as it is, without building a new one.
    if (IsEmpty(cut) ||
        std::none_of(list.begin(), list.end(), [&](const RECTL& r) { return !IsEmpty(Intersect(r, cut)); }))
        return;
    std::vector<RECTL> rest;
    rest.reserve(list.size() + 4);
    for (const RECTL& r : list)
        Subtract(r, cut, rest);
    list.swap(rest);
}

inline void ClipAll(std::vector<RECTL>& list, const RECTL& clip)
{
    // When each entry is non-empty and already inside the clip there is nothing to do; otherwise
    // the list is rebuilt and empty entries drop out.
    if (std::all_of(list.begin(), list.end(),
                    [&](const RECTL& r)
                    {
                        return !IsEmpty(r) && r.xLeft >= clip.xLeft && r.yBottom >= clip.yBottom &&
                               r.xRight <= clip.xRight && r.yTop <= clip.yTop;
                    }))
        return;
    std::vector<RECTL> in;
    for (const RECTL& r : list)
        if (const RECTL c = Intersect(r, clip); !IsEmpty(c))
            in.push_back(c);
    list.swap(in);
}

// The parts of `a` inside `b` (both disjoint lists).
inline std::vector<RECTL> IntersectLists(const std::vector<RECTL>& a, const std::vector<RECTL>& b)
{
    // Two results could overlap only if two entries of a or of b did, so the output is disjoint as
    // well.
    std::vector<RECTL> out;
    for (const RECTL& x : a)
        for (const RECTL& y : b)
            if (const RECTL c = Intersect(x, y); !IsEmpty(c))
                out.push_back(c);
    return out;
}

// Adds what of `r` the list does not hold yet, keeping it disjoint.
inline void AddDisjoint(std::vector<RECTL>& list, const RECTL& r)
{
    if (IsEmpty(r))
        return;
    // fresh holds the parts of r not covered by the entries seen so far. With {0,0,4,4} in the
    // list, adding {2,0,6,4} appends only {4,0,6,4}.
    std::vector<RECTL> fresh{r}, next;
    for (const RECTL& have : list)
    {
        // Most of the list lies beside what is added: nothing to cut there.
        if (std::none_of(fresh.begin(), fresh.end(),
                         [&](const RECTL& f) { return !IsEmpty(Intersect(f, have)); }))
            continue;
        next.clear();
        for (const RECTL& f : fresh)
            Subtract(f, have, next);
        fresh.swap(next);
        // r was covered completely, so the list stays unchanged.
        if (fresh.empty())
            return;
    }
    list.insert(list.end(), fresh.begin(), fresh.end());
}

// Bounding box; {0, 0, 0, 0} for an empty list.
inline RECTL BoundsOf(const std::vector<RECTL>& list)
{
    if (list.empty())
        return RECTL{0, 0, 0, 0};
    RECTL box = list.front();
    for (const RECTL& r : list)
        box = RECTL{std::min(box.xLeft, r.xLeft), std::min(box.yBottom, r.yBottom),
                    std::max(box.xRight, r.xRight), std::max(box.yTop, r.yTop)};
    return box;
}

inline long long AreaCovered(const std::vector<RECTL>& list)
{
    // Overlaps would be counted twice, so the list must be disjoint. The product is formed in long
    // long.
    long long area = 0;
    for (const RECTL& r : list)
        area += static_cast<long long>(r.xRight - r.xLeft) * (r.yTop - r.yBottom);
    return area;
}
} // namespace os2::pm
