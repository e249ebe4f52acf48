/*
 * Collects letters typed with Shift and Mod1 held, matches them against two words and answers with
 * a window whose text scrolls up until it is gone. CreditsKeyWatch calls Open, which creates the
 * dialog unless g_open says one exists. The constructor sizes the window and starts the timer;
 * ScrollHdl then shifts the origin and restarts the timer at each tick. Paint records where the
 * text ends, and ScrollHdl compares that with the origin to decide when to close. Close deletes
 * the object, and the destructor clears g_open.
 */
#include "gui/app/Credits.h"

#include "gui/app/Application.h"
#include "gui/base/Font.h"
#include "gui/base/MapMode.h"
#include "os2/DosSystem.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* kWords[2] = {"BRAVE", "MARIGOLD"};

struct Watch
{
    char buffer[9] = {};
    USHORT count = 0;
};
Watch g_watch;
CreditsDialog* g_open = nullptr;

// Each list ends with an empty line.
constexpr const char* kLinesLong[39] = {
    "Lumora",
    "",
    "The tools library",
    "strings and character sets",
    "containers and tables",
    "dates, times and international settings",
    "the file system and its paths",
    "streams and persistent objects",
    "error codes and handlers",
    "",
    "The GUI class library",
    "the application and its message loop",
    "windows, frames and dialogs",
    "menus and accelerators",
    "controls and formatted fields",
    "tool boxes, status bars and split windows",
    "output devices, fonts and metafiles",
    "bitmaps and images",
    "printing and the standard dialogs",
    "help, sound and configuration files",
    "clipboard and drag and drop",
    "",
    "The installer",
    "the setup script and its objects",
    "the install engine and its actions",
    "archives, fonts and desktop objects",
    "profiles and extended attributes",
    "the pages of the installation",
    "",
    "The database access component",
    "query documents and record browsing",
    "graphic query design",
    "data sources and the address book",
    "",
    "Built on the Presentation Manager",
    "",
    "Thank you for installing",
    "with Lumora",
    "",
};

constexpr const char* kLinesShort[23] = {
    "inconsistency?!?",
    "",
    "What holds it together:",
    "",
    "lutools",
    "lugui",
    "setup",
    "dqalib",
    "",
    "one message queue",
    "one thread",
    "one timer for all timers",
    "two locks",
    "",
    "resources by number",
    "functions by ordinal",
    "",
    "and a great deal",
    "of patience",
    "",
    "(typed BRAVE,",
    "didn't you?)",
    "",
};

struct Tone
{
    ULONG frequency, duration;
};
// Pairs of hertz and milliseconds; five notes of 166, one of 500 and nine of 55 add up to 1825 ms,
// during which DosBeep holds up the thread before the window appears.
constexpr Tone kTune[15] = {{440, 166}, {593, 166}, {440, 166}, {593, 166}, {440, 166},
                            {593, 500}, {999, 55},  {888, 55},  {777, 55},  {666, 55},
                            {555, 55},  {444, 55},  {333, 55},  {222, 55},  {111, 55}};

const char* const* LinesOf(BYTE variant, USHORT& count)
{
    // The counts must match the array sizes above: too high a number makes Paint read past the
    // list, too low a number cuts lines off.
    count = variant ? 23 : 39;
    return variant ? kLinesShort : kLinesLong;
}

void Open(BYTE variant)
{
    Window* app = Application::GetAppWindow();
    if (app && !g_open)
        new CreditsDialog(app, variant);
}
} // namespace

