/*
 * Shows help texts in one window that is drawn either as a balloon with a stem or as a quick-help
 * box with an arrow. ShowTip stores a request and places it at once, or starts the timer if it
 * follows the mouse; PlaceAndShow then works out size, position and corner, and Paint draws from
 * what it left behind. Layout must therefore come before painting: m_corner, m_wrapped and
 * m_lineStarts are set there and read here. For a tip that follows the mouse, the timer first
 * serves as the delay and then keeps checking whether the pointer still allows the tip.
 */
#include "gui/app/HelpTipWindow.h"

#include "gui/app/Application.h"
#include "gui/app/Help.h"
#include "gui/app/HelpFilter.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/Polygon.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <cstring>

namespace
{
// LayoutBalloon adds this to the height and PaintBalloon leaves it free above or below the body,
// so both must use the same value.
constexpr LONG kStem = 12;
// The wrap loop stops at this count, so the highest index written to m_lineStarts is 48.
constexpr USHORT kMaxLines = 49;

Size ScreenSize()
{
    return Size(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
}

// The frame is made while this flag is up, so that it saves the bits under it.
Window* SaveBitsDuringCreation()
{
    // Runs as an argument of the base constructor, thus before the frame exists; the constructor's
    // body lowers the flag again.
    GetLUData()->helpState.balloonAtFrameCreation = 1;
    return nullptr;
}

Font TipFont(ColorName color)
{
    Font font(String("Helv"), Size(0, 12));
    font.SetFamily(FAMILY_SWISS);
    font.SetPitch(PITCH_VARIABLE);
    font.SetColor(Color(color));
    font.SetTransparent(TRUE);
    return font;
}

bool ClassIs(HWND hwnd, const char* name)
{
    char buf[16] = {};
    return hwnd && WinQueryClassName(hwnd, sizeof buf, buf) > 0 && std::strcmp(buf, name) == 0;
}

// The end character stays with the word before it, so a blank or hyphen closes a line rather than
// opening the next.
bool IsWordEnd(char c)
{
    return c == ' ' || c == '-' || c == '\n';
}
} // namespace

HelpTipWindow::HelpTipWindow()
    : WorkWindow(SaveBitsDuringCreation(), 0), m_rect(0, 0, RECT_EMPTY, RECT_EMPTY),
      m_textPen(Color(ColorName(20))), m_lightPen(Color(ColorName(26))), m_darkPen(Color(ColorName(27))),
      m_blackPen(Color(COL_BLACK)), m_nullPen(PEN_NULL), m_backBrush(Color(ColorName(21))),
      m_cyanBrush(Color(COL_CYAN)), m_nullBrush(BRUSH_NULL), m_balloonFont(TipFont(20)),
      m_quickFont(TipFont(COL_BLACK)), m_whiteFont(TipFont(COL_WHITE))
{
    GetLUData()->helpState.balloonAtFrameCreation = 0;
    m_backBrush = Brush(Color(ColorName(21)), Color(ColorName(21)), BRUSH_SOLID);
    m_cyanBrush = Brush(Color(COL_CYAN), Color(COL_CYAN), BRUSH_SOLID);
    // With no background fill, the areas beside the stem and outside the round corners are left
    // unpainted.
    SetBackgroundBrush(m_nullBrush);
    m_timer.SetTimeoutHdl(Link::Create<&HelpTipWindow::Timeout>(this));
}

HelpTipWindow::~HelpTipWindow()
{
    // A timeout must not reach an object that is going away, and a status text it put up must not
    // outlast it.
    m_timer.Stop();
    if (m_statusFlag)
        if (Application* app = GetpApp())
            app->HideStatusText();
}

LONG HelpTipWindow::Timeout(Timer*)
{
    PlaceAndShow();
    return 0;
}

void HelpTipWindow::ShowTip(const Point& anchor, const String& text, USHORT flags, BOOL balloon,
                            const Rectangle& rect, USHORT preset)
{
    LUDATA& d = *GetLUData();
    // Set ahead of the early return, so even a repeated request decides whether the tip follows
    // the mouse.
    m_follow = HelpTipFollowsMouse() ? 1 : 0;
    if (anchor == m_anchor && text == m_text && !d.helpState.tempBalloonState[0])
        return;
    m_anchor = anchor;
    m_balloon = balloon ? 1 : 0;
    m_flags = flags;
    bool rectChanged = false;
    if (!balloon && !(rect == m_rect))
    {
        m_rect = rect;
        rectChanged = true;
    }
    // When just the anchor moved, the tip is not placed anew; a running timer is restarted below,
    // so a moving mouse keeps putting off a waiting tip.
    if (!(text == m_text) || rectChanged)
    {
        m_text = text;
        m_timer.Stop();
        // A direct request that changes the text alone skips this and is redrawn in the visible
        // window.
        if (rectChanged || m_follow || !text.Len())
        {
            Hide();
            Update();
        }
        // Balloons have no status text, so one left by quick help is taken down when the tip turns
        // into a balloon or goes away.
        if (m_statusFlag && (balloon || !text.Len()))
        {
            if (Application* app = GetpApp())
                app->HideStatusText();
            m_statusFlag = 0;
        }
        if (!text.Len())
            return;
        m_preset = preset;
        if (!m_follow)
            PlaceAndShow();
        else
        {
            m_timer.SetTimeout(d.helpState.tipDelay);
            m_timer.Start();
        }
    }
    else if (m_timer.IsActive())
        m_timer.Start();
}

void HelpTipWindow::HideTip(BOOL force)
{
    // Without force, a tip that was requested directly stays; just those following the mouse are
    // hidden.
    if (!m_text.Len() || (!force && !m_follow))
        return;
    if (m_statusFlag)
    {
        if (Application* app = GetpApp())
            app->HideStatusText();
        m_statusFlag = 0;
    }
    m_timer.Stop();
    // With the text cleared, the same text counts as new next time and is shown again.
    m_text = String();
    m_statusText = String();
    if (IsVisible())
    {
        m_wrapped = String();
        Hide();
        Update();
    }
}

void HelpTipWindow::LayoutBalloon(LONG& width, LONG& height)
{
    SetFont(m_balloonFont);
    const Size screen = ScreenSize();
    const USHORT len = m_text.Len();
    // 40 characters give 80, 41 give 113 and 300 give 200. The limit below is half the screen less
    // 10, so 310 on a screen 640 wide.
    width = len <= 40 ? 80 : len / 3 + 100;
    if (width > screen.Width() / 2 - 10)
        width = screen.Width() / 2 - 10;
    // Line ends are overwritten with blanks in this copy, not removed, so the length and the
    // indexes in m_lineStarts stay valid.
    m_wrapped = m_text;
    m_lineStarts[0] = 0;
    m_lineCount = 1;
    LONG lineWidth = 0;
    USHORT i = 0;
    while (i < len && m_lineCount < kMaxLines)
    {
        USHORT j = i;
        while (j < len && !IsWordEnd(m_wrapped[j]))
            ++j;
        const bool lineEnd = j < len && m_wrapped[j] == '\n';
        if (j < len)
            ++j;
        if (lineEnd)
        {
            // In "A\r\nB" the first word is "A\r\n"; both line-end characters turn into blanks and
            // the next line starts at index 3.
            m_wrapped[static_cast<USHORT>(j - 1)] = ' ';
            if (j >= 2 && m_wrapped[static_cast<USHORT>(j - 2)] == '\r')
                m_wrapped[static_cast<USHORT>(j - 2)] = ' ';
        }
        const LONG w = GetTextSize(m_wrapped, i, static_cast<USHORT>(j - i)).Width();
        // A single word that is too wide widens the balloon, even past the limit set above.
        if (w + 10 > width)
            width = w + 10;
        // With width 80, a line of 50 and a word of 30 need 90 with the margins, so the word
        // starts a new line. The second test keeps a line's first word in place; without it an
        // empty line would arise.
        if (lineWidth + w + 10 > width && i > m_lineStarts[m_lineCount - 1])
        {
            m_lineStarts[m_lineCount++] = i;
            lineWidth = w;
        }
        else
            lineWidth += w;
        // A line end at the very end of the text opens no further line.
        if (lineEnd && j < len && m_lineCount < kMaxLines)
        {
            m_lineStarts[m_lineCount++] = j;
            lineWidth = 0;
        }
        i = j;
    }
    // The last line holds whatever is left: its line ends are blanks too.
    for (USHORT k = i; k < len; ++k)
        if (m_wrapped[k] == '\n' || m_wrapped[k] == '\r')
            m_wrapped[k] = ' ';
    const LONG lineHeight = GetTextSize(String("X")).Height();
    // Fewer than four lines get the height of three: two lines of 16 give 48 + 10 + 12 = 70.
    height = lineHeight * (m_lineCount < 4 ? 3 : m_lineCount) + 10 + kStem;
}

void HelpTipWindow::PlaceAndShow()
{
    LUDATA& d = *GetLUData();
    // The application may have become inactive while the timer ran; the tip is then dropped, not
    // shown late.
    if (!d.appActive)
    {
        HideTip(TRUE);
        return;
    }
    d.helpState.tipDelay = 70;
    // This is the timer's round for a tip that follows the mouse. The pointer may have moved on
    // without the filter seeing it, so the window below it is looked up again.
    if (m_follow && !HelpFilterBusy())
    {
        POINTL p{};
        WinQueryPointerPos(HWND_DESKTOP, &p);
        const HWND under = WinWindowFromPoint(HWND_DESKTOP, &p, TRUE);
        const bool own = under == Impl().GetFrameHandle() || under == Impl().GetClientHandle();
        // A window of another message queue, a title bar or a menu under the pointer ends the tip;
        // the tip's own windows do not.
        if (!own && (static_cast<HMQ>(WinQueryWindowULong(under, QWL_HMQ)) != d.hmq || ClassIs(under, "#9") ||
                     ClassIs(under, "#4")))
        {
            HideTip(TRUE);
            return;
        }
        // The tip already stands, so this round was just the check: set the timer again and leave
        // the window alone.
        if (IsVisible())
        {
            m_timer.SetTimeout(800);
            m_timer.Start();
            return;
        }
    }
    const Size screen = ScreenSize();
    LONG x = m_anchor.X(), y = m_anchor.Y(), width = 0, height = 0;
    if (m_balloon)
    {
        // Presets 1 to 4 become corners 0 to 3, and 0 leaves the choice to the anchor's position.
        // Bit 0 puts the balloon to the left of the anchor, bit 1 above it: on 1024 by 768, an
        // anchor at 900, 700 gives 3.
        if (m_preset)
            m_corner = static_cast<USHORT>(m_preset - 1) & 3;
        else
            m_corner = static_cast<USHORT>((m_anchor.Y() >= screen.Height() / 2 ? 2 : 0) |
                                           (m_anchor.X() >= screen.Width() / 2 ? 1 : 0));
        LayoutBalloon(width, height);
        // The shift of 3 matches the stem's tip, which PaintBalloon draws 3 pixels in from the
        // side, so that it meets the anchor.
        x = (m_corner & 1) ? m_anchor.X() + 3 - width : m_anchor.X() - 3;
        y = (m_corner & 2) ? m_anchor.Y() - height : m_anchor.Y();
        // The windows below show their new state before the balloon covers them.
        if (Application::AnyInput(INPUT_PAINT))
            Application::Reschedule();
    }
    else
    {
        SetFont(m_quickFont);
        const Size text = (m_flags & QUICKHELP_CTRLTEXT) ? GetCtrlTextSize(m_text) : GetTextSize(m_text);
        m_corner = 0;
        if (m_flags & QUICKHELP_ALIGNMENT)
        {
            width = text.Width() + 8;
            height = text.Height() + 8;
            // For a text 100 wide the box is 108: left moves it by 4, which puts the text itself
            // at the anchor, right by 116 and centred by 54.
            x -= (m_flags & QUICKHELP_LEFT) ? 4 : (m_flags & QUICKHELP_RIGHT) ? width + 8 : width / 2;
            y -= (m_flags & QUICKHELP_TOP) ? 4 : (m_flags & QUICKHELP_BOTTOM) ? height + 8 : height / 2;
            // The left edge is tested last, so a box wider than the screen starts at 0 and runs
            // out on the right.
            if (x > screen.Width() - width - 2)
                x = screen.Width() - width - 2;
            if (x < 0)
                x = 0;
        }
        else
        {
            width = text.Width() + 17;
            height = text.Height() + 17;
            // A tip that would leave the screen goes to the other side of the rectangle: x 980 and
            // width 77 pass 1024, so it ends at the rectangle's left edge. The corner bit tells
            // PaintQuickHelp to mirror the arrow.
            if (x + width > screen.Width())
            {
                x = m_rect.Left() - width;
                m_corner |= 1;
            }
            if (y + height > screen.Height())
            {
                y = m_rect.Top() - height;
                m_corner |= 2;
            }
        }
        // An empty status text is sent as well if one is still up, so that it replaces the old
        // one.
        if (m_statusText.Len() || m_statusFlag)
        {
            if (Application* app = GetpApp())
                app->ShowStatusText(m_statusText);
            m_statusFlag = 1;
        }
    }
    SetPosSizePixel(Point(x, y), Size(width, height));
    // A window that is already visible needs Invalidate, as its text may change while its size
    // does not.
    if (IsVisible())
        Invalidate();
    else
        Show();
    // With SWP_ZORDER alone, the zeros for position and size are ignored; just the stacking order
    // changes.
    WinSetWindowPos(Impl().GetFrameHandle(), HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    Update();
    if (m_follow)
    {
        m_timer.SetTimeout(800);
        m_timer.Start();
    }
}

void HelpTipWindow::Paint(const Rectangle&)
{
    if (!m_text.Len())
        return;
    if (m_balloon)
        PaintBalloon();
    else
        PaintQuickHelp();
}

void HelpTipWindow::PaintBalloon()
{
    const Size size = GetOutputSizePixel();
    const LONG w = size.Width(), h = size.Height();
    const bool below = (m_corner & 2) == 0; // the balloon hangs below the anchor: stem at the top
    const LONG top = below ? kStem : 0;
    const LONG bottom = below ? h - 1 : h - 1 - kStem;
    SetPen(m_textPen);
    SetFillInBrush(m_backBrush);
    DrawRect(Rectangle(0, top, w - 2, bottom - 1), 20, 20);
    // The body is filled once. The further outlines, each larger by a pixel to the right, below or
    // both, are drawn unfilled and thicken those two edges.
    SetFillInBrush(m_nullBrush);
    DrawRect(Rectangle(0, top, w - 1, bottom - 1), 20, 20);
    DrawRect(Rectangle(0, top, w - 2, bottom), 20, 20);
    DrawRect(Rectangle(0, top, w - 1, bottom), 20, 20);

    // The stem: its tip at the anchor's corner, its base on the body's edge.
    auto at = [&](LONG px, LONG py)
    { return Point((m_corner & 1) ? w - 1 - px : px, below ? py : h - 1 - py); };
    // In a balloon 200 wide with corner bit 0 set, the tip at 3 is mirrored to x 196 and the base
    // runs from 189 to 181.
    Point stem[3] = {at(3, 0), at(10, kStem), at(18, kStem)};
    SetFillInBrush(m_backBrush);
    DrawPolygon(Polygon(3, stem));
    // The body's edge under the stem's base joins the two into one shape.
    SetPen(Pen(Color(ColorName(21))));
    // The body's lower edge is two pixels thick, its upper edge one, so a stem at the bottom needs
    // two lines wiped.
    for (LONG edge = 0; edge < (below ? 1 : 2); ++edge)
    {
        const LONG ey = below ? kStem : h - 1 - kStem - edge;
        DrawLine(Point(at(11, 0).X(), ey), Point(at(17, 0).X(), ey));
    }
    SetPen(m_textPen);

    SetFont(m_balloonFont);
    const LONG lineHeight = GetTextSize(String("X")).Height();
    for (USHORT i = 0; i < m_lineCount; ++i)
    {
        const USHORT start = m_lineStarts[i];
        // The last line runs to the end of the text, including what was left over when the line
        // limit was reached.
        const USHORT end = i + 1 < m_lineCount ? m_lineStarts[i + 1] : m_wrapped.Len();
        DrawText(Point(5, top + 5 + i * lineHeight), m_wrapped, start, static_cast<USHORT>(end - start));
    }
}

void HelpTipWindow::PaintQuickHelp()
{
    const Size size = GetOutputSizePixel();
    const LONG w = size.Width(), h = size.Height();
    Rectangle box(0, 0, w - 1, h - 1);
    // Any alignment flag means the box fills the whole window; without one, 8 pixels on the
    // anchor's side are kept for the arrow.
    const bool arrow = (m_flags & QUICKHELP_ALIGNMENT) == 0;
    if (arrow)
    {
        // The margin lies on the anchor's side.
        if (m_corner & 1)
            box.Right() = w - 9;
        else
            box.Left() = 8;
        if (m_corner & 2)
            box.Bottom() = h - 9;
        else
            box.Top() = 8;
    }
    SetPen(m_blackPen);
    SetFillInBrush(m_cyanBrush);
    DrawRect(box);
    SetPen(m_lightPen);
    DrawLine(Point(box.Left() + 1, box.Top() + 1), Point(box.Left() + 1, box.Bottom() - 1));
    DrawLine(Point(box.Left() + 1, box.Top() + 1), Point(box.Right() - 1, box.Top() + 1));
    if (arrow)
    {
        // Describes the arrow for the upper left corner and mirrors it on either axis, so its tip
        // lies in the window corner nearest the anchor.
        auto at = [&](LONG px, LONG py)
        { return Point((m_corner & 1) ? w - 1 - px : px, (m_corner & 2) ? h - 1 - py : py); };
        SetPen(m_lightPen);
        DrawLine(at(1, 0), at(7, 6));
        SetPen(m_blackPen);
        DrawLine(at(0, 0), at(7, 7));
        DrawLine(at(0, 0), at(3, 0));
        DrawLine(at(0, 0), at(0, 3));
    }
    SetFont(m_quickFont);
    const Point textPos(box.Left() + 4, box.Top() + 4);
    // The same flag chose the measuring call in PlaceAndShow; the two must agree or the text would
    // not fit its box.
    if (m_flags & QUICKHELP_CTRLTEXT)
        DrawCtrlText(textPos, m_text);
    else
        DrawText(textPos, m_text);
}
