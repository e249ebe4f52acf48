/*
 * Draws a bar and keeps its layout lazily: changes to the set or the visibility of items only mark
 * the layout as pending, and the next Paint computes the positions before it draws anything. Text,
 * item data and progress changes take a shorter way and draw straight into the window when layout
 * and visibility allow it. Those direct drawers first flush or yield to a pending repaint, which
 * ImplInvalidateItems records and Paint clears. Direct drawing also relies on shared device state:
 * an opaque font, the null pen and a fill brush that is the background outside progress mode and
 * the block colour inside it.
 */
#include "gui/controls/StatusBar.h"

#include "gui/app/Application.h"
#include "gui/app/Help.h"
#include "gui/base/Font.h"
#include "gui/base/ResMgr.h"
#include "gui/controls/LookDraw.h"

namespace
{
constexpr ColorName kHighlight = 22;
constexpr USHORT kFrameBits = SIB_IN | SIB_OUT | SIB_FLAT;
constexpr USHORT kAlignBits = SIB_LEFT | SIB_CENTER | SIB_RIGHT;
constexpr USHORT kHelpExtended = 0x0002;
constexpr USHORT kHelpBalloon = 0x0004;
constexpr USHORT kHelpQuick = 0x0008;

// Guarantees that at least one placement bit is set. If a caller passes both, the right-hand
// layout wins, because the code tests WB_STATUSBAR_RIGHT.
unsigned short DefaultedStyle(unsigned short bits)
{
    if (!(bits & (WB_STATUSBAR_LEFT | WB_STATUSBAR_RIGHT)))
        bits |= WB_STATUSBAR_RIGHT;
    return bits;
}
} // namespace

// With 500 per block, going from 1000 to 2500 gives first = 2 and end = 5, so blocks 2, 3 and 4
// are added and the earlier ones stay untouched. Nothing is drawn when the new value completes no
// further block.
void DrawProgress(Window* pWin, const Point& rPos, long nGap, long nBlockWidth, long nBlockHeight,
                  unsigned short nOldValue, unsigned short nNewValue, unsigned short nValuePerBlock)
{
    if (!pWin || !nValuePerBlock)
        return;
    long first = nOldValue / nValuePerBlock;
    long end = nNewValue / nValuePerBlock;
    if (end <= first)
        return;
    // Past 100 % the row may not grow, so end is held at the block count and first is pulled back
    // to redraw at least the last block. With 500 per block and a step from 10000 to 10500, that
    // is block 19 alone.
    if (nNewValue > 10000)
    {
        end = 10000 / nValuePerBlock;
        if (first >= end)
            first = end - 1;
    }
    Rectangle last;
    for (long k = first; k < end; ++k)
    {
        const long x = rPos.X() + k * (nBlockWidth + nGap);
        last = Rectangle(x, rPos.Y(), x + nBlockWidth, rPos.Y() + nBlockHeight);
        pWin->DrawRect(last);
    }
    // The blink: the last block was just filled and is now painted over with the background on
    // every second step. With 500 per block, 11000 gives 22, which is even like 500, so the block
    // is blanked; 10500 gives 21 and it stays filled.
    if (nNewValue > 10000 && (nNewValue / nValuePerBlock) % 2 == nValuePerBlock % 2)
    {
        const Brush fill = pWin->GetFillInBrush();
        pWin->SetFillInBrush(pWin->GetBackgroundBrush());
        pWin->DrawRect(last);
        pWin->SetFillInBrush(fill);
    }
}

// Only the look bit goes to the base window; ImplInit keeps the full set in m_style, which the
// drawing code reads.
StatusBar::StatusBar(Window* pParent, unsigned short nWinBits)
    : Window(WINDOW_STATUSBAR, pParent, static_cast<WinBits>(nWinBits & WB_3DLOOK))
{
    ImplInit(nWinBits);
}

