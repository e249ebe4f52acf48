// Attributes: the line, area, character and image bundles, the single attribute calls, pattern
// sets and the model transform.
#include "os2/gpi/Gpi.h"

#include "os2/gpi/GpiState.h"

namespace os2::gpi
{
namespace
{
// The four fields every bundle opens with, under the same mask bits in each (colour 1, back
// colour 2, mix 4, back mix 8).
template <class B, class V> void ApplyCommon(B& b, ULONG mask, const V& v)
{
    if (mask & 1)
        b.lColor = v.lColor;
    if (mask & 2)
        b.lBackColor = v.lBackColor;
    if (mask & 4)
        b.usMixMode = v.usMixMode;
    if (mask & 8)
        b.usBackMixMode = v.usBackMixMode;
}

// The single attribute setters: one common field of the bundles they reach (the image bundle
// keeps its back mix).
void SetCommon(Attrs& a, ULONG mask, LONG colour, USHORT mix)
{
    // One value fills both colour fields and both mix fields; the mask picks the one that counts,
    // so callers pass 0 for the part they don't set. The template reads just these four common
    // fields, which is why an IMAGEBUNDLE can feed the larger bundles too.
    IMAGEBUNDLE v{colour, colour, mix, mix};
    ApplyCommon(a.line, mask, v);
    ApplyCommon(a.area, mask, v);
    ApplyCommon(a.chr, mask, v);
    ApplyCommon(a.image, mask & ~IBB_BACK_MIX_MODE, v);
}

// Copies the masked fields from v to l and leaves the others alone. The direction is up to the
// caller: GpiSetAttrs writes into the PS, from the caller's bundle or from the defaults, and
// GpiQueryAttrs writes from the PS into the caller's buffer.
void ApplyLine(LINEBUNDLE& l, ULONG mask, const LINEBUNDLE& v)
{
    ApplyCommon(l, mask, v);
    if (mask & LBB_WIDTH)
        l.fxWidth = v.fxWidth;
    if (mask & LBB_GEOM_WIDTH)
        l.lGeomWidth = v.lGeomWidth;
    if (mask & LBB_TYPE)
        l.usType = v.usType;
    if (mask & LBB_END)
        l.usEnd = v.usEnd;
    if (mask & LBB_JOIN)
        l.usJoin = v.usJoin;
}

void ApplyArea(AREABUNDLE& a, ULONG mask, const AREABUNDLE& v)
{
    ApplyCommon(a, mask, v);
    if (mask & ABB_SET)
        a.usSet = v.usSet;
    if (mask & ABB_SYMBOL)
        a.usSymbol = v.usSymbol;
    if (mask & ABB_REF_POINT)
        a.ptlRefPoint = v.ptlRefPoint;
}

// The character bundle: the common fields, the font (lcid), the box (one with GpiSetCharBox)
// and the angle.
void ApplyChar(Attrs& a, ULONG mask, const CHARBUNDLE& v)
{
    ApplyCommon(a.chr, mask, v);
    if (mask & CBB_SET)
        a.chr.usSet = v.usSet;
    // The box is held twice and both copies must change together: GpiQueryAttrs reports charBox,
    // not the bundle's own sizfxCell.
    if (mask & CBB_BOX)
        a.chr.sizfxCell = a.charBox = v.sizfxCell;
    if (mask & CBB_ANGLE)
        a.chr.ptlAngle = v.ptlAngle;
}
} // namespace
} // namespace os2::gpi

using namespace os2::gpi;

