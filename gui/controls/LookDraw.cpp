/*
 * Paints the 3D look by two routes. LuDrawButton and LuDrawFrame work through a PixelCanvas, which
 * takes the presentation space from the device, converts the rectangle to pixels, fills strips in
 * system colours and converts the remaining interior back for the caller. Symbols are drawn in the
 * device's own coordinates instead: DrawButtonSymbol picks the brush from the control's state,
 * DrawSymbol swaps pen and brush on the device, and SymbolPainter builds the shape out of DrawRect
 * calls.
 */
#include "gui/controls/LookDraw.h"

#include "gui/base/OutputDevice.h"
#include "gui/base/Pen.h"
#include "gui/controls/Control.h"
#include "os2/gpi/Gpi.h"

#include <algorithm>

namespace
{
// Top-down inclusive pixel rectangles filled on the device's presentation space.
class PixelCanvas
{
public:
    // Without a device, or when AcquirePS fails, m_ps stays 0 and IsValid reports it. ToPixel and
    // ToLogic dereference the device unchecked, so callers test IsValid first.
    explicit PixelCanvas(OutputDevice* device) : m_device(device)
    {
        if (device && device->AcquirePS())
        {
            m_ps = device->GetPS();
            m_height = device->GetOutputSizePixel().Height();
        }
    }
    bool IsValid() const { return m_ps != 0; }
    HPS GetPS() const { return m_ps; }

    Rectangle ToPixel(const Rectangle& rect) const
    {
        return m_device->IsMapModeEnabled() ? m_device->LogicToPixel(rect) : rect;
    }
    Rectangle ToLogic(const Rectangle& rect) const
    {
        return m_device->IsMapModeEnabled() ? m_device->PixelToLogic(rect) : rect;
    }

