/*
 * Draws and runs the native frames of floating windows, replacing the system's own frame painting
 * and hit testing. CreateFloatFrame subclasses a standard frame with FloatProc, which finds the
 * library window for each message, passes what it does not handle to the saved procedure, and
 * routes painting, pointer and focus messages to the helpers. LayoutTitleBar caches the title and
 * button rectangles that hit testing and painting both read, so it has to run after a change of
 * size. TrackFloatMoveSize is a modal loop for sizing and docking that takes over the message
 * queue until the drag ends. Native coordinates run upwards and library coordinates downwards.
 */
#include "gui/app/FloatFrame.h"

#include "gui/app/Application.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/System.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <cstring>

namespace
{
// The title height is counted on top of the border thickness, so a 3D frame with a title has a top
// border of 13 + 3 = 16 pixels.
constexpr LONG kTitleHeight = 13;
constexpr LONG kButtonWidth = 12;
// Length of the corner zones along the edges. It may exceed the border thickness, because the
// client window covers the inside of the frame and gets the pointer messages there itself.
constexpr LONG kCornerZone = 16;
constexpr LONG kMinTrackWidth = 10;
// One title bar and two 3D borders of 3 pixels: 13 + 6 = 19, the least height WM_QUERYTRACKINFO
// lets through, even for a zoomed window.
constexpr LONG kMinTrackHeight = kTitleHeight + 2 * 3;

// The button being pressed on a title bar (one pointer, one press at a time).
USHORT g_pressedButton = FLOATHIT_NOWHERE;

// Half-open on the right and top, as PM rectangles are. An empty rectangle therefore contains no
// point, which is how buttons and titles that are absent can never be hit.
bool InRect(const RECTL& r, LONG x, LONG y)
{
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

// Linear search through the list of floating windows. With clientToo the client handle matches as
// well as the frame handle. Returns null for a null handle, before the list exists, and for a
// window that is not in it.
FloatingWindow* FloatingOfHandle(HWND hwnd, bool clientToo)
{
    LUDATA* d = GetLUData();
    if (!d || !d->windows.floatingWindows || !hwnd)
        return nullptr;
    for (ULONG i = 0; i < d->windows.floatingWindows->Count(); ++i)
    {
        auto* w = static_cast<FloatingWindow*>(d->windows.floatingWindows->GetObject(i));
        if (w && (w->Impl().GetFrameHandle() == hwnd || (clientToo && w->Impl().GetClientHandle() == hwnd)))
            return w;
    }
    return nullptr;
}

// Masks the colour to its 24 RGB bits, the form that the RGB colour table set in PaintFloatFrame
// expects. The drawing helpers need a presentation space in that mode.
LONG Rgb(LONG sysColor)
{
    return WinQuerySysColor(HWND_DESKTOP, sysColor, 0) & 0xFFFFFF;
}

// Both end points are drawn, so callers with an exclusive rectangle pass xRight - 1 and yTop - 1.
void Line(HPS ps, LONG color, LONG x0, LONG y0, LONG x1, LONG y1)
{
    GpiSetColor(ps, color);
    POINTL a{x0, y0}, b{x1, y1};
    GpiMove(ps, &a);
    GpiLine(ps, &b);
}

// A box between two inclusive corners.
void Box(HPS ps, LONG color, LONG x0, LONG y0, LONG x1, LONG y1, LONG control)
{
    GpiSetColor(ps, color);
    POINTL a{x0, y0}, b{x1, y1};
    GpiMove(ps, &a);
    GpiBox(ps, control, &b, 0, 0);
}

// Light top and left, dark bottom and right around an exclusive rectangle (swapped: sunken).
void Edge(HPS ps, const RECTL& r, LONG light, LONG dark)
{
    Line(ps, light, r.xLeft, r.yTop - 1, r.xRight - 1, r.yTop - 1);
    Line(ps, light, r.xLeft, r.yBottom, r.xLeft, r.yTop - 1);
    Line(ps, dark, r.xLeft, r.yBottom, r.xRight - 1, r.yBottom);
    Line(ps, dark, r.xRight - 1, r.yBottom, r.xRight - 1, r.yTop - 1);
}

// An empty rectangle draws nothing, so the caller need not ask whether the window has this button.
// The pressed look comes from the window's flags, not from the pointer position.
void PaintButton(HPS ps, FloatingWindow* window, const RECTL& r, bool zoom)
{
    if (r.xRight <= r.xLeft)
        return;
    const bool pressed = (window->ImplGetFloatFlags() & (zoom ? FLOAT_ZOOMPRESSED : FLOAT_CLOSEPRESSED)) != 0;
    Box(ps, Rgb(SYSCLR_BUTTONMIDDLE), r.xLeft, r.yBottom, r.xRight - 1, r.yTop - 1, DRO_FILL);
    if (pressed)
        Edge(ps, r, Rgb(SYSCLR_BUTTONDARK), Rgb(SYSCLR_BUTTONLIGHT));
    else
        Edge(ps, r, Rgb(SYSCLR_BUTTONLIGHT), Rgb(SYSCLR_BUTTONDARK));
    // A pressed symbol moves one pixel right and one down; down is minus here because y grows
    // upwards. For a button from 3,84 to 15,97 the close box spans 5 to 11 and 87 to 94 at rest,
    // and 6 to 12 and 86 to 93 when pressed.
    const LONG s = pressed ? 1 : 0;
    const LONG x0 = r.xLeft, y0 = r.yBottom, x1 = r.xRight, y1 = r.yTop;
    const LONG symbol = Rgb(SYSCLR_MENUTEXT);
    if (!zoom)
    {
        Box(ps, symbol, x0 + 2 + s, y0 + 3 - s, x1 - 4 + s, y1 - 3 - s, DRO_OUTLINE);
        Box(ps, symbol, x0 + 2 + s, y1 - 4 - s, x1 - 4 + s, y1 - 3 - s, DRO_OUTLINE);
    }
    else if (window->IsZoomedIn())
        Box(ps, symbol, x0 + 2 + s, y0 + 3 - s, x1 - 4 + s, y1 - 3 - s, DRO_OUTLINE);
    else
        Box(ps, symbol, x0 + 2 + s, y1 - 4 - s, x1 - 4 + s, y1 - 3 - s, DRO_OUTLINE);
}

// Paints at once instead of waiting for the next WM_PAINT, so that the button follows the pointer.
// FLOAT_BUTTONSONLY makes PaintFloatFrame skip border and title; it is cleared here too, in case
// the update led to no painting.
void RedrawButtons(FloatingWindow* window, HWND frame, const RECTL& button)
{
    window->ImplSetFloatFlags(FLOAT_BUTTONSONLY, TRUE);
    WinInvalidateRect(frame, &button, FALSE);
    WinUpdateWindow(frame);
    window->ImplSetFloatFlags(FLOAT_BUTTONSONLY, FALSE);
}

// The zoom state changes first and Zoom() is called last, so code in Zoom() that asks IsZoomedIn()
// gets the new state.
void ToggleZoom(FloatingWindow* window)
{
    if (window->IsZoomedIn())
        window->ZoomOut();
    else
        window->ZoomIn();
    window->Zoom();
}

// Opposite edges and opposite corners share a pointer. Title, buttons, a disabled frame and the
// inside all fall to the arrow.
LONG PointerOfHit(USHORT hit)
{
    switch (hit)
    {
    case FLOATHIT_LEFT:
    case FLOATHIT_RIGHT:
        return SPTR_SIZEWE;
    case FLOATHIT_TOP:
    case FLOATHIT_BOTTOM:
        return SPTR_SIZENS;
    case FLOATHIT_TOPLEFT:
    case FLOATHIT_BOTTOMRIGHT:
        return SPTR_SIZENWSE;
    case FLOATHIT_TOPRIGHT:
    case FLOATHIT_BOTTOMLEFT:
        return SPTR_SIZENESW;
    default:
        return SPTR_ARROW;
    }
}

// The edges a sizing zone moves: 1 left, 2 top, 4 right, 8 bottom (equal to the TF_ flags).
USHORT EdgesOfHit(USHORT hit)
{
    // Indexed from FLOATHIT_LEFT, so the table depends on the order of the hit constants: the four
    // edges, then the corners as sums, such as 3 = left + top and 12 = right + bottom. Any other
    // hit gives 0, which callers take as "not a sizing zone".
    static constexpr USHORT edges[] = {1, 2, 4, 8, 3, 6, 9, 12};
    return hit >= FLOATHIT_LEFT && hit <= FLOATHIT_BOTTOMRIGHT ? edges[hit - FLOATHIT_LEFT] : 0;
}

// Base for turning the y axis round: a pixel at native y lies at height - y - 1 in library
// coordinates.
LONG ScreenHeight()
{
    return WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
}

// The pointer in library screen coordinates (y downwards).
Point PointerPos(const POINTL& pm)
{
    return Point(pm.x, ScreenHeight() - pm.y - 1);
}

// A frame's rectangle in library screen coordinates.
Rectangle FrameRect(HWND frame)
{
    SWP swp{};
    // The position is relative to the frame's parent, hence the mapping to the desktop. The corner
    // used is y + cy, one above the top pixel row, so FrameRect subtracts no further 1: with
    // height 480, y 100 and cy 50 the top is 480 - 150 = 330.
    WinQueryWindowPos(frame, &swp);
    POINTL corner{swp.x, swp.y + swp.cy};
    WinMapWindowPoints(WinQueryWindow(frame, QW_PARENT), HWND_DESKTOP, &corner, 1);
    return Rectangle(Point(corner.x, ScreenHeight() - corner.y), Size(swp.cx, swp.cy));
}

// The drag ends with the release of the button that began it. Any message other than the button 2
// and 3 presses counts as button 1.
ULONG ButtonUpOf(ULONG down)
{
    switch (down)
    {
    case WM_BUTTON2DOWN:
        return WM_BUTTON2UP;
    case WM_BUTTON3DOWN:
        return WM_BUTTON3UP;
    default:
        return WM_BUTTON1UP;
    }
}

bool IsButtonMessage(ULONG msg)
{
    return msg >= WM_BUTTON1DOWN && msg <= WM_BUTTON3DBLCLK && msg != WM_MOUSEMOVE;
}
} // namespace

// --- metrics and layout --------------------------------------------------------------------

FloatBorder FloatStyleMetrics(WinBits style)
{
    // Works from style bits alone, so the docking code can ask for the border of a frame that does
    // not exist yet. A moveable 3D style gives 3 left, right and bottom and 16 on top; without 3D
    // it is 1 and 14.
    FloatBorder b{1, 1, 1, 1};
    if (style & (WB_BORDER | WB_MOVEABLE))
    {
        const LONG t = (style & WB_3DLOOK) ? 3 : 1;
        b = {t, t, t, t};
    }
    if (style & WB_MOVEABLE)
        b.top += kTitleHeight;
    return b;
}

// The same sums as FloatStyleMetrics, but from the flags of an existing frame. The two must agree,
// and both must match the thickness used in LayoutTitleBar and painted by PaintFloatFrame, or
// client and title would overlap the border.
FloatBorder FloatFrameMetrics(const FloatingWindow* window)
{
    const ULONG flags = window->ImplGetFloatFlags();
    FloatBorder b{1, 1, 1, 1};
    if (flags & (FLOAT_HASBORDER | FLOAT_HASTITLE))
    {
        const LONG t = (window->GetStyle() & WB_3DLOOK) ? 3 : 1;
        b = {t, t, t, t};
    }
    if (flags & FLOAT_HASTITLE)
        b.top += kTitleHeight;
    return b;
}

// Recomputes the cached rectangles in frame coordinates. They are emptied first, so a button or
// title that has gone leaves no area behind. The frame rectangle is filled even without a title,
// because the sizing zones depend on it.
void FloatingWindow::LayoutTitleBar()
{
    m_titleRect = m_zoomRect = m_closeRect = RECTL{};
    m_frameRect = RECTL{};
    if (const HWND frame = Impl().GetFrameHandle())
        WinQueryWindowRect(frame, &m_frameRect);
    if (!(m_floatFlags & FLOAT_HASTITLE))
        return;
    const LONG t = (GetStyle() & WB_3DLOOK) ? 3 : 1;
    const RECTL& f = m_frameRect;
    // A 3D frame of 200 by 100 gets the title 3,84 to 197,97, the close button 3 to 15 and the
    // zoom button 185 to 197. The buttons lie inside the title rectangle rather than beside it.
    m_titleRect = RECTL{f.xLeft + t, f.yTop - t - kTitleHeight, f.xRight - t, f.yTop - t};
    if (IsCloseable())
        m_closeRect =
            RECTL{m_titleRect.xLeft, m_titleRect.yBottom, m_titleRect.xLeft + kButtonWidth, m_titleRect.yTop};
    if (m_floatFlags & FLOAT_HASZOOM)
        m_zoomRect = RECTL{m_titleRect.xRight - kButtonWidth, m_titleRect.yBottom, m_titleRect.xRight,
                           m_titleRect.yTop};
}

// --- hit test and painting -----------------------------------------------------------------

USHORT FloatHitTest(FloatingWindow* window, const POINTL& pos)
{
    // A disabled frame is answered before any zone, so that its buttons, title and edges are all
    // dead.
    if (!WinIsWindowEnabled(window->Impl().GetFrameHandle()))
        return FLOATHIT_DISABLED;
    // The buttons go before the title that contains them; tested later, they would never be found.
    if (InRect(window->ImplCloseRect(), pos.x, pos.y))
        return FLOATHIT_CLOSE;
    if (InRect(window->ImplZoomRect(), pos.x, pos.y))
        return FLOATHIT_ZOOM;
    if (InRect(window->ImplTitleRect(), pos.x, pos.y))
        return FLOATHIT_TITLE;
    // A zoomed window cannot be sized, even when it has the sizing flag.
    if (!(window->ImplGetFloatFlags() & FLOAT_SIZEABLE) || window->IsZoomedIn())
        return FLOATHIT_NOWHERE;
    const RECTL& f = window->ImplFrameRect();
    // Left wins over right and top over bottom when a frame is too small for both zones. In a
    // frame of 200 by 100 without a title, the point 5,90 is left (5 < 16) and top (90 >= 84), so
    // the top left corner; 5,50 is the left edge only.
    const bool left = pos.x < f.xLeft + kCornerZone;
    const bool right = !left && pos.x >= f.xRight - kCornerZone;
    const bool top = pos.y >= f.yTop - kCornerZone;
    const bool bottom = !top && pos.y < f.yBottom + kCornerZone;
    if (top)
        return left ? FLOATHIT_TOPLEFT : right ? FLOATHIT_TOPRIGHT : FLOATHIT_TOP;
    if (bottom)
        return left ? FLOATHIT_BOTTOMLEFT : right ? FLOATHIT_BOTTOMRIGHT : FLOATHIT_BOTTOM;
    if (left)
        return FLOATHIT_LEFT;
    if (right)
        return FLOATHIT_RIGHT;
    return FLOATHIT_NOWHERE;
}

// Answers WM_PAINT completely. The layout is renewed before the references to the cached
// rectangles are used, so painting does not depend on an earlier WM_SIZE.
void PaintFloatFrame(FloatingWindow* window, HWND frame)
{
    RECTL update{};
    const HPS ps = WinBeginPaint(frame, 0, &update);
    if (!ps)
        return;
    window->LayoutTitleBar();
    // Switches the space to direct RGB values. Without it the numbers from Rgb() would be taken as
    // colour indices.
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetMix(ps, FM_OVERPAINT);
    GpiSetBackMix(ps, BM_LEAVEALONE);
    const ULONG flags = window->ImplGetFloatFlags();
    const RECTL& f = window->ImplFrameRect();
    const RECTL& title = window->ImplTitleRect();
    const RECTL& close = window->ImplCloseRect();
    const RECTL& zoom = window->ImplZoomRect();
    // The title colours follow the state shared by the floating windows, not the IsActive() of
    // this one window.
    const bool active = GetLUData()->windows.floatingWindowsActive != 0;
    if (!(flags & FLOAT_BUTTONSONLY))
    {
        // Inclusive corners, as the line and box calls need them; the cached rectangles are
        // exclusive.
        const LONG x0 = f.xLeft, y0 = f.yBottom, x1 = f.xRight - 1, y1 = f.yTop - 1;
        if ((window->GetStyle() & WB_3DLOOK) && (flags & (FLOAT_HASBORDER | FLOAT_HASTITLE)))
        {
            // Three rings of one pixel: raised outside, the button face between, sunken inside.
            // Together they fill the 3 pixels the metrics reserve. A 3D style with neither border
            // nor title takes the single line below, which matches its metric of 1.
            const LONG light = Rgb(SYSCLR_BUTTONLIGHT), dark = Rgb(SYSCLR_BUTTONDARK);
            Line(ps, light, x0, y1, x1, y1);
            Line(ps, light, x0, y0, x0, y1);
            Line(ps, dark, x0, y0, x1, y0);
            Line(ps, dark, x1, y0, x1, y1);
            Box(ps, Rgb(SYSCLR_BUTTONMIDDLE), x0 + 1, y0 + 1, x1 - 1, y1 - 1, DRO_OUTLINE);
            Line(ps, dark, x0 + 2, y1 - 2, x1 - 2, y1 - 2);
            Line(ps, dark, x0 + 2, y0 + 2, x0 + 2, y1 - 2);
            Line(ps, light, x0 + 2, y0 + 2, x1 - 2, y0 + 2);
            Line(ps, light, x1 - 2, y0 + 2, x1 - 2, y1 - 2);
        }
        else
            Box(ps, Rgb(SYSCLR_WINDOWFRAME), x0, y0, x1, y1, DRO_OUTLINE);

        if (title.xRight > title.xLeft)
        {
            Box(ps, Rgb(active ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE), title.xLeft, title.yBottom,
                title.xRight - 1, title.yTop - 1, DRO_FILL);
            // The text area ends where a button begins and reaches the title's edge where there is
            // none. In the 200 pixel example with both buttons it runs from 15 to 185, and the
            // clip rectangle keeps long text off them.
            const LONG textLeft = close.xRight > close.xLeft ? close.xRight : title.xLeft;
            const LONG textRight = zoom.xRight > zoom.xLeft ? zoom.xLeft : title.xRight;
            const String text = window->GetText();
            if (text.Len())
            {
                FATTRS fat{};
                fat.usRecordLength = sizeof fat;
                std::strcpy(fat.szFacename, "System VIO");
                fat.lMaxBaselineExt = kTitleHeight - 3;
                fat.lAveCharWidth = 6;
                fat.fsFontUse = FATTR_FONTUSE_NOMIX;
                // Local font id 1 exists for this one string. If it cannot be created, the text is
                // still drawn with the default font.
                const bool font = GpiCreateLogFont(ps, nullptr, 1, &fat) != GPI_ERROR;
                if (font)
                    GpiSetCharSet(ps, 1);
                GpiSetColor(ps, Rgb(active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT));
                const POINTL at{textLeft + 4, title.yBottom + 3};
                const RECTL clip{textLeft, title.yBottom, textRight, title.yTop};
                GpiCharStringPosAt(ps, &at, &clip, CHS_CLIP, text.Len(), text.GetStr(), nullptr);
                if (font)
                {
                    // The default font is selected again before the id is deleted, since a font in
                    // use by the space cannot be released.
                    GpiSetCharSet(ps, 0);
                    GpiDeleteSetId(ps, 1);
                }
            }
            Line(ps, Rgb(SYSCLR_TITLEBOTTOM), title.xLeft, title.yBottom, title.xRight - 1, title.yBottom);
            // An inactive title gets a raised edge around the text area; the line under the title,
            // drawn just before, serves as its bottom.
            if (!active)
            {
                Line(ps, Rgb(SYSCLR_BUTTONLIGHT), textLeft, title.yTop - 1, textRight - 1, title.yTop - 1);
                Line(ps, Rgb(SYSCLR_BUTTONLIGHT), textLeft, title.yBottom + 1, textLeft, title.yTop - 1);
                Line(ps, Rgb(SYSCLR_BUTTONDARK), textRight - 1, title.yBottom + 1, textRight - 1,
                     title.yTop - 1);
            }
        }
    }
    PaintButton(ps, window, close, false);
    PaintButton(ps, window, zoom, true);
    // The buttons are painted in either case; the flag holds for a single painting, so the next
    // one draws the full frame again.
    window->ImplSetFloatFlags(FLOAT_BUTTONSONLY, FALSE);
    WinEndPaint(ps);
}

// True for the client handle as well as the frame handle, unlike the lookup in FloatProc, which is
// for frames alone.
BOOL IsFloatingWindowHandle(HWND hwnd)
{
    return FloatingOfHandle(hwnd, true) != nullptr;
}

// --- the tracking loop ---------------------------------------------------------------------

void TrackFloatMoveSize(ULONG buttonDownMsg, USHORT hit, FloatingWindow* floating, DockingClient* docking)
{
    // Runs in one of two modes. With a docking client it moves a window that may switch between
    // docked and floating, and ignores hit and floating; without one it sizes floating by the
    // edges of hit, and returns at once if there are none.
    LUDATA& d = *GetLUData();
    const bool dockMode = docking != nullptr;
    if (!dockMode && (!floating || !EdgesOfHit(hit)))
        return;
    POINTL pm{};
    WinQueryPointerPos(HWND_DESKTOP, &pm);
    const Point origin = PointerPos(pm);
    const ULONG endMsg = ButtonUpOf(buttonDownMsg);

    Rectangle start;
    FloatBorder border;
    USHORT edges = 0;
    HWND captureFrame = 0;
    TRACKINFO ti{};
    BYTE startFloating = 0;
    bool ctrl = false;
    if (!dockMode)
    {
        start = FrameRect(floating->Impl().GetFrameHandle());
        edges = EdgesOfHit(hit);
        border = FloatFrameMetrics(floating);
        captureFrame = floating->Impl().GetFrameHandle();
        // The least size for a 3D frame with a title is 6 + 10 = 16 by 16 + 3 = 19, and the
        // largest is the screen.
        ti.ptlMinTrackSize = POINTL{border.left + border.right + kMinTrackWidth, border.top + border.bottom};
        ti.ptlMaxTrackSize =
            POINTL{WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
        ti.fs = edges;
        TRACKINFO asked = ti;
        // The frame may narrow these limits but not widen them: minimums can only rise and
        // maximums only fall. A maximum of 0 or less is taken as no answer.
        if (LONGFROMMR(WinSendMsg(captureFrame, WM_QUERYTRACKINFO, MPFROMSHORT(edges), MPFROMP(&asked))))
        {
            ti.ptlMinTrackSize.x = std::max(ti.ptlMinTrackSize.x, asked.ptlMinTrackSize.x);
            ti.ptlMinTrackSize.y = std::max(ti.ptlMinTrackSize.y, asked.ptlMinTrackSize.y);
            if (asked.ptlMaxTrackSize.x > 0)
                ti.ptlMaxTrackSize.x = std::min(ti.ptlMaxTrackSize.x, asked.ptlMaxTrackSize.x);
            if (asked.ptlMaxTrackSize.y > 0)
                ti.ptlMaxTrackSize.y = std::min(ti.ptlMaxTrackSize.y, asked.ptlMaxTrackSize.y);
        }
    }
    else
    {
        // A window that already floats starts from its frame's rectangle, border included. A
        // docked one starts from its own position, converted to screen coordinates, with the
        // border its float style would give.
        FloatingWindow* frame = docking->ImplGetFloatingFrame();
        Window* window = docking->ImplGetDockingWindow();
        startFloating = frame ? 1 : 0;
        if (frame)
        {
            start = FrameRect(frame->Impl().GetFrameHandle());
            border = FloatFrameMetrics(frame);
            captureFrame = frame->Impl().GetFrameHandle();
        }
        else
        {
            const Point pos = window->GetParent()
                                  ? window->GetParent()->OutputToScreenPixel(window->GetPosPixel())
                                  : window->GetPosPixel();
            start = Rectangle(pos, window->GetSizePixel());
            border = FloatStyleMetrics(docking->ImplGetFloatStyle());
            captureFrame = window->Impl().GetFrameHandle();
        }
        docking->StartDocking();
        // The state of Ctrl at the start; later changes arrive as WM_CHAR in the loop.
        ctrl = (WinGetKeyState(HWND_DESKTOP, VK_CTRL) & 0x8000) != 0;
    }
    // Captured so that pointer messages keep coming when the pointer leaves the window.
    WinSetCapture(HWND_DESKTOP, captureFrame);

    // The screen under the rectangle stays as it is while the rectangle is drawn inverted on it.
    const BOOL locked = WinLockWindowUpdate(HWND_DESKTOP, HWND_DESKTOP);
    BeginScreenTracking();
    Rectangle rect = start;
    BYTE floatingNow = startFloating;
    // The distance from the rectangle's corner to the pointer, kept throughout the move so that
    // the rectangle does not jump to the pointer.
    const Point grab(origin.X() - start.Left(), origin.Y() - start.Top());
    USHORT style = (!dockMode || floatingNow) ? 2 : 1;
    ShowScreenTrackRect(rect, style);

    const LONG bw = border.left + border.right, bh = border.top + border.bottom;
    // Computes the rectangle for a pointer position and shows it. Sizing starts from the original
    // rectangle each time, so rounding or clamping in one step does not add up over the drag.
    auto follow = [&](const Point& p)
    {
        if (dockMode)
        {
            rect.SetPos(Point(p.X() - grab.X(), p.Y() - grab.Y()));
            const Rectangle before = rect;
            // Ctrl held down inhibits docking, but only for the length of this call.
            docking->ImplSetDockInhibited(ctrl);
            const BYTE wouldFloat = docking->Docking(p, rect) ? 1 : 0;
            docking->ImplSetDockInhibited(FALSE);
            // Size changes only when the state flips. On going to floating the border is added:
            // with 6 and 19 pixels, 200 by 100 becomes 206 by 119. On going to docked it is taken
            // off only if Docking() left the rectangle alone; otherwise the handler's own size
            // stands.
            if (wouldFloat != floatingNow)
            {
                if (wouldFloat)
                {
                    rect.Right() += bw;
                    rect.Bottom() += bh;
                }
                else if (rect == before)
                {
                    rect.Right() -= bw;
                    rect.Bottom() -= bh;
                }
                floatingNow = wouldFloat;
            }
            style = floatingNow ? 2 : 1;
        }
        else
        {
            const LONG dx = p.X() - origin.X(), dy = p.Y() - origin.Y();
            LONG left = start.Left(), top = start.Top(), right = start.Right(), bottom = start.Bottom();
            // The upper bound is raised to the minimum if it lies below it, because std::clamp
            // requires ordered bounds.
            auto holdWidth = [&](LONG w) {
                return std::clamp<LONG>(w, ti.ptlMinTrackSize.x,
                                        std::max(ti.ptlMinTrackSize.x, ti.ptlMaxTrackSize.x));
            };
            auto holdHeight = [&](LONG h) {
                return std::clamp<LONG>(h, ti.ptlMinTrackSize.y,
                                        std::max(ti.ptlMinTrackSize.y, ti.ptlMaxTrackSize.y));
            };
            // The edge opposite the dragged one stays fixed. With left 100, right 299 and a pull
            // of 190 to the right, the width would be 10; a minimum of 16 holds it, and left
            // becomes 299 - 16 + 1 = 284.
            if (edges & 1)
                left = right - holdWidth(right - (start.Left() + dx) + 1) + 1;
            else if (edges & 4)
                right = left + holdWidth(start.Right() + dx - left + 1) - 1;
            if (edges & 2)
                top = bottom - holdHeight(bottom - (start.Top() + dy) + 1) + 1;
            else if (edges & 8)
                bottom = top + holdHeight(start.Bottom() + dy - top + 1) - 1;
            // Resizing() gets the inner size without the border. The size is read back afterwards
            // and the rectangle rebuilt from it, again moving only the dragged side, or right and
            // bottom where no edge was dragged in that direction.
            Size output(right - left + 1 - bw, bottom - top + 1 - bh);
            floating->Resizing(output);
            const LONG w = output.Width() + bw, h = output.Height() + bh;
            if (edges & 1)
                left = right - w + 1;
            else
                right = left + w - 1;
            if (edges & 2)
                top = bottom - h + 1;
            else
                bottom = top + h - 1;
            rect = Rectangle(left, top, right, bottom);
        }
        ShowScreenTrackRect(rect, style);
    };

    bool cancelled = false;
    // Remembered so that pressing Ctrl can recompute the rectangle without a pointer movement.
    Point last = origin;
    for (;;)
    {
        QMSG q{};
        if (!WinPeekMsg(d.hab, &q, 0, 0, 0, PM_REMOVE))
        {
            // Nothing waits: the input source and the test driver get their turn.
            if (!os2::pm::WaitForQueueWork(d.hab))
            {
                cancelled = true;
                break;
            }
            continue;
        }
        if (q.msg == WM_QUIT)
        {
            // The loop must not swallow WM_QUIT: it is posted again for the outer message loop,
            // and the drag counts as cancelled.
            WinPostQueueMsg(d.hmq, WM_QUIT, q.mp1, q.mp2);
            cancelled = true;
            break;
        }
        if (q.msg == WM_MOUSEMOVE || q.msg == endMsg)
        {
            // The message's own position is in screen coordinates, so it does not matter which
            // window the message was for. The release is followed too, before the loop ends, so
            // the final rectangle belongs to the point of release.
            last = PointerPos(q.ptl);
            follow(last);
            if (q.msg == endMsg)
                break;
            continue;
        }
        // The other buttons do nothing while the drag runs.
        if (IsButtonMessage(q.msg))
            continue;
        if (q.msg == WM_CHAR)
        {
            const USHORT fs = SHORT1FROMMP(q.mp1);
            const USHORT vk = SHORT2FROMMP(q.mp2);
            // Enter accepts the current rectangle, Esc below gives up the drag. Only key presses
            // count, so the release of a key held since before the drag does nothing.
            if ((fs & KC_VIRTUALKEY) && !(fs & KC_KEYUP) && (vk == VK_ENTER || vk == VK_NEWLINE))
                break;
            if ((fs & KC_VIRTUALKEY) && !(fs & KC_KEYUP) && vk == VK_ESC)
            {
                cancelled = true;
                break;
            }
            if (dockMode && (fs & KC_VIRTUALKEY) && vk == VK_CTRL)
            {
                const bool now = !(fs & KC_KEYUP);
                // Key repeat sends the same state again; only a real change triggers a new
                // Docking() call.
                if (now != ctrl)
                {
                    ctrl = now;
                    follow(last);
                }
                continue;
            }
        }
        // Everything else, such as painting and timers, is still delivered, so other windows keep
        // working during the drag.
        WinDispatchMsg(d.hab, &q);
    }

    // Only gives up the capture if it is still this one; a window that took it during the loop
    // keeps it.
    if (WinQueryCapture(HWND_DESKTOP) == captureFrame)
        WinSetCapture(HWND_DESKTOP, 0);
    // The inverted rectangle goes before the screen is unlocked; otherwise windows could paint
    // beneath it and its removal would leave traces.
    EndScreenTracking();
    if (locked)
        WinLockWindowUpdate(HWND_DESKTOP, 0);
    if (!d.appActive && d.appWindow)
        WinSetActiveWindow(HWND_DESKTOP, d.appWindow->Impl().GetFrameHandle());

    // Sizing has touched only the tracking rectangle so far, so a cancelled drag has nothing to
    // undo.
    if (!dockMode)
    {
        if (!cancelled)
            floating->SetPosSizePixel(rect.TopLeft(), rect.GetSize());
        return;
    }
    // StartDocking() is matched by EndDocking() in either case. On cancel it receives the original
    // rectangle and state, and the cancelled mark is set just for that call.
    if (cancelled)
    {
        docking->ImplSetCancelled(TRUE);
        docking->EndDocking(start, startFloating);
        docking->ImplSetCancelled(FALSE);
    }
    else
        docking->EndDocking(rect, floatingNow);
}

// --- the frame procedure -------------------------------------------------------------------

MRESULT FloatProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    // The default procedure stands in until CreateFloatFrame has stored the saved one.
    const PFNWP saved = d.windows.savedFloatFrameProc ? d.windows.savedFloatFrameProc : &WinDefFrameProc;
    FloatingWindow* window = FloatingOfHandle(hwnd, false);
    if (!window)
        return saved(hwnd, msg, mp1, mp2);
    const HWND client = window->Impl().GetClientHandle();
    switch (msg)
    {
    case WM_MOVE:
    case WM_SIZE:
        // Hit testing reads the cached rectangles, so they are renewed before the default
        // handling.
        window->LayoutTitleBar();
        break;
    case WM_CALCVALIDRECTS:
        // No old pixels are kept on a size change, since title, buttons and edges all depend on
        // the new size.
        return MRFROMLONG(CVR_REDRAW);
    case WM_SETWINDOWPARAMS:
        // The title text may have changed. This only marks the frame; it is painted after the
        // default has processed the new parameters.
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_ACTIVATE:
        if (SHORT1FROMMP(mp1) && !d.windows.floatingWindowsActive)
            WinPostMsg(hwnd, WM_FLOAT_APPTITLE, MPFROMSHORT(TRUE), nullptr);
        return MRFROMLONG(TRUE);
    case WM_PAINT:
        PaintFloatFrame(window, hwnd);
        return nullptr;
    case WM_CLOSE:
        // The client's close request calls Close; the default would send it there a second time.
        return client ? WinSendMsg(client, WM_CLOSE, mp1, mp2) : nullptr;
    case WM_FORMATFRAME:
    {
        // The default formats the frame first, then the client is placed by the library's own
        // border. In a 3D frame of 200 by 100 with a title it lands at 3,3 with 194 by 81; a frame
        // smaller than its border gives a size of 0, not a negative one.
        const MRESULT answer = saved(hwnd, msg, mp1, mp2);
        if (client)
        {
            RECTL r{};
            WinQueryWindowRect(hwnd, &r);
            const FloatBorder b = FloatFrameMetrics(window);
            WinSetWindowPos(client, 0, b.left, b.bottom, std::max<LONG>(0, r.xRight - b.left - b.right),
                            std::max<LONG>(0, r.yTop - b.bottom - b.top), SWP_MOVE | SWP_SIZE);
        }
        return answer;
    }
    case WM_CALCFRAMERECT:
    {
        RECTL* r = static_cast<RECTL*>(PVOIDFROMMP(mp1));
        if (!r)
            return MRFROMLONG(FALSE);
        const FloatBorder b = FloatFrameMetrics(window);
        // Both directions share the sums: the frame 0,0 to 200,100 shrinks to the client 3,3 to
        // 197,84, and the opposite sign leads back exactly.
        const LONG sign = SHORT1FROMMP(mp2) ? 1 : -1; // TRUE: from the frame to the client
        r->xLeft += sign * b.left;
        r->xRight -= sign * b.right;
        r->yBottom += sign * b.bottom;
        r->yTop -= sign * b.top;
        return MRFROMLONG(TRUE);
    }
    case WM_FOCUSCHANGE:
    {
        const BOOL gaining = SHORT1FROMMP(mp2);
        if (gaining)
            d.input.focusToFloatingWindow = 0;
        const HWND other = HWNDFROMMP(mp1);
        // Only a change between this message queue and another one affects the application's title
        // state. Focus moving among windows of the same queue posts nothing.
        if (other && WinIsWindow(0, other) &&
            WinQueryWindowULong(other, QWL_HMQ) != static_cast<ULONG>(d.hmq))
            WinPostMsg(hwnd, WM_FLOAT_APPTITLE, MPFROMSHORT(gaining ? TRUE : FALSE), nullptr);
        break;
    }
    case WM_TRANSLATEACCEL:
        // Keys pressed in the floating window are offered to the parent's client, so its
        // accelerators work here too.
        if (Window* parent = window->GetParent(); parent && parent->Impl().GetClientHandle())
            return WinSendMsg(parent->Impl().GetClientHandle(), msg, mp1, mp2);
        break;
    case WM_QUERYTRACKINFO:
    {
        const MRESULT answer = saved(hwnd, msg, mp1, mp2);
        auto* ti = static_cast<TRACKINFO*>(PVOIDFROMMP(mp2));
        // The default's limits are only ever raised. A zoomed window ignores its minimum output
        // size, so it can be smaller than that, but the fixed minimums still apply. Windows marked
        // WINSTATE_FROMRES keep the default answer.
        if (ti && !(window->Impl().GetState() & WINSTATE_FROMRES))
        {
            const FloatBorder b = FloatFrameMetrics(window);
            const Size& min = window->GetMinOutputSizePixel();
            const bool zoomed = window->IsZoomedIn();
            const LONG cx = zoomed ? 0 : b.left + b.right + min.Width();
            const LONG cy = zoomed ? 0 : b.top + b.bottom + min.Height();
            ti->ptlMinTrackSize.x = std::max({ti->ptlMinTrackSize.x, cx, kMinTrackWidth});
            ti->ptlMinTrackSize.y = std::max({ti->ptlMinTrackSize.y, cy, kMinTrackHeight});
        }
        return answer;
    }
    case WM_MOUSEMOVE:
    {
        // The coordinates are signed 16-bit halves. With the capture on, the pointer can be left
        // of or below the frame: 0xFFFB must become -5, not 65531.
        const POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
        if (window->ImplGetFloatFlags() & FLOAT_BUTTONCAPTURE)
        {
            const bool zoom = g_pressedButton == FLOATHIT_ZOOM;
            const RECTL& button = zoom ? window->ImplZoomRect() : window->ImplCloseRect();
            const ULONG bit = zoom ? FLOAT_ZOOMPRESSED : FLOAT_CLOSEPRESSED;
            const bool over = InRect(button, p.x, p.y);
            // Sliding off the held button releases its look and sliding back presses it again;
            // redrawing only on a change avoids flicker.
            if (over != ((window->ImplGetFloatFlags() & bit) != 0))
            {
                window->ImplSetFloatFlags(bit, over);
                RedrawButtons(window, hwnd, button);
            }
            return MRFROMLONG(TRUE);
        }
        if (window->ImplGetFloatFlags() & FLOAT_SIZEABLE)
        {
            WinSetPointer(HWND_DESKTOP,
                          WinQuerySysPointer(HWND_DESKTOP, PointerOfHit(FloatHitTest(window, p)), FALSE));
            return MRFROMLONG(TRUE);
        }
        break;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
    {
        const POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
        const USHORT hit = FloatHitTest(window, p);
        if (hit == FLOATHIT_DISABLED)
            return MRFROMLONG(TRUE);
        WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
        if (hit == FLOATHIT_CLOSE || hit == FLOATHIT_ZOOM)
        {
            // The pressed bit tells how the button looks now, FLOAT_BUTTONCAPTURE that a press is
            // under way. They are separate because the pointer may leave the button while it is
            // held.
            g_pressedButton = hit;
            const bool zoom = hit == FLOATHIT_ZOOM;
            window->ImplSetFloatFlags((zoom ? FLOAT_ZOOMPRESSED : FLOAT_CLOSEPRESSED) | FLOAT_BUTTONCAPTURE,
                                      TRUE);
            RedrawButtons(window, hwnd, zoom ? window->ImplZoomRect() : window->ImplCloseRect());
            WinSetCapture(HWND_DESKTOP, hwnd);
        }
        else if (hit == FLOATHIT_TITLE)
        {
            // A dockable window uses the library's loop, which can switch to docked. A zoomed one
            // or one without docking is moved by the system's tracking.
            DockingClient* docking = window->ImplGetDockingWindow();
            if (docking && docking->ImplIsDockable() && !window->IsZoomedIn())
                TrackFloatMoveSize(msg, hit, nullptr, docking);
            else
                WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), nullptr);
        }
        else if (const USHORT edges = EdgesOfHit(hit))
        {
            if (window->ImplGetFloatFlags() & FLOAT_OWNTRACKING)
                TrackFloatMoveSize(msg, hit, window, nullptr);
            else
                WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(edges), nullptr);
        }
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP:
    case WM_BUTTON2UP:
    case WM_BUTTON3UP:
    {
        if (WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, 0);
        // The flags are read before they are cleared: the pressed bit from the last movement
        // decides below whether the release counts as a click.
        const ULONG flags = window->ImplGetFloatFlags();
        if (!(flags & FLOAT_BUTTONCAPTURE))
            return MRFROMLONG(TRUE);
        const POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
        const bool zoom = g_pressedButton == FLOATHIT_ZOOM;
        // A copy, because the redraw below lays out the title bar again and rewrites the cached
        // rectangles.
        const RECTL button = zoom ? window->ImplZoomRect() : window->ImplCloseRect();
        const bool pressed = (flags & (zoom ? FLOAT_ZOOMPRESSED : FLOAT_CLOSEPRESSED)) != 0;
        window->ImplSetFloatFlags(FLOAT_ZOOMPRESSED | FLOAT_CLOSEPRESSED | FLOAT_BUTTONCAPTURE, FALSE);
        g_pressedButton = FLOATHIT_NOWHERE;
        RedrawButtons(window, hwnd, button);
        if (pressed && InRect(button, p.x, p.y))
        {
            if (zoom)
            {
                ToggleZoom(window);
                WinInvalidateRect(hwnd, &window->ImplTitleRect(), FALSE);
            }
            else if (client)
                WinPostMsg(client, WM_CLOSE, nullptr, nullptr);
        }
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DBLCLK:
    {
        const POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
        if ((window->ImplGetFloatFlags() & FLOAT_HASZOOM) && FloatHitTest(window, p) == FLOATHIT_TITLE)
            ToggleZoom(window);
        return MRFROMLONG(TRUE);
    }
    case WM_FLOAT_FOCUS:
    {
        // Gives the focus back, but only if it is still here. The target must exist, belong to
        // this queue and not be a floating window itself; otherwise the application window gets
        // it.
        if (client && WinQueryFocus(HWND_DESKTOP) == client)
        {
            const HWND other = HWNDFROMMP(mp1);
            const bool valid = other && WinIsWindow(0, other) &&
                               WinQueryWindowULong(other, QWL_HMQ) == static_cast<ULONG>(d.hmq) &&
                               !IsFloatingWindowHandle(other);
            if (valid)
                WinSetFocus(HWND_DESKTOP, other);
            else if (d.appWindow)
                WinSetFocus(HWND_DESKTOP, d.appWindow->Impl().GetClientHandle());
        }
        d.windows.floatReactivationWindow = 0;
        return nullptr;
    }
    case WM_FLOAT_APPTITLE:
    {
        const BOOL on = SHORT1FROMMP(mp1);
        // Acts only on a real change, so repeated messages are harmless. Switching on is held back
        // while a modal count is open; switching off is not.
        if ((on && !d.windows.floatingWindowsActive && !d.modalCount) ||
            (!on && d.windows.floatingWindowsActive))
        {
            if (d.appWindow)
                WinSendMsg(d.appWindow->Impl().GetFrameHandle(), WM_ACTIVATE, MPFROMSHORT(on), nullptr);
            if (d.windows.floatReactivationWindow)
            {
                WinSendMsg(d.windows.floatReactivationWindow, WM_ACTIVATE, MPFROMSHORT(on), nullptr);
                d.windows.floatReactivationWindow = 0;
            }
        }
        return nullptr;
    }
    case WM_FLOAT_ACTIVE:
    {
        // Reduced to TRUE or FALSE because it is compared with IsActive(); Activate() and
        // Deactivate() then run once per change.
        const BOOL on = SHORT1FROMMP(mp1) ? TRUE : FALSE;
        if (on != window->IsActive())
        {
            window->ImplSetActive(on);
            if (on)
                window->Activate();
            else
                window->Deactivate();
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return nullptr;
    }
    default:
        break;
    }
    return saved(hwnd, msg, mp1, mp2);
}

// --- the creator ---------------------------------------------------------------------------

void CreateFloatFrame(Window* window, Window* parent, WinBits winBits)
{
    LUDATA& d = *GetLUData();
    Window* owner = nullptr;
    // The nearest suitable ancestor becomes the owner: a bound window, or a work window that is
    // not an MDI child. The application window is the last resort.
    for (Window* w = parent; w && !owner; w = w->GetParent())
        if ((w->Impl().GetExtra() & WINEXTRA_BOUND) ||
            ((w->Impl().GetKind() & WINKIND_WORKWINDOW) && !(w->Impl().GetKind() & WINKIND_MDIWINDOW)))
            owner = w;
    if (!owner)
        owner = d.appWindow;
    window->Impl().SetState(WINSTATE_DIALOGCONTROL, TRUE);
    ULONG flags = FCF_NOBYTEALIGN | FCF_NOMOVEWITHOWNER;
    const ULONG clientStyle = (winBits & WB_CLIPCHILDREN) ? WS_CLIPCHILDREN : 0;
    HWND client = 0;
    // Saved and put back rather than cleared, so that creating a window from within another
    // creation does not lose the outer one.
    Window* previous = d.windows.windowUnderCreation;
    d.windows.windowUnderCreation = window;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "LUWORK", "", clientStyle, 0, 0, &client);
    d.windows.windowUnderCreation = previous;
    window->Impl().SetNativeHandles(frame, client, WINKIND_FLOATINGWINDOW | WINKIND_SYSWINDOW);
    if (!frame || !client)
    {
        if (d.application)
            d.application->Exception(EXC_SYSOBJNOTCREATED);
        return;
    }
    if (owner && owner->Impl().GetClientHandle())
        WinSetOwner(frame, owner->Impl().GetClientHandle());
    // Subclassed only after the handles are stored, because FloatProc finds the window by its
    // frame handle. The original procedure is kept from the first frame and shared by later ones.
    const PFNWP saved = WinSubclassWindow(frame, &FloatProc);
    if (!d.windows.savedFloatFrameProc)
        d.windows.savedFloatFrameProc = saved;
}
