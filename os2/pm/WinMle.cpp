// "#10": a multi-line entry field over the window text, lines split at '\n'. Editing as the
// entry field's, with Return adding a line and Tab a tab character (unless MLS_IGNORETAB, which
// leaves Tab to the owner). MLN_CHANGE follows every edit, MLN_SETFOCUS and MLN_KILLFOCUS the
// focus.
#include "os2/pm/ControlSupport.h"
#include "os2/pm/EditText.h"
#include "os2/pm/WinCursor.h"
#include "os2/pm/WinKeys.h"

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
};

void Paint(HWND hwnd, Mle& m)
{
    Painter p(hwnd);
    if (!p.Ok())
        return;
    const RECTL whole = p.Whole();
    p.Fill(whole, SYSCLR_ENTRYFIELD);
    if (StyleOf(hwnd) & MLS_BORDER)
        p.Outline(whole, SYSCLR_BUTTONDARK);
    const std::string text = RawTextOf(hwnd);
    m.Clamp(text);
    LONG top = whole.yTop - 2;
    std::size_t start = 0;
    while (start <= text.size() && top > whole.yBottom)
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
        {
            RECTL line{whole.xLeft + 2, top - LineHeight(), whole.xRight - 2, top};
            WinDrawText(p.Ps(), static_cast<LONG>(end - start), text.c_str() + start, &line,
                        SYSCLR_WINDOWTEXT, 0, DT_VCENTER | (WinIsWindowEnabled(hwnd) ? 0 : DT_HALFTONE));
        }
        top -= LineHeight();
        start = end + 1;
    }
    // The text cursor in its phase of the blink, which is then the phase shown: unrecorded, each
    // look at the queue would ask for this paint again.
    RECTL cursor{};
    if (HasFocus(hwnd) && CursorShowsNow(hwnd, cursor))
        p.Fill(cursor, SYSCLR_WINDOWTEXT);
}

void PlaceCursor(HWND hwnd, Mle& m)
{
    if (!HasFocus(hwnd))
        return;
    const std::string text = RawTextOf(hwnd);
    m.Clamp(text);
    const std::size_t lineStart = m.cursor == 0 || text.rfind('\n', m.cursor - 1) == std::string::npos
                                      ? 0
                                      : text.rfind('\n', m.cursor - 1) + 1;
    const LONG line =
        static_cast<LONG>(std::count(text.begin(), text.begin() + static_cast<long>(m.cursor), '\n'));
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    const std::string head = text.substr(lineStart, m.cursor - lineStart);
    WinCreateCursor(hwnd, 2 + TextWidth(hwnd, head, head.size()), r.yTop - 2 - (line + 1) * LineHeight(), 0,
                    LineHeight(), CURSOR_SOLID | CURSOR_FLASH, nullptr);
    WinShowCursor(hwnd, TRUE);
}

void Changed(HWND hwnd, Mle& m, const std::string& text)
{
    WinSetWindowText(hwnd, text.c_str());
    PlaceCursor(hwnd, m);
    NotifyOwner(hwnd, MLN_CHANGE);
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
        WinSetFocus(HWND_DESKTOP, hwnd);
        return MRFROMLONG(TRUE);
    case WM_CHAR:
    {
        const Key k = KeyOf(mp1, mp2);
        if (!k.press || (k.vk == VK_TAB && (StyleOf(hwnd) & MLS_IGNORETAB)) || k.vk == VK_BACKTAB ||
            k.vk == VK_ESC)
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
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
        if (edited)
            Changed(hwnd, *m, text);
        else
            PlaceCursor(hwnd, *m);
        return MRFROMLONG(TRUE);
    }
    case MLM_SETSEL:
        m->anchor = LONGFROMMP(mp1);
        m->cursor = LONGFROMMP(mp2);
        m->Clamp(RawTextOf(hwnd));
        PlaceCursor(hwnd, *m);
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
        std::string with = given ? given : "";
        for (std::size_t at = with.find("\r\n"); at != std::string::npos; at = with.find("\r\n", at))
            with.erase(at, 1);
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
    case MLM_SETFONT:
        // One font for every window until presentation parameters come.
        return MRFROMLONG(TRUE);
    case MLM_CUT:
    case MLM_COPY:
    case MLM_PASTE:
        // The clipboard comes with its own issue.
        return MRFROMLONG(0);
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