    // PM counts rows from the bottom and excludes the right and top edges of a RECTL, so both axes
    // are adjusted. With a height of 100, rows 10 to 19 become yBottom 80 and yTop 90, ten rows.
    // An inverted range draws nothing, so callers may inset a tiny rectangle without checking it.
    void Fill(LONG l, LONG t, LONG r, LONG b, LONG rgb) const
    {
        if (l > r || t > b)
            return;
        const RECTL pm{l, m_height - 1 - b, r + 1, m_height - t};
        WinFillRect(m_ps, &pm, rgb);
    }
    void Box(LONG l, LONG t, LONG r, LONG b, LONG rgb) const
    {
        Fill(l, t, r, t, rgb);
        Fill(l, b, r, b, rgb);
        Fill(l, t, l, b, rgb);
        Fill(r, t, r, b, rgb);
    }
    // The 50% area pattern in `fore` on `back`.
    void FillHalftone(LONG l, LONG t, LONG r, LONG b, LONG fore, LONG back) const
    {
        if (l > r || t > b)
            return;
        constexpr ULONG mask = ABB_COLOR | ABB_BACK_COLOR | ABB_BACK_MIX_MODE | ABB_SYMBOL;
        AREABUNDLE saved{};
        // The attributes belong to the device's presentation space, so the four changed here are
        // read first and written back under the same mask.
        GpiQueryAttrs(m_ps, PRIM_AREA, mask, &saved);
        AREABUNDLE area{};
        area.lColor = fore;
        area.lBackColor = back;
        // Overpaint gives the gaps of the pattern the back colour; otherwise what was there before
        // would show through.
        area.usBackMixMode = BM_OVERPAINT;
        area.usSymbol = PATSYM_DENSE5;
        GpiSetAttrs(m_ps, PRIM_AREA, mask, 0, &area);
        POINTL a{l, m_height - 1 - b};
        GpiMove(m_ps, &a);
        // GpiBox includes both corner points, so nothing is added to the right and top edges as
        // Fill does for its RECTL.
        POINTL c{r, m_height - 1 - t};
        GpiBox(m_ps, DRO_FILL, &c, 0, 0);
        GpiSetAttrs(m_ps, PRIM_AREA, mask, 0, &saved);
    }

private:
    OutputDevice* m_device;
    HPS m_ps = 0;
    LONG m_height = 0;
};

LONG SysColor(LONG which)
{
    return WinQuerySysColor(HWND_DESKTOP, which, 0);
}

// Raises each channel by 32 and stops at 255, so no channel carries into the next: 0xCC becomes
// 0xEC, 0xF0 becomes 0xFF.
LONG Lighter(LONG rgb)
{
    auto up = [](LONG c) { return std::min<LONG>(c + 32, 255); };
    return (up((rgb >> 16) & 0xFF) << 16) | (up((rgb >> 8) & 0xFF) << 8) | up(rgb & 0xFF);
}

// One symbol: filled rectangles in the device's coordinates.
class SymbolPainter
{
public:
    // The shorter side is rounded down to an even number and split: a 13 by 20 rectangle gives s =
    // 12, h = 6 and q = 3, and full-size shapes reach from cx - h to cx + h, 13 pixels. A single
    // pixel gives h = 0, which still draws a dot for the arrows.
    SymbolPainter(OutputDevice* device, const Rectangle& rect) : m_device(device)
    {
        const LONG w = rect.GetWidth(), hgt = rect.GetHeight();
        LONG s = std::min(w, hgt);
        if (s & 1)
            --s;
        h = s / 2;
        q = s / 4;
        cx = rect.Left() + (rect.Right() - rect.Left()) / 2;
        cy = rect.Top() + (rect.Bottom() - rect.Top()) / 2;
    }
    void Rect(LONG l, LONG t, LONG r, LONG b) const
    {
        if (l <= r && t <= b)
            m_device->DrawRect(Rectangle(l, t, r, b));
    }
    // Two columns mirrored about cx; for i = 0 they coincide and are drawn once. Rows does the
    // same about cy.
    void Columns(LONG i, LONG t, LONG b) const
    {
        Rect(cx - i, t, cx - i, b);
        if (i)
            Rect(cx + i, t, cx + i, b);
    }
    void Rows(LONG i, LONG l, LONG r) const
    {
        Rect(l, cy - i, r, cy - i);
        if (i)
            Rect(l, cy + i, r, cy + i);
    }
    // A triangle half as wide as high pointing left (right), its tip at column x.
    void NarrowLeft(LONG x) const
    {
        // With h = 8 and x = 10, row 0 runs from 10 to 14 and rows 4 above and below hold only
        // pixel 14: nine rows, five columns.
        for (LONG i = 0; i <= h / 2; ++i)
            Rows(i, x + i, x + h / 2);
    }
    void NarrowRight(LONG x) const
    {
        for (LONG i = 0; i <= h / 2; ++i)
            Rows(i, x - h / 2, x - i);
    }
    // The same pointing up (down), its tip at row y.
    void NarrowUp(LONG y) const
    {
        for (LONG i = 0; i <= h / 2; ++i)
            Columns(i, y + i, y + h / 2);
    }
    void NarrowDown(LONG y) const
    {
        for (LONG i = 0; i <= h / 2; ++i)
            Columns(i, y - h / 2, y - i);
    }
    // Covers the same rows as a NarrowLeft or NarrowRight triangle, so bar and triangle line up.
    void Bar(LONG l, LONG r) const { Rect(l, cy - h / 2, r, cy + h / 2); }
    LONG BarWidth() const { return std::max<LONG>(1, h / 4); }

    void Draw(SymbolType symbol, USHORT flags) const;

