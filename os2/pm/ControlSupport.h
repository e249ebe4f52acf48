// What the standard controls of os2/pm share: their state in window word 0, telling the owner,
// groups of siblings, mnemonics, the pointer question and plain drawing. Internal to os2/pm.
#pragma once

#include "os2/gpi/Gpi.h"
#include "os2/pm/PmDefs.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

#include <string>
#include <vector>

namespace os2::pm
{
// The control's state object: made on WM_CREATE, deleted on WM_DESTROY.
template <class T> T* StateOf(HWND hwnd)
{
    return static_cast<T*>(WinQueryWindowPtr(hwnd, 0));
}
template <class T> void CreateState(HWND hwnd)
{
    WinSetWindowPtr(hwnd, 0, new T);
}
template <class T> void DestroyState(HWND hwnd)
{
    delete StateOf<T>(hwnd);
    WinSetWindowPtr(hwnd, 0, nullptr);
}

ULONG StyleOf(HWND hwnd);
USHORT IdOf(HWND hwnd);
std::string TextOf(HWND hwnd);
// The text as a multi-line field keeps it, one line feed a line break (its window text shows
// each as CR LF, as PM exports it).
std::string RawTextOf(HWND hwnd);
// A multi-line field's text as PM exports it (each line feed as CR LF), and an exported text
// back (CR LF one line feed; a CR alone stays).
std::string ExportedLines(const std::string& text);
std::string ImportedLines(const std::string& text);
bool HasFocus(HWND hwnd);
// WM_CONTROL (id, code) to the owner, sent; its answer.
MRESULT NotifyOwner(HWND hwnd, USHORT code, MPARAM mp2);
MRESULT NotifyOwner(HWND hwnd, USHORT code);
// The siblings from the nearest WS_GROUP window at or before hwnd up to the next one.
std::vector<HWND> GroupOf(HWND hwnd);
// The character marked with "~" in a text, 0 for none; the text without the marks.
char MnemonicOf(const std::string& text);
std::string WithoutMnemonic(const std::string& text);
// WM_MATCHMNEMONIC's answer for a text.
bool MatchesMnemonic(const std::string& text, MPARAM mp1);
// Asks the owner which pointer to show (WM_CONTROLPOINTER) and sets it.
void SetControlPointer(HWND hwnd);
// Handles what every control answers alike; true when it did.
bool CommonControlMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& result);
// A key press (not a release): flags, virtual key and character of a WM_CHAR.
struct Key
{
    bool press;
    USHORT flags;
    USHORT vk;
    USHORT ch;
};
Key KeyOf(MPARAM mp1, MPARAM mp2);

// Menus and title bars draw in the system proportional face, as PM does; the other controls in
// the presentation space's default face. The face is selected as logical font kSystemFaceId
// and released again before the space goes back.
inline constexpr LONG kSystemFaceId = 250;
bool DrawsInSystemFace(HWND hwnd);
bool SelectSystemFace(HPS hps);
void ReleaseSystemFace(HPS hps);
// The face a control draws and measures in: its PP_FONTNAMESIZE where it has one, else as
// above. Returns whether a logical font was selected (to be released with ReleaseSystemFace).
bool SelectControlFace(HWND hwnd, HPS hps);

// Plain drawing between WinBeginPaint and WinEndPaint (in the system face for a window that
// draws in it). Its drawing is left out where none of it could show: nothing to repaint, or the
// window hidden.
class Painter
{
public:
    explicit Painter(HWND hwnd);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    bool Ok() const { return m_hps != 0; }
    HPS Ps() const { return m_hps; }
    const RECTL& Whole() const { return m_whole; }
    void Fill(const RECTL& r, LONG color);
    void Outline(const RECTL& r, LONG color, LONG width = 1);
    // A raised (or, with the colours swapped, sunken) edge of `width` pixels inside r: `light`
    // along the top and left, `dark` along the bottom and right.
    void Edge3D(const RECTL& r, LONG light, LONG dark, LONG width = 1);
    // A raised button face with a small solid triangle pointing one way (scroll arrows); a
    // disabled one draws its triangle in the dark button colour.
    enum class Arrow
    {
        Up,
        Down,
        Left,
        Right
    };
    void ArrowButton(const RECTL& r, Arrow arrow, bool enabled = true);
    // Text in a rectangle with DT_ flags; the "~" marks are not drawn, and with DT_MNEMONIC the
    // marked character of a one-line text is underlined.
    void Text(const RECTL& r, const std::string& text, LONG color, ULONG flags);
    // The colours to use in place of a control's own: its presentation parameters, if any.
    LONG Foreground(LONG normal) const;
    LONG Background(LONG normal) const;

private:
    HWND m_hwnd;
    HPS m_hps = 0;
    RECTL m_whole{};
    bool m_systemFace = false;
    bool m_shows = false;
};

// Lays `color` over r (window coordinates) wherever no visible sibling lies, above or below, but
// a sibling beneath that holds the window whole: for the parts of a control PM leaves
// transparent (a group box's inside, a drop-down combo box's hidden list), which nothing else
// paints here since the window behind clips its siblings. Drawn through hps when given (a paint
// space keeps to what is being repainted), else through a space of the whole window.
void FillBesideSiblings(HWND hwnd, const RECTL& r, LONG color, HPS hps = 0);

// A vertical scroll bar a control draws along the inside of its right edge (SV_CXVSCROLL wide,
// within a one-pixel edge): an arrow button at each end and a thumb whose length and place show
// which `page` of `count` lines shows from line `first`.
struct VerticalBar
{
    RECTL bar, up, down, thumb;
};
VerticalBar VerticalBarOf(const RECTL& whole, LONG count, LONG page, LONG first);
void PaintVerticalBar(Painter& p, const VerticalBar& b);
// A press at (x, y): false when it misses the bar, else `first` moves by a line (the arrows)
// or a page (the trough), kept within 0 .. count - page.
bool PressOnVerticalBar(const VerticalBar& b, LONG x, LONG y, LONG count, LONG page, LONG& first);

// Width in pixels of the first n characters of a text in the control's face.
LONG TextWidth(HWND hwnd, const std::string& text, std::size_t n);
// The same through a space that has the face selected.
LONG TextWidthIn(HPS hps, const std::string& text, std::size_t n);
// Measures several texts of one control through one space.
class TextMeasure
{
public:
    explicit TextMeasure(HWND hwnd);
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;
    LONG Width(const std::string& text, std::size_t n);
    LONG Width(const std::string& text) { return Width(text, text.size()); }

private:
    HWND m_hwnd;
    HPS m_hps = 0;
    bool m_made = false;
    bool m_systemFace = false;
};
LONG LineHeight();
// The line height of the control's face (LineHeight() in the default one).
LONG LineHeight(HWND hwnd);

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEntryFieldClass();
void RegisterMleClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();
void RegisterNotebookClass();
} // namespace os2::pm