StatusBar::StatusBar(Window* pParent, const ResId& rResId)
    : Window(pParent, WithClassType(rResId, WINDOW_STATUSBAR))
{
    ImplInit(GetStyle());
    if (!(GetStyle() & WB_HIDE))
        Show();
}

// The order matters at the end: CalcWindowSizePixel reads m_style and measures the font, so both
// must be set before the bar is sized.
void StatusBar::ImplInit(unsigned short nWinBits)
{
    m_style = DefaultedStyle(nWinBits);
    m_blackPen = Pen(Color(COL_BLACK), 0, PEN_SOLID);
    m_nullPen = Pen(PEN_NULL);
    m_lightPen = Pen(Color(COL_SYS_BUTTONLIGHT), 0, PEN_SOLID);
    m_darkPen = Pen(Color(COL_SYS_BUTTONDARK), 0, PEN_SOLID);
    m_progressBrush = Brush(Color(COL_SYS_BUTTONDARK), BRUSH_SOLID);
    if (m_style & WB_BORDER)
    {
        m_textTop = 4;
        m_itemTop = 3;
    }
    // The font is opaque in the background colour, so new text wipes out what lies under it.
    // SetText and ImplPaintItem depend on this and clear only what a shorter text leaves behind.
    Font font = GetFont();
    font.SetFillColor(GetBackgroundBrush().GetColor());
    font.SetTransparent(FALSE);
    font.SetWeight(WEIGHT_NORMAL);
    SetFont(font);
    // Without a pen DrawRect draws no outline, which both the clearing rectangles and the progress
    // blocks need. Paint changes the pen for its lines and puts it back.
    SetPen(m_nullPen);
    SetFillInBrush(GetBackgroundBrush());
    SetSizePixel(CalcWindowSizePixel());
}

StatusBar::~StatusBar() = default;

long StatusBar::ImplFontHeight() const
{
    return GetTextSize(String("X")).Height();
}

String StatusBar::ImplFirstLine(const String& rText)
{
    const USHORT lf = rText.Search('\n');
    return lf == STRING_NOTFOUND ? rText : rText.Copy(0, lf);
}

// Returns the first match. InsertItem does not check for duplicates, so a second item with the
// same id cannot be reached through the methods that take an id.
StatusBar::Item* StatusBar::ImplFind(unsigned short nId) const
{
    for (const auto& item : m_items)
        if (item->id == nId)
            return item.get();
    return nullptr;
}

BOOL StatusBar::ImplCanInvalidate() const
{
    return IsVisible() && (!GetParent() || GetParent()->IsVisible());
}

// Direct drawing needs valid item positions, items that are really on show and updates switched
// on. Otherwise callers just store the new value.
BOOL StatusBar::ImplCanDrawNow() const
{
    return !m_layoutPending && m_itemsShown && !m_progressMode && ImplCanInvalidate() && GetUpdateMode();
}

void StatusBar::ImplInvalidateItems()
{
    if (!ImplCanInvalidate())
        return;
    // Tells SetItemText, SetItemData, SetText and SetProgressValue that the window content is out
    // of date until Paint has run.
    m_repaintPending = true;
    // The border lines in rows 0 and 1 are left out of the repaint where possible. With items at
    // the right edge the whole bar is taken, since the separator beside them starts in row 1.
    if ((m_style & WB_BORDER) && !((m_style & WB_STATUSBAR_RIGHT) && m_itemsShown && !m_progressMode))
        Invalidate(Rectangle(0, 2, m_outWidth - 1, m_outHeight - 1));
    else
        Invalidate();
}

// The layout is marked even when nothing can be repainted now, so a later Paint still recomputes
// it.
void StatusBar::ImplChanged()
{
    m_layoutPending = true;
    if (m_itemsShown && !m_progressMode && GetUpdateMode())
        ImplInvalidateItems();
}