    LONG h = 0, q = 0, cx = 0, cy = 0;

private:
    OutputDevice* m_device;
};

// Shapes are assembled from column or row pairs around the centre; Rect drops pairs whose range
// has run out. An unknown symbol draws nothing.
void SymbolPainter::Draw(SymbolType symbol, USHORT flags) const
{
    const LONG bw = BarWidth();
    switch (symbol)
    {
    case SYMBOL_ARROW_UP:
        // The head loses one pixel per column, a 45 degree slope; the stem is 2q + 1 wide and
        // overlaps the head in row cy.
        for (LONG i = 0; i <= h; ++i)
            Columns(i, cy - h + i, cy);
        Rect(cx - q, cy, cx + q, cy + h);
        break;
    case SYMBOL_ARROW_DOWN:
        for (LONG i = 0; i <= h; ++i)
            Columns(i, cy, cy + h - i);
        Rect(cx - q, cy - h, cx + q, cy);
        break;
    case SYMBOL_ARROW_LEFT:
        for (LONG i = 0; i <= h; ++i)
            Rows(i, cx - h + i, cx);
        Rect(cx, cy - q, cx + h, cy + q);
        break;
    case SYMBOL_ARROW_RIGHT:
        for (LONG i = 0; i <= h; ++i)
            Rows(i, cx, cx + h - i);
        Rect(cx - h, cy - q, cx, cy + q);
        break;
    case SYMBOL_SPIN_UP:
        // Two rows are lost per column, so the triangle fills the full height: 2h + 1 pixels in
        // the middle, one at the outermost column.
        for (LONG i = 0; i <= h; ++i)
            Columns(i, cy - h + 2 * i, cy + h);
        break;
    case SYMBOL_SPIN_DOWN:
        for (LONG i = 0; i <= h; ++i)
        {
            // The compact form loses one row per column and is half as high. With h = 6 the middle
            // column has 7 pixels and column 6 has one; with h = 5 column 5 is already empty.
            if (flags & SYMBOL_FLAG_COMPACT)
                Columns(i, cy - h / 2, cy + h / 2 - i);
            else
                Columns(i, cy - h, cy + h - 2 * i);
        }
        break;
    case SYMBOL_SPIN_LEFT:
    case SYMBOL_REVERSEPLAY:
        for (LONG i = 0; i <= h; ++i)
            Rows(i, cx - h + 2 * i, cx + h);
        break;
    case SYMBOL_SPIN_RIGHT:
    case SYMBOL_PLAY:
        for (LONG i = 0; i <= h; ++i)
            Rows(i, cx - h, cx + h - 2 * i);
        break;
    case SYMBOL_PREV:
        // The triangle is h / 2 deep, so a tip h / 4 left of cx centres it.
        NarrowLeft(cx - h / 4);
        break;
    case SYMBOL_NEXT:
        NarrowRight(cx + h / 4);
        break;
    case SYMBOL_FIRST:
        Bar(cx - h / 2, cx - h / 2 + bw - 1);
        // One empty column stays between bar and tip. With h = 8 the bar takes cx - 4 and cx - 3,
        // and the tip starts at cx - 1.
        NarrowLeft(cx - h / 2 + bw + 1);
        break;
    case SYMBOL_LAST:
        Bar(cx + h / 2 - bw + 1, cx + h / 2);
        NarrowRight(cx + h / 2 - bw - 1);
        break;
    case SYMBOL_PAGEUP:
        NarrowUp(cy - h / 2);
        NarrowUp(cy + 1);
        break;
    case SYMBOL_PAGEDOWN:
        NarrowDown(cy - 1);
        NarrowDown(cy + h / 2);
        break;
    case SYMBOL_STOP:
        Rect(cx - h / 2, cy - h / 2, cx + h / 2, cy + h / 2);
        break;
    case SYMBOL_PAUSE:
    {
        // Two bars and the gap share the width about equally: h = 8 gives bars of 3 pixels with 3
        // between them.
        const LONG w = std::max<LONG>(1, (h + 1) / 3);
        Bar(cx - h / 2, cx - h / 2 + w - 1);
        Bar(cx + h / 2 - w + 1, cx + h / 2);
        break;
    }
    case SYMBOL_WINDBACKWARD:
        // The second tip lies in the base column of the first, so the two triangles touch at cx.
        NarrowLeft(cx - h / 2);
        NarrowLeft(cx);
        break;
    case SYMBOL_WINDFORWARD:
        NarrowRight(cx);
        NarrowRight(cx + h / 2);
        break;
    case SYMBOL_WINDSTART:
        Bar(cx - h / 2 - bw, cx - h / 2 - 1);
        NarrowLeft(cx - h / 2);
        NarrowLeft(cx);
        break;
    case SYMBOL_WINDEND:
        Bar(cx + h / 2 + 1, cx + h / 2 + bw);
        NarrowRight(cx);
        NarrowRight(cx + h / 2);
        break;
    default:
        break;
    }
}
} // namespace

