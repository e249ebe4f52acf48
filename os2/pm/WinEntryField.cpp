// "#6": a one-line entry field over the window text. It keeps a cursor and a selection, a
// length limit (32 until EM_SETTEXTLIMIT), read-only and insert modes, draws the text left,
// centred or right (ES_CENTER, ES_RIGHT), as stars for ES_UNREADABLE, with a frame for
// ES_MARGIN, and shows the text cursor while it has the focus, flashing at SV_CURSORRATE on the
// stand-in's clock. Cut, copy and paste go through the clipboard (the messages, and Shift+Delete,
// Ctrl+Insert, Shift+Insert). EN_CHANGE follows every edit, EN_SETFOCUS and EN_KILLFOCUS the focus.
#include "os2/pm/ControlSupport.h"
#include "os2/pm/EditText.h"
#include "os2/pm/WinCursor.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"

#include <algorithm>

namespace os2::pm
{
namespace
{
// The text is not kept here but in the window, where WinSetWindowText can change it at any time.
// That is why Clamp is called with the current text before the indices are used.
struct Field : EditText
{
    std::size_t first = 0; // first character shown
};

// One star stands for each character, so cursor, selection and scroll indices mean the same in the
// shown and the real text.
std::string Shown(HWND hwnd, const std::string& text)
{
    return (StyleOf(hwnd) & ES_UNREADABLE) ? std::string(text.size(), '*') : text;
}

// Taken off on both sides: a field 100 pixels wide with ES_MARGIN has 100 - 2 * 3 = 94 for its
// text.
LONG Margin(HWND hwnd)
{
    return (StyleOf(hwnd) & ES_MARGIN) ? 3 : 1;
}

// X of the text's start in the window.
LONG TextOrigin(HWND hwnd, Field& f, const std::string& shown)
{
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    const ULONG style = StyleOf(hwnd);
    const LONG inner = r.xRight - 2 * Margin(hwnd);
    // Measures only the part from f.first on, as the difference of two prefix widths. With inner
    // 94, margin 3 and a width of 40, ES_RIGHT gives 3 + 54 = 57 and ES_CENTER 3 + 27 = 30; a part
    // wider than the field starts at the margin.
    const LONG width = TextWidth(hwnd, shown, shown.size()) - TextWidth(hwnd, shown, f.first);
    if (style & ES_RIGHT)
        return Margin(hwnd) + std::max<LONG>(inner - width, 0);
    if (style & ES_CENTER)
        return Margin(hwnd) + std::max<LONG>((inner - width) / 2, 0);
    return Margin(hwnd);
}

// Scrolls so that the cursor shows, and moves the text cursor there.
void PlaceCursor(HWND hwnd, Field& f)
{
    const std::string shown = Shown(hwnd, TextOf(hwnd));
    f.Clamp(shown);
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    const LONG inner = r.xRight - 2 * Margin(hwnd);
    if (f.cursor < f.first)
        f.first = f.cursor;
    // Drops characters at the left until the cursor fits. With characters 10 pixels wide, inner 94
    // and the cursor at 12, first goes from 0 to 3, where the distance is 90.
    while (f.first < f.cursor && TextWidth(hwnd, shown, f.cursor) - TextWidth(hwnd, shown, f.first) > inner)
        ++f.first;
    // Scrolling happens with or without the focus, but only the focused field may create the text
    // cursor.
    if (!HasFocus(hwnd))
        return;
    const LONG x =
        TextOrigin(hwnd, f, shown) + TextWidth(hwnd, shown, f.cursor) - TextWidth(hwnd, shown, f.first);
    // A low field gets a shorter cursor: with height 20, margin 3 and a line height of 16 it is
    // min(14, 16) = 14 high and starts at y 3.
    const LONG height = std::min<LONG>(r.yTop - 2 * Margin(hwnd), LineHeight());
    WinCreateCursor(hwnd, x, (r.yTop - height) / 2, 0, std::max<LONG>(height, 1), CURSOR_SOLID | CURSOR_FLASH,
                    nullptr);
    WinShowCursor(hwnd, TRUE);
}

void Paint(HWND hwnd, Field& f)
{
    Painter p(hwnd);
    if (!p.Ok())
        return;
    const RECTL whole = p.Whole();
    const std::string shown = Shown(hwnd, TextOf(hwnd));
    f.Clamp(shown);
    p.Fill(whole, p.Background(SYSCLR_ENTRYFIELD));
    // A sunken field: dark above and at the left, light below and at the right.
    if (StyleOf(hwnd) & ES_MARGIN)
        p.Edge3D(whole, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT);
    const LONG m = Margin(hwnd);
    const RECTL inner{whole.xLeft + m, whole.yBottom + m, whole.xRight - m, whole.yTop - m};
    const LONG x0 = TextOrigin(hwnd, f, shown);
    auto at = [&](std::size_t i) { return x0 + TextWidth(hwnd, shown, i) - TextWidth(hwnd, shown, f.first); };
    // The highlight starts no earlier than the first shown character and is cut to the inner
    // rectangle, so a selection running out of view does not paint over the margin.
    if (HasFocus(hwnd) && f.SelMin() < f.SelMax())
        p.Fill({std::max(inner.xLeft, at(std::max(f.SelMin(), f.first))), inner.yBottom,
                std::min(inner.xRight, at(f.SelMax())), inner.yTop},
               SYSCLR_HILITEBACKGROUND);
    const ULONG half = WinIsWindowEnabled(hwnd) ? 0 : DT_HALFTONE;
    if (f.first < shown.size())
        WinDrawText(p.Ps(), static_cast<LONG>(shown.size() - f.first), shown.c_str() + f.first,
                    const_cast<RECTL*>(&inner), p.Foreground(SYSCLR_WINDOWTEXT), 0, DT_VCENTER | half);
    // The text cursor, in its phase of the blink.
    RECTL cursor{};
    if (HasFocus(hwnd) && CursorShowsNow(hwnd, cursor))
        p.Fill(cursor, SYSCLR_WINDOWTEXT);
}

// The notification comes last because the owner may destroy the field while handling it; f must
// not be touched here afterwards.
void Edited(HWND hwnd, Field& f)
{
    PlaceCursor(hwnd, f);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    NotifyOwner(hwnd, EN_CHANGE);
}

bool Replace(HWND hwnd, Field& f, const std::string& with)
{
    std::string text = TextOf(hwnd);
    // Works on a copy of the text, so a refused replacement leaves the window as it was and sends
    // no EN_CHANGE. The new text must be set before Edited, since PlaceCursor reads it back from
    // the window.
    if (!f.Replace(text, with))
        return false;
    WinSetWindowText(hwnd, text.c_str());
    Edited(hwnd, f);
    return true;
}

bool Exchange(HWND hwnd, Field& f, ClipAsk ask)
{
    // Changes the clipboard code asks for come back through Replace, so they update the window and
    // notify the owner just as typing does.
    return ExchangeWithClipboard(hwnd, f, TextOf(hwnd), ask, true, (StyleOf(hwnd) & ES_UNREADABLE) != 0,
                                 [&](const std::string& with) { return Replace(hwnd, f, with); });
}

MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    MRESULT common = nullptr;
    if (CommonControlMessage(hwnd, msg, mp1, mp2, common))
        return common;
    if (msg == WM_CREATE)
    {
        CreateState<Field>(hwnd);
        // The style counts only at creation; afterwards EM_SETREADONLY changes the flag in the
        // state and leaves the style as it is.
        StateOf<Field>(hwnd)->readOnly = (StyleOf(hwnd) & ES_READONLY) != 0;
        return nullptr;
    }
    Field* f = StateOf<Field>(hwnd);
    // There is no state before WM_CREATE or after WM_DESTROY, and messages arriving then get the
    // default handling.
    if (!f)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg)
    {
    case WM_DESTROY:
        DestroyState<Field>(hwnd);
        return nullptr;
    case WM_PAINT:
        Paint(hwnd, *f);
        return nullptr;
    case WM_SETFOCUS:
        if (SHORT1FROMMP(mp2))
        {
            PlaceCursor(hwnd, *f);
            NotifyOwner(hwnd, EN_SETFOCUS);
        }
        else
        {
            WinDestroyCursor(hwnd);
            NotifyOwner(hwnd, EN_KILLFOCUS);
        }
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_BUTTON1DOWN:
    {
        WinSetFocus(HWND_DESKTOP, hwnd);
        // The focus notifications may have destroyed the field.
        f = StateOf<Field>(hwnd);
        if (!f)
            return MRFROMLONG(TRUE);
        const std::string shown = Shown(hwnd, TextOf(hwnd));
        // The cast restores the sign of a position left of the window: 0xFFFB becomes -5.
        const LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // Where character 0 would start, which lies left of the window when the field is scrolled;
        // the prefix widths below are added to it.
        const LONG x0 = TextOrigin(hwnd, *f, shown) - TextWidth(hwnd, shown, f->first);
        std::size_t at = f->first;
        // Goes on while the click lies right of a character's middle. With x0 3 and characters 10
        // pixels wide, the middles are at 8 and 18, so a click at 17 lands before the second
        // character and one at 19 after it.
        while (at < shown.size() &&
               x0 + (TextWidth(hwnd, shown, at) + TextWidth(hwnd, shown, at + 1)) / 2 < x)
            ++at;
        // Setting both ends to the same place drops any selection.
        f->cursor = f->anchor = at;
        PlaceCursor(hwnd, *f);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR:
    {
        const Key k = KeyOf(mp1, mp2);
        if (!k.press)
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        // Clipboard keys are taken out before HandleKey sees them, and count as handled whether or
        // not the exchange did anything.
        if (const ClipAsk ask = ClipAskOf(k); ask != ClipAsk::None)
        {
            Exchange(hwnd, *f, ask);
            return MRFROMLONG(TRUE);
        }
        std::string text = TextOf(hwnd);
        bool edited = false;
        // A key the field does not use goes to the default procedure; one that only moved the
        // cursor or selection redraws below without EN_CHANGE.
        if (!f->HandleKey(text, k, edited))
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (edited)
        {
            WinSetWindowText(hwnd, text.c_str());
            Edited(hwnd, *f);
        }
        else
        {
            PlaceCursor(hwnd, *f);
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return MRFROMLONG(TRUE);
    }
    case EM_SETSEL:
        // The low word is the anchor and the high word the cursor, so a selection may run
        // backwards. EM_QUERYSEL reports it in order: anchor 5 and cursor 2 give 2 in the low word
        // and 5 in the high word, 0x00050002.
        f->anchor = SHORT1FROMMP(mp1);
        f->cursor = SHORT2FROMMP(mp1);
        f->Clamp(TextOf(hwnd));
        PlaceCursor(hwnd, *f);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case EM_QUERYSEL:
        f->Clamp(TextOf(hwnd));
        return MRFROMLONG(static_cast<ULONG>(f->SelMin()) | (static_cast<ULONG>(f->SelMax()) << 16));
    case EM_SETTEXTLIMIT:
        // Only stores the limit; text already in the window is not cut here.
        f->limit = SHORT1FROMMP(mp1);
        return MRFROMLONG(TRUE);
    case EM_QUERYCHANGED:
    {
        // Asking also clears the flag, so the next query reports only changes made since this one.
        const bool changed = f->changed;
        f->changed = false;
        return MRFROMLONG(changed ? TRUE : FALSE);
    }
    case EM_SETREADONLY:
    {
        const bool old = f->readOnly;
        f->readOnly = SHORT1FROMMP(mp1) != 0;
        return MRFROMLONG(old ? TRUE : FALSE);
    }
    case EM_QUERYREADONLY:
        return MRFROMLONG(f->readOnly ? TRUE : FALSE);
    case EM_SETINSERTMODE:
    {
        const bool old = f->insert;
        f->insert = SHORT1FROMMP(mp1) != 0;
        return MRFROMLONG(old ? TRUE : FALSE);
    }
    case EM_CLEAR:
        return MRFROMLONG(Replace(hwnd, *f, "") ? TRUE : FALSE);
    case EM_CUT:
    case EM_COPY:
    case EM_PASTE:
        return MRFROMLONG(Exchange(hwnd, *f, ClipAskOfMessage(msg)) ? TRUE : FALSE);
    case EM_SETFIRSTCHAR:
        f->first = SHORT1FROMMP(mp1);
        f->Clamp(TextOf(hwnd));
        // Stops at the end of the text, where nothing is shown. The cursor is not moved, so the
        // next PlaceCursor may scroll back to it.
        f->first = std::min(f->first, TextOf(hwnd).size());
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case EM_QUERYFIRSTCHAR:
        return MRFROMSHORT(static_cast<USHORT>(f->first));
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_ENTRYFIELD);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
} // namespace

void RegisterEntryFieldClass()
{
    WinRegisterClass(0, WC_ENTRYFIELD, &EntryFieldProc, 0, 4);
}
} // namespace os2::pm
