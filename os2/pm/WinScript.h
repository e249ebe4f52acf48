// Unattended runs: with OS2_SCRIPT naming a file, the first anchor block makes its lines the
// steps the window manager runs whenever a message loop would wait. One step a line; blank
// lines and lines starting with '#' are skipped; the word and its argument are separated by
// one space (the argument is the rest of the line, taken as it is):
//
//   wait TEXT        until a visible window with that text exists (at most 10 s)
//   click TEXT       button 1 pressed and released at the centre of that visible window
//   clickat ID X Y   button 1 pressed and released at X,Y (window coordinates, from the lower
//                    left corner; a negative value counts back from the right or top edge, -1
//                    being the last pixel) of the first visible window with that id inside the
//                    active window (0: the screen), as the pointer would give them
//                    (hit-testing, capture, focus)
//   dblclickat ID X Y  the same twice in a row, which the second press makes a double click
//   key NAME         a key pressed and released in the focus window: one character, or ENTER,
//                    ESC, TAB, BACKSPACE, DELETE, INSERT, HOME, END, PAGEUP, PAGEDOWN, UP, DOWN,
//                    LEFT, RIGHT, SPACE, F1 to F12; "ctrl+", "alt+" and "shift+" before it hold
//                    those keys
//   type TEXT        each character of TEXT as a key of its own
//   answer ID...     the answers (MBID_ numbers) of the next message boxes, in order
//   screenshot FILE  the screen as a PNG file
//   dump             the window tree on standard output
//   quit             WM_QUIT to every queue, as a shutdown
//
// A step that cannot be done (no such window, a file that cannot be written) ends the program
// with exit code 2 and the window tree on standard error; a loop that would wait for ever with
// no step left ends it with exit code 3 in the same way.
#pragma once

#include "os2/pm/PmDefs.h"

#include <string>
#include <vector>

namespace os2::pm
{
struct ScriptStep
{
    enum Kind
    {
        Wait,
        Click,
        ClickAt,
        DoubleClickAt,
        Key,
        Type,
        Answer,
        Screenshot,
        Dump,
        Quit
    } kind = Dump;
    std::string arg;
    USHORT fs = 0; // Key: KC_ flags of the held keys and of the key itself
    USHORT ch = 0;
    USHORT vk = 0;
    std::vector<ULONG> answers;
    USHORT id = 0; // ClickAt, DoubleClickAt: the window and the point in it
    LONG x = 0;
    LONG y = 0;
    int line = 0;
};

// False with "line N: why" for the first bad line.
bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);
// Installs the steps of a script file as the window manager's driver; graceMs is the real time
// a wait allows before it counts as stuck. A file that cannot be read or parsed ends the
// program (exit code 2).
void RunScriptFile(const std::string& path, ULONG graceMs);
// RunScriptFile of OS2_SCRIPT when it is set and no driver is installed (WinInitialize).
void StartScriptFromEnvironment();
// Removes the script's driver again (the last WinTerminate).
void StopScript();
} // namespace os2::pm
