// Coordinate mapping of output devices: exact integer arithmetic with defined rounding; products
// that may not fit 32 bits are formed with BigInt, and precomputed thresholds let ordinary values
// take the 32-bit path.
#include "gui/base/OutputDevice.h"

#include "gui/base/GDIAction.h"
#include "os2/gpi/Gpi.h"
#include "tools/containers/BigInt.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
// Converts coordinates between logical units and device pixels, and between two map modes.
// ComputeMapResolution turns a map mode into a MapRes, which holds an origin and a fraction of
// inches per unit for each axis. With a device resolution it also gets the thresholds below which
// ToPixel and ToLogic can skip BigInt. The conversion overloads read the device's m_mapRes only
// while m_mapping is set, and otherwise hand the value back unchanged. Overloads taking a map mode
// swap a temporary MapRes into the device for one call, while SetMapMode and SetRelativeMapMode
// change it lastingly. Resource positions and sizes use a separate cached MapRes for the screen.
constexpr LONG kMax = 0x7FFFFFFF;

// Inches per unit as A / B.
constexpr LONG kUnitA[11] = {1, 1, 5, 50, 1, 1, 1, 1, 1, 1, 1};
// Both tables are indexed by MapUnit up to MAP_PIXEL, so callers check the unit first. A
// millimetre is 5 / 127 inch because 127 mm are exactly 5 inches.
constexpr LONG kUnitB[11] = {2540, 254, 127, 127, 1000, 100, 10, 1, 72, 1440, 1};

// A resolution, font-unit figure or factor of 0 used as a divisor counts as 1.
LONG NonZero(LONG v)
{
    return v ? v : 1;
}

// Largest magnitude that can be multiplied by the factor and stay within kMax: a factor of 50
// gives 42949672. A factor of 0 sets no bound and gives kMax.
LONG AbsLimit(std::int64_t factor)
{
    const std::int64_t a = factor < 0 ? -factor : factor;
    return static_cast<LONG>(kMax / (a ? a : 1));
}

// Saturates at the ends of the 32-bit range, where a plain cast would wrap to an unrelated
// coordinate.
LONG Clamp(std::int64_t v)
{
    if (v > kMax)
        return kMax;
    if (v < -kMax - 1)
        return -kMax - 1;
    return static_cast<LONG>(v);
}

// The BigInt counterpart of Clamp: a value that does not fit a long becomes the limit on its own
// side of zero.
LONG FromBig(const BigInt& value)
{
    if (value.IsLong())
        return static_cast<LONG>(value);
    return value.IsNeg() ? -kMax - 1 : kMax;
}

BigInt Big(std::int64_t v)
{
    if (v >= -kMax - 1 && v <= kMax)
        return BigInt(static_cast<LONG>(v));
    // Only sums of two longs reach here.
    const LONG high = static_cast<LONG>(v / 0x40000000);
    // Splits by 2^30 so that each part fits a long: 3000000000 gives high 2 and low 852516352. For
    // a negative v both parts are negative or zero, so the sum still restores v.
    const LONG low = static_cast<LONG>(v % 0x40000000);
    return BigInt(high) * BigInt(static_cast<LONG>(0x40000000)) + BigInt(low);
}

// The rounding adjustments before a truncating division: exact halves toward +infinity.
std::int64_t Adjust(std::int64_t t, std::int64_t d)
{
    // With d = 2, t = 5 stays on course for 6 / 2 = 3, while t = -5 is left at -5 and truncates to
    // -2. The four sign cases are needed because the division truncates toward zero.
    if (t >= 0)
        return d >= 0 ? t + d / 2 : t - (d + 1) / 2;
    return d >= 0 ? t - (d - 1) / 2 : t + d / 2;
}

// Takes the same four sign cases as Adjust, so a value that crosses a threshold gets the same kind
// of rounding.
BigInt AdjustBig(const BigInt& t, const BigInt& d)
{
    const BigInt zero(static_cast<LONG>(0)), one(static_cast<LONG>(1)), two(static_cast<LONG>(2));
    if (!t.IsNeg())
        return !d.IsNeg() ? t + d / two : t - (d + one) / two;
    return !d.IsNeg() ? t - (d - one) / two : t + d / two;
}

// Halves away from zero: half the divisor added with the sign of the dividend.
std::int64_t AdjustAway(std::int64_t t, std::int64_t d)
{
    // For -5 / 2 this gives -6 / 2 = -3, where Adjust leads to -2. The magnitude of d is used so
    // that the sign of the dividend alone decides the direction.
    const std::int64_t half = (d < 0 ? -d : d) / 2;
    return t >= 0 ? t + half : t - half;
}

// The same rule as AdjustAway; the magnitude of a negative divisor is formed by subtracting it
// from zero.
BigInt AdjustAwayBig(const BigInt& t, const BigInt& d)
{
    const BigInt two(static_cast<LONG>(2));
    const BigInt half = d.IsNeg() ? (BigInt(static_cast<LONG>(0)) - d) / two : d / two;
    return t.IsNeg() ? t - half : t + half;
}

// The exact product past the 32-bit threshold, rounded.
[[gnu::noinline]] LONG ToPixelBig(std::int64_t v, LONG ppi, LONG num, LONG den, bool away)
{
    // v can need 33 bits and the two factors 31 bits each, so this product can outgrow even 64
    // bits.
    const BigInt t = Big(v) * BigInt(ppi) * BigInt(num);
    const BigInt d(den);
    return FromBig((away ? AdjustAwayBig(t, d) : AdjustBig(t, d)) / d);
}