// Applies the caller's fields first and the defaults second, so a bit set in both masks ends at
// its default. ppbunAttrs may be null when flAttrMask is 0, which makes a pure reset possible. Of
// the field values only the set ids are checked; the rest are stored as given, without the
// default-to-concrete mapping the single setters do.
BOOL GpiSetAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask, ULONG flDefMask, const void* ppbunAttrs)
{
    GPI_PS(FALSE);
    if (flAttrMask && !ppbunAttrs)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    Attrs defaults;
    DefaultAttrs(defaults);
    switch (lPrimType)
    {
    case PRIM_LINE:
        if (flAttrMask)
            ApplyLine(ps->a.line, flAttrMask, *static_cast<const LINEBUNDLE*>(ppbunAttrs));
        ApplyLine(ps->a.line, flDefMask, defaults.line);
        return TRUE;
    case PRIM_AREA:
    {
        if (flAttrMask)
        {
            const auto& v = *static_cast<const AREABUNDLE*>(ppbunAttrs);
            // Checked before anything is applied, so a refused call leaves the area bundle as it
            // was. Set 0 is the default set and needs no entry in sets.
            if ((flAttrMask & ABB_SET) && v.usSet != 0 && !ps->sets.count(v.usSet))
                return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
            ApplyArea(ps->a.area, flAttrMask, v);
        }
        ApplyArea(ps->a.area, flDefMask, defaults.area);
        return TRUE;
    }
    case PRIM_CHAR:
        if (flAttrMask)
        {
            const auto& v = *static_cast<const CHARBUNDLE*>(ppbunAttrs);
            // Like the pattern set above: a font id other than 0 must already be in logFonts, and
            // a refusal changes nothing.
            if ((flAttrMask & CBB_SET) && v.usSet != 0 && !ps->logFonts.count(v.usSet))
                return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
            ApplyChar(ps->a, flAttrMask, v);
        }
        ApplyChar(ps->a, flDefMask, defaults.chr);
        return TRUE;
    case PRIM_IMAGE:
        if (flAttrMask)
            ApplyCommon(ps->a.image, flAttrMask, *static_cast<const IMAGEBUNDLE*>(ppbunAttrs));
        ApplyCommon(ps->a.image, flDefMask, defaults.image);
        return TRUE;
    // Marker attributes are accepted but not kept; GpiQueryAttrs refuses this type.
    case PRIM_MARKER:
        return TRUE;
    default:
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    }
}

LONG GpiQueryAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask, void* ppbunAttrs)
{
    GPI_PS(GPI_ALTERROR);
    if (!ppbunAttrs)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ALTERROR);
    switch (lPrimType)
    {
    // The apply helpers run in reverse here, with the PS as source. Fields outside the mask keep
    // whatever the caller's buffer held.
    case PRIM_LINE:
        ApplyLine(*static_cast<LINEBUNDLE*>(ppbunAttrs), flAttrMask, ps->a.line);
        return 0;
    case PRIM_AREA:
        ApplyArea(*static_cast<AREABUNDLE*>(ppbunAttrs), flAttrMask, ps->a.area);
        return 0;
    case PRIM_CHAR:
    {
        // Written out field by field because ApplyChar takes a whole Attrs as its target, not a
        // bare CHARBUNDLE.
        auto& out = *static_cast<CHARBUNDLE*>(ppbunAttrs);
        ApplyCommon(out, flAttrMask, ps->a.chr);
        if (flAttrMask & CBB_SET)
            out.usSet = ps->a.chr.usSet;
        if (flAttrMask & CBB_BOX)
            out.sizfxCell = ps->a.charBox;
        if (flAttrMask & CBB_ANGLE)
            out.ptlAngle = ps->a.chr.ptlAngle;
        return 0;
    }
    case PRIM_IMAGE:
        ApplyCommon(*static_cast<IMAGEBUNDLE*>(ppbunAttrs), flAttrMask, ps->a.image);
        return 0;
    default:
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ALTERROR);
    }
}

BOOL GpiSetColor(HPS hps, LONG lColor)
{
    GPI_PS(FALSE);
    SetCommon(ps->a, IBB_COLOR, lColor, 0);
    return TRUE;
}

LONG GpiQueryColor(HPS hps)
{
    GPI_PS(CLR_ERROR);
    // The line bundle answers for all primitives. GpiSetColor keeps them equal, but GpiSetAttrs
    // can part them: after GpiSetColor(hps, 2), setting the area colour to 5 through PRIM_AREA
    // still gives 2 here.
    return ps->a.line.lColor;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor)
{
    GPI_PS(FALSE);
    SetCommon(ps->a, IBB_BACK_COLOR, lColor, 0);
    return TRUE;
}

LONG GpiQueryBackColor(HPS hps)
{
    GPI_PS(CLR_ERROR);
    // Read from the area bundle, so a back colour given to PRIM_LINE alone through GpiSetAttrs
    // does not show here.
    return ps->a.area.lBackColor;
}