void CreditsKeyWatch(const KeyCode& key)
{
    Watch& w = g_watch;
    // A key without both modifiers discards the partial word, so a word must be typed from its
    // first letter in one run.
    if (!(key.IsShift() && key.IsMod1()))
    {
        w.count = 0;
        return;
    }
    if (w.count >= 8)
        w.count = 0;
    w.buffer[w.count++] = static_cast<char>('A' + (key.GetCode() & 0xFF));
    // At five letters the terminator merely borrows slot 5: after MARIG the comparison fails,
    // count stays 5 and the sixth letter overwrites the zero, so the longer word can still
    // complete.
    if (w.count == 5)
    {
        w.buffer[5] = 0;
        if (std::strcmp(w.buffer, kWords[0]) == 0)
        {
            w.count = 0;
            Open(1);
        }
    }
    else if (w.count == 8)
    {
        w.buffer[8] = 0;
        const bool second = std::strcmp(w.buffer, kWords[1]) == 0;
        w.count = 0;
        if (second)
            Open(0);
    }
}

CreditsDialog::CreditsDialog(Window* parent, BYTE variant)
    : ModelessDialog(parent, static_cast<WinBits>(0x124)), m_variant(variant)
{
    g_open = this;
    // "\x9A" is the capital U with diaeresis of code page 850.
    SetText(String(variant ? "inconsistency?!?"
                           : "\x9A"
                             "ber Lumora"));
    USHORT count = 0;
    const char* const* lines = LinesOf(variant, count);
    LONG widest = 0;
    for (USHORT i = 0; i < count; ++i)
        widest = std::max(widest, GetTextSize(String(lines[i])).Width());
    SetPosPixel(Point(70, 70));
    SetOutputSizePixel(Size(widest + 40, 270));
    if (variant)
        for (const Tone& t : kTune)
            DosBeep(t.frequency, t.duration);
    // The text begins one window height down, so its first line enters from the bottom edge.
    m_origin = GetOutputSizePixel().Height();
    ApplyOrigin();
    Font font = GetFont();
    font.SetTransparent(TRUE);
    SetFont(font);
    Show();
    ToTop();
    m_timer.SetTimeoutHdl(Link::Create<&CreditsDialog::ScrollHdl>(this));
    m_timer.SetTimeout(30);
    m_timer.Start();
}

CreditsDialog::~CreditsDialog()
{
    m_timer.Stop();
    if (g_open == this)
        g_open = nullptr;
}

CreditsDialog* CreditsDialog::GetOpen()
{
    return g_open;
}

void CreditsDialog::ApplyOrigin()
{
    SetMapMode(MapMode(MAP_PIXEL, Point(0, m_origin), Fraction(1, 1), Fraction(1, 1)));
}

void CreditsDialog::Paint(const Rectangle& rect)
{
    USHORT count = 0;
    const char* const* lines = LinesOf(m_variant, count);
    const LONG width = GetOutputSizePixel().Width();
    LONG y = 0;
    for (USHORT i = 0; i < count; ++i)
    {
        const String text(lines[i]);
        // An empty line has no text to measure and borrows the height of an X.
        const Size size = GetTextSize(text.Len() ? text : String("X"));
        const LONG top = y, bottom = y + size.Height() - 1;
        // Logical rows of the line, against the painted area in logical rows.
        if (text.Len() && bottom >= rect.Top() && top <= rect.Bottom())
            DrawText(Point(width / 2 - size.Width() / 2, top), text);
        y += size.Height() + 3;
        m_textBottom = bottom - 4;
    }
}

void CreditsDialog::Move()
{
    Invalidate();
    Update();
}

LONG CreditsDialog::ScrollHdl(Timer*)
{
    --m_origin;
    ApplyOrigin();
    Scroll(0, -1);
    // With 429 and a starting origin of 270 the window closes at origin -430, after 700 ticks.
    // Before the first Paint m_textBottom is 0, and the positive starting origin keeps this test
    // false. Close deletes the object, so no member may be touched afterwards.
    if (m_origin + m_textBottom < 0)
    {
        Close();
        return 0;
    }
    m_timer.Start();
    return 0;
}

BOOL CreditsDialog::Close()
{
    m_timer.Stop();
    Hide();
    delete this;
    return TRUE;
}