// Computes (value + origin) x ppi x num / den. For example, 100 mm at 96 ppi is 100 x 96 x 5 =
// 48000, plus 63, divided by 127, which gives 378. The rounding rule is a template argument:
// polygons pass true, points and sizes pass false.
template <bool away>
inline LONG ToPixel(LONG value, LONG origin, LONG ppi, LONG num, LONG den, LONG threshold)
{
    // The sum is widened first, since a value and an origin near the limits would overflow 32
    // bits.
    const std::int64_t v = static_cast<std::int64_t>(value) + origin;
    // The comparison is strict, so a threshold of 0 sends every value, 0 included, to the BigInt
    // path.
    if ((v < 0 ? -v : v) < threshold) [[likely]]
    {
        const std::int64_t t = v * ppi * num;
        return static_cast<LONG>((away ? AdjustAway(t, den) : Adjust(t, den)) / den);
    }
    return ToPixelBig(v, ppi, num, den, away);
}

// The inverse of ToPixel: pixel x den / (ppi x num), with the origin subtracted after rounding. At
// 96 ppi in millimetres, 378 pixels give (48006 + 240) / 480 = 100.
LONG ToLogic(LONG pixel, LONG origin, LONG ppi, LONG num, LONG den, LONG threshold)
{
    const std::int64_t p = pixel;
    if ((p < 0 ? -p : p) < threshold)
    {
        const std::int64_t t = p * den;
        const std::int64_t d = static_cast<std::int64_t>(ppi) * num;
        // The threshold covers only the product and its rounding; subtracting the origin can still
        // leave the 32-bit range, hence the clamp.
        return Clamp(Adjust(t, d) / d - origin);
    }
    const BigInt t = BigInt(pixel) * BigInt(den);
    const BigInt d = BigInt(ppi) * BigInt(num);
    return FromBig(AdjustBig(t, d) / d - BigInt(origin));
}

// v x m / d, halves away from zero; 0 when any argument is 0.
LONG ScaleExact(const BigInt& v, const BigInt& m, const BigInt& d)
{
    // Besides the short cut for a zero product, this keeps a zero divisor away from the division
    // below.
    if (v.IsZero() || m.IsZero() || d.IsZero())
        return 0;
    const BigInt t = v * m;
    return FromBig(AdjustAwayBig(t, d) / d);
}

bool IsRelative(const MapMode& m)
{
    return m.GetMapUnit() == MAP_RELATIVE;
}
} // namespace

namespace gfx
{
MapGlobals& GetMapGlobals()
{
    // Created on the first call and shared by all devices: font sizes, the screen resolution, the
    // polygon limit and the resource cache live here, and callers change them through the
    // reference.
    static MapGlobals globals;
    return globals;
}

void MeasureSystemFontUnits()
{
    // The character cell of "x" in the desktop's font.
    const HPS ps = WinGetScreenPS(HWND_DESKTOP);
    // The font sizes keep their old values on failure. While the width is still 0, the next use of
    // a font unit tries the measurement again.
    if (!ps)
        return;
    POINTL box[TXTBOX_COUNT] = {};
    if (GpiQueryTextBox(ps, 1, "x", TXTBOX_COUNT, box))
    {
        MapGlobals& g = GetMapGlobals();
        // Presentation Manager's y axis points up, so top minus bottom gives a positive height.
        g.sysFontWidth = static_cast<SHORT>(box[TXTBOX_TOPRIGHT].x - box[TXTBOX_TOPLEFT].x);
        g.sysFontHeight = static_cast<SHORT>(box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y);
    }
    // Released whether or not the text box query succeeded.
    WinReleasePS(ps);
}

LONG UnitInchNumerator(MapUnit unit)
{
    // Units beyond the table report 1 here and 1 as the denominator, the same ratio as the table's
    // pixel entry.
    return unit <= MAP_PIXEL ? kUnitA[unit] : 1;
}

LONG UnitInchDenominator(MapUnit unit)
{
    return unit <= MAP_PIXEL ? kUnitB[unit] : 1;
}

LONG RoundedDivide(std::int64_t t, std::int64_t d)
{
    // A zero divisor yields 0 instead of a division fault; other quotients round halves toward
    // +infinity and saturate.
    if (d == 0)
        return 0;
    return Clamp(Adjust(t, d) / d);
}
} // namespace gfx

void OutputDevice::ImplSetResolution(const DeviceResolution& resolution)
{
    m_resolution = resolution;
    // The pixel and font factors and the thresholds all depend on the ppi, so an active mapping is
    // worked out again. Without a mapping the conversions do not read m_mapRes.
    if (m_mapping)
        ComputeMapResolution(m_mapMode, &m_resolution, m_mapRes);
}

void OutputDevice::ImplRecordMapMode(const MapMode& mapMode)
{
    // The map mode is recorded also when it does not change; record-only devices still map.
    ImplRecord<GDIMapModeAct>(mapMode);
}

