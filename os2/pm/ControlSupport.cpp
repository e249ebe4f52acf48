/*
 * Gives window procedures their common queries, owner messages, mnemonic handling, font selection
 * and drawing. Painting goes through a Painter, which opens the paint space and selects a face on
 * construction and undoes both on destruction. Measuring goes through TextMeasure or LineHeight,
 * which choose the face by the same rule, so that sizes agree with what is drawn. Every face is
 * selected under one fixed logical font id, so a successful selection has to be released before
 * the space is given back. Class registration is handed to the window manager as a service by a
 * static initializer at the end.
 */
#include "os2/pm/ControlSupport.h"
#include "os2/pm/PmServices.h"

#include "os2/pm/PmState.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinPresParams.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace os2::pm
{
ULONG StyleOf(HWND hwnd)
{
    return WinQueryWindowULong(hwnd, QWL_STYLE);
}

USHORT IdOf(HWND hwnd)
{
    return WinQueryWindowUShort(hwnd, QWS_ID);
}

std::string TextOf(HWND hwnd)
{
    // The extra byte holds the terminator that the query writes; the resize below then trims the
    // string to the count actually copied.
    std::string text(static_cast<std::size_t>(WinQueryWindowTextLength(hwnd)) + 1, '\0');
    text.resize(
        static_cast<std::size_t>(WinQueryWindowText(hwnd, static_cast<LONG>(text.size()), text.data())));
    return text;
}

bool HasFocus(HWND hwnd)
{
    // Without the null test a zero handle would count as focused whenever no window has the focus.
    return hwnd && WinQueryFocus(HWND_DESKTOP) == hwnd;
}

MRESULT NotifyOwner(HWND hwnd, USHORT code, MPARAM mp2)
{
    const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    if (!owner)
        return nullptr;
    // The id travels in the low half of mp1 and the code in the high half. Without an owner the
    // answer is null, the same as an owner answering zero.
    return WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(IdOf(hwnd), code), mp2);
}

MRESULT NotifyOwner(HWND hwnd, USHORT code)
{
    return NotifyOwner(hwnd, code, MPFROMHWND(hwnd));
}

std::vector<HWND> GroupOf(HWND hwnd)
{
    std::vector<HWND> siblings;
    // The walk goes from the top of the z-order down, the order in which WS_GROUP marks divide the
    // siblings into runs.
    for (HWND h = WinQueryWindow(WinQueryWindow(hwnd, QW_PARENT), QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        siblings.push_back(h);
    const auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    // A window not found among its parent's children forms a group of its own; the steps below
    // need a valid position to start from.
    if (at == siblings.end())
        return {hwnd};
    auto first = at;
    // Backs up to the nearest WS_GROUP window, hwnd itself included, or to the first sibling. With
    // A(group) B C(group) D and hwnd B, first stops at A and last at C, which gives A and B.
    while (first != siblings.begin() && !(StyleOf(*first) & WS_GROUP))
        --first;
    auto last = at + 1;
    while (last != siblings.end() && !(StyleOf(*last) & WS_GROUP))
        ++last;
    return {first, last};
}

char MnemonicOf(const std::string& text)
{
    // Stopping one short of the end means a trailing "~" marks nothing. A doubled "~~" is stepped
    // over as a pair, so "a~~b~c" yields 'c'.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '~')
        {
            if (text[i + 1] != '~')
                return text[i + 1];
            ++i;
        }
    return 0;
}

std::string WithoutMnemonic(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Skips the mark and copies whatever follows, even another "~"; a lone mark at the end is
        // dropped. "A~~B~" becomes "A~B".
        if (text[i] == '~' && i + 1 < text.size())
            ++i;
        else if (text[i] == '~')
            continue;
        out += text[i];
    }
    return out;
}

bool MatchesMnemonic(const std::string& text, MPARAM mp1)
{
    const char m = MnemonicOf(text);
    const int ch = SHORT1FROMMP(mp1) & 0xFF;
    // A zero on either side never matches, so a text without a mnemonic can't answer to a message
    // without a character. The cast keeps characters above 127 from reaching tolower as negative
    // values, which it does not accept.
    return m && ch && std::tolower(static_cast<unsigned char>(m)) == std::tolower(ch);
}

void SetControlPointer(HWND hwnd)
{
    const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    // The arrow is both the proposal sent to the owner and the choice when there is no owner. An
    // owner that answers zero leaves the current pointer as it is.
    HPOINTER pointer = arrow;
    if (owner)
        pointer = static_cast<HPOINTER>(LONGFROMMR(WinSendMsg(
            owner, WM_CONTROLPOINTER, MPFROMSHORT(IdOf(hwnd)), MPFROMLONG(static_cast<ULONG>(arrow)))));
    if (pointer)
        WinSetPointer(HWND_DESKTOP, pointer);
}

bool CommonControlMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM, MRESULT& result)
{
    // A false return leaves result untouched, so the calling window procedure has to supply the
    // answer itself.
    switch (msg)
    {
    case WM_MOUSEMOVE:
        SetControlPointer(hwnd);
        result = MRFROMLONG(TRUE);
        return true;
    case WM_MATCHMNEMONIC:
        result = MRFROMLONG(MatchesMnemonic(TextOf(hwnd), mp1) ? TRUE : FALSE);
        return true;
    case WM_ENABLE:
    case WM_SIZE:
        // The null rectangle invalidates the whole window, not just the part a size change
        // uncovered, since drawing may depend on the full size or the enabled state.
        WinInvalidateRect(hwnd, nullptr, FALSE);
        result = nullptr;
        return true;
    default:
        return false;
    }
}

