// The tool box's painting: the border, the scroll buttons and each item in its states, uniform
// buttons copied from the shared pre-drawn faces.
#include "gui/controls/ToolBox.h"

#include "gui/base/VirtualDevice.h"
#include "gui/controls/LookDraw.h"
#include "gui/controls/SpinButton.h"
#include "gui/controls/ToolBoxCustomize.h"
#include "gui/controls/ToolBoxFaces.h"

namespace
{
constexpr ColorName kEntryFieldColour = 29;
constexpr ColorName kWindowTextColour = 30;
constexpr USHORT kHighlightPressed = 1;
constexpr USHORT kHighlightHover = 2;
} // namespace

// May return null, and ImplDrawItem then draws the face directly.
VirtualDevice* ToolBox::GetButtonDevice() const
{
    return ToolBoxFaces::Device(m_buttonDevice);
}

void ToolBox::Paint(const Rectangle& rect)
{
    const Size out = GetOutputSizePixel();
    // Rectangles include their last pixel, so a 200 by 30 box is fully painted by (0, 0, 199, 29).
    // The flag is set only around the pending format, which has to come before the items are drawn
    // because it settles their rectangles.
    const bool full = rect == Rectangle(0, 0, out.Width() - 1, out.Height() - 1);
    if (full)
        m_state |= TBSTATE_FULLPAINT;
    ImplFormatIfPending();
    m_state &= ~TBSTATE_FULLPAINT;
    if (m_style & WB_BORDER && !IsFloatingMode())
        ImplDrawBorder();
    if (m_style & WB_TOOLBOX_SCROLL && m_lineCount < m_lines)
        ImplDrawScrollButtons();
    for (USHORT i = 0; i < m_items.size(); ++i)
    {
        const Rectangle& r = m_items[i]->rect;
        // Items with an empty rectangle have no place on screen and are skipped. The current item
        // is painted pressed, so a repaint during a press or an open popup keeps its look.
        if (!r.IsEmpty() && r.IsOver(rect))
            ImplDrawItem(i, i == m_currentPos ? kHighlightPressed : 0);
    }
}

void ToolBox::ImplDrawBorder()
{
    const Size out = GetOutputSizePixel();
    const LONG w = out.Width(), h = out.Height();
    const Pen old = GetPen();
    SetPen(m_lightPen);
    DrawLine(Point(0, 0), Point(w - 1, 0));
    DrawLine(Point(0, 0), Point(0, h - 1));
    SetPen(m_shadowPen);
    // The shadow lines start one pixel in, so the top right and bottom left corners keep the light
    // colour and the box looks raised.
    DrawLine(Point(1, h - 1), Point(w - 1, h - 1));
    DrawLine(Point(w - 1, 1), Point(w - 1, h - 1));
    SetPen(old);
}

void ToolBox::ImplDrawScrollButtons()
{
    if (m_upperRect.IsEmpty() || m_lowerRect.IsEmpty())
        return;
    const bool down = (m_state & TBSTATE_SCROLLDOWN) != 0;
    const bool enabled = IsEnabled() != 0;
    // The enabled tests match those in MouseButtonDown, so a button drawn as disabled does not
    // react either. With five lines, two visible and the first at 4, 4 + 2 - 1 is not below 5 and
    // the lower button is greyed.
    DrawSpinButtons(this, m_upperRect, m_lowerRect, down && (m_state & TBSTATE_UPPERSCROLL),
                    down && (m_state & TBSTATE_LOWERSCROLL), enabled && m_firstLine > 1,
                    enabled && m_firstLine + m_visibleLines - 1 < m_lines, !IsHorizontal());
}