// Fills res with an origin and a fraction of inches per logical unit for each axis, the scale
// already multiplied in: MAP_MM at scale 1/2 becomes 5 / 254. For a relative mode res is also an
// input, so the caller must have filled it with the factors to start from.
void OutputDevice::ComputeMapResolution(const MapMode& mapMode, const DeviceResolution* resolution,
                                        MapRes& res)
{
    const MapUnit unit = mapMode.GetMapUnit() < MAP_UNIT_COUNT ? mapMode.GetMapUnit() : MAP_PIXEL;
    // Without a device a pixel counts as a point, and so do the font units' inch figures.
    const LONG rx = resolution ? NonZero(resolution->x) : 72;
    const LONG ry = resolution ? NonZero(resolution->y) : 72;
    // Kept in 64 bits because the font units multiply the ppi by 4 and 8 before anything is
    // reduced.
    std::int64_t numX = 1, numY = 1, denX = 1, denY = 1;
    // The largest scale numerator and denominator whose product with the unit's factor still fits
    // 32 bits. kMax means the unit needs no reduction there.
    LONG numLimitX = kMax, numLimitY = kMax, denLimitX = kMax, denLimitY = kMax;
    gfx::MapGlobals& globals = gfx::GetMapGlobals();
    switch (unit)
    {
    case MAP_PIXEL:
        if (resolution)
        {
            // A pixel is 1 / ppi inch, so the ppi cancels in ToPixel: at 96 ppi, v x 96 x 1 / 96
            // is v.
            denX = rx;
            denY = ry;
            denLimitX = kMax / rx;
            denLimitY = kMax / ry;
            break;
        }
        [[fallthrough]];
    case MAP_100TH_MM:
    case MAP_10TH_MM:
    case MAP_MM:
    case MAP_CM:
    case MAP_1000TH_INCH:
    case MAP_100TH_INCH:
    case MAP_10TH_INCH:
    case MAP_INCH:
    case MAP_POINT:
    case MAP_TWIP:
    {
        const MapUnit u = unit == MAP_PIXEL ? MAP_POINT : unit;
        numX = numY = kUnitA[u];
        denX = denY = kUnitB[u];
        denLimitX = denLimitY = kMax / kUnitB[u];
        // These two units have a numerator other than 1, so only here can it push the scale's
        // numerator out of range.
        if (u == MAP_MM || u == MAP_CM)
            numLimitX = numLimitY = kMax / kUnitA[u];
        break;
    }
    case MAP_SYSFONT:
    case MAP_APPFONT:
    {
        // The system font is measured on first use; application-font units fall back to it.
        if (globals.sysFontWidth == 0 && (unit == MAP_SYSFONT || globals.appFontWidth == 0))
            gfx::MeasureSystemFontUnits();
        LONG width = globals.sysFontWidth, height = globals.sysFontHeight;
        if (unit == MAP_APPFONT)
        {
            // Width and height fall back to the system font independently of each other.
            width = globals.appFontWidth ? globals.appFontWidth : globals.sysFontWidth;
            height = globals.appFontHeight ? globals.appFontHeight : globals.sysFontHeight;
        }
        // Four horizontal units make one character width and eight vertical units one height. With
        // a width of 8 at 96 ppi the fraction is 8 / 384, so one unit is 1 x 96 x 8 / 384 = 2
        // pixels.
        numX = width;
        denX = 4 * static_cast<std::int64_t>(rx);
        numY = height;
        denY = 8 * static_cast<std::int64_t>(ry);
        numLimitX = AbsLimit(numX);
        numLimitY = AbsLimit(numY);
        denLimitX = AbsLimit(denX);
        denLimitY = AbsLimit(denY);
        break;
    }
    case MAP_RELATIVE:
    default:
        // The present fraction in res is the unit here, so the new scale multiplies whatever
        // mapping was in force.
        numX = res.numX;
        numY = res.numY;
        denX = res.denomX;
        denY = res.denomY;
        numLimitX = numX ? AbsLimit(numX) : kMax;
        numLimitY = numY ? AbsLimit(numY) : kMax;
        denLimitX = AbsLimit(denX);
        denLimitY = AbsLimit(denY);
        break;
    }

    // Origin; a relative mode carries the present origin over into its own scale.
    if (unit != MAP_RELATIVE)
    {
        res.originX = mapMode.GetOrigin().X();
        res.originY = mapMode.GetOrigin().Y();
    }
    else
    {
        // ToPixel multiplies the origin by the new scale too, so the present origin is divided by
        // that scale to stay at the same place. A present origin of 100 with scale 2 / 1 and an
        // own origin of 10 becomes 50 + 10 = 60.
        const auto carry = [](LONG present, const Fraction& scale, LONG own)
        {
            const BigInt t = BigInt(present) * BigInt(scale.GetDenominator());
            const BigInt d(NonZero(scale.GetNumerator()));
            return FromBig(AdjustBig(t, d) / d + BigInt(own));
        };
        res.originX = carry(res.originX, mapMode.GetScaleX(), mapMode.GetOrigin().X());
        res.originY = carry(res.originY, mapMode.GetScaleY(), mapMode.GetOrigin().Y());
    }

    // Scales reduced until their products with the unit factors fit 32 bits.
    Fraction scaleX = mapMode.GetScaleX(), scaleY = mapMode.GetScaleY();
    // Halves numerator and denominator together, which keeps the ratio roughly while making both
    // smaller. Precision is lost only when a limit is exceeded.
    const auto reduce = [](Fraction& scale, LONG numLimit, LONG denLimit)
    {
        const auto halve = [](std::int64_t v) { return Clamp(v / 2); };
        while (std::llabs(scale.GetNumerator()) > numLimit)
        {
            const std::int64_t n = scale.GetNumerator(), d = scale.GetDenominator();
            // The numerator rounds away from zero and the denominator rounds up, so 5 becomes 3
            // and a denominator of 1 stays 1 rather than dropping to 0.
            scale = Fraction(halve(n < 0 ? n - 1 : n + 1), halve(d + 1));
        }
        while (scale.GetDenominator() > denLimit)
        {
            const std::int64_t n = scale.GetNumerator(), d = scale.GetDenominator();
            scale = Fraction(halve(n + 1), halve(d + 1));
        }
    };
    reduce(scaleX, numLimitX, denLimitX);
    reduce(scaleY, numLimitY, denLimitY);

    const auto combine =
        [](std::int64_t unitNum, std::int64_t unitDen, const Fraction& scale, LONG& num, LONG& den)
    {
        const Fraction f(Clamp(unitNum * scale.GetNumerator()), Clamp(unitDen * scale.GetDenominator()));
        num = f.GetNumerator();
        den = f.GetDenominator();
        // A zero or invalid fraction becomes the tiny 1 / kMax. This keeps num from being 0, which
        // ToLogic relies on because it divides by ppi x num.
        if (num == 0 || !f.IsValid())
        {
            num = 1;
            den = kMax;
        }
    };
    combine(numX, denX, scaleX, res.numX, res.denomX);
    combine(numY, denY, scaleY, res.numY, res.denomY);

    // Without a device the thresholds in res are left alone. The callers that pass no resolution
    // only feed LogicToLogicCore, which does not use them.
    if (resolution)
        ComputeMapOverflowLimits(*resolution, res);
}

