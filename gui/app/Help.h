// Help: the binding to the Help Manager (help panels of a help library) and the switches of the
// library's four help modes: context help (F1), extended help (the help pointer), balloon help
// and quick help (the tip window). HelpEvent is what a window's RequestHelp is given.
#pragma once

#include "tools/containers/Pair.h"
#include "tools/containers/Rectangle.h"
#include "tools/text/String.h"

// Help modes of a HelpEvent.
inline constexpr USHORT HELPMODE_CONTEXT = 0x0001;
inline constexpr USHORT HELPMODE_EXTENDED = 0x0002;
inline constexpr USHORT HELPMODE_BALLOON = 0x0004;
inline constexpr USHORT HELPMODE_QUICK = 0x0008;

// Alignment of a quick-help tip to its rectangle; without any of 0x01-0x20 the tip sits at the
// rectangle's lower right corner.
inline constexpr USHORT QUICKHELP_LEFT = 0x0001;
inline constexpr USHORT QUICKHELP_CENTER = 0x0002;
inline constexpr USHORT QUICKHELP_RIGHT = 0x0004;
inline constexpr USHORT QUICKHELP_TOP = 0x0008;
inline constexpr USHORT QUICKHELP_VCENTER = 0x0010;
inline constexpr USHORT QUICKHELP_BOTTOM = 0x0020;
inline constexpr USHORT QUICKHELP_CTRLTEXT = 0x0040;
inline constexpr USHORT QUICKHELP_ALIGNMENT = 0x003F;

// Panel ids Start knows.
inline constexpr ULONG HELP_INDEX = 0xFFFFFFFF;
inline constexpr ULONG HELP_HELPONHELP = 0xFFFFFFFE;

class HelpEvent
{
public:
    HelpEvent() = default;
    // pos: screen pixels, counted from the top left.
    HelpEvent(const Point& pos, USHORT mode) : m_pos(pos), m_mode(mode) {}
    const Point& GetMousePosPixel() const { return m_pos; }
    USHORT GetMode() const { return m_mode; }

private:
    Point m_pos;
    USHORT m_mode = 0;
};

class Help
{
public:
    // The help file is the program's path with its extension made ".HLP".
    Help();
    ~Help() = default;
    Help(const Help&) = delete;
    Help& operator=(const Help&) = delete;

    virtual BOOL Start(ULONG id);
    virtual BOOL Start(const String& name);
    virtual String GetHelpText(ULONG id);

    void SetHelpFile(const String& file) { m_helpFile = file; }
    const String& GetHelpFile() const { return m_helpFile; }

    static void EnableContextHelp();
    static void DisableContextHelp();
    static BOOL IsContextHelpEnabled();
    static BOOL StartContextHelp();

    static void EnableExtHelp();
    static void DisableExtHelp();
    static BOOL IsExtHelpEnabled();
    static BOOL StartExtHelp();
    static BOOL EndExtHelp();
    static BOOL IsExtHelpActive();

    static void EnableBalloonHelp();
    static void DisableBalloonHelp();
    static BOOL IsBalloonHelpEnabled();
    static void EnableQuickHelp();
    static void DisableQuickHelp();
    static BOOL IsQuickHelpEnabled();

    static BOOL ShowBalloon(const Point& pos, const String& text);
    static BOOL ShowBalloon(const Point& pos, const Rectangle& rect, const String& text);
    static BOOL ShowQuickHelp(const Rectangle& rect, const String& text, const String& statusText,
                              USHORT flags);

    static void StartTempBalloonHelp();
    static void EndTempBalloonHelp();

    // The default help file of a program path: a three-letter extension becomes "HLP", a name
    // without one gets ".HLP".
    static String DefaultHelpFile(const String& programPath);
    // A help library name in double quotes without its directory (the separator stays).
    static String WithoutDirectory(const String& quotedName);
    // Library shut-down: the tip window, the Help Manager instance, the hook and the pointer go.
    static void ImplDeInit();

private:
    BOOL ImplStart(ULONG id, const String* name);

    String m_helpFile;
};

class Window;
// Window::RequestHelp by the event's mode: a balloon with the help text (or the quick-help
// text), quick help for the window's rectangle, else the help panel of its help id; a window
// with nothing to show hands the request to its parent.
void DefaultWindowRequestHelp(Window* window, const HelpEvent& event);
// The help text the application's Help object gives for a help id (empty without one).
String HelpTextOfId(ULONG helpId);