// Works from the outside in, with i counting the border pixels used so far: optional default
// border, shadow line, bevel, then face. The no-draw styles return an empty rectangle, a missing
// presentation space returns rect unchanged.
Rectangle LuDrawButton(OutputDevice* device, const Rectangle& rect, USHORT style)
{
    if (style & (BUTTON_DRAW_NODRAW | BUTTON_DRAW_NODRAW2))
        return Rectangle();
    const PixelCanvas canvas(device);
    if (!canvas.IsValid())
        return rect;
    const Rectangle px = canvas.ToPixel(rect);
    const LONG L = px.Left(), T = px.Top(), R = px.Right(), B = px.Bottom();
    LONG i = 0;
    if (style & BUTTON_DRAW_DEFAULT)
    {
        const LONG def = SysColor(SYSCLR_BUTTONDEFAULT);
        // The corner pixels are left out, which rounds the border.
        canvas.Fill(L + 1, T, R - 1, T, def);
        canvas.Fill(L + 1, B, R - 1, B, def);
        canvas.Fill(L, T + 1, L, B - 1, def);
        canvas.Fill(R, T + 1, R, B - 1, def);
        i = 1;
    }
    const LONG shadow = SysColor(SYSCLR_SHADOW);
    if (style & (BUTTON_DRAW_DEFAULT | BUTTON_DRAW_SQUARE))
        canvas.Box(L + i, T + i, R - i, B - i, shadow);
    else
    {
        canvas.Fill(L + i + 1, T + i, R - i - 1, T + i, shadow);
        canvas.Fill(L + i + 1, B - i, R - i - 1, B - i, shadow);
        canvas.Fill(L + i, T + i + 1, L + i, B - i - 1, shadow);
        canvas.Fill(R - i, T + i + 1, R - i, B - i - 1, shadow);
    }
    ++i;
    const LONG face = SysColor(SYSCLR_BUTTONMIDDLE);
    const LONG light = SysColor(SYSCLR_BUTTONLIGHT);
    const LONG dark = SysColor(SYSCLR_BUTTONDARK);
    if (style & (BUTTON_DRAW_CHECKED | BUTTON_DRAW_LIGHT))
    {
        const LONG lighter = Lighter(face);
        // The lighter face is used only if the device has a colour distinct from the face and,
        // judged by the red byte, still darker than the light edge.
        const LONG nearest = GpiQueryNearestColor(canvas.GetPS(), 0, lighter);
        // A screen that cannot show the lighter face gets a 50% mix with the light colour.
        if (nearest == face || ((nearest >> 16) & 0xFF) >= ((light >> 16) & 0xFF))
            canvas.FillHalftone(L + i + 1, T + i + 1, R - i - 1, B - i - 1, face, light);
        else
            canvas.Fill(L + i + 1, T + i + 1, R - i - 1, B - i - 1, nearest);
    }
    else
        canvas.Fill(L + i + 1, T + i + 1, R - i - 1, B - i - 1, face);
    const bool swapped = (style & (BUTTON_DRAW_PRESSED | BUTTON_DRAW_CHECKED)) != 0;
    const LONG a = swapped ? dark : light;
    const LONG b = swapped ? light : dark;
    // Order decides the shared corners: the top edge overwrites the right one at the top right,
    // and the bottom edge overwrites the left one at the bottom left.
    canvas.Fill(R - i, T + i, R - i, B - i, b);
    canvas.Fill(L + i, T + i, R - i, T + i, a);
    canvas.Fill(L + i, T + i, L + i, B - i, a);
    canvas.Fill(L + i, B - i, R - i, B - i, b);
    const LONG shift = (style & BUTTON_DRAW_PRESSED) ? 2 : ((style & BUTTON_DRAW_CHECKED) ? 1 : 0);
    // Independent of i, so gaining the default border does not move the content. Pixels 0 to 99
    // give 2 to 96, or 4 to 98 while pressed; pressed wins over checked.
    return canvas.ToLogic(Rectangle(L + 2 + shift, T + 2 + shift, R - 3 + shift, B - 3 + shift));
}