// Hidden items count too, so the size does not depend on what is shown. Inserted widths of 50 and
// 30 with an offset of 5 give 10 + 52 + 5 + 32 = 99; the offset of the last item is not added.
Size StatusBar::CalcWindowSizePixel() const
{
    long width = 10;
    for (std::size_t i = 0; i < m_items.size(); ++i)
    {
        width += m_items[i]->width;
        if (i + 1 < m_items.size())
            width += m_items[i]->offset;
    }
    long height = ImplFontHeight() + 5;
    if (m_style & WB_BORDER)
        ++height;
    return Size(width, height);
}

// --- items ---------------------------------------------------------------------------------------

void StatusBar::InsertItem(unsigned short nId, unsigned long nWidth, unsigned short nBits, long nOffset,
                           unsigned short nPos)
{
    if (!(nBits & kFrameBits))
        nBits |= SIB_IN;
    if (!(nBits & kAlignBits))
        nBits |= SIB_CENTER;
    auto item = std::make_unique<Item>();
    item->id = nId;
    item->bits = nBits;
    // One pixel on either side is added for the frame, so GetItemWidth returns 2 more than the
    // width passed in.
    item->width = static_cast<long>(nWidth) + 2;
    item->offset = nOffset;
    // Any position past the end appends, which is also how STATUSBAR_APPEND works.
    if (nPos >= m_items.size())
        m_items.push_back(std::move(item));
    else
        m_items.insert(m_items.begin() + nPos, std::move(item));
    ImplChanged();
}

void StatusBar::RemoveItem(unsigned short nId)
{
    const unsigned short pos = GetItemPos(nId);
    if (pos == STATUSBAR_ITEM_NOTFOUND)
        return;
    m_items.erase(m_items.begin() + pos);
    ImplChanged();
}

void StatusBar::Clear()
{
    m_items.clear();
    ImplChanged();
}

void StatusBar::CopyItems(const StatusBar& rBar)
{
    // Copying from itself would clear the source before it is read.
    if (&rBar == this)
        return;
    m_items.clear();
    // Each item is duplicated, but the user data pointer is copied as it is, so both bars then
    // refer to the same data.
    for (const auto& item : rBar.m_items)
        m_items.push_back(std::make_unique<Item>(*item));
    ImplChanged();
}

void StatusBar::ShowItem(unsigned short nId)
{
    Item* item = ImplFind(nId);
    if (!item || item->visible)
        return;
    item->visible = true;
    // The other items move when one appears, so every position has to be computed again.
    m_layoutPending = true;
    if (m_itemsShown)
        ImplInvalidateItems();
}

void StatusBar::HideItem(unsigned short nId)
{
    Item* item = ImplFind(nId);
    if (!item || !item->visible)
        return;
    item->visible = false;
    m_layoutPending = true;
    if (m_itemsShown)
        ImplInvalidateItems();
}

BOOL StatusBar::IsItemVisible(unsigned short nId) const
{
    const Item* item = ImplFind(nId);
    return item && item->visible;
}

void StatusBar::ShowItems()
{
    if (m_itemsShown)
        return;
    m_itemsShown = true;
    if (!m_progressMode)
        ImplInvalidateItems();
}

void StatusBar::HideItems()
{
    if (!m_itemsShown)
        return;
    m_itemsShown = false;
    if (!m_progressMode)
        ImplInvalidateItems();
}

unsigned short StatusBar::GetItemId(unsigned short nPos) const
{
    return nPos < m_items.size() ? m_items[nPos]->id : 0;
}

unsigned short StatusBar::GetItemPos(unsigned short nId) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->id == nId)
            return static_cast<unsigned short>(i);
    return STATUSBAR_ITEM_NOTFOUND;
}

// Returns 0 for no hit and also while the layout is pending, as the stored positions are then
// stale. An item that should be found here therefore needs an id other than 0.
unsigned short StatusBar::GetItemId(const Point& rPos) const
{
    if (m_layoutPending)
        return 0;
    for (const auto& item : m_items)
        if (item->visible && ImplItemLayoutRect(*item).IsInside(rPos))
            return item->id;
    return 0;
}