Key KeyOf(MPARAM mp1, MPARAM mp2)
{
    const USHORT fs = CharFlags(mp1);
    // The virtual key and the character are zero unless their flag is set, so a caller can compare
    // them without testing flags first.
    return Key{!(fs & KC_KEYUP), fs, static_cast<USHORT>((fs & KC_VIRTUALKEY) ? CharVKey(mp2) : 0),
               static_cast<USHORT>((fs & KC_CHAR) ? CharCode(mp2) : 0)};
}

bool DrawsInSystemFace(HWND hwnd)
{
    char cls[8] = {};
    if (!WinQueryClassName(hwnd, sizeof cls, cls))
        return false;
    return std::strcmp(cls, WC_MENU) == 0 || std::strcmp(cls, WC_TITLEBAR) == 0;
}

bool SelectSystemFace(HPS hps)
{
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    std::strcpy(fat.szFacename, "System Proportional");
    if (GpiCreateLogFont(hps, nullptr, kSystemFaceId, &fat) == GPI_ERROR)
        return false;
    return GpiSetCharSet(hps, kSystemFaceId) != FALSE;
}

void ReleaseSystemFace(HPS hps)
{
    // The default set has to be selected first, because a font id can't be deleted while it is the
    // current one.
    GpiSetCharSet(hps, 0);
    GpiDeleteSetId(hps, kSystemFaceId);
}

bool SelectControlFace(HWND hwnd, HPS hps)
{
    // A presentation font wins over the class's usual face; if it can't be selected, menus and
    // title bars still fall back to the system face. Both are made under kSystemFaceId, so one
    // release serves either.
    const std::string pres = PresFontNameSize(hwnd);
    if (!pres.empty() && SelectPresFont(hps, pres, kSystemFaceId))
        return true;
    return DrawsInSystemFace(hwnd) && SelectSystemFace(hps);
}

