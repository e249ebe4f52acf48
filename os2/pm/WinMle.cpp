// "#10": a multi-line entry field over the window text, lines split at '\n'. Editing as the
// entry field's, with Return adding a line and Tab a tab character (unless MLS_IGNORETAB, which
// leaves Tab to the owner). MLN_CHANGE follows every edit, MLN_SETFOCUS and MLN_KILLFOCUS the
// focus. With MLS_WORDWRAP a long line shows in several rows, else the view scrolls sideways;
// the view follows the cursor, and MLS_VSCROLL adds a scroll bar that moves only the view.
#include "os2/pm/ControlSupport.h"
#include "os2/pm/EditText.h"
#include "os2/pm/MleRows.h"
#include "os2/pm/WinCursor.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinPresParams.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>

namespace os2::pm
{
namespace
{
struct Mle : EditText
{
    Mle()
    {
        multiLine = true;
        limit = 0xFFFFFFFF;
    }
    MleRows rows;
    LONG first = 0;       // the first row shown
    LONG xOffset = 0;     // pixels scrolled sideways, without word wrap
    LONG goalX = -1;      // where Up and Down aim in a row; -1 after any other move
    bool setting = false; // while the field sets its own window text
};

// Where the field draws, with the rows laid out for its text area.
struct View
{
    RECTL whole, area;
    LONG lineHeight, page;
    bool bar, wrap;
};

View ViewOf(HWND hwnd, Mle& m)
{
    View v{};
    WinQueryWindowRect(hwnd, &v.whole);
    const ULONG style = StyleOf(hwnd);
    v.bar = (style & MLS_VSCROLL) != 0;
    v.wrap = (style & MLS_WORDWRAP) != 0;
    const LONG right =
        v.bar ? v.whole.xRight - 1 - WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL) : v.whole.xRight;
    v.area = {v.whole.xLeft + 2, v.whole.yBottom + 2, std::max(right - 2, v.whole.xLeft + 2),
              v.whole.yTop - 2};
    v.lineHeight = std::max<LONG>(LineHeight(hwnd), 1);
    v.page = std::max<LONG>((v.area.yTop - v.area.yBottom) / v.lineHeight, 1);
    const std::string text = RawTextOf(hwnd);
    m.Clamp(text);
    m.rows.Update(hwnd, text, std::max<LONG>(v.area.xRight - v.area.xLeft, 1), v.wrap);
    m.first = std::clamp<LONG>(m.first, 0, std::max<LONG>(m.rows.Count() - v.page, 0));
    if (v.wrap)
        m.xOffset = 0;
    return v;
}

// Scrolls the least that shows the cursor.
void FollowCursor(HWND hwnd, Mle& m)
{
    const View v = ViewOf(hwnd, m);
    const LONG row = m.rows.RowOf(m.cursor);
    LONG first = m.first, xOffset = m.xOffset;
    if (row < first)
        first = row;
    else if (row >= first + v.page)
        first = row - v.page + 1;
    if (!v.wrap)
    {
        const LONG x = m.rows.XOf(hwnd, row, m.cursor);
        const LONG width = v.area.xRight - v.area.xLeft;
        if (x < xOffset)
            xOffset = x;
        else if (x > xOffset + width - 1)
            xOffset = x - width + 1;
    }
    if (first != m.first || xOffset != m.xOffset)
    {
        m.first = first;
        m.xOffset = xOffset;
        WinInvalidateRect(hwnd, nullptr, FALSE);
    }
}

void Paint(HWND hwnd, Mle& m)
{
    Painter p(hwnd);
    if (!p.Ok())
        return;
    const View v = ViewOf(hwnd, m);
    p.Fill(v.whole, SYSCLR_ENTRYFIELD);
    if (StyleOf(hwnd) & MLS_BORDER)
        p.Outline(v.whole, SYSCLR_BUTTONDARK);
    if (v.bar)
        PaintVerticalBar(p, VerticalBarOf(v.whole, m.rows.Count(), v.page, m.first));
    const std::string text = RawTextOf(hwnd);
    // The rows keep to the text area, scrolled sideways or not.
    HRGN old = 0;
    const HRGN clip = GpiCreateRegion(p.Ps(), 1, &v.area);
    if (clip)
        GpiSetClipRegion(p.Ps(), clip, &old);
    const ULONG half = WinIsWindowEnabled(hwnd) ? 0 : DT_HALFTONE;
    TextMeasure measure(hwnd);
    for (LONG row = m.first, top = v.area.yTop; row < m.rows.Count() && top > v.area.yBottom;
         ++row, top -= v.lineHeight)
    {
        const MleRow& r = m.rows.Rows()[static_cast<std::size_t>(row)];
        // From the character left of the view's edge, so that no text box is ever too long.
        std::size_t from = r.start;
        if (m.xOffset > 0)
        {
            from = m.rows.PosAt(hwnd, row, m.xOffset);
            from = from > r.start ? from - 1 : from;
        }
        // A text draws up to a CR, which the field keeps as a character: the rest of the row
        // draws after it, each piece where the row's measure puts it.
        LONG x = v.area.xLeft + m.rows.XOf(hwnd, row, from) - m.xOffset;
        for (std::size_t at = from; at < r.end && x < v.area.xRight;)
        {
            const auto rowEnd = text.begin() + static_cast<std::ptrdiff_t>(r.end);
            const std::size_t cr = static_cast<std::size_t>(
                std::find(text.begin() + static_cast<std::ptrdiff_t>(at), rowEnd, '\r') - text.begin());
            if (cr > at)
            {
                RECTL line{x, top - v.lineHeight, v.area.xRight, top};
                WinDrawText(p.Ps(), static_cast<LONG>(cr - at), text.c_str() + at, &line, SYSCLR_WINDOWTEXT,
                            0, DT_VCENTER | half);
            }
            if (cr < r.end)
                x += PieceWidth(measure, text, at, cr + 1);
            at = cr + 1;
        }
    }
    if (clip)
    {
        GpiSetClipRegion(p.Ps(), 0, &old);
        GpiDestroyRegion(p.Ps(), clip);
    }
    // The text cursor in its phase of the blink, which is then the phase shown: unrecorded, each
    // look at the queue would ask for this paint again. Only within the text area, but for a
    // cursor after a row as wide as the area: that one stands in the margin beside it.
    RECTL cursor{};
    if (HasFocus(hwnd) && CursorShowsNow(hwnd, cursor))
    {
        cursor = {std::max(cursor.xLeft, v.area.xLeft), std::max(cursor.yBottom, v.area.yBottom),
                  std::min(cursor.xRight, v.area.xRight + 1), std::min(cursor.yTop, v.area.yTop)};
        if (cursor.xLeft < cursor.xRight && cursor.yBottom < cursor.yTop)
            p.Fill(cursor, SYSCLR_WINDOWTEXT);
    }
}

// Moves the text cursor to the cursor's place in the view (outside the text area it is not drawn).
void PlaceCursor(HWND hwnd, Mle& m)
{
    if (!HasFocus(hwnd))
        return;
    View v = ViewOf(hwnd, m);
    const LONG row = m.rows.RowOf(m.cursor);
    const LONG x = v.area.xLeft + m.rows.XOf(hwnd, row, m.cursor) - m.xOffset;
    WinCreateCursor(hwnd, x, v.area.yTop - (row - m.first + 1) * v.lineHeight, 0, v.lineHeight,
                    CURSOR_SOLID | CURSOR_FLASH, &v.area);
    WinShowCursor(hwnd, TRUE);
}

void CursorMoved(HWND hwnd, Mle& m)
{
    FollowCursor(hwnd, m);
    PlaceCursor(hwnd, m);
}

void Changed(HWND hwnd, Mle& m, const std::string& text)
{
    m.setting = true;
    WinSetWindowText(hwnd, text.c_str());
    m.setting = false;
    CursorMoved(hwnd, m);
    NotifyOwner(hwnd, MLN_CHANGE);
}

// The keys that move by rows: Up, Down, the pages, Home and End (with Ctrl the text's start
// and end). False for other keys.
bool MoveKey(HWND hwnd, Mle& m, const Key& k)
{
    const bool ctrl = (k.flags & KC_CTRL) != 0;
    const View v = ViewOf(hwnd, m);
    const LONG row = m.rows.RowOf(m.cursor);
    LONG toRow = row;
    std::size_t to = m.cursor;
    switch (k.vk)
    {
    case VK_HOME:
        to = ctrl ? 0 : m.rows.Rows()[static_cast<std::size_t>(row)].start;
        break;
    case VK_END:
        to = ctrl ? RawTextOf(hwnd).size() : m.rows.LastOf(row);
        break;
    case VK_UP:
        toRow = row - 1;
        break;
    case VK_DOWN:
        toRow = row + 1;
        break;
    case VK_PAGEUP:
        toRow = row - v.page;
        break;
    case VK_PAGEDOWN:
        toRow = row + v.page;
        break;
    default:
        return false;
    }
    const bool vertical = k.vk != VK_HOME && k.vk != VK_END;
    if (vertical)
    {
        if (m.goalX < 0)
            m.goalX = m.rows.XOf(hwnd, row, m.cursor);
        toRow = std::clamp<LONG>(toRow, 0, m.rows.Count() - 1);
        to = m.rows.PosAt(hwnd, toRow, m.goalX);
    }
    else
        m.goalX = -1;
    m.cursor = to;
    if (!(k.flags & KC_SHIFT))
        m.anchor = to;
    CursorMoved(hwnd, m);
    return true;
}

// A press of button 1: on the scroll bar it moves the view alone, elsewhere the cursor.
void Press(HWND hwnd, Mle& m, LONG x, LONG y)
{
    const View v = ViewOf(hwnd, m);
    LONG first = m.first;
    if (v.bar && PressOnVerticalBar(VerticalBarOf(v.whole, m.rows.Count(), v.page, m.first), x, y,
                                    m.rows.Count(), v.page, first))
    {
        if (first != m.first)
        {
            m.first = first;
            WinInvalidateRect(hwnd, nullptr, FALSE);
            PlaceCursor(hwnd, m);
        }
        return;
    }
    const LONG row = std::clamp<LONG>(m.first + (v.area.yTop - 1 - y) / v.lineHeight, 0, m.rows.Count() - 1);
    m.cursor = m.anchor = m.rows.PosAt(hwnd, row, x - v.area.xLeft + m.xOffset);
    m.goalX = -1;
    CursorMoved(hwnd, m);
}

bool Exchange(HWND hwnd, Mle& m, ClipAsk ask)
{
    m.goalX = -1;
    return ExchangeWithClipboard(hwnd, m, RawTextOf(hwnd), ask, false, false,
                                 [&](const std::string& with)
                                 {
                                     std::string text = RawTextOf(hwnd);
                                     if (!m.Replace(text, with))
                                         return false;
                                     Changed(hwnd, m, text);
                                     return true;
                                 });
}

MRESULT MleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    MRESULT common = nullptr;
    if (CommonControlMessage(hwnd, msg, mp1, mp2, common))
        return common;
    if (msg == WM_CREATE)
    {
        CreateState<Mle>(hwnd);
        StateOf<Mle>(hwnd)->readOnly = (StyleOf(hwnd) & MLS_READONLY) != 0;
        return nullptr;
    }
    Mle* m = StateOf<Mle>(hwnd);
    if (!m)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg)
    {
    case WM_DESTROY:
        DestroyState<Mle>(hwnd);
        return nullptr;
    case WM_PAINT:
        Paint(hwnd, *m);
        return nullptr;
    case WM_SETFOCUS:
        if (SHORT1FROMMP(mp2))
        {
            PlaceCursor(hwnd, *m);
            NotifyOwner(hwnd, MLN_SETFOCUS);
        }
        else
        {
            WinDestroyCursor(hwnd);
            NotifyOwner(hwnd, MLN_KILLFOCUS);
        }
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: // quick presses on the bar scroll each time
        WinSetFocus(HWND_DESKTOP, hwnd);
        // The focus notifications may have destroyed the field.
        m = StateOf<Mle>(hwnd);
        if (m)
            Press(hwnd, *m, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)));
        return MRFROMLONG(TRUE);
    case WM_CHAR:
    {
        const Key k = KeyOf(mp1, mp2);
        if (!k.press || (k.vk == VK_TAB && (StyleOf(hwnd) & MLS_IGNORETAB)) || k.vk == VK_BACKTAB ||
            k.vk == VK_ESC)
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (const ClipAsk ask = ClipAskOf(k); ask != ClipAsk::None)
        {
            Exchange(hwnd, *m, ask);
            return MRFROMLONG(TRUE);
        }
        if (MoveKey(hwnd, *m, k))
            return MRFROMLONG(TRUE);
        std::string text = RawTextOf(hwnd);
        bool edited = false;
        bool handled = false;
        if (k.vk == VK_TAB)
        {
            handled = true;
            edited = m->Replace(text, "\t");
        }
        else
            handled = m->HandleKey(text, k, edited);
        if (!handled)
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        m->goalX = -1;
        if (edited)
            Changed(hwnd, *m, text);
        else
            CursorMoved(hwnd, *m);
        return MRFROMLONG(TRUE);
    }
    case MLM_SETSEL:
        m->anchor = LONGFROMMP(mp1);
        m->cursor = LONGFROMMP(mp2);
        m->Clamp(RawTextOf(hwnd));
        m->goalX = -1;
        CursorMoved(hwnd, *m);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case MLM_QUERYSEL:
    {
        m->Clamp(RawTextOf(hwnd));
        switch (SHORT1FROMMP(mp1))
        {
        case MLFQS_MINSEL:
            return MRFROMLONG(static_cast<ULONG>(m->SelMin()));
        case MLFQS_MAXSEL:
            return MRFROMLONG(static_cast<ULONG>(m->SelMax()));
        case MLFQS_ANCHORSEL:
            return MRFROMLONG(static_cast<ULONG>(m->anchor));
        case MLFQS_CURSORSEL:
            return MRFROMLONG(static_cast<ULONG>(m->cursor));
        default:
            return MRFROMLONG(static_cast<ULONG>(m->SelMin()) | (static_cast<ULONG>(m->SelMax()) << 16));
        }
    }
    case MLM_INSERT:
    case MLM_CLEAR:
    {
        std::string text = RawTextOf(hwnd);
        const char* given = msg == MLM_INSERT ? static_cast<const char*>(PVOIDFROMMP(mp1)) : "";
        // Inserted text may end its lines with CR LF, as the window text does.
        const std::string with = ImportedLines(given ? given : "");
        if (!m->Replace(text, with))
            return MRFROMLONG(0);
        Changed(hwnd, *m, text);
        return MRFROMLONG(msg == MLM_INSERT ? static_cast<ULONG>(with.size()) : TRUE);
    }
    case MLM_DELETE:
    {
        std::string text = RawTextOf(hwnd);
        const std::size_t start = std::min<std::size_t>(LONGFROMMP(mp1), text.size());
        const std::size_t count = std::min<std::size_t>(LONGFROMMP(mp2), text.size() - start);
        if (m->readOnly || count == 0)
            return MRFROMLONG(0);
        text.erase(start, count);
        m->cursor = m->anchor = start;
        Changed(hwnd, *m, text);
        return MRFROMLONG(static_cast<ULONG>(count));
    }
    case MLM_SETREADONLY:
    {
        const bool old = m->readOnly;
        m->readOnly = SHORT1FROMMP(mp1) != 0;
        return MRFROMLONG(old ? TRUE : FALSE);
    }
    case MLM_QUERYREADONLY:
        return MRFROMLONG(m->readOnly ? TRUE : FALSE);
    case MLM_SETTEXTLIMIT:
        m->limit = static_cast<LONG>(LONGFROMMP(mp1)) < 0 ? 0xFFFFFFFF : LONGFROMMP(mp1);
        return MRFROMLONG(TRUE);
    case MLM_QUERYTEXTLIMIT:
        return MRFROMLONG(static_cast<ULONG>(m->limit));
    case MLM_QUERYTEXTLENGTH:
        return MRFROMLONG(static_cast<ULONG>(RawTextOf(hwnd).size()));
    case MLM_LINEFROMCHAR:
    {
        const std::string text = RawTextOf(hwnd);
        const std::size_t at = std::min<std::size_t>(LONGFROMMP(mp1), text.size());
        return MRFROMLONG(
            static_cast<ULONG>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')));
    }
    case MLM_QUERYFIRSTCHAR:
    {
        ViewOf(hwnd, *m);
        const LONG row = m->first;
        std::size_t at = m->rows.Rows()[static_cast<std::size_t>(row)].start;
        // Scrolled sideways, the first character wholly in view.
        if (m->xOffset > 0)
        {
            at = m->rows.PosAt(hwnd, row, m->xOffset);
            if (m->rows.XOf(hwnd, row, at) < m->xOffset && at < m->rows.LastOf(row))
                ++at;
        }
        return MRFROMLONG(static_cast<ULONG>(at));
    }
    case MLM_SETFIRSTCHAR:
    {
        ViewOf(hwnd, *m);
        const std::size_t at = std::min<std::size_t>(LONGFROMMP(mp1), RawTextOf(hwnd).size());
        const LONG row = m->rows.RowOf(at);
        m->first = row;
        if (!(StyleOf(hwnd) & MLS_WORDWRAP))
            m->xOffset = m->rows.XOf(hwnd, row, at);
        ViewOf(hwnd, *m);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        PlaceCursor(hwnd, *m);
        return MRFROMLONG(TRUE);
    }
    case WM_SETWINDOWPARAMS:
        // A new text from outside shows from its start, with the cursor there; the same text
        // again draws nothing anew by itself, so a moved view asks for its paint.
        if (!m->setting)
        {
            m->cursor = m->anchor = 0;
            if (m->first != 0 || m->xOffset != 0)
                WinInvalidateRect(hwnd, nullptr, FALSE);
            m->first = m->xOffset = 0;
            m->goalX = -1;
            PlaceCursor(hwnd, *m);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PRESPARAMCHANGED:
        // A new font lays the rows out anew.
        m->rows = MleRows();
        FollowCursor(hwnd, *m);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case MLM_SETFONT:
        // One font for every window until presentation parameters come.
        return MRFROMLONG(TRUE);
    case MLM_CUT:
    case MLM_COPY:
    case MLM_PASTE:
        return MRFROMLONG(Exchange(hwnd, *m, ClipAskOfMessage(msg)) ? TRUE : FALSE);
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_MLE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
} // namespace

void RegisterMleClass()
{
    WinRegisterClass(0, WC_MLE, &MleProc, 0, 4);
}
} // namespace os2::pm