// Gives the layout rectangle less one pixel at the left and right. It is empty for an unknown or
// hidden item and while the layout is pending.
Rectangle StatusBar::GetItemRect(unsigned short nId) const
{
    const Item* item = ImplFind(nId);
    if (m_layoutPending || !item)
        return Rectangle();
    Rectangle r = ImplItemLayoutRect(*item);
    if (!r.IsEmpty())
    {
        ++r.Left();
        --r.Right();
    }
    return r;
}

Point StatusBar::GetItemTextPos(unsigned short nId) const
{
    const Item* item = ImplFind(nId);
    if (m_layoutPending || !item)
        return Point();
    const Rectangle r = ImplItemLayoutRect(*item);
    if (r.IsEmpty())
        return Point();
    return ImplAlignItemText(*item, r, GetTextSize(item->text));
}

unsigned long StatusBar::GetItemWidth(unsigned short nId) const
{
    const Item* item = ImplFind(nId);
    return item ? static_cast<unsigned long>(item->width) : 0;
}

unsigned short StatusBar::GetItemBits(unsigned short nId) const
{
    const Item* item = ImplFind(nId);
    return item ? item->bits : 0;
}

long StatusBar::GetItemOffset(unsigned short nId) const
{
    const Item* item = ImplFind(nId);
    return item ? item->offset : 0;
}

long StatusBar::GetItemExtraWidth(unsigned short nId) const
{
    const Item* item = ImplFind(nId);
    return item ? item->extraWidth : 0;
}

void StatusBar::SetItemText(unsigned short nId, const String& rText)
{
    Item* item = ImplFind(nId);
    if (!item || item->text == rText)
        return;
    if (item->visible && ImplCanDrawNow())
    {
        // The outstanding repaint is done first, still with the old text, so that the direct
        // drawing goes onto a complete bar.
        if (m_repaintPending)
            Update();
        // The old width has to be measured before the text is replaced; ImplPaintItem compares it
        // with the new one to decide whether to clear the field.
        const long oldWidth = GetTextSize(item->text).Width();
        item->text = rText;
        ImplPaintItem(*item, TRUE, FALSE, oldWidth);
    }
    else
        item->text = rText;
}

String StatusBar::GetItemText(unsigned short nId) const
{
    const Item* item = ImplFind(nId);
    return item ? item->text : String();
}

void StatusBar::SetItemData(unsigned short nId, void* pData)
{
    Item* item = ImplFind(nId);
    if (!item)
        return;
    item->userData = pData;
    // Only an item the program draws itself looks different when its data changes. Its text and
    // frame are left alone.
    if ((item->bits & SIB_USERDRAW) && item->visible && ImplCanDrawNow())
    {
        if (m_repaintPending)
            Update();
        ImplPaintItem(*item, FALSE, FALSE, 0);
    }
}

void* StatusBar::GetItemData(unsigned short nId) const
{
    const Item* item = ImplFind(nId);
    return item ? item->userData : nullptr;
}

void StatusBar::SetHelpText(unsigned short nId, const String& rText)
{
    if (Item* item = ImplFind(nId))
        item->helpText = rText;
}

// Not const because a text fetched through the help id is stored in the item, so the help system
// is asked again only while that text is empty.
String StatusBar::GetHelpText(unsigned short nId)
{
    Item* item = ImplFind(nId);
    if (!item)
        return String();
    if (!item->helpText.Len() && item->helpId)
        if (Help* help = Application::GetHelp())
            item->helpText = help->GetHelpText(item->helpId);
    return item->helpText;
}

void StatusBar::SetHelpId(unsigned short nId, unsigned long nHelpId)
{
    if (Item* item = ImplFind(nId))
        item->helpId = nHelpId;
}

unsigned long StatusBar::GetHelpId(unsigned short nId) const
{
    const Item* item = ImplFind(nId);
    return item ? item->helpId : 0;
}