Painter::Painter(HWND hwnd) : m_hwnd(hwnd)
{
    RECTL update{};
    m_hps = WinBeginPaint(hwnd, 0, &update);
    // Queried before the test for a missing space, so that Whole() holds the window's rectangle
    // even when painting can't go ahead.
    WinQueryWindowRect(hwnd, &m_whole);
    if (!m_hps)
        return;
    // A paint space draws only inside the update region, and nothing of a hidden window.
    m_shows = update.xLeft < update.xRight && update.yBottom < update.yTop && WinIsWindowVisible(hwnd);
    // Also true for a presentation font: the flag only records that kSystemFaceId has to be
    // released in the destructor.
    m_systemFace = SelectControlFace(hwnd, m_hps);
}

Painter::~Painter()
{
    if (!m_hps)
        return;
    // The face goes first, while the space it was selected into is still held.
    if (m_systemFace)
        ReleaseSystemFace(m_hps);
    WinEndPaint(m_hps);
}

LONG Painter::Foreground(LONG normal) const
{
    return m_hps ? PresForeground(m_hwnd, m_hps, normal) : normal;
}

LONG Painter::Background(LONG normal) const
{
    return m_hps ? PresBackground(m_hwnd, m_hps, normal) : normal;
}

void Painter::Fill(const RECTL& r, LONG color)
{
    // m_shows can be true only when the space was obtained, so this one test also guards against a
    // null m_hps. Empty or inverted rectangles are dropped here, and callers may pass them freely.
    if (m_shows && r.xRight > r.xLeft && r.yTop > r.yBottom)
        WinFillRect(m_hps, &r, color);
}

void Painter::Outline(const RECTL& r, LONG color, LONG width)
{
    // Each pass draws a one-pixel frame one step further in and stops once nothing is left inside.
    // Right and top bounds are exclusive, hence the "- 1" on those two sides.
    for (LONG i = 0; i < width; ++i)
    {
        const RECTL o{r.xLeft + i, r.yBottom + i, r.xRight - i, r.yTop - i};
        if (o.xRight <= o.xLeft || o.yTop <= o.yBottom)
            return;
        Fill({o.xLeft, o.yBottom, o.xRight, o.yBottom + 1}, color);
        Fill({o.xLeft, o.yTop - 1, o.xRight, o.yTop}, color);
        Fill({o.xLeft, o.yBottom, o.xLeft + 1, o.yTop}, color);
        Fill({o.xRight - 1, o.yBottom, o.xRight, o.yTop}, color);
    }
}

void Painter::Edge3D(const RECTL& r, LONG light, LONG dark, LONG width)
{
    for (LONG i = 0; i < width; ++i)
    {
        const RECTL o{r.xLeft + i, r.yBottom + i, r.xRight - i, r.yTop - i};
        if (o.xRight <= o.xLeft || o.yTop <= o.yBottom)
            return;
        // The order settles the shared corners: the light top strip overdraws the dark right one,
        // and the left strip starts one pixel up, so the top right corner ends light and the
        // bottom left one dark.
        Fill({o.xLeft, o.yBottom, o.xRight, o.yBottom + 1}, dark);
        Fill({o.xRight - 1, o.yBottom, o.xRight, o.yTop}, dark);
        Fill({o.xLeft, o.yTop - 1, o.xRight, o.yTop}, light);
        Fill({o.xLeft, o.yBottom + 1, o.xLeft + 1, o.yTop}, light);
    }
}

void Painter::ArrowButton(const RECTL& r, Arrow arrow, bool enabled)
{
    Fill(r, SYSCLR_BUTTONMIDDLE);
    Edge3D(r, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK);
    const LONG mx = (r.xLeft + r.xRight) / 2, my = (r.yBottom + r.yTop) / 2;
    const LONG color = enabled ? SYSCLR_WINDOWTEXT : SYSCLR_BUTTONDARK;
    // Four strips, 1, 3, 5 and 7 pixels long, build the triangle from its tip. For Up, y grows
    // upwards, so the tip is row my + 2 and the base row my - 1.
    for (LONG i = 0; i < 4; ++i)
    {
        switch (arrow)
        {
        case Arrow::Up:
            Fill({mx - i, my + 2 - i, mx + i + 1, my + 3 - i}, color);
            break;
        case Arrow::Down:
            Fill({mx - i, my - 2 + i, mx + i + 1, my - 1 + i}, color);
            break;
        case Arrow::Left:
            Fill({mx - 2 + i, my - i, mx - 1 + i, my + i + 1}, color);
            break;
        case Arrow::Right:
            Fill({mx + 2 - i, my - i, mx + 3 - i, my + i + 1}, color);
            break;
        }
    }
}