// Stands in for an item's window in customize mode. Pen, brush and font are saved and put back,
// since the items drawn after it use the same output state.
void ToolBox::ImplDrawPlaceholder(const ToolItem& item)
{
    const Rectangle& r = item.rect;
    const Pen oldPen = GetPen();
    const Brush oldBrush = GetFillInBrush();
    const Font oldFont = GetFont();
    SetPen(m_blackPen);
    SetFillInBrush(Brush(Color(kEntryFieldColour), BRUSH_SOLID));
    DrawRect(r);
    Font font = oldFont;
    font.SetColor(Color(kWindowTextColour));
    if (item.window)
        font.SetWeight(item.window->GetFont().GetWeight());
    SetFont(font);
    const Size text = GetTextSize(item.text);
    // Clipping is set only when the text would run over the one-pixel frame, and is reset before
    // returning so it cannot cut off later items.
    const bool clip = text.Width() > r.GetWidth() - 2 || text.Height() > r.GetHeight() - 2;
    if (clip)
        IntersectClipRegion(Rectangle(r.Left() + 1, r.Top() + 1, r.Right() - 1, r.Bottom() - 1));
    DrawText(Point(r.Left() + 2, r.Top() + (r.GetHeight() - text.Height()) / 2), item.text);
    if (clip)
        SetClipRegion();
    SetFont(oldFont);
    SetPen(oldPen);
    SetFillInBrush(oldBrush);
}

// The arrow is placed from the content corner, which already includes the pressed offset, so it
// shifts along with the image. For content x 3 and cw 17, px is 15 and the horizontal bars cover
// 15 to 19.
void ToolBox::ImplDrawDropDown(const ToolItem& item, const Point& content, LONG cw)
{
    const Pen oldPen = GetPen();
    const Brush oldBrush = GetFillInBrush();
    LONG px = content.X() + cw - 5;
    const LONG py = content.Y();
    SetPen(Pen(PEN_NULL));
    // A patch in the face colour goes down first so the arrow stays readable where it overlaps the
    // image or text.
    SetFillInBrush(Brush(Color(COL_SYS_BUTTONFACE), BRUSH_SOLID));
    if (IsHorizontal())
        DrawRect(Rectangle(px - 1, py, px + 4, py + 3));
    else
    {
        // The upright arrow is three pixels wide instead of five; moving it by two keeps its right
        // edge at the same place.
        px += 2;
        DrawRect(Rectangle(px - 1, py, px + 2, py + 5));
    }
    const bool enabled = item.enabled && IsEnabled();
    SetFillInBrush(Brush(Color(enabled ? COL_SYS_MENUTEXT : COL_SYS_BUTTONDARK), BRUSH_SOLID));
    // Three bars of 5, 3 and 1 pixels, the point away from the docking side.
    for (LONG k = 0; k < 3; ++k)
    {
        const LONG len = 5 - 2 * k;
        switch (m_align)
        {
        case BOXALIGN_LEFT:
            DrawRect(Rectangle(Point(px + k, py + k), Size(1, len)));
            break;
        case BOXALIGN_RIGHT:
            DrawRect(Rectangle(Point(px + 2 - k, py + k), Size(1, len)));
            break;
        case BOXALIGN_BOTTOM:
            DrawRect(Rectangle(Point(px + k, py + 2 - k), Size(len, 1)));
            break;
        default:
            DrawRect(Rectangle(Point(px + k, py + k), Size(len, 1)));
            break;
        }
    }
    SetPen(oldPen);
    SetFillInBrush(oldBrush);
}