// --- layout and drawing --------------------------------------------------------------------------

void StatusBar::ImplLayoutItems()
{
    m_layoutPending = false;
    m_itemsWidth = 5;
    long autoCount = 0;
    const Item* previous = nullptr;
    for (const auto& item : m_items)
    {
        if (!item->visible)
            continue;
        m_itemsWidth += item->width + (previous ? previous->offset : 0);
        if (item->bits & SIB_AUTOSIZE)
            ++autoCount;
        previous = item.get();
    }
    long x = 5, extra = 0, rest = 0;
    // For a bar 300 wide and items of 52 and 32 with an offset of 5, m_itemsWidth is 5 + 89 + 4 =
    // 98 and x starts at 206. The items span 206 to 258 and 263 to 295, leaving 5 at the right
    // edge. Autosize items get no extra width in this style.
    if (m_style & WB_STATUSBAR_RIGHT)
    {
        m_itemsWidth += 4;
        x = m_outWidth - m_itemsWidth + 4;
    }
    else
    {
        m_itemsWidth += 5;
        // A free room smaller than the 5 + 1 the formula takes off gives no share, never a
        // negative one.
        const long room = m_outWidth - m_itemsWidth - 1;
        // The same two items on the left give m_itemsWidth = 99 and a room of 200, so two autosize
        // items gain 100 each. With a room of 200 and three of them, extra is 66 and rest is 2.
        if (autoCount && m_itemsWidth - 5 < m_outWidth && room > 0)
        {
            extra = room / autoCount;
            rest = room % autoCount;
        }
    }
    for (const auto& item : m_items)
    {
        if (!item->visible)
            continue;
        item->extraWidth = 0;
        if (item->bits & SIB_AUTOSIZE)
        {
            item->extraWidth = extra;
            // The remainder goes out one pixel at a time from the left, so 200 over three items
            // becomes 67, 67 and 66 and no pixel is lost.
            if (rest)
            {
                ++item->extraWidth;
                --rest;
            }
        }
        item->x = x;
        x += item->width + item->extraWidth + item->offset;
    }
}

// Includes the frame. The result is only meaningful after ImplLayoutItems has set the position and
// extra width; the height follows the window.
Rectangle StatusBar::ImplItemLayoutRect(const Item& rItem) const
{
    if (!rItem.visible)
        return Rectangle();
    return Rectangle(rItem.x, m_itemTop, rItem.x + rItem.width + rItem.extraWidth, m_outHeight - 2);
}

// Left wins over right, and anything else is centred: a text 20 wide in a field from 206 to 258
// starts at 206 + (52 - 20) / 2 = 222. A centred text wider than its field starts left of it and
// is cut by the clip region in ImplPaintItem.
Point StatusBar::ImplAlignItemText(const Item& rItem, const Rectangle& rRect, const Size& rTextSize) const
{
    long x;
    if (rItem.bits & SIB_LEFT)
        x = rRect.Left() + 1;
    else if (rItem.bits & SIB_RIGHT)
        x = rRect.Right() - rTextSize.Width();
    else
        x = rRect.Left() + (rRect.Right() - rRect.Left() - rTextSize.Width()) / 2;
    const long y = rRect.Top() + (rRect.Bottom() - rRect.Top() - rTextSize.Height()) / 2 + 1;
    return Point(x, y);
}

