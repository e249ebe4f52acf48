#include "os2/gpi/SystemIcons.h"

#include "os2/pm/WinSysValues.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace os2::gpi
{
namespace
{
constexpr LONG kSize = 32;
// Samples per pel along each axis: the edges between the shape's parts are smoothed; its outer
// edge stays sharp, as a pointer's mask is all or nothing.
constexpr int kSub = 4;

constexpr ULONG kWhite = 0xFFFFFF;
constexpr ULONG kBlack = 0x000000;

double Hypot(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

// Hypot(x, y) <= r without the root: the samples lie on a grid of eighths, so their squared
// distances are exact and never within rounding of a radius squared.
bool Within(double x, double y, double r)
{
    return x * x + y * y <= r * r;
}

bool InBox(double x, double y, double left, double top, double right, double bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

// A box no point of a glyph lies outside of (edges included).
struct GlyphBox
{
    double x0, y0, x1, y1;
    bool Outside(double x, double y) const { return x < x0 || x > x1 || y < y0 || y > y1; }
};

constexpr GlyphBox kInformationGlyph{12, 5.9, 20, 24.5};
constexpr GlyphBox kQuestionGlyph{9, 4.5, 23, 26.8};
constexpr GlyphBox kErrorGlyph{9, 9, 23, 23};

// What every point of a pel shows when that is one thing, found without sampling it.
struct WholePel
{
    bool known = false;
    std::optional<ULONG> colour; // nothing: transparent
};

// The pel from (x, top) to (x + 1, top + 1) of a disc icon: transparent wholly outside the disc,
// the fill wholly inside the rim and clear of the glyph's box; else unknown.
WholePel DiscPel(LONG x, LONG top, ULONG fill, const GlyphBox& glyph)
{
    const double x0 = x, x1 = x + 1.0, y0 = top, y1 = top + 1.0;
    const auto nearest = [](double a, double b) { return std::max({a - 16, 16 - b, 0.0}); };
    const auto farthest = [](double a, double b) { return std::max(std::abs(a - 16), std::abs(b - 16)); };
    const double nx = nearest(x0, x1), ny = nearest(y0, y1);
    if (nx * nx + ny * ny > 15.5 * 15.5)
        return {true, std::nullopt};
    const double fx = farthest(x0, x1), fy = farthest(y0, y1);
    if (fx * fx + fy * fy <= 14.0 * 14.0 &&
        (x1 <= glyph.x0 || x0 >= glyph.x1 || y1 <= glyph.y0 || y0 >= glyph.y1))
        return {true, fill};
    return {};
}

// A disc of `fill` with a darker rim, and the glyph's pels in white; the glyph is only asked
// inside the rim.
template <class Glyph> std::optional<ULONG> Disc(double x, double y, ULONG fill, Glyph&& glyph)
{
    if (!Within(x - 16, y - 16, 15.5))
        return std::nullopt;
    if (!Within(x - 16, y - 16, 14))
        return (fill >> 1) & 0x7F7F7F;
    return glyph() ? kWhite : fill;
}

std::optional<ULONG> Information(double x, double y)
{
    return Disc(x, y, kIconBlue,
                [&]
                {
                    if (kInformationGlyph.Outside(x, y))
                        return false;
                    const bool dot = Within(x - 16, y - 8.5, 2.6);
                    const bool stem = InBox(x, y, 14, 13, 18, 24.5) || InBox(x, y, 12.5, 13, 18, 15) ||
                                      InBox(x, y, 12, 22.5, 20, 24.5);
                    return dot || stem;
                });
}

std::optional<ULONG> Question(double x, double y)
{
    // A hook: a ring about (16, 11.5) without its lower left quarter, a stem down from its
    // lowest point, and the dot.
    return Disc(x, y, kIconGreen,
                [&]
                {
                    if (kQuestionGlyph.Outside(x, y))
                        return false;
                    const bool hook = !Within(x - 16, y - 11.5, 3.4) && Within(x - 16, y - 11.5, 7) &&
                                      !(x < 16 && y > 11.5);
                    const bool stem = InBox(x, y, 14.2, 15, 17.8, 20.5);
                    const bool dot = Within(x - 16, y - 24.5, 2.3);
                    return hook || stem || dot;
                });
}

std::optional<ULONG> Error(double x, double y)
{
    // Two bars crossing at the centre, as far out as 7 pels from it either way.
    return Disc(x, y, kIconRed,
                [&]
                {
                    if (kErrorGlyph.Outside(x, y))
                        return false;
                    const double dx = x - 16, dy = y - 16;
                    return std::abs(dx) <= 7 && std::abs(dy) <= 7 &&
                           (std::abs(dx - dy) <= 3.2 || std::abs(dx + dy) <= 3.2);
                });
}

// How far inside the triangle with apex (16, 1) and base corners (0.5, 30), (31.5, 30) a point
// lies: the least distance to its three edges, negative outside.
double InsideTriangle(double x, double y)
{
    static const double edgeLength = Hypot(15.5, 29);
    const double left = (29 * (x - 0.5) + 15.5 * (y - 30)) / edgeLength;
    const double right = (29 * (31.5 - x) + 15.5 * (y - 30)) / edgeLength;
    return std::min({left, right, 30 - y});
}

std::optional<ULONG> Warning(double x, double y)
{
    const double inside = InsideTriangle(x, y);
    if (inside < 0)
        return std::nullopt;
    if (inside < 1.5)
        return kBlack;
    // The bar narrows towards its foot; the dot below it.
    const double half = 2 - (y - 9) * 0.06;
    const bool bar = y >= 9 && y < 21 && std::abs(x - 16) <= half;
    const bool dot = Within(x - 16, y - 25, 2);
    return bar || dot ? kBlack : kIconYellow;
}

// The application icon: a window with a white client under a dark blue title bar.
std::optional<ULONG> Application(double x, double y)
{
    if (!InBox(x, y, 2, 2, 30, 30))
        return std::nullopt;
    const bool frame = !InBox(x, y, 3, 3, 29, 29) || y < 8;
    return frame ? 0x000080 : kWhite;
}

// shape(x, y) is the icon's colour at a point (x right, y down, pels from its top left corner),
// nothing where it is transparent; a template argument, so each icon's samples call it inline.
// whole(x, top) tells a pel all of whose samples would come out alike.
template <class Shape, class Whole> void Draw(Shape shape, Whole whole, PointerPels& p)
{
    const std::size_t n = static_cast<std::size_t>(kSize * kSize);
    p.cx = p.cy = kSize;
    p.rgb.assign(n, 0);
    p.andMask.assign(n, 1);
    p.xorMask.assign(n, 0);
    for (LONG row = 0; row < kSize; ++row)
        for (LONG x = 0; x < kSize; ++x)
        {
            // Row 0 is the bottom one; the shapes are drawn from the top.
            const LONG top = kSize - 1 - row;
            const std::size_t i = static_cast<std::size_t>(row * kSize + x);
            if (const WholePel w = whole(x, top); w.known)
            {
                if (w.colour)
                {
                    p.rgb[i] = *w.colour;
                    p.andMask[i] = 0;
                }
                continue;
            }
            ULONG sums[3] = {};
            ULONG opaque = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                {
                    const auto c = shape(x + (sx + 0.5) / kSub, top + (sy + 0.5) / kSub);
                    if (!c)
                        continue;
                    ++opaque;
                    sums[0] += *c >> 16 & 0xFF;
                    sums[1] += *c >> 8 & 0xFF;
                    sums[2] += *c & 0xFF;
                }
            // A pel is opaque when at least half its samples are.
            if (opaque * 2 < kSub * kSub)
                continue;
            const auto mean = [&](ULONG sum) { return (sum + opaque / 2) / opaque; };
            p.rgb[i] = mean(sums[0]) << 16 | mean(sums[1]) << 8 | mean(sums[2]);
            p.andMask[i] = 0;
        }
}

// The icon's pels; false for an id that is no system icon.
bool DrawIcon(LONG id, PointerPels& p)
{
    const auto unknown = [](LONG, LONG) { return WholePel{}; };
    switch (id)
    {
    case SPTR_APPICON:
        Draw([](double x, double y) { return Application(x, y); }, unknown, p);
        return true;
    case SPTR_ICONINFORMATION:
        Draw([](double x, double y) { return Information(x, y); },
             [](LONG x, LONG top) { return DiscPel(x, top, kIconBlue, kInformationGlyph); }, p);
        return true;
    case SPTR_ICONQUESTION:
        Draw([](double x, double y) { return Question(x, y); },
             [](LONG x, LONG top) { return DiscPel(x, top, kIconGreen, kQuestionGlyph); }, p);
        return true;
    case SPTR_ICONERROR:
        Draw([](double x, double y) { return Error(x, y); },
             [](LONG x, LONG top) { return DiscPel(x, top, kIconRed, kErrorGlyph); }, p);
        return true;
    case SPTR_ICONWARNING:
        Draw([](double x, double y) { return Warning(x, y); }, unknown, p);
        return true;
    default:
        return false;
    }
}
} // namespace

const PointerPels* SystemIconPels(LONG id)
{
    // Each icon is sampled once and kept: every frame and message box draws it again.
    static std::mutex mutex;
    static std::map<LONG, PointerPels> made;
    std::lock_guard lock(mutex);
    if (auto it = made.find(id); it != made.end())
        return &it->second;
    PointerPels pels;
    if (!DrawIcon(id, pels))
        return nullptr;
    return &made.emplace(id, std::move(pels)).first->second;
}
} // namespace os2::gpi