void Painter::Text(const RECTL& r, const std::string& text, LONG color, ULONG flags)
{
    if (!m_shows)
        return;
    const std::string shown = WithoutMnemonic(text);
    if (shown.empty() || r.xRight <= r.xLeft || r.yTop <= r.yBottom)
        return;
    // Only the placing flags are passed on. DT_MNEMONIC is handled below instead, since the marks
    // have already been taken out of the string drawn.
    const ULONG placing = flags & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK);
    // WinDrawText writes its result back into the rectangle, so each call gets a copy of its own.
    RECTL box = r;
    WinDrawText(m_hps, static_cast<LONG>(shown.size()), shown.c_str(), &box, color, 0,
                placing | (flags & DT_HALFTONE));
    const auto mark = text.find('~');
    if (!(flags & DT_MNEMONIC) || mark == std::string::npos || mark + 1 >= text.size() ||
        (flags & DT_WORDBREAK))
        return;
    // The mnemonic is underlined one pixel below the baseline of the line drawn.
    RECTL extent = r;
    // With DT_QUERYEXTENT nothing is drawn; the call returns the rectangle the text takes up under
    // the same placing, which tells where centred or right-aligned text begins.
    WinDrawText(m_hps, static_cast<LONG>(shown.size()), shown.c_str(), &extent, color, 0,
                placing | DT_QUERYEXTENT);
    const std::string before = WithoutMnemonic(text.substr(0, mark));
    // The underline runs from the width of the text before the mark to the width including the
    // marked character. For "E~xit" that is from the width of "E" to the width of "Ex".
    const LONG x0 = extent.xLeft + TextWidthIn(m_hps, before, before.size());
    const LONG x1 = extent.xLeft + TextWidthIn(m_hps, before + text[mark + 1], before.size() + 1);
    FONTMETRICS fm{};
    const LONG descender = GpiQueryFontMetrics(m_hps, sizeof fm, &fm) ? fm.lMaxDescender : 2;
    // The extent's bottom plus the descender is the baseline. With a bottom of 10 and a descender
    // of 4 the line fills row 12; the fallback descender of 2 puts it on the extent's lowest row.
    const LONG y = extent.yBottom + descender - 2;
    Fill({x0, y, x1, y + 1}, color);
}