void ToolBox::ImplDrawItem(USHORT pos, USHORT highlight)
{
    if (pos >= m_items.size())
        return;
    const ToolItem& item = *m_items[pos];
    const Rectangle r = item.rect;
    if (r.IsEmpty())
        return;
    const LONG w = r.GetWidth(), h = r.GetHeight();
    if (item.type == TOOLBOXITEM_SEPARATOR)
    {
        // Separators show a line only in the highlight style and only between two items. Next to a
        // placed window or at the end of a line it would divide nothing, so it is left out.
        if (!(m_outStyle & TOOLBOX_STYLE_HIGHLIGHT) || pos == 0 || pos + 1u >= m_items.size())
            return;
        const ToolItem& prev = *m_items[pos - 1];
        const ToolItem& next = *m_items[pos + 1];
        if (prev.windowPlaced || next.windowPlaced || next.lineStart)
            return;
        const Pen old = GetPen();
        if (IsHorizontal())
        {
            // The two-pixel groove sits in the middle: with left 10 and width 8, the shadow line
            // is at 13 and the light one at 14.
            const LONG x = r.Left() + w / 2 - 1;
            SetPen(m_shadowPen);
            DrawLine(Point(x, r.Top()), Point(x, r.Bottom()));
            SetPen(m_lightPen);
            DrawLine(Point(x + 1, r.Top()), Point(x + 1, r.Bottom()));
        }
        else
        {
            const LONG y = r.Top() + h / 2 - 1;
            SetPen(m_shadowPen);
            DrawLine(Point(r.Left(), y), Point(r.Right(), y));
            SetPen(m_lightPen);
            DrawLine(Point(r.Left(), y + 1), Point(r.Right(), y + 1));
        }
        SetPen(old);
        return;
    }
    if (item.type != TOOLBOXITEM_BUTTON)
        return;
    const bool customizeMode = (m_state & TBSTATE_CUSTOMIZEMODE) != 0;
    if (item.windowPlaced && !customizeMode)
        return;
    // The drag frame of the item would be drawn over: hidden while the item paints.
    ToolBoxCustomizeManager* mgr = ToolBoxCustomizeManager::Get();
    const bool dragged =
        mgr && mgr->IsTracking() && mgr->GetBox() == this && m_customizeId && m_customizeId == item.id;
    // Each exit from here on has to call ShowDragFrame when dragged is set, as both present ones
    // do, or the frame stays hidden.
    if (dragged)
        HideTracking();
    if (item.windowPlaced)
    {
        ImplDrawPlaceholder(item);
        if (dragged)
            mgr->ShowDragFrame();
        return;
    }

    USHORT flags = 4;
    if (m_style & WB_TOOLBOX_SQUARE)
        flags |= 2;
    if (IsLULook())
        flags |= 0x40;
    // y0 picks the face in a strip of pre-drawn ones: normal, checked and undetermined start at 0,
    // 2h and 4h, each followed by its pressed form. With h of 24, a checked and pressed button is
    // copied from y 72. offset moves the content down and right as the button goes in.
    LONG y0 = 0, offset = 3;
    if (item.state == STATE_CHECK)
    {
        y0 = 2 * h;
        flags |= 0x10;
        offset = 4;
    }
    else if (item.state == STATE_DONTKNOW)
    {
        y0 = 4 * h;
        flags |= 0x20;
    }
    if (highlight == kHighlightPressed)
    {
        y0 += h;
        flags |= 8;
        offset = 5;
    }
    if (m_outStyle & TOOLBOX_STYLE_FLAT)
        offset = highlight ? 2 : 1;

    const Pen oldPen = GetPen();
    const Brush oldBrush = GetFillInBrush();
    if (!(m_outStyle & TOOLBOX_STYLE_HIGHLIGHT))
    {
        VirtualDevice* faces = GetButtonDevice();
        // The shared faces have one uniform size, so an item with its own extent is drawn
        // individually.
        if (item.extent == 0 && faces)
            DrawOutDev(r.TopLeft(), Size(w, h), Point(0, y0), Size(w, h), *faces);
        else if (m_outStyle & TOOLBOX_STYLE_FLAT)
            DrawFlatToolButton(this, r, (flags & 8) != 0, GetBackgroundBrush());
        else
            LuDrawButton(this, r, flags);
    }
    else
    {
        SetPen(Pen(PEN_NULL));
        if (item.state != STATE_NOCHECK)
            SetFillInBrush(Brush(Color(COL_SYS_BUTTONLIGHT), Color(COL_SYS_BUTTONFACE), BRUSH_50));
        else
            SetFillInBrush(GetBackgroundBrush());
        DrawRect(r);
        SetPen(oldPen);
        SetFillInBrush(oldBrush);
    }

    // An item with its own extent in an image box is its text, in a text box its image.
    bool showImage = true, showText = true;
    // Any other button type leaves both flags true and shows image and text together.
    if (m_buttonType == BUTTON_SYMBOL)
    {
        showText = item.extent && item.text.Len();
        showImage = !showText;
    }
    else if (m_buttonType == BUTTON_TEXT)
    {
        showImage = item.extent && !!item.image;
        showText = !showImage;
    }
    const Image& image = (highlight && !!item.highImage) ? item.highImage : item.image;
    showImage = showImage && !!image;
    showText = showText && item.text.Len();
    const Point content(r.Left() + offset, r.Top() + offset);
    // The content size ignores offset, so a pressed button shifts its content without changing the
    // centring.
    const LONG cw = w - 7, ch = h - 7;
    const Size text = showText ? GetCtrlTextSize(item.text) : Size(0, 0);
    const LONG tw = text.Width(), th = text.Height();
    const Size isize = showImage ? image.GetSizePixel() : Size(0, 0);
    const LONG iw = isize.Width(), ih = isize.Height();
    const bool disabled = !item.enabled || !IsEnabled();
    if (showImage)
    {
        USHORT style = 4;
        if (IsLULook())
            style |= 2;
        if (disabled || item.state == STATE_DONTKNOW)
            style |= 1;
        Point at;
        // A left-bound image sits at the content's left edge. Otherwise it is centred, and with
        // text it shares the height: for ch 33, th 13 and ih 16 the image starts at 2 and the text
        // at 20.
        if (item.bits & TIB_LEFT)
            at = Point(content.X(), content.Y() + (ch - ih) / 2);
        else
            at = Point(content.X() + (cw - iw) / 2,
                       content.Y() + (showText ? (ch - th - ih) / 2 : (ch - ih) / 2));
        LuDrawImage(this, at, image, style);
    }
    if (showText)
    {
        const USHORT style = item.enabled ? 0 : 1;
        // Text is turned only for items with their own extent, shown without an image, in a box
        // docked left or right; a floating box keeps it level.
        const bool rotated = item.extent && !showImage && !IsFloatingMode() &&
                             (m_align == BOXALIGN_LEFT || m_align == BOXALIGN_RIGHT);
        if (rotated)
        {
            const Font old = GetFont();
            Font font = old;
            Point at;
            if (m_align == BOXALIGN_LEFT)
            {
                font.SetLineOrientation(900);
                // Angles are in tenths of a degree. At 900 the text runs upward, so it starts at
                // its lower end: with ch 60 and tw 40, at 50 and up to 10. At 2700 it runs
                // downward and its start moves right by the text height instead.
                at = Point(content.X() + (cw - th) / 2, content.Y() + tw + (ch - tw) / 2);
            }
            else
            {
                font.SetLineOrientation(2700);
                at = Point(content.X() + th + (cw - th) / 2, content.Y() + (ch - tw) / 2);
            }
            SetFont(font);
            DrawCtrlText(at, item.text, 0, 0xFFFF, style);
            SetFont(old);
        }
        else if (item.bits & TIB_LEFT)
            DrawCtrlText(Point(content.X() + iw, content.Y() + (ch - th) / 2), item.text, 0, 0xFFFF, style);
        else
            DrawCtrlText(Point(content.X() + (cw - tw) / 2,
                               showImage ? content.Y() + ch - th : content.Y() + (ch - th) / 2),
                         item.text, 0, 0xFFFF, style);
    }
    if (item.bits & TIB_DROPDOWN)
        ImplDrawDropDown(item, content, cw);

    if (!(m_outStyle & TOOLBOX_STYLE_HIGHLIGHT))
    {
        if (flags & 8)
            LuDrawButton(this, r, static_cast<USHORT>(flags + BUTTON_DRAW_NODRAW));
    }
    else if (highlight || item.state == STATE_CHECK)
    {
        // Hover looks raised, with light on the top and left; pressed or checked looks sunken. A
        // checked item under the pointer therefore appears raised until the highlight leaves it.
        const bool hover = highlight == kHighlightHover;
        SetPen(hover ? m_lightPen : m_shadowPen);
        DrawLine(r.TopLeft(), Point(r.Right(), r.Top()));
        DrawLine(r.TopLeft(), Point(r.Left(), r.Bottom()));
        SetPen(hover ? m_shadowPen : m_lightPen);
        DrawLine(Point(r.Left(), r.Bottom()), r.BottomRight());
        DrawLine(Point(r.Right(), r.Top()), r.BottomRight());
        SetPen(oldPen);
    }
    if (dragged)
        mgr->ShowDragFrame();
}

void ToolBox::SysChange(USHORT flags)
{
    DockingWindow::SysChange(flags);
    // The pre-drawn faces are redrawn before the box is invalidated, because the repaint copies
    // from them. A box without a button device has nothing to refresh here.
    if (flags & (2 | 4) && m_buttonDevice)
    {
        ToolBoxFaces::Redraw(m_buttonDevice, m_outStyle);
        Invalidate();
    }
}