void OutputDevice::ComputeMapOverflowLimits(const DeviceResolution& resolution, MapRes& res)
{
    // Works out how large a value may be before product plus rounding passes kMax. For millimetres
    // at 96 ppi the fraction is 5 / 127, giving (kMax - 63) / 480 = 4473924 for logic values and
    // (kMax - 240) / 127 = 16909318 for pixels.
    const auto limits = [](LONG ppi, LONG n, LONG d, LONG& logic, LONG& pixel)
    {
        ppi = NonZero(ppi);
        const std::int64_t absN = n < 0 ? -static_cast<std::int64_t>(n) : n;
        // When ppi x n alone would overflow 32 bits, thresholds of 0 route each conversion through
        // BigInt.
        if (kMax / ppi < absN)
        {
            logic = pixel = 0;
            return;
        }
        const std::int64_t a = static_cast<std::int64_t>(ppi) * n;
        // A zero factor makes the product 0 for any value, so there is no limit to find, and
        // dividing by it must be avoided.
        if (a == 0)
            logic = kMax;
        else
        {
            const std::int64_t q = (kMax - d / 2) / a;
            logic = static_cast<LONG>(q < 0 ? -q : q);
        }
        if (d == 0)
            pixel = kMax;
        else
        {
            // Unsigned 32-bit, as the counterpart of the pixel path: for a negative a the
            // dividend passes 0x7FFFFFFF.
            const ULONG dividend = static_cast<ULONG>(kMax) - static_cast<ULONG>(static_cast<LONG>(a / 2));
            pixel = static_cast<LONG>(dividend / static_cast<ULONG>(d));
        }
    };
    limits(resolution.x, res.numX, res.denomX, res.logicThresholdX, res.pixelThresholdX);
    limits(resolution.y, res.numY, res.denomY, res.logicThresholdY, res.pixelThresholdY);
}

// Computes v x a x b / (c x d) with one rounding at the end. Callers pass source numerator, target
// denominator, source denominator and target numerator: 2 inches to millimetres is 2 x 1 x 127 /
// (1 x 5) = 50.8, so 51.
LONG OutputDevice::LogicToLogicCore(LONG v, LONG a, LONG b, LONG c, LONG d)
{
    if (!v || !a || !b || !c || !d)
        return 0;
    return ScaleExact(BigInt(v) * BigInt(a), BigInt(b), BigInt(c) * BigInt(d));
}

LONG OutputDevice::ScaleRounded(LONG v, LONG m, LONG d)
{
    if (!v || !m || !d)
        return 0;
    // A product of two longs fits 64 bits, so no BigInt is needed; only the quotient may have to
    // be clamped.
    const std::int64_t t = static_cast<std::int64_t>(v) * m;
    return Clamp(AdjustAway(t, d) / d);
}

// Logic to pixel.

Point OutputDevice::LogicToPixel(const Point& point) const
{
    if (!m_mapping)
        return point;
    const MapRes& r = m_mapRes;
    // Halves go toward +infinity on both sides of zero, so 2.5 becomes 3 and -2.5 becomes -2, and
    // pixel spacing stays even across the origin.
    return Point(
        ToPixel<false>(point.X(), r.originX, NonZero(m_resolution.x), r.numX, r.denomX, r.logicThresholdX),
        ToPixel<false>(point.Y(), r.originY, NonZero(m_resolution.y), r.numY, r.denomY, r.logicThresholdY));
}