void FillBesideSiblings(HWND hwnd, const RECTL& r, LONG color, HPS hps)
{
    // Holds the parts of r still to be filled. Each visible sibling cuts its own rectangle out,
    // and the walk ends early once nothing is left.
    std::vector<RECTL> open{r};
    RECTL own{};
    WinQueryWindowRect(hwnd, &own);
    const HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    bool below = false;
    for (HWND s = WinQueryWindow(parent, QW_TOP); s && !open.empty(); s = WinQueryWindow(s, QW_NEXT))
    {
        SWP swp{};
        // Siblings come from the top down, so those met after hwnd lie beneath it.
        if (s == hwnd)
            below = true;
        if (s == hwnd || !WinIsWindowVisible(s) || !WinQueryWindowPos(s, &swp))
            continue;
        POINTL corners[2]{{swp.x, swp.y}, {swp.x + swp.cx, swp.y + swp.cy}};
        // Sibling positions are relative to the parent while r is relative to hwnd, so they are
        // converted before being compared.
        WinMapWindowPoints(parent, hwnd, corners, 2);
        const RECTL cut{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        // A window beneath that holds this one whole is the background it shows (a dialog's work
        // area); any other shows through and keeps its pixels.
        if (below && cut.xLeft <= own.xLeft && cut.yBottom <= own.yBottom && cut.xRight >= own.xRight &&
            cut.yTop >= own.yTop)
            continue;
        std::vector<RECTL> left;
        for (const RECTL& o : open)
        {
            if (cut.xLeft >= o.xRight || cut.xRight <= o.xLeft || cut.yBottom >= o.yTop ||
                cut.yTop <= o.yBottom)
            {
                left.push_back(o);
                continue;
            }
            // What of o lies outside cut: the bands below and above, then left and right.
            const LONG bottom = std::max(o.yBottom, cut.yBottom), top = std::min(o.yTop, cut.yTop);
            // The up to four pieces never overlap. Cutting 3..6 by 3..6 out of a 10 by 10 square
            // leaves full-width bands at y 0..3 and 6..10, then x 0..3 and 6..10 at the height of
            // the cut.
            if (o.yBottom < bottom)
                left.push_back({o.xLeft, o.yBottom, o.xRight, bottom});
            if (top < o.yTop)
                left.push_back({o.xLeft, top, o.xRight, o.yTop});
            if (o.xLeft < cut.xLeft)
                left.push_back({o.xLeft, bottom, cut.xLeft, top});
            if (cut.xRight < o.xRight)
                left.push_back({cut.xRight, bottom, o.xRight, top});
        }
        open.swap(left);
    }
    if (open.empty())
        return;
    // A space is taken only when the caller gave none, and only that one is released at the end;
    // the caller's hps stays the caller's.
    const HPS whole = hps ? 0 : WinGetPS(hwnd);
    if (!hps && !whole)
        return;
    for (const RECTL& o : open)
        WinFillRect(hps ? hps : whole, &o, color);
    if (whole)
        WinReleasePS(whole);
}

VerticalBar VerticalBarOf(const RECTL& whole, LONG count, LONG page, LONG first)
{
    VerticalBar b{};
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    b.bar = {whole.xRight - 1 - cx, whole.yBottom + 1, whole.xRight - 1, whole.yTop - 1};
    // On a short bar each arrow shrinks to a third of the height, which leaves at least a third
    // for the track.
    const LONG arrow = std::min<LONG>(cx, (b.bar.yTop - b.bar.yBottom) / 3);
    b.up = {b.bar.xLeft, b.bar.yTop - arrow, b.bar.xRight, b.bar.yTop};
    b.down = {b.bar.xLeft, b.bar.yBottom, b.bar.xRight, b.bar.yBottom + arrow};
    const LONG track = b.up.yBottom - b.down.yTop;
    // Keeps the division below from dividing by zero for an empty list or text.
    count = std::max<LONG>(count, 1);
    const LONG shown = std::min(page, count);
    // In 64 bits: a tall bar over a long text's rows overflows a LONG product.
    const LONG length =
        std::min(track, std::max<LONG>(static_cast<LONG>(std::int64_t{track} * shown / count), 6));
    const LONG range = std::max<LONG>(count - shown, 1);
    // With track 100, count 50, page 10 and first 20, the length is 20, the range 40 and the
    // offset 80 * 20 / 40 = 40 pixels below the up arrow. When everything fits, the thumb fills
    // the track and the offset is 0.
    const LONG offset = static_cast<LONG>(std::int64_t{track - length} * std::min(first, range) / range);
    b.thumb = {b.bar.xLeft, b.up.yBottom - offset - length, b.bar.xRight, b.up.yBottom - offset};
    return b;
}

void PaintVerticalBar(Painter& p, const VerticalBar& b)
{
    // The trough covers the whole bar, so it has to be painted before the arrows and the thumb.
    p.Fill(b.bar, SYSCLR_SCROLLBAR);
    p.ArrowButton(b.up, Painter::Arrow::Up);
    p.ArrowButton(b.down, Painter::Arrow::Down);
    p.Fill(b.thumb, SYSCLR_BUTTONMIDDLE);
    p.Edge3D(b.thumb, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK);
}

bool PressOnVerticalBar(const VerticalBar& b, LONG x, LONG y, LONG count, LONG page, LONG& first)
{
    if (x < b.bar.xLeft || x >= b.bar.xRight || y < b.bar.yBottom || y >= b.bar.yTop)
        return false;
    // y grows upwards, so the up arrow has the highest values. A press on the thumb itself matches
    // no branch and still returns true.
    if (y >= b.up.yBottom)
        --first;
    else if (y < b.down.yTop)
        ++first;
    else if (y >= b.thumb.yTop)
        first -= page;
    else if (y < b.thumb.yBottom)
        first += page;
    // With count 50 and page 10, paging down from 35 gives 45, which is cut back to 40. The inner
    // max keeps the upper bound from going below 0 when the page exceeds the count.
    first = std::clamp<LONG>(first, 0, std::max<LONG>(count - page, 0));
    return true;
}

TextMeasure::TextMeasure(HWND hwnd) : m_hwnd(hwnd) {}

TextMeasure::~TextMeasure()
{
    if (!m_hps)
        return;
    if (m_systemFace)
        ReleaseSystemFace(m_hps);
    WinReleasePS(m_hps);
}

LONG TextMeasure::Width(const std::string& text, std::size_t n)
{
    n = std::min(n, text.size());
    if (n == 0)
        return 0;
    // The space is made for the first text that needs one.
    if (!m_made)
    {
        // Set before the attempt, so a space that can't be had is not asked for again; widths are
        // then 0.
        m_made = true;
        m_hps = WinGetPS(m_hwnd);
        if (m_hps)
            m_systemFace = SelectControlFace(m_hwnd, m_hps);
    }
    return m_hps ? TextWidthIn(m_hps, text, n) : 0;
}

LONG TextWidthIn(HPS hps, const std::string& text, std::size_t n)
{
    n = std::min(n, text.size());
    if (n == 0)
        return 0;
    POINTL box[TXTBOX_CONCAT + 1]{};
    if (!GpiQueryTextBox(hps, static_cast<LONG>(n), text.c_str(), TXTBOX_CONCAT + 1, box))
        return 0;
    // The concatenation point is where following text would start, so it includes the advance of
    // trailing blanks, which the box corners need not show.
    return box[TXTBOX_CONCAT].x;
}

LONG TextWidth(HWND hwnd, const std::string& text, std::size_t n)
{
    // The temporary lives to the end of this statement, so each call opens and releases a space.
    // Several texts are cheaper through one TextMeasure.
    return TextMeasure(hwnd).Width(text, n);
}

LONG LineHeight()
{
    return 16;
}

LONG LineHeight(HWND hwnd)
{
    // Without a presentation font the fixed height holds, for menus and title bars in the system
    // face too.
    if (PresFontNameSize(hwnd).empty())
        return LineHeight();
    const HPS hps = WinGetPS(hwnd);
    if (!hps)
        return LineHeight();
    // Stays the result if the face can't be selected or its metrics can't be read.
    LONG height = LineHeight();
    FONTMETRICS fm{};
    if (SelectControlFace(hwnd, hps))
    {
        if (GpiQueryFontMetrics(hps, sizeof fm, &fm))
            height = fm.lMaxBaselineExt;
        ReleaseSystemFace(hps);
    }
    WinReleasePS(hps);
    return height;
}

void RegisterControlClasses()
{
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEntryFieldClass();
    RegisterMleClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterScrollBarClass();
    RegisterNotebookClass();
}
} // namespace os2::pm

namespace
{
// Started and reset with the window manager (os2/pm/PmServices.h).
const bool g_service =
    os2::pm::RegisterService({os2::pm::RANK_CONTROLS, &os2::pm::RegisterControlClasses, nullptr, nullptr});
} // namespace