// Paint passes an old width of 0, which skips the clearing. SetItemText passes the real one and
// leaves out the frame, which the clip region keeps intact.
void StatusBar::ImplPaintItem(const Item& rItem, BOOL bDrawText, BOOL bDrawFrame, long nOldTextWidth)
{
    const Rectangle r = ImplItemLayoutRect(rItem);
    if (r.IsEmpty())
        return;
    const Rectangle inner(r.Left() + 1, r.Top() + 1, r.Right() - 1, r.Bottom() - 1);
    IntersectClipRegion(inner);
    if (bDrawText)
    {
        const Size textSize = GetTextSize(rItem.text);
        // Opaque text covers an old one of the same width or less; a longer one would leave its
        // ends visible.
        if (nOldTextWidth > textSize.Width())
            DrawRect(inner);
        DrawText(ImplAlignItemText(rItem, r, textSize), rItem.text);
    }
    if (rItem.bits & SIB_USERDRAW)
        UserDraw(UserDrawEvent(this, inner, rItem.id));
    // The clip region must be lifted before the frame is drawn, since the frame lies just outside
    // it.
    SetClipRegion();
    if (bDrawFrame && !(rItem.bits & SIB_FLAT))
    {
        USHORT style = (rItem.bits & SIB_IN) ? FRAME_DRAW_IN : FRAME_DRAW_OUT;
        if (m_style & WB_3DLOOK)
            style |= FRAME_DRAW_LOOK;
        LuDrawFrame(this, r, style);
    }
}

// With items shown this is the x of the separator, so it moves with m_itemsWidth and needs a
// finished layout.
long StatusBar::ImplTextRight() const
{
    if (m_itemsShown)
        return m_outWidth - m_itemsWidth - 1;
    return m_outWidth - 1;
}

// With the frame it draws everything from the caption on; without it only the blocks gained
// between the two percentages, relying on the fill brush still being set.
void StatusBar::ImplPaintProgress(BOOL bWithFrame, unsigned short nOld, unsigned short nNew)
{
    if (bWithFrame)
    {
        DrawText(m_progressTextPos, m_progressText);
        USHORT style = FRAME_DRAW_IN;
        if (m_style & WB_3DLOOK)
            style |= FRAME_DRAW_LOOK;
        else
        {
            m_progressBrush.SetColor(Color(kHighlight));
            SetFillInBrush(m_progressBrush);
        }
        LuDrawFrame(this, m_progressRect, style);
    }
    // Blocks start 3 pixels inside the frame with gaps of half a block, matching the width
    // StartProgressMode reserved. The percentages times 100 must fit an unsigned short, which
    // holds up to 655.
    const long size = m_blockSize;
    DrawProgress(this, Point(m_progressRect.Left() + 3, m_progressRect.Top() + 3), size / 2, size, size,
                 static_cast<unsigned short>(nOld * 100), static_cast<unsigned short>(nNew * 100),
                 m_valuePerBlock);
}

void StatusBar::Paint(const Rectangle&)
{
    // Must come first: the text limit, the items and the separator all use the results of the
    // layout.
    if (m_layoutPending)
        ImplLayoutItems();
    m_repaintPending = false;
    const Pen pen = GetPen();
    if (m_progressMode)
        ImplPaintProgress(TRUE, 0, m_progressValue);
    else
    {
        // Items on the left leave no room for the text, so it appears only when they are hidden or
        // stand on the right.
        if (!m_itemsShown || (m_style & WB_STATUSBAR_RIGHT))
        {
            const long right = ImplTextRight();
            if (right - 6 + 1 > 0)
            {
                // The clip region keeps a long text from running into the items.
                IntersectClipRegion(Rectangle(6, m_textTop, right, m_textTop + ImplFontHeight() + 1));
                DrawText(Point(6, m_textTop), ImplFirstLine(GetText()));
                SetClipRegion();
            }
        }
        if (m_itemsShown)
            for (const auto& item : m_items)
                if (item->visible)
                    ImplPaintItem(*item, TRUE, TRUE, 0);
    }
    if (m_style & WB_BORDER)
    {
        SetPen(m_darkPen);
        DrawLine(Point(0, 0), Point(m_outWidth, 0));
        if (m_style & WB_3DLOOK)
        {
            SetPen(m_lightPen);
            DrawLine(Point(0, 1), Point(m_outWidth, 1));
        }
    }
    // The separator is drawn after the text because the text area reaches up to the same x. In the
    // example of 300 and 98 it lies at x = 201, with the dark line of the 3D look at 200. It
    // starts in row 1 under a border so as not to cut the top line.
    if (!m_progressMode && m_itemsShown && !m_items.empty() && (m_style & WB_STATUSBAR_RIGHT))
    {
        const long x = m_outWidth - m_itemsWidth - 1;
        const long y0 = (m_style & WB_BORDER) ? 1 : 0;
        if (m_style & WB_3DLOOK)
        {
            SetPen(m_darkPen);
            DrawLine(Point(x - 1, y0), Point(x - 1, m_outHeight));
            SetPen(m_lightPen);
            DrawLine(Point(x, y0), Point(x, m_outHeight));
        }
        else
        {
            SetPen(m_blackPen);
            DrawLine(Point(x, y0), Point(x, m_outHeight));
        }
    }
    SetPen(pen);
}