Size OutputDevice::LogicToPixel(const Size& size) const
{
    if (!m_mapping)
        return size;
    const MapRes& r = m_mapRes;
    // A size is a distance, so 0 is passed in place of the origin.
    return Size(
        ToPixel<false>(size.Width(), 0, NonZero(m_resolution.x), r.numX, r.denomX, r.logicThresholdX),
        ToPixel<false>(size.Height(), 0, NonZero(m_resolution.y), r.numY, r.denomY, r.logicThresholdY));
}

Rectangle OutputDevice::LogicToPixel(const Rectangle& rect) const
{
    if (!m_mapping || rect.IsEmpty())
        return rect;
    // Each corner is rounded by itself, so the pixel extent can differ by one from the Size
    // overload. At 1.5 pixels per unit, edges 1 and 2 land on 2 and 3, one apart, while a width of
    // 1 converts to 2.
    return Rectangle(LogicToPixel(rect.TopLeft()), LogicToPixel(rect.BottomRight()));
}

Polygon OutputDevice::LogicToPixel(const Polygon& polygon) const
{
    if (!m_mapping)
        return polygon;
    const USHORT n = polygon.GetSize();
    if (!n)
        return polygon;
    const MapRes& r = m_mapRes;
    gfx::MapGlobals& globals = gfx::GetMapGlobals();
    Polygon result(n);
    for (USHORT i = 0; i < n; ++i)
    {
        const Point p = polygon.GetPoint(i);
        // Vertices round halves away from zero, so -2.5 becomes -3 here but -2 through the Point
        // overload.
        const LONG x =
            ToPixel<true>(p.X(), r.originX, NonZero(m_resolution.x), r.numX, r.denomX, r.logicThresholdX);
        const LONG y =
            ToPixel<true>(p.Y(), r.originY, NonZero(m_resolution.y), r.numY, r.denomY, r.logicThresholdY);
        const LONG limit = globals.polygonLimit;
        // A positive limit arms this check for the range -limit - 1 to limit. The first vertex
        // outside it sets the shared value to -1, which records the overflow and also switches the
        // check off; the vertex itself is stored unchanged.
        if (limit > 0 && (x < -limit - 1 || x > limit || y < -limit - 1 || y > limit))
            globals.polygonLimit = -1;
        result.SetPoint(Point(x, y), i);
    }
    return result;
}

// Goes through the Polygon overload for each member, so its rounding and limit check apply here as
// well.
PolyPolygon OutputDevice::LogicToPixel(const PolyPolygon& polyPolygon) const
{
    if (!m_mapping)
        return polyPolygon;
    PolyPolygon result(polyPolygon.Count() ? polyPolygon.Count() : 16, 16);
    for (USHORT i = 0; i < polyPolygon.Count(); ++i)
        result.Insert(LogicToPixel(polyPolygon.GetObject(i)));
    return result;
}

Region OutputDevice::LogicToPixel(const Region& region) const
{
    // An empty region has to leave here, because each case below dereferences a shape pointer.
    if (!m_mapping || region.IsEmpty())
        return region;
    switch (region.GetType())
    {
    case REGION_RECTANGLE:
        return Region(LogicToPixel(*region.GetRectangle()));
    case REGION_POLYGON:
        return Region(LogicToPixel(*region.GetPolygon()));
    default:
        return Region(LogicToPixel(*region.GetPolyPolygon()));
    }
}

// Pixel to logic.

Point OutputDevice::PixelToLogic(const Point& point) const
{
    if (!m_mapping)
        return point;
    const MapRes& r = m_mapRes;
    // Rounding makes the round trip lossy when units are finer than pixels: at 96 ppi, 1 tenth of
    // a millimetre is 0.38 pixel, which becomes pixel 0 and comes back as 0.
    return Point(ToLogic(point.X(), r.originX, NonZero(m_resolution.x), r.numX, r.denomX, r.pixelThresholdX),
                 ToLogic(point.Y(), r.originY, NonZero(m_resolution.y), r.numY, r.denomY, r.pixelThresholdY));
}

Size OutputDevice::PixelToLogic(const Size& size) const
{
    if (!m_mapping)
        return size;
    const MapRes& r = m_mapRes;
    return Size(ToLogic(size.Width(), 0, NonZero(m_resolution.x), r.numX, r.denomX, r.pixelThresholdX),
                ToLogic(size.Height(), 0, NonZero(m_resolution.y), r.numY, r.denomY, r.pixelThresholdY));
}

Rectangle OutputDevice::PixelToLogic(const Rectangle& rect) const
{
    if (!m_mapping || rect.IsEmpty())
        return rect;
    return Rectangle(PixelToLogic(rect.TopLeft()), PixelToLogic(rect.BottomRight()));
}

Polygon OutputDevice::PixelToLogic(const Polygon& polygon) const
{
    if (!m_mapping || !polygon.GetSize())
        return polygon;
    Polygon result(polygon.GetSize());
    // Uses the Point overload, so halves go toward +infinity here, unlike the away-from-zero
    // rounding of polygons on the way to pixels.
    for (USHORT i = 0; i < polygon.GetSize(); ++i)
        result.SetPoint(PixelToLogic(polygon.GetPoint(i)), i);
    return result;
}

PolyPolygon OutputDevice::PixelToLogic(const PolyPolygon& polyPolygon) const
{
    if (!m_mapping)
        return polyPolygon;
    PolyPolygon result(polyPolygon.Count() ? polyPolygon.Count() : 16, 16);
    for (USHORT i = 0; i < polyPolygon.Count(); ++i)
        result.Insert(PixelToLogic(polyPolygon.GetObject(i)));
    return result;
}