Rectangle LuDrawFrame(OutputDevice* device, const Rectangle& rect, USHORT style)
{
    const PixelCanvas canvas(device);
    if (!canvas.IsValid())
        return rect;
    const Rectangle px = canvas.ToPixel(rect);
    LONG L = px.Left(), T = px.Top(), R = px.Right(), B = px.Bottom();
    const USHORT kind = style & FRAME_DRAW_STYLE;
    if (!(style & FRAME_DRAW_LOOK))
    {
        // The fill covers the whole rectangle, so it has to come before the border.
        if (style & FRAME_DRAW_FILL)
            canvas.Fill(L, T, R, B, SysColor(SYSCLR_WINDOW));
        if (kind != FRAME_DRAW_NONE)
        {
            canvas.Box(L, T, R, B, SysColor(SYSCLR_WINDOWTEXT));
            ++L, ++T, --R, --B;
        }
        return canvas.ToLogic(Rectangle(L, T, R, B));
    }
    const LONG light = SysColor(SYSCLR_BUTTONLIGHT);
    const LONG dark = SysColor(SYSCLR_BUTTONDARK);
    switch (kind)
    {
    case FRAME_DRAW_IN:
    case FRAME_DRAW_OUT:
    case FRAME_DRAW_DOUBLEIN:
    {
        const LONG a = kind == FRAME_DRAW_OUT ? light : dark;
        const LONG b = kind == FRAME_DRAW_OUT ? dark : light;
        canvas.Fill(L, T, R, T, a);
        canvas.Fill(L, T, L, B, a);
        canvas.Fill(L, B, R, B, b);
        canvas.Fill(R, T, R, B, b);
        ++L, ++T, --R, --B;
        if (kind == FRAME_DRAW_DOUBLEIN)
        {
            canvas.Box(L, T, R, B, 0x000000);
            ++L, ++T, --R, --B;
        }
        break;
    }
    case FRAME_DRAW_GROUP:
        // Two boxes offset by one pixel give an etched line; the light one is drawn last and wins
        // where they cross.
        canvas.Box(L, T, R - 1, B - 1, dark);
        canvas.Box(L + 1, T + 1, R, B, light);
        L += 2, T += 2, R -= 2, B -= 2;
        break;
    default:
        break;
    }
    if (style & FRAME_DRAW_FILL)
        canvas.Fill(L, T, R, B, SysColor(SYSCLR_BUTTONMIDDLE));
    return canvas.ToLogic(Rectangle(L, T, R, B));
}

void DrawSymbol(OutputDevice* device, const Rectangle& rect, const Brush& brush, SymbolType symbol,
                USHORT flags)
{
    if (!device || rect.IsEmpty())
        return;
    const Pen pen = device->GetPen();
    const Brush fill = device->GetFillInBrush();
    // With a null pen DrawRect adds no outline, so SymbolPainter's pieces join in the brush alone.
    device->SetPen(Pen(PEN_NULL));
    device->SetFillInBrush(brush);
    SymbolPainter(device, rect).Draw(symbol, flags);
    device->SetPen(pen);
    device->SetFillInBrush(fill);
}

void DrawButtonSymbol(Control* control, const Rectangle& rect, SymbolType symbol, USHORT style)
{
    const USHORT flags = style & SYMBOL_FLAG_COMPACT;
    const bool disabled = (style & SYMBOL_DRAW_DISABLED) != 0;
    if (style & SYMBOL_DRAW_LOOK)
    {
        if (!disabled)
        {
            DrawSymbol(control, rect, Brush(Color(COL_SYS_MENUTEXT)), symbol, flags);
            return;
        }
        // Engraved: a light copy one pixel right and below, where there is room for it.
        if (rect.GetWidth() > 12 && rect.GetHeight() > 12)
        {
            Rectangle moved(rect);
            moved.Move(1, 1);
            DrawSymbol(control, moved, Brush(Color(COL_SYS_BUTTONLIGHT)), symbol, flags);
        }
        // Drawn after the light copy, so the dark symbol covers it and only the lower right rim
        // stays visible.
        DrawSymbol(control, rect, Brush(Color(COL_SYS_BUTTONDARK)), symbol, flags);
        return;
    }
    if (disabled)
        DrawSymbol(control, rect, Brush(Color(COL_BLACK), Color(COL_WHITE), BRUSH_50), symbol, flags);
    else
        DrawSymbol(control, rect, Brush(Color(COL_SYS_WINDOWTEXT)), symbol, flags);
}