BOOL GpiSetMix(HPS hps, LONG lMixMode)
{
    GPI_PS(FALSE);
    if (!IsKnownMix(lMixMode))
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    // The default is stored as the mode it stands for, so GpiQueryMix then returns FM_OVERPAINT
    // rather than FM_DEFAULT.
    const USHORT m = static_cast<USHORT>(lMixMode == FM_DEFAULT ? FM_OVERPAINT : lMixMode);
    SetCommon(ps->a, IBB_MIX_MODE, 0, m);
    return TRUE;
}

LONG GpiQueryMix(HPS hps)
{
    GPI_PS(FM_ERROR);
    return ps->a.line.usMixMode;
}

BOOL GpiSetBackMix(HPS hps, LONG lMixMode)
{
    GPI_PS(FALSE);
    if (!IsKnownMix(lMixMode))
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    const USHORT m = static_cast<USHORT>(lMixMode == BM_DEFAULT ? BM_LEAVEALONE : lMixMode);
    SetCommon(ps->a, IBB_BACK_MIX_MODE, 0, m);
    return TRUE;
}

LONG GpiQueryBackMix(HPS hps)
{
    GPI_PS(FM_ERROR);
    // The image bundle could not answer this, since SetCommon leaves its back mix out.
    return ps->a.area.usBackMixMode;
}

BOOL GpiSetLineType(HPS hps, LONG lLineType)
{
    GPI_PS(FALSE);
    if (lLineType < 0 || lLineType > LINETYPE_ALTERNATE)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    // Stored resolved: after LINETYPE_DEFAULT, GpiQueryLineType returns LINETYPE_SOLID.
    ps->a.line.usType = static_cast<USHORT>(lLineType == LINETYPE_DEFAULT ? LINETYPE_SOLID : lLineType);
    return TRUE;
}

LONG GpiQueryLineType(HPS hps)
{
    GPI_PS(0);
    return ps->a.line.usType;
}

BOOL GpiSetLineWidthGeom(HPS hps, LONG lLineWidth)
{
    GPI_PS(FALSE);
    if (lLineWidth < 0)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->a.line.lGeomWidth = lLineWidth;
    return TRUE;
}

BOOL GpiSetLineEnd(HPS hps, LONG lLineEnd)
{
    GPI_PS(FALSE);
    if (lLineEnd < 0 || lLineEnd > LINEEND_ROUND)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->a.line.usEnd = static_cast<USHORT>(lLineEnd == LINEEND_DEFAULT ? LINEEND_FLAT : lLineEnd);
    return TRUE;
}

BOOL GpiSetLineJoin(HPS hps, LONG lLineJoin)
{
    GPI_PS(FALSE);
    if (lLineJoin < 0 || lLineJoin > LINEJOIN_MITRE)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->a.line.usJoin = static_cast<USHORT>(lLineJoin == LINEJOIN_DEFAULT ? LINEJOIN_BEVEL : lLineJoin);
    return TRUE;
}

BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol)
{
    GPI_PS(FALSE);
    // PATSYM_BLANK lies outside the contiguous run of symbols, so it needs its own test.
    if ((lPatternSymbol < 0 || lPatternSymbol > PATSYM_DIAGHATCH) && lPatternSymbol != PATSYM_BLANK)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->a.area.usSymbol =
        static_cast<USHORT>(lPatternSymbol == PATSYM_DEFAULT ? PATSYM_SOLID : lPatternSymbol);
    return TRUE;
}

LONG GpiQueryPattern(HPS hps)
{
    GPI_PS(0);
    return ps->a.area.usSymbol;
}

BOOL GpiSetPatternSet(HPS hps, LONG lSet)
{
    GPI_PS(FALSE);
    // Only bitmap sets count here; a logical font's id is refused. Ids entered by GpiSetBitmapId
    // are at most 254, so the cast below loses nothing.
    if (lSet != 0 && !ps->sets.count(lSet))
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->a.area.usSet = static_cast<USHORT>(lSet);
    return TRUE;
}

LONG GpiQueryPatternSet(HPS hps)
{
    GPI_PS(GPI_ALTERROR);
    return ps->a.area.usSet;
}

BOOL GpiSetPatternRefPoint(HPS hps, const POINTL* pptlRefPoint)
{
    GPI_PS(FALSE);
    if (!pptlRefPoint)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->a.area.ptlRefPoint = *pptlRefPoint;
    return TRUE;
}