Region OutputDevice::PixelToLogic(const Region& region) const
{
    if (!m_mapping || region.IsEmpty())
        return region;
    switch (region.GetType())
    {
    case REGION_RECTANGLE:
        return Region(PixelToLogic(*region.GetRectangle()));
    case REGION_POLYGON:
        return Region(PixelToLogic(*region.GetPolygon()));
    default:
        return Region(PixelToLogic(*region.GetPolyPolygon()));
    }
}

// With an explicit map mode.

template <class T, class F>
T OutputDevice::ConvertWith(const MapMode& mapMode, const T& value, F convert) const
{
    if (mapMode.IsDefaultPixel())
        return value;
    // The conversion members take their factors from the device, so the device's own are set aside
    // and put back afterwards. Nothing else may use this device's mapping in between. m_mapMode is
    // not touched.
    const MapRes savedRes = m_mapRes;
    const BOOL savedMapping = m_mapping;
    // A relative map mode starts from the device's current factors.
    if (!m_mapping)
    {
        m_mapRes = MapRes();
        m_mapRes.denomX = NonZero(m_resolution.x);
        m_mapRes.denomY = NonZero(m_resolution.y);
    }
    ComputeMapResolution(mapMode, &m_resolution, m_mapRes);
    // Needed even if the device has no mapping of its own, because the conversion members return
    // their argument unchanged while this is FALSE.
    m_mapping = TRUE;
    const T result = (this->*convert)(value);
    m_mapRes = savedRes;
    m_mapping = savedMapping;
    return result;
}

// The cast picks the one-argument overload among the many sharing the name, and ConvertWith then
// calls it under the temporary mapping.
#define LU_CONVERT_WITH(Ret, Name, Arg)                                                                      \
    Ret OutputDevice::Name(const Arg& value, const MapMode& mapMode) const                                   \
    {                                                                                                        \
        return ConvertWith<Ret>(mapMode, value,                                                              \
                                static_cast<Ret (OutputDevice::*)(const Arg&) const>(&OutputDevice::Name));  \
    }
LU_CONVERT_WITH(Point, LogicToPixel, Point)
LU_CONVERT_WITH(Size, LogicToPixel, Size)
LU_CONVERT_WITH(Rectangle, LogicToPixel, Rectangle)
LU_CONVERT_WITH(Polygon, LogicToPixel, Polygon)
LU_CONVERT_WITH(PolyPolygon, LogicToPixel, PolyPolygon)
LU_CONVERT_WITH(Region, LogicToPixel, Region)
LU_CONVERT_WITH(Point, PixelToLogic, Point)
LU_CONVERT_WITH(Size, PixelToLogic, Size)
LU_CONVERT_WITH(Rectangle, PixelToLogic, Rectangle)
LU_CONVERT_WITH(Polygon, PixelToLogic, Polygon)
LU_CONVERT_WITH(PolyPolygon, PixelToLogic, PolyPolygon)
LU_CONVERT_WITH(Region, PixelToLogic, Region)
#undef LU_CONVERT_WITH

// Between map modes.

void OutputDevice::ResFor(const MapMode* mapMode, MapRes& res) const
{
    // A null mode or the device's own active mode reuses the factors already held in m_mapRes,
    // which saves the computation. A null mode without a mapping falls back to m_mapMode.
    if (!mapMode || (m_mapping && *mapMode == m_mapMode))
    {
        if (m_mapping)
        {
            res = m_mapRes;
            return;
        }
        mapMode = &m_mapMode;
    }
    // The device's pixel identity, for a relative mode to start from.
    res = m_mapping ? m_mapRes : MapRes();
    if (!m_mapping)
    {
        res.denomX = NonZero(m_resolution.x);
        res.denomY = NonZero(m_resolution.y);
    }
    ComputeMapResolution(*mapMode, &m_resolution, res);
}

Point OutputDevice::LogicToLogic(const Point& point, const MapMode* source, const MapMode* target) const
{
    const MapMode& s = source ? *source : m_mapMode;
    const MapMode& t = target ? *target : m_mapMode;
    // A null pointer stands for the device's own mode. Equal modes return the point as it is, with
    // no rounding step.
    if (s == t)
        return point;
    MapRes a, b;
    ResFor(&s, a);
    ResFor(&t, b);
    // Adds the source origin, scales by the source fraction over the target fraction, then takes
    // off the target origin. The first sum is clamped because the core takes a long.
    return Point(LogicToLogicCore(Clamp(static_cast<std::int64_t>(point.X()) + a.originX), a.numX, b.denomX,
                                  a.denomX, b.numX) -
                     b.originX,
                 LogicToLogicCore(Clamp(static_cast<std::int64_t>(point.Y()) + a.originY), a.numY, b.denomY,
                                  a.denomY, b.numY) -
                     b.originY);
}

Size OutputDevice::LogicToLogic(const Size& size, const MapMode* source, const MapMode* target) const
{
    const MapMode& s = source ? *source : m_mapMode;
    const MapMode& t = target ? *target : m_mapMode;
    if (s == t)
        return size;
    MapRes a, b;
    ResFor(&s, a);
    ResFor(&t, b);
    // Origins play no part for a distance, so only the fractions are used.
    return Size(LogicToLogicCore(size.Width(), a.numX, b.denomX, a.denomX, b.numX),
                LogicToLogicCore(size.Height(), a.numY, b.denomY, a.denomY, b.numY));
}