void StatusBar::Resize()
{
    const Size size = GetOutputSizePixel();
    m_outWidth = size.Width();
    m_outHeight = size.Height();
    // The text line keeps 3 (4 under a border) at the bar's own height and stays centred in a
    // bar made higher or lower.
    const long start = (m_style & WB_BORDER) ? 1 : 0;
    const long top = start + (m_outHeight - ImplFontHeight() - start) / 2 + 1;
    // In a bar lower than the font the centring would go above the usable area: a font height of
    // 13 in a bordered bar 10 high gives 0, which is raised to 1.
    m_textTop = top > start ? top : start;
    m_layoutPending = true;
    if (m_itemsShown)
        ImplInvalidateItems();
}

// The new text is drawn before it is stored, because GetText must still return the old one for
// Update and for measuring. In progress mode, or with items on the left, it is only stored.
void StatusBar::SetText(const String& rText)
{
    if ((!m_itemsShown || (m_style & WB_STATUSBAR_RIGHT)) && !m_progressMode && ImplCanInvalidate())
    {
        if (m_layoutPending)
            ImplInvalidateItems();
        else
        {
            const long right = ImplTextRight();
            if (right - 6 + 1 > 0)
            {
                if (m_repaintPending)
                    Update();
                const String line = ImplFirstLine(rText);
                const Size newSize = GetTextSize(line);
                const long oldWidth = GetTextSize(ImplFirstLine(GetText())).Width();
                IntersectClipRegion(Rectangle(6, m_textTop, right, m_textTop + newSize.Height() + 1));
                // Clears just the strip the shorter text no longer covers: from 80 to 50 pixels
                // wide, that is x = 56 to 86.
                if (oldWidth > newSize.Width())
                    DrawRect(Rectangle(6 + newSize.Width(), m_textTop, 6 + oldWidth,
                                       m_textTop + newSize.Height()));
                DrawText(Point(6, m_textTop), line);
                SetClipRegion();
            }
        }
    }
    Window::SetText(rText);
}

// --- progress --------------------------------------------------------------------------------

void StatusBar::StartProgressMode(const String& rText)
{
    m_progressMode = true;
    m_progressValue = 0;
    m_progressText = rText;
    m_progressTextPos = Point(6, m_textTop);
    const long left = 6 + GetTextSize(rText).Width() + 5;
    const long top = m_itemTop, bottom = m_outHeight - 2;
    // The frame and its padding take 3 pixels above and below the blocks.
    m_blockSize = bottom - top - 6;
    const long size = m_blockSize;
    long count = 20;
    // The count goes from 20 to 10 to 5 until the row fits, and stays at 5 even if that is still
    // too wide. With left = 60, blocks of 10 and a bar of 300, 20 blocks would end at 361, beyond
    // 294, while 10 end at 211.
    while (left + count * (size + size / 2) - size / 2 + 6 > m_outWidth - 6 && count > 5)
        count /= 2;
    m_progressRect = Rectangle(left, top, left + 6 + count * (size + size / 2) - size / 2, bottom);
    // Gives 500, 1000 or 2000, so the blocks divide 100 % without a remainder.
    m_valuePerBlock = static_cast<unsigned short>(10000 / count);
    // Set before the repaint, as DrawProgress fills the blocks with whatever brush is current.
    SetFillInBrush(m_progressBrush);
    ImplInvalidateItems();
    Update();
}