BOOL GpiSetBitmapId(HPS hps, HBITMAP hbm, LONG lLcid)
{
    GPI_PS(FALSE);
    if (!Find(G().bitmaps, hbm))
        return GpiFail(PMERR_INV_HBITMAP, FALSE);
    // Bitmap sets and logical fonts share one range of ids, and 0 is kept for the default set. An
    // id in use is not replaced: it has to go through GpiDeleteSetId first.
    if (lLcid < 1 || lLcid > 254 || ps->sets.count(lLcid) || ps->logFonts.count(lLcid))
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->sets[lLcid] = hbm;
    return TRUE;
}

BOOL GpiDeleteSetId(HPS hps, LONG lLcid)
{
    GPI_PS(FALSE);
    // A set in use cannot go.
    if (ps->logFonts.count(lLcid))
    {
        if (ps->a.chr.usSet == lLcid)
            return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
        ps->logFonts.erase(lLcid);
        ps->font.reset();
        return TRUE;
    }
    // An unknown id fails as well. With set 13 current, deleting 13 is refused until
    // GpiSetPatternSet selects another set, such as 0.
    if (!ps->sets.count(lLcid) || ps->a.area.usSet == lLcid)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->sets.erase(lLcid);
    return TRUE;
}

// Accepts three forms: no elements (identity), the printer quarter turn, and a diagonal of +1 or
// -1 with a translation. lCount tells how many matrix elements, in the order M11, M12, M13, M21,
// M22, M23, M31, M32, M33, the caller supplied; later ones must not be read and take their
// identity values. Matrices are not accumulated: each accepted call replaces the last transform.
BOOL GpiSetModelTransformMatrix(HPS hps, LONG lCount, const MATRIXLF* pmatlfArray, LONG lOptions)
{
    GPI_PS(FALSE);
    if (lOptions != TRANSFORM_REPLACE)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    Dc* dc = Find(G().dcs, ps->hdc);
    // dc is null when no device context is found for the PS; printer is then false, which guards
    // each later use of dc.
    const bool printer = dc && (dc->type == OD_QUEUED || dc->type == OD_DIRECT || dc->type == OD_INFO);
    if (lCount == 0)
    {
        ps->a.mirrorX = ps->a.mirrorY = false;
        ps->a.tx = ps->a.ty = 0;
        if (printer)
            SetPageRotated(*dc, false);
        return TRUE;
    }
    // Four elements are the least that reach M21, which both forms below test.
    if (!pmatlfArray || lCount < 4)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    constexpr FIXED one = MAKEFIXED(1, 0);
    const MATRIXLF& m = *pmatlfArray;
    // A quarter turn to the left shifted by the form's width: landscape drawing on a portrait
    // printer page, the only rotation the stand-in knows.
    if (m.fxM11 == 0 && m.fxM12 == one && m.fxM21 == -one)
    {
        if (!printer || lCount < 7 || (lCount >= 5 && m.fxM22 != 0) || m.lM13 != 0 ||
            m.lM31 != dc->form.xPels || (lCount >= 8 && m.lM32 != 0))
            return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
        // The turn is kept on the device context's page, so the PS's own mirroring and translation
        // are cleared.
        ps->a.mirrorX = ps->a.mirrorY = false;
        ps->a.tx = ps->a.ty = 0;
        SetPageRotated(*dc, true);
        return TRUE;
    }
    auto unit = [](FIXED f) { return f == one || f == -one; };
    if (!unit(m.fxM11) || (lCount >= 5 && !unit(m.fxM22)) || m.fxM12 != 0 || m.lM13 != 0 || m.fxM21 != 0)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->a.mirrorX = m.fxM11 < 0;
    // Elements that were not supplied count as identity. With lCount 7, M11 = -1.0, M22 = 1.0 and
    // M31 = 99 the result is mirrorX true, mirrorY false, tx 99, ty 0.
    ps->a.mirrorY = lCount >= 5 && m.fxM22 < 0;
    ps->a.tx = lCount >= 7 ? m.lM31 : 0;
    ps->a.ty = lCount >= 8 ? m.lM32 : 0;
    // An unrotated matrix also ends an earlier quarter turn, which would otherwise stay on the
    // page.
    if (printer)
        SetPageRotated(*dc, false);
    return TRUE;
}