Rectangle OutputDevice::LogicToLogic(const Rectangle& rect, const MapMode* source,
                                     const MapMode* target) const
{
    const MapMode& s = source ? *source : m_mapMode;
    const MapMode& t = target ? *target : m_mapMode;
    if (s == t)
        return rect;
    const Point topLeft = LogicToLogic(rect.TopLeft(), &s, &t);
    const Point bottomRight = LogicToLogic(rect.BottomRight(), &s, &t);
    return Rectangle(topLeft, bottomRight);
}

namespace
{
bool StaticUnits(const MapMode& s, const MapMode& t)
{
    // The unit test guards the table lookups in TableFactors, which have no entries beyond
    // MAP_PIXEL.
    return s.IsStaticDefault() && t.IsStaticDefault() && s.GetMapUnit() <= MAP_PIXEL &&
           t.GetMapUnit() <= MAP_PIXEL;
}

void TableFactors(MapUnit s, MapUnit t, LONG& multiplier, LONG& divisor)
{
    // Inches to millimetres gives 1 x 127 over 5 x 1, so 2 inches are 254 / 5, rounded to 51.
    // Points to pixels gives 72 over 72, so the value stays the same.
    multiplier = kUnitA[s] * kUnitB[t];
    divisor = kUnitA[t] * kUnitB[s];
    // Without a device a pixel counts as 1/72 inch.
    if (s == MAP_PIXEL)
        divisor *= 72;
    else if (t == MAP_PIXEL)
        multiplier *= 72;
}

// Font and relative units depend on a device or on a present mapping, so the static conversions
// return such values unchanged.
bool Convertible(const MapMode& m)
{
    return m.GetMapUnit() <= MAP_PIXEL;
}
} // namespace

Point OutputDevice::LogicToLogic(const Point& point, const MapMode& source, const MapMode& target)
{
    if (source == target || !Convertible(source) || !Convertible(target))
        return point;
    if (StaticUnits(source, target))
    {
        LONG m, d;
        TableFactors(source.GetMapUnit(), target.GetMapUnit(), m, d);
        return Point(ScaleRounded(point.X(), m, d), ScaleRounded(point.Y(), m, d));
    }
    MapRes a, b;
    // Passing no resolution makes a pixel 1/72 inch, which agrees with TableFactors.
    ComputeMapResolution(source, nullptr, a);
    ComputeMapResolution(target, nullptr, b);
    return Point(LogicToLogicCore(Clamp(static_cast<std::int64_t>(point.X()) + a.originX), a.numX, b.denomX,
                                  a.denomX, b.numX) -
                     b.originX,
                 LogicToLogicCore(Clamp(static_cast<std::int64_t>(point.Y()) + a.originY), a.numY, b.denomY,
                                  a.denomY, b.numY) -
                     b.originY);
}

Size OutputDevice::LogicToLogic(const Size& size, const MapMode& source, const MapMode& target)
{
    if (source == target || !Convertible(source) || !Convertible(target))
        return size;
    if (StaticUnits(source, target))
    {
        LONG m, d;
        TableFactors(source.GetMapUnit(), target.GetMapUnit(), m, d);
        return Size(ScaleRounded(size.Width(), m, d), ScaleRounded(size.Height(), m, d));
    }
    MapRes a, b;
    ComputeMapResolution(source, nullptr, a);
    ComputeMapResolution(target, nullptr, b);
    return Size(LogicToLogicCore(size.Width(), a.numX, b.denomX, a.denomX, b.numX),
                LogicToLogicCore(size.Height(), a.numY, b.denomY, a.denomY, b.numY));
}

Rectangle OutputDevice::LogicToLogic(const Rectangle& rect, const MapMode& source, const MapMode& target)
{
    if (source == target || !Convertible(source) || !Convertible(target))
        return rect;
    // The static Point overload is used for both corners, so the origins of both modes are taken
    // into account.
    return Rectangle(LogicToLogic(rect.TopLeft(), source, target),
                     LogicToLogic(rect.BottomRight(), source, target));
}

LONG OutputDevice::LogicToLogic(LONG value, MapUnit source, MapUnit target)
{
    if (source == target || source > MAP_PIXEL || target > MAP_PIXEL)
        return value;
    LONG m, d;
    TableFactors(source, target, m, d);
    return ScaleRounded(value, m, d);
}

// Changing the map mode.

