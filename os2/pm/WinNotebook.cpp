// "#40": pages by id, each with a tab text and the window it shows in the page area (below a
// band of tabs, one 80 pixels wide per page). The top page's window is shown, the others
// hidden. Turning to a page (BKM_TURNTOPAGE or a click on its tab) tells the owner with
// WM_CONTROL BKN_PAGESELECTED (mp2 a PAGESELECTNOTIFY). A page's window becomes the
// notebook's child when it is attached.
#include "os2/pm/ControlSupport.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace os2::pm
{
namespace
{
// Painting, hit testing, page placement and BKM_CALCPAGERECT all compute from these three values,
// so a change here moves them together. Coordinates run upwards from the bottom left, which is why
// the tab band is taken off yTop.
constexpr LONG kTabCx = 80;
constexpr LONG kTabCy = 24;
constexpr LONG kMargin = 4;

// The window is only moved, shown or hidden through this record, never destroyed. 0 means that the
// page has no window, and the loops over pages skip it.
struct Page
{
    ULONG id;
    HWND window = 0;
    std::string tab;
};

// The order of the vector is the order of the tabs. While there are pages, top is the id of one of
// them; 0 means there is none. Ids start at 1 so that 0 can report failure, and nextId is not
// reset when the pages are deleted.
struct Book
{
    std::vector<Page> pages;
    ULONG top = 0;
    ULONG nextId = 1;
};

// The clamps keep a small notebook from giving a negative size. At 300 by 200 the result is 4, 4,
// 296, 172; at a width of 6 the right edge would be 2, is raised to 4, and the page is 0 wide.
RECTL PageRect(HWND hwnd)
{
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    return RECTL{kMargin, kMargin, std::max<LONG>(r.xRight - kMargin, kMargin),
                 std::max<LONG>(r.yTop - kTabCy - kMargin, kMargin)};
}

// The pointer goes into the vector, so it must not be kept across an insertion or deletion of
// pages.
Page* FindPage(Book& b, ULONG id)
{
    for (Page& p : b.pages)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Must run after every change of size, top page or page window. Hidden pages are sized too, so
// they already fit when they are turned to.
void PlacePages(HWND hwnd, Book& b)
{
    const RECTL r = PageRect(hwnd);
    for (Page& p : b.pages)
        if (p.window)
        {
            WinSetWindowPos(p.window, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                            SWP_MOVE | SWP_SIZE | SWP_NOADJUST);
            WinShowWindow(p.window, p.id == b.top ? TRUE : FALSE);
        }
}

// An unknown id and the page already on top both end here without a notice to the owner.
void TurnTo(HWND hwnd, Book& b, ULONG id)
{
    if (!FindPage(b, id) || id == b.top)
        return;
    // Filled before top changes, because it carries both the old page and the new one.
    PAGESELECTNOTIFY n{hwnd, b.top, id};
    b.top = id;
    PlacePages(hwnd, b);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    // Comes last: the owner may send messages back from the notice, and by then the new page is on
    // top and in place. The Book is not touched after it.
    NotifyOwner(hwnd, BKN_PAGESELECTED, MPFROMP(&n));
}

void Paint(HWND hwnd, const Book& b)
{
    Painter p(hwnd);
    if (!p.Ok())
        return;
    const RECTL whole = p.Whole();
    p.Fill(whole, SYSCLR_DIALOGBACKGROUND);
    const RECTL page = PageRect(hwnd);
    // Drawn one pixel outside the page rectangle, so the page's window does not cover the frame.
    p.Outline({page.xLeft - 1, page.yBottom - 1, page.xRight + 1, page.yTop + 1}, SYSCLR_BUTTONDARK);
    LONG x = kMargin;
    for (const Page& pg : b.pages)
    {
        const RECTL tab{x, whole.yTop - kTabCy, x + kTabCx, whole.yTop};
        // The top tab has the colour of the background, the others a button colour, which sets it
        // apart.
        p.Fill(tab, pg.id == b.top ? SYSCLR_DIALOGBACKGROUND : SYSCLR_BUTTONMIDDLE);
        p.Outline(tab, SYSCLR_BUTTONDARK);
        p.Text(tab, pg.tab, SYSCLR_WINDOWTEXT, DT_CENTER | DT_VCENTER);
        x += kTabCx;
    }
}

MRESULT NotebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    MRESULT common = nullptr;
    // WM_SIZE is kept from the common handling because the pages have to be placed anew for it.
    if (msg != WM_SIZE && CommonControlMessage(hwnd, msg, mp1, mp2, common))
        return common;
    if (msg == WM_CREATE)
    {
        CreateState<Book>(hwnd);
        return nullptr;
    }
    Book* b = StateOf<Book>(hwnd);
    // Messages can arrive while there is no Book, before WM_CREATE or after WM_DESTROY; they get
    // the default handling.
    if (!b)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg)
    {
    case WM_DESTROY:
        DestroyState<Book>(hwnd);
        return nullptr;
    case WM_SIZE:
        PlacePages(hwnd, *b);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_PAINT:
        Paint(hwnd, *b);
        return nullptr;
    case WM_BUTTON1DOWN:
    {
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        // The halves of mp1 are unsigned; the cast to SHORT brings back negative coordinates.
        const LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
        // Without the test on x, a click in the left margin would count as the first tab: at x =
        // 3, -1 / 80 rounds to 0.
        if (y >= r.yTop - kTabCy && x >= kMargin)
        {
            // The reverse of the steps in Paint: x = 170 gives 166 / 80 = 2, the third tab, which
            // is drawn from 164 to 244.
            const std::size_t i = static_cast<std::size_t>((x - kMargin) / kTabCx);
            if (i < b->pages.size())
                TurnTo(hwnd, *b, b->pages[i].id);
        }
        WinSetFocus(HWND_DESKTOP, hwnd);
        return MRFROMLONG(TRUE);
    }
    case BKM_INSERTPAGE:
    {
        const USHORT order = SHORT2FROMMP(mp2);
        // An order that is none of the three tested below leaves the page at the end. Only
        // BKA_NEXT and BKA_PREV look at the page id in mp1.
        auto at = b->pages.end();
        if (order == BKA_FIRST)
            at = b->pages.begin();
        else if (order == BKA_NEXT || order == BKA_PREV)
        {
            auto ref = std::find_if(b->pages.begin(), b->pages.end(),
                                    [&](const Page& p) { return p.id == LONGFROMMP(mp1); });
            if (ref == b->pages.end())
                return MRFROMLONG(0);
            at = order == BKA_NEXT ? ref + 1 : ref;
        }
        const ULONG id = b->nextId++;
        b->pages.insert(at, Page{id, 0, {}});
        // The first page comes to the top by itself, without BKN_PAGESELECTED.
        if (!b->top)
            b->top = id;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(id);
    }
    case BKM_DELETEPAGE:
    {
        if (SHORT1FROMMP(mp2) & BKA_ALL)
        {
            for (Page& p : b->pages)
                if (p.window)
                    WinShowWindow(p.window, FALSE);
            b->pages.clear();
            b->top = 0;
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return MRFROMLONG(TRUE);
        }
        auto it = std::find_if(b->pages.begin(), b->pages.end(),
                               [&](const Page& p) { return p.id == LONGFROMMP(mp1); });
        if (it == b->pages.end())
            return MRFROMLONG(FALSE);
        // Read before the erase, after which the iterator stands on the following page.
        const bool wasTop = it->id == b->top;
        it = b->pages.erase(it);
        // The page after the deleted one takes over, or the last one if there is none after it.
        // With pages 1, 2, 3, deleting a top 2 brings up 3, and deleting a top 3 brings up 2. The
        // owner gets no notice.
        if (wasTop)
            b->top = b->pages.empty() ? 0 : (it != b->pages.end() ? it->id : b->pages.back().id);
        PlacePages(hwnd, *b);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case BKM_QUERYPAGECOUNT:
        return MRFROMSHORT(static_cast<USHORT>(b->pages.size()));
    case BKM_QUERYPAGEID:
    {
        if (b->pages.empty())
            return MRFROMLONG(0);
        const USHORT what = SHORT1FROMMP(mp2);
        // Top, first and last need no reference page, so they are answered before mp1 is looked
        // up. Next and previous give 0 at the ends of the list.
        if (what == BKA_TOP)
            return MRFROMLONG(b->top);
        if (what == BKA_FIRST)
            return MRFROMLONG(b->pages.front().id);
        if (what == BKA_LAST)
            return MRFROMLONG(b->pages.back().id);
        auto ref = std::find_if(b->pages.begin(), b->pages.end(),
                                [&](const Page& p) { return p.id == LONGFROMMP(mp1); });
        if (ref == b->pages.end())
            return MRFROMLONG(0);
        if (what == BKA_NEXT)
            return MRFROMLONG(ref + 1 != b->pages.end() ? (ref + 1)->id : 0);
        if (what == BKA_PREV)
            return MRFROMLONG(ref != b->pages.begin() ? (ref - 1)->id : 0);
        return MRFROMLONG(0);
    }
    case BKM_SETPAGEWINDOWHWND:
    {
        Page* p = FindPage(*b, LONGFROMMP(mp1));
        if (!p)
            return MRFROMLONG(FALSE);
        const HWND previous = p->window;
        p->window = HWNDFROMMP(mp2);
        // Setting the same window again does not hide it in between.
        if (previous && previous != p->window)
            WinShowWindow(previous, FALSE);
        // Pages are placed in the notebook's coordinates, so their windows must be its children. A
        // window that cannot be made one is dropped from the page.
        if (p->window && WinQueryWindow(p->window, QW_PARENT) != hwnd &&
            !WinSetParent(p->window, hwnd, FALSE))
            p->window = 0;
        PlacePages(hwnd, *b);
        return MRFROMLONG(TRUE);
    }
    case BKM_QUERYPAGEWINDOWHWND:
    {
        Page* p = FindPage(*b, LONGFROMMP(mp1));
        return MRFROMLONG(static_cast<ULONG>(p ? p->window : 0));
    }
    case BKM_SETTABTEXT:
    {
        Page* p = FindPage(*b, LONGFROMMP(mp1));
        if (!p)
            return MRFROMLONG(FALSE);
        const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
        // The text is copied, so the caller's buffer need not outlive the message. Null clears the
        // tab.
        p->tab = text ? text : "";
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case BKM_QUERYTABTEXT:
    {
        Page* p = FindPage(*b, LONGFROMMP(mp1));
        BOOKTEXT* out = static_cast<BOOKTEXT*>(PVOIDFROMMP(mp2));
        if (!p)
            return MRFROMLONG(0);
        // Without a usable buffer the answer is the full length, by which a caller can size one.
        // The test for 0 also keeps textLen - 1 below from wrapping around.
        if (!out || !out->pString || out->textLen == 0)
            return MRFROMLONG(static_cast<ULONG>(p->tab.size()));
        // Leaves room for the closing zero: a text of 7 characters and a textLen of 5 copy 4
        // characters and return 4.
        const std::size_t n = std::min<std::size_t>(p->tab.size(), out->textLen - 1);
        std::memcpy(out->pString, p->tab.data(), n);
        out->pString[n] = 0;
        return MRFROMLONG(static_cast<ULONG>(n));
    }
    case BKM_TURNTOPAGE:
        // TurnTo reports nothing back, so an unknown page is found out here. Turning to the page
        // already on top still answers TRUE.
        if (!FindPage(*b, LONGFROMMP(mp1)))
            return MRFROMLONG(FALSE);
        TurnTo(hwnd, *b, LONGFROMMP(mp1));
        return MRFROMLONG(TRUE);
    case BKM_CALCPAGERECT:
    {
        // mp2 TRUE: the rectangle is the notebook's and becomes the page's; FALSE: the reverse.
        RECTL* r = static_cast<RECTL*>(PVOIDFROMMP(mp1));
        if (!r)
            return MRFROMLONG(FALSE);
        // One set of sums serves both ways. With TRUE, 0, 0, 300, 200 becomes 4, 4, 296, 172, as
        // in PageRect; with FALSE it goes back. Unlike PageRect, nothing is clamped.
        const LONG sign = SHORT1FROMMP(mp2) ? 1 : -1;
        r->xLeft += sign * kMargin;
        r->yBottom += sign * kMargin;
        r->xRight -= sign * kMargin;
        r->yTop -= sign * (kTabCy + kMargin);
        return MRFROMLONG(TRUE);
    }
    case BKM_SETDIMENSIONS:
    case BKM_SETNOTEBOOKCOLORS:
        // One plain look: tab sizes and colours stay as drawn.
        return MRFROMLONG(TRUE);
    case WM_QUERYDLGCODE:
        return MRFROMLONG(0);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
} // namespace

void RegisterNotebookClass()
{
    // The class style of 0 does not ask for a redraw on sizing, so WM_SIZE invalidates the window
    // itself.
    WinRegisterClass(0, WC_NOTEBOOK, &NotebookProc, 0, 4);
}
} // namespace os2::pm