void StatusBar::SetProgressValue(unsigned short nPercent)
{
    // With a repaint pending nothing is drawn here, since Paint draws all blocks from 0 with the
    // value stored below. The stored value is replaced only after drawing because it marks where
    // the new blocks begin.
    if (m_progressMode && ImplCanInvalidate() && GetUpdateMode() && !m_repaintPending)
        ImplPaintProgress(FALSE, m_progressValue, nPercent);
    m_progressValue = nPercent;
}

void StatusBar::EndProgressMode()
{
    m_progressMode = false;
    m_progressText = String();
    // The clearing rectangles of SetText and ImplPaintItem need the background brush back.
    SetFillInBrush(GetBackgroundBrush());
    ImplInvalidateItems();
    Update();
}

// --- mouse and help ------------------------------------------------------------------------------

long StatusBar::Click()
{
    return m_clickHdl.IsSet() ? m_clickHdl.Call(this) : 0;
}

long StatusBar::DoubleClick()
{
    return m_doubleClickHdl.IsSet() ? m_doubleClickHdl.Call(this) : 0;
}

// Does nothing by default; a derived class overrides it to fill items that have SIB_USERDRAW. It
// is called with the clip region set to the inside of the frame.
void StatusBar::UserDraw(const UserDrawEvent&) {}

// The item id is available through GetCurItemId only while the handler runs and is 0 for a click
// beside the items. The search has ended by then, so a handler may change the items, but the bar
// itself must outlive the call because the id is reset afterwards.
void StatusBar::MouseButtonDown(const MouseEvent& rEvent)
{
    if (!rEvent.IsLeft())
        return;
    if (m_itemsShown)
        for (const auto& item : m_items)
            if (item->visible && ImplItemLayoutRect(*item).IsInside(rEvent.GetPosPixel()))
            {
                m_curItemId = item->id;
                break;
            }
    if (rEvent.GetClicks() == 2)
        DoubleClick();
    else
        Click();
    m_curItemId = 0;
}

void StatusBar::RequestHelp(const HelpEvent& rEvent)
{
    const unsigned short id = GetItemId(ScreenToOutputPixel(rEvent.GetMousePosPixel()));
    Item* item = ImplFind(id);
    // Id 0 stands for no item under the mouse, and the base class then answers for the whole bar.
    if (!id || !item)
    {
        Window::RequestHelp(rEvent);
        return;
    }
    const Rectangle r = GetItemRect(id);
    const Point tl = OutputToScreenPixel(r.TopLeft());
    const Point br = OutputToScreenPixel(r.BottomRight());
    const Rectangle screen(tl, br);
    // The modes are tested in a fixed order, balloon before quick before extended, so the first
    // one set decides.
    if (rEvent.GetMode() & kHelpBalloon)
    {
        const Point centre((tl.X() + br.X()) / 2, (tl.Y() + br.Y()) / 2);
        Help::ShowBalloon(centre, screen, GetHelpText(id));
        return;
    }
    if (rEvent.GetMode() & kHelpQuick)
    {
        // Quick help shows the full text of an item only when it does not fit its field; otherwise
        // the request goes on to the base class.
        if (GetTextSize(item->text).Width() > r.GetWidth())
        {
            Help::ShowQuickHelp(screen, item->text, String(), 0);
            return;
        }
    }
    else if (rEvent.GetMode() & kHelpExtended)
    {
        if (item->helpId)
        {
            if (Help* help = Application::GetHelp())
                help->Start(item->helpId);
            return;
        }
    }
    Window::RequestHelp(rEvent);
}