void OutputDevice::SetMapMode(const MapMode& mapMode)
{
    ImplRecordMapMode(mapMode);
    if (mapMode == m_mapMode)
        return;
    const BOOL active = !mapMode.IsDefaultPixel();
    if (active)
    {
        // The fraction does not depend on the origin, and ToPixel compares against its threshold
        // after adding the origin, so the factors and limits stay valid.
        if (mapMode.GetMapUnit() == m_mapMode.GetMapUnit() && mapMode.GetScaleX() == m_mapMode.GetScaleX() &&
            mapMode.GetScaleY() == m_mapMode.GetScaleY() && active == m_mapping)
        {
            // Only the origin moves: pen, font and clipping stay as they are.
            m_mapRes.originX = mapMode.GetOrigin().X();
            m_mapRes.originY = mapMode.GetOrigin().Y();
            m_mapMode = mapMode;
            return;
        }
        if (!m_mapping && IsRelative(mapMode))
        {
            // m_mapRes may still hold factors from an earlier mapping, so a relative mode without
            // an active one starts afresh at one unit per pixel.
            m_mapRes = MapRes();
            m_mapRes.denomX = NonZero(m_resolution.x);
            m_mapRes.denomY = NonZero(m_resolution.y);
        }
        ComputeMapResolution(mapMode, &m_resolution, m_mapRes);
    }
    // For the default pixel mode m_mapRes keeps its old contents; clearing this flag is what stops
    // the conversions from using them.
    m_mapping = active;
    if (IsRelative(mapMode))
    {
        // A relative mode is folded into the present one instead of being stored: same unit,
        // computed origin, scales multiplied, so 1/2 on top of 1/3 is kept as 1/6.
        // ImplSetResolution can then compute from m_mapMode without applying the relative step
        // twice.
        MapMode next(m_mapMode.GetMapUnit(), Point(m_mapRes.originX, m_mapRes.originY),
                     m_mapMode.GetScaleX() * mapMode.GetScaleX(),
                     m_mapMode.GetScaleY() * mapMode.GetScaleY());
        m_mapMode = next;
    }
    else
        m_mapMode = mapMode;
    // Called last, once m_mapRes, m_mapping and m_mapMode all describe the new mode.
    ImplMapModeChanged();
}

void OutputDevice::SetRelativeMapMode(const MapMode& mapMode)
{
    if (mapMode == m_mapMode)
        return;
    // The requested mode is expressed as a step from the present one, so the scale is the quotient
    // of the two and is then corrected for differing units.
    Fraction sx = mapMode.GetScaleX() / m_mapMode.GetScaleX();
    Fraction sy = mapMode.GetScaleY() / m_mapMode.GetScaleY();
    // Where the present mode's zero point lies in the requested mode. Its negative is the relative
    // origin that makes the result come out at the requested origin.
    const Point q = LogicToLogic(Point(0, 0), nullptr, &mapMode);
    const MapUnit mu = mapMode.GetMapUnit(), cu = m_mapMode.GetMapUnit();
    const bool unitsDiffer = mu != cu;
    if (unitsDiffer && mu <= MAP_PIXEL && cu <= MAP_PIXEL)
    {
        // Size of the new unit measured in the present one: going from inches to millimetres gives
        // 5 / 127.
        const Fraction f(kUnitA[mu] * kUnitB[cu], kUnitA[cu] * kUnitB[mu]);
        sx *= f;
        sy *= f;
        if (cu == MAP_PIXEL)
        {
            // The table counts a pixel as a whole inch, so the ppi has to be supplied here. From
            // pixels to inches at 96 ppi the step is 1 x 96.
            sx *= Fraction(NonZero(m_resolution.x), 1);
            sy *= Fraction(NonZero(m_resolution.y), 1);
        }
        else if (mu == MAP_PIXEL)
        {
            sx *= Fraction(1, NonZero(m_resolution.x));
            sy *= Fraction(1, NonZero(m_resolution.y));
        }
    }
    // ComputeMapResolution divides the present origin by the scale and adds this one. With a
    // present origin of 100, a step of 2 and a requested origin of 10, q is 50 - 10 = 40, and 50 -
    // 40 gives 10.
    SetMapMode(MapMode(MAP_RELATIVE, Point(-q.X(), -q.Y()), sx, sy));
    // SetMapMode has just stored the old unit with a converted scale, so the requested mode
    // replaces it when the units differ.
    if (unitsDiffer)
        m_mapMode = mapMode;
}

// Resource units.

namespace
{
// Holds the factors of one unit at a time. The returned reference points into the shared cache,
// and a later call with another unit overwrites it, so callers should use it at once.
const MapRes& ResourceRes(MapUnit unit)
{
    gfx::MapGlobals& globals = gfx::GetMapGlobals();
    if (globals.resCacheUnit != unit)
    {
        globals.resCache = MapRes();
        OutputDevice::ComputeMapResolution(MapMode(unit), &globals.screen, globals.resCache);
        globals.resCacheUnit = unit;
    }
    return globals.resCache;
}

// Applies neither an origin nor a threshold. With a font width of 8 at 96 ppi the fraction equals
// 1 / 48, so 10 units become 10 x 96 / 48 = 20 pixels.
LONG ResToPixel(LONG v, LONG ppi, LONG num, LONG den)
{
    // 32-bit arithmetic, as resource values are small.
    const std::int64_t t = static_cast<std::int64_t>(v) * NonZero(ppi) * num;
    return static_cast<LONG>(static_cast<std::int32_t>(Adjust(t, den) / den));
}
} // namespace

Point MapResPosToPixel(const Point& point, MapUnit unit)
{
    if (unit == MAP_PIXEL)
        return point;
    const MapRes& r = ResourceRes(unit);
    const DeviceResolution& screen = gfx::GetMapGlobals().screen;
    return Point(ResToPixel(point.X(), screen.x, r.numX, r.denomX),
                 ResToPixel(point.Y(), screen.y, r.numY, r.denomY));
}

Size MapResSizeToPixel(const Size& size, MapUnit unit)
{
    // Converting a size as a point is valid because MapResPosToPixel adds no origin.
    const Point p = MapResPosToPixel(Point(size.Width(), size.Height()), unit);
    return Size(p.X(), p.Y());
}
