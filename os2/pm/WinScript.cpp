/*
 * Plays a list of scripted steps into the window manager, acting as its driver. RunScriptFile
 * parses the file, stores the steps in the one Runner and hands RunStep and OnStuck to SetDriver.
 * RunStep carries out the step at the current index and moves the index on, except while a wait is
 * still unmet. Parse errors, steps that cannot be done and a stuck loop end the process with a
 * message on standard error. Where both locks are held here, the runner's mutex is taken before
 * that of Pm().
 */
#include "os2/pm/WinScript.h"

#include "os2/pm/PmServices.h"
#include "os2/pm/WinQueue.h"

#include "os2/gpi/GpiScreen.h"
#include "os2/pm/PmControl.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace os2::pm
{
namespace
{
// Progress through the script. Every field is read and written with mutex held; waitUntil means
// something only while waiting is true.
struct Runner
{
    std::mutex mutex;
    bool installed = false;
    std::vector<ScriptStep> steps;
    std::size_t next = 0;
    bool waiting = false;
    std::chrono::steady_clock::time_point waitUntil;
    // The windows as the waiting step last looked for its text in vain (geometry and text
    // epochs): until either moves on, no window can have come with it.
    bool missed = false;
    ULONG missedGeometry = 0;
    ULONG missedTexts = 0;
};

// The runner is allocated once and never deleted, so it stays usable while static objects are
// being destroyed at exit.
Runner& R()
{
    static Runner* runner = new Runner;
    return *runner;
}

// Ends the process at once, whatever locks the caller holds. std::_Exit runs no destructors and
// need not flush streams, so all of them are flushed first; otherwise the output of earlier dump
// steps could be lost.
[[noreturn]] void Fail(int code, const std::string& why)
{
    std::fprintf(stderr, "OS2_SCRIPT: %s\nwindows:\n%s", why.c_str(), DumpWindowTree().c_str());
    std::fflush(nullptr);
    std::_Exit(code);
}

// Turns a key name, already stripped of its modifiers, into a character, a virtual key or both.
// ENTER and SPACE give both, the other named keys only vk, a single character only ch. Names match
// in upper case only.
bool KeyName(const std::string& name, USHORT& ch, USHORT& vk)
{
    static const std::pair<const char*, USHORT> named[] = {
        {"ENTER", VK_NEWLINE}, {"ESC", VK_ESC},           {"TAB", VK_TAB},     {"BACKSPACE", VK_BACKSPACE},
        {"DELETE", VK_DELETE}, {"INSERT", VK_INSERT},     {"HOME", VK_HOME},   {"END", VK_END},
        {"PAGEUP", VK_PAGEUP}, {"PAGEDOWN", VK_PAGEDOWN}, {"UP", VK_UP},       {"DOWN", VK_DOWN},
        {"LEFT", VK_LEFT},     {"RIGHT", VK_RIGHT},       {"SPACE", VK_SPACE},
    };
    ch = vk = 0;
    // A one-character name stands for itself, so "F" is the letter and not the start of a function
    // key. Only printable ASCII, 0x20 to 0x7E, is accepted.
    if (name.size() == 1)
    {
        ch = static_cast<unsigned char>(name[0]);
        return ch >= 0x20 && ch < 0x7F;
    }
    for (const auto& [text, key] : named)
        if (name == text)
        {
            vk = key;
            ch = key == VK_NEWLINE ? '\r' : key == VK_SPACE ? ' ' : 0;
            return true;
        }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F')
    {
        const int n = std::atoi(name.c_str() + 1);
        // Converting the number back refuses what atoi lets through: "F01" and "F1x" both read as
        // 1, but "1" differs from "01" and "1x". F12 becomes VK_F1 + 11.
        if (n >= 1 && n <= 12 && std::to_string(n) == name.substr(1))
        {
            vk = static_cast<USHORT>(VK_F1 + n - 1);
            return true;
        }
    }
    return false;
}

// The first visible window with the text, top of the z-order first, parents before children.
HWND FindByTextLocked(const std::vector<HWND>& list, const std::string& text)
{
    for (HWND h : list)
    {
        const Window* w = FindWindowLocked(h);
        // Skipping a hidden window skips everything inside it too, even children that have
        // WS_VISIBLE themselves.
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        if (w->text == text)
            return h;
        if (const HWND inner = FindByTextLocked(w->children, text))
            return inner;
    }
    return 0;
}

// Takes the lock itself and gives it up before returning, so the window may be gone by the time
// the handle is used; the caller has to check again.
HWND FindByText(const std::string& text)
{
    std::lock_guard lock(Pm().mutex);
    return FindByTextLocked(Pm().desktopChildren, text);
}

// Whether a visible window shows the waiting step's text; a poll looks again only when windows
// came, went, moved, showed, hid or changed their texts since it last looked (r's lock held).
bool TextShows(Runner& r, const std::string& text)
{
    std::lock_guard lock(Pm().mutex);
    // Both epochs are read before the search, so a change counted after that differs from the
    // remembered values and brings another look.
    const ULONG geometry = Pm().geometryEpoch.load(std::memory_order_relaxed);
    const ULONG texts = Pm().textEpoch;
    if (r.missed && r.missedGeometry == geometry && r.missedTexts == texts)
        return false;
    if (FindByTextLocked(Pm().desktopChildren, text))
        return true;
    r.missed = true;
    r.missedGeometry = geometry;
    r.missedTexts = texts;
    return false;
}

// The first visible window with the id among the descendants of h, top of the z-order first.
HWND FindByIdLocked(HWND h, USHORT id)
{
    const Window* w = FindWindowLocked(h);
    if (!w)
        return 0;
    for (HWND c : w->children)
    {
        const Window* child = FindWindowLocked(c);
        if (!child || !(child->style & WS_VISIBLE))
            continue;
        // The id of h itself is not tested, and a child is tested before its own descendants.
        if (child->id == id)
            return c;
        if (const HWND inner = FindByIdLocked(c, id))
            return inner;
    }
    return 0;
}

// Button 1 pressed and released at the point of the step's window, once or twice.
void ClickAt(const ScriptStep& step, const std::string& where)
{
    const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    HWND h = HWND_DESKTOP;
    // With id 0, h stays the desktop and the point is a screen position.
    if (step.id)
    {
        std::lock_guard lock(Pm().mutex);
        h = FindByIdLocked(active, step.id);
    }
    RECTL rect{};
    if (!h || !WinQueryWindowRect(h, &rect))
        Fail(2, where + "no window " + std::to_string(step.id) + " in the active window to click");
    // Negative values count back from the right and top edges: in a window 100 wide, -1 becomes 99
    // and -100 becomes 0, while -101 becomes -1 and is refused below. Those two edges are
    // themselves outside.
    POINTL at{step.x < 0 ? rect.xRight + step.x : step.x, step.y < 0 ? rect.yTop + step.y : step.y};
    if (at.x < rect.xLeft || at.x >= rect.xRight || at.y < rect.yBottom || at.y >= rect.yTop)
        Fail(2, where + "the point lies outside window " + std::to_string(step.id));
    // Mapping comes after the range check because the check is in the window's own coordinates,
    // while the mouse is injected in those of the desktop.
    WinMapWindowPoints(h, HWND_DESKTOP, &at, 1);
    for (int i = step.kind == ScriptStep::DoubleClickAt ? 2 : 1; i > 0; --i)
        if (!InjectMouse(at.x, at.y, WM_BUTTON1DOWN, 0) || !InjectMouse(at.x, at.y, WM_BUTTON1UP, 0))
            Fail(2, where + "the click in window " + std::to_string(step.id) + " found no window");
}

// Held modifiers exist only as flags in fs on this key's two messages; no separate press of Ctrl,
// Alt or Shift is injected. If the press fails, the release is not tried.
void PressKey(USHORT fs, USHORT ch, USHORT vk)
{
    USHORT flags = fs;
    if (ch)
        flags |= KC_CHAR;
    if (vk)
        flags |= KC_VIRTUALKEY;
    // Packed as a keyboard packs it: with its scan code, the release flagged as after a press.
    const UCHAR scan = ScanCodeOf(vk, static_cast<char>(ch));
    if (scan)
        flags |= KC_SCANCODE;
    if (!InjectKey(flags, 1, scan, ch, vk) ||
        !InjectKey(static_cast<USHORT>(flags | KC_KEYUP | KC_PREVDOWN), 1, scan, ch, vk))
        Fail(2, "no window has the focus for a key");
}

std::string Where(const ScriptStep& step)
{
    return "line " + std::to_string(step.line) + ": ";
}

// One step; false when there is none left.
bool RunStep()
{
    Runner& r = R();
    // The lock is held while the step acts, and it is not recursive, so nothing called below may
    // come back into RunStep or StopScript on this thread.
    std::unique_lock lock(r.mutex);
    if (r.next >= r.steps.size())
        return false;
    // The steps stay as they are while the runner's lock is held.
    const ScriptStep& step = r.steps[r.next];
    // A wait is polled again and again, so its line prefix is built only when it fails.
    const std::string where = step.kind == ScriptStep::Wait ? std::string() : Where(step);
    switch (step.kind)
    {
    case ScriptStep::Wait:
        if (TextShows(r, step.arg))
            break;
        // The ten seconds run from the first look that found nothing, not from the start of the
        // script.
        if (!r.waiting)
        {
            r.waiting = true;
            r.waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        }
        // The time is checked only after the look above has failed, so a window that is there at a
        // late poll still counts.
        if (std::chrono::steady_clock::now() > r.waitUntil)
            Fail(2, Where(step) + "no window \"" + step.arg + "\" came");
        // A poll between the program's own work steps: that work goes on at once.
        if (IsPeekStep())
            return false;
        // Sleeping with the lock held would block other threads that need the runner. The step
        // must not be touched after this point. Neither return from an unmet wait moves next on,
        // so the same step is tried again.
        lock.unlock();
        // Whatever the program still has to do goes on meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    case ScriptStep::Click:
    {
        // A click does not wait for its window; a script has to put a wait before it when the
        // window may still be on its way.
        const HWND h = FindByText(step.arg);
        RECTL rect{};
        if (!h || !WinQueryWindowRect(h, &rect))
            Fail(2, where + "no window \"" + step.arg + "\" to click");
        POINTL centre{(rect.xLeft + rect.xRight) / 2, (rect.yBottom + rect.yTop) / 2};
        WinMapWindowPoints(h, HWND_DESKTOP, &centre, 1);
        if (!InjectMouse(centre.x, centre.y, WM_BUTTON1DOWN, 0) ||
            !InjectMouse(centre.x, centre.y, WM_BUTTON1UP, 0))
            Fail(2, where + "the click at the centre of \"" + step.arg + "\" found no window");
        break;
    }
    case ScriptStep::ClickAt:
    case ScriptStep::DoubleClickAt:
        ClickAt(step, where);
        break;
    case ScriptStep::Key:
        PressKey(step.fs, step.ch, step.vk);
        break;
    case ScriptStep::Type:
        // The cast to unsigned char keeps bytes above 0x7F intact: where char is signed, 0xE4
        // would otherwise widen to 0xFFE4.
        for (const char c : step.arg)
            PressKey(0, static_cast<unsigned char>(c), 0);
        break;
    case ScriptStep::Answer:
        // The answers are only handed over here, so this step has to come before the one that
        // brings up the message box.
        os2::AnswerMessageBoxes(step.answers);
        break;
    case ScriptStep::Screenshot:
    {
        std::vector<ULONG> pixels;
        LONG cx = 0, cy = 0;
        os2::gpi::CopyScreen(pixels, cx, cy);
        if (!os2::gpi::WritePng(step.arg, cx, cy, pixels))
            Fail(2, where + "cannot write " + step.arg);
        break;
    }
    case ScriptStep::Dump:
        std::fputs(DumpWindowTree().c_str(), stdout);
        std::fflush(stdout);
        break;
    case ScriptStep::Quit:
        InjectShutdown();
        break;
    }
    // The deadline and the remembered miss belong to the step just done. Left set, waiting would
    // make the next wait inherit the old deadline instead of getting its own ten seconds.
    r.waiting = false;
    r.missed = false;
    ++r.next;
    return true;
}

// Reports the script line that was due, or that none is left, and exits with code 3 to set this
// apart from a failed step.
void OnStuck(const std::string& dump)
{
    std::string where = "no step left";
    {
        std::lock_guard lock(R().mutex);
        if (R().next < R().steps.size())
            where = "next: line " + std::to_string(R().steps[R().next].line);
    }
    std::fprintf(stderr, "OS2_SCRIPT: nothing can happen any more (%s)\nwindows:\n%s", where.c_str(),
                 dump.c_str());
    std::fflush(nullptr);
    std::_Exit(3);
}
} // namespace

// All or nothing: steps is emptied first and again on an error, and error is written only on
// failure. Text with no steps in it is valid.
bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error)
{
    static const std::pair<const char*, ScriptStep::Kind> words[] = {
        {"wait", ScriptStep::Wait},       {"click", ScriptStep::Click},
        {"clickat", ScriptStep::ClickAt}, {"dblclickat", ScriptStep::DoubleClickAt},
        {"key", ScriptStep::Key},         {"type", ScriptStep::Type},
        {"answer", ScriptStep::Answer},   {"screenshot", ScriptStep::Screenshot},
        {"dump", ScriptStep::Dump},       {"quit", ScriptStep::Quit},
    };
    steps.clear();
    std::istringstream in(text);
    std::string line;
    // Blank lines and comments are counted too, so the reported numbers match the file.
    for (int number = 1; std::getline(in, line); ++number)
    {
        // The file is read in binary, so lines ending in CR LF still carry the CR here. Left in,
        // it would become part of the argument, and "OK\r" would not match a window called "OK".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first space separates: "wait  OK" with two spaces looks for " OK". A line that
        // begins with a space has an empty word and is refused as an unknown step.
        const std::size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string arg = space == std::string::npos ? std::string() : line.substr(space + 1);
        const auto bad = [&](const std::string& why)
        {
            error = "line " + std::to_string(number) + ": " + why;
            steps.clear();
            return false;
        };
        const auto* found =
            std::find_if(std::begin(words), std::end(words), [&](const auto& w) { return word == w.first; });
        if (found == std::end(words))
            return bad("unknown step \"" + word + "\"");
        ScriptStep step;
        step.kind = found->second;
        step.arg = arg;
        step.line = number;
        const bool wantsArg = step.kind != ScriptStep::Dump && step.kind != ScriptStep::Quit;
        // Equality catches both mistakes: "click" alone wants an argument and has none (true ==
        // true), "dump x" wants none and has one (false == false).
        if (wantsArg == arg.empty())
            return bad(wantsArg ? word + " needs an argument" : word + " takes no argument");
        if (step.kind == ScriptStep::Key)
        {
            std::string name = arg;
            // Takes modifiers off in any order until a pass removes none: "shift+ctrl+F4" becomes
            // "ctrl+F4", then "F4". A prefix goes only if something follows it, so "ctrl++" is
            // Ctrl with the plus key and a bare "ctrl+" is an unknown key.
            for (bool more = true; more;)
            {
                more = false;
                for (const auto& [prefix, flag] : {std::pair<const char*, USHORT>{"ctrl+", KC_CTRL},
                                                   {"alt+", KC_ALT},
                                                   {"shift+", KC_SHIFT}})
                    if (name.size() > std::strlen(prefix) &&
                        name.compare(0, std::strlen(prefix), prefix) == 0)
                    {
                        step.fs |= flag;
                        name.erase(0, std::strlen(prefix));
                        more = true;
                    }
            }
            if (!KeyName(name, step.ch, step.vk))
                return bad("unknown key \"" + arg + "\"");
        }
        if (step.kind == ScriptStep::ClickAt || step.kind == ScriptStep::DoubleClickAt)
        {
            std::istringstream fields(arg);
            long id = 0, x = 0, y = 0;
            std::string rest;
            // Reading one field more than needed refuses trailing text such as "10 5 5 x". The id
            // must fit a USHORT; x and y may be negative.
            if (!(fields >> id >> x >> y) || (fields >> rest) || id < 0 || id > 0xFFFF)
                return bad(word + " needs a window id and a point: \"" + arg + "\"");
            step.id = static_cast<USHORT>(id);
            step.x = static_cast<LONG>(x);
            step.y = static_cast<LONG>(y);
        }
        if (step.kind == ScriptStep::Answer)
        {
            std::istringstream ids(arg);
            std::string id;
            while (ids >> id)
            {
                char* end = nullptr;
                const unsigned long v = std::strtoul(id.c_str(), &end, 10);
                // A character left over at end means the word was not a plain number, as in "6x".
                // strtoul accepts a minus sign and wraps, so "-1" comes out huge and fails the
                // upper limit.
                if (*end || v == 0 || v > 0xFFFF)
                    return bad("not a message box answer: \"" + id + "\"");
                step.answers.push_back(static_cast<ULONG>(v));
            }
        }
        steps.push_back(std::move(step));
    }
    return true;
}

void RunScriptFile(const std::string& path, ULONG graceMs)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // The state of file is tested, not that of text: copying an empty file sets the fail bit on
    // text, yet an empty script is allowed.
    if (!file)
    {
        std::fprintf(stderr, "OS2_SCRIPT: cannot read %s\n", path.c_str());
        std::fflush(nullptr);
        std::_Exit(2);
    }
    std::vector<ScriptStep> steps;
    std::string error;
    if (!ParseScript(text.str(), steps, error))
    {
        std::fprintf(stderr, "OS2_SCRIPT: %s: %s\n", path.c_str(), error.c_str());
        std::fflush(nullptr);
        std::_Exit(2);
    }
    {
        // The steps are in place and the state of an earlier run is cleared before SetDriver, so
        // the first call of RunStep finds the new script from its start.
        std::lock_guard lock(R().mutex);
        R().steps = std::move(steps);
        R().next = 0;
        R().waiting = false;
        R().missed = false;
        R().installed = true;
    }
    DriverSettings settings;
    settings.runStep = &RunStep;
    settings.stuck = &OnStuck;
    settings.graceMs = graceMs;
    settings.stepsOnly = true;
    SetDriver(settings);
}

void StartScriptFromEnvironment()
{
    const char* path = std::getenv("OS2_SCRIPT");
    if (!path || !*path)
        return;
    {
        // This lock is released before RunScriptFile takes the runner's, which keeps the two from
        // being taken in the opposite order to RunStep.
        std::lock_guard lock(Pm().mutex);
        if (Pm().driver.active)
            return;
    }
    RunScriptFile(path, 5000);
}

void StopScript()
{
    std::lock_guard lock(R().mutex);
    // Without a script of its own there is nothing to undo, and a driver that was set by someone
    // else is left in place.
    if (!R().installed)
        return;
    R().installed = false;
    R().steps.clear();
    R().next = 0;
    ClearDriver();
}
} // namespace os2::pm

namespace
{
// Started and reset with the window manager (os2/pm/PmServices.h).
const bool g_service = os2::pm::RegisterService(
    {os2::pm::RANK_SCRIPT, &os2::pm::StartScriptFromEnvironment, &os2::pm::StopScript, nullptr});
} // namespace
