// The X11 presenter of the display (os2/pm/Display.h): one window of the screen's size shows the
// framebuffer and reports the pointer and the keyboard. The only file that sees Xlib; built as
// the presenter module (os2/pm/PresenterModule.h), loaded only when a display is wanted.
#include "os2/DosNls.h"
#include "os2/Os2Errors.h"
#include "os2/fonts/CodePages.h"
#include "os2/gpi/GpiScreen.h"
#include "os2/pm/PmControl.h"
#include "os2/pm/PresenterModule.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace os2::pm
{
namespace
{
// State of the one display connection. StartDisplay fills it and publishes it in g_presenter only
// when complete; Close frees it. image has no pixels of its own but points into buffer, so buffer
// must keep its size and place for as long as image exists.
struct Presenter
{
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    std::vector<ULONG> buffer; // what the image points at, top row first
    LONG cx = 0, cy = 0;
    int redShift = 16, greenShift = 8, blueShift = 0;
    ULONG shownVersion = 0;
    // True from the start, so the first ShowLocked draws whatever the version says.
    bool exposed = true;
    Atom deleteWindow = 0;
};

std::mutex g_mutex; // guards g_presenter and every Xlib call on its connection
Presenter* g_presenter = nullptr;

// Counts the zero bits below the mask: 0xFF0000 gives 16, 0xFF gives 0. Testing mask itself ends
// the loop for an empty mask.
int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Lock held.
void ShowLocked(Presenter& p, bool force)
{
    const ULONG version = os2::gpi::ScreenVersion();
    // The whole screen is copied and sent each time, so a poll goes on only for a new version or
    // after the window lost some of its content.
    if (!force && !p.exposed && version == p.shownVersion)
        return;
    std::vector<ULONG> pixels;
    LONG cx = 0, cy = 0;
    p.shownVersion = os2::gpi::CopyScreen(pixels, cx, cy);
    // buffer and image were made for the size at the start, and a screen of another size doesn't
    // fit them.
    if (cx != p.cx || cy != p.cy)
        return;
    for (LONG y = 0; y < cy; ++y)
    {
        // The screen copy has its bottom row first, as PM counts y upward, while X wants the top
        // row first: with cy 480, image row 0 comes from copied row 479.
        const ULONG* src =
            pixels.data() + static_cast<std::size_t>(cy - 1 - y) * static_cast<std::size_t>(cx);
        ULONG* dst = p.buffer.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cx);
        for (LONG x = 0; x < cx; ++x)
        {
            const ULONG rgb = src[x];
            // Colours come as 0xRRGGBB and move to the server's places: with shifts 0, 8 and 16,
            // 0x112233 becomes 0x332211.
            dst[x] = (((rgb >> 16) & 0xFF) << p.redShift) | (((rgb >> 8) & 0xFF) << p.greenShift) |
                     ((rgb & 0xFF) << p.blueShift);
        }
    }
    XPutImage(p.display, p.window, p.gc, p.image, 0, 0, 0, 0, static_cast<unsigned>(cx),
              static_cast<unsigned>(cy));
    XFlush(p.display);
    p.exposed = false;
}

USHORT KcOf(unsigned int state)
{
    USHORT kc = 0;
    if (state & ShiftMask)
        kc |= KC_SHIFT;
    if (state & ControlMask)
        kc |= KC_CTRL;
    if (state & Mod1Mask)
        kc |= KC_ALT;
    return kc;
}

USHORT VirtualKeyOf(KeySym sym)
{
    // Function keys are numbered in sequence on both sides, so XK_F3 becomes VK_F1 + 2.
    if (sym >= XK_F1 && sym <= XK_F12)
        return static_cast<USHORT>(VK_F1 + (sym - XK_F1));
    switch (sym)
    {
    case XK_BackSpace:
        return VK_BACKSPACE;
    case XK_Tab:
        return VK_TAB;
    case XK_ISO_Left_Tab:
        return VK_BACKTAB;
    case XK_Return:
        return VK_NEWLINE;
    case XK_KP_Enter:
        return VK_ENTER;
    case XK_Escape:
        return VK_ESC;
    case XK_space:
        return VK_SPACE;
    case XK_Prior:
        return VK_PAGEUP;
    case XK_Next:
        return VK_PAGEDOWN;
    case XK_End:
        return VK_END;
    case XK_Home:
        return VK_HOME;
    case XK_Left:
        return VK_LEFT;
    case XK_Up:
        return VK_UP;
    case XK_Right:
        return VK_RIGHT;
    case XK_Down:
        return VK_DOWN;
    case XK_Insert:
        return VK_INSERT;
    case XK_Delete:
        return VK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CTRL;
    case XK_Alt_L:
    case XK_Alt_R:
        return VK_ALT;
    case XK_Caps_Lock:
        return VK_CAPSLOCK;
    default:
        return 0;
    }
}

// The Unicode character of a keysym beyond ASCII, 0 for none: the Latin-1 keysyms are their
// own code points, those from 0x01000100 carry one.
char32_t UnicodeOf(KeySym sym)
{
    if (sym >= 0xA0 && sym <= 0xFF)
        return static_cast<char32_t>(sym);
    if (sym >= 0x01000100 && sym <= 0x0110FFFF)
        return static_cast<char32_t>(sym - 0x01000000);
    if (sym == XK_EuroSign)
        return 0x20AC;
    return 0;
}

// The code (0x80 to 0xFF) of a character in the process code page, 0 where it has none.
USHORT CodePageCharOf(char32_t u)
{
    ULONG cp = 0, got = 0;
    if (!u || DosQueryCp(sizeof cp, &cp, &got) != NO_ERROR || !got)
        return 0;
    const char32_t* table = os2::fonts::CodePageTable(static_cast<USHORT>(cp));
    if (!table)
        return 0;
    // Starts at 0x80, as the caller has dealt with ASCII. The lowest code wins if the table holds
    // a character twice.
    for (USHORT c = 0x80; c < 0x100; ++c)
        if (table[c] == u)
            return c;
    return 0;
}

// One event on its way from X to the window manager, kept by value so that it can be injected
// after g_mutex is released. Entries are built by position, so the field order must match the
// initializers in TakeEventsLocked.
struct Input
{
    enum Kind
    {
        Mouse,
        Key,
        Quit
    } kind;
    LONG x, y;
    ULONG msg;
    USHORT fs, ch, vk;
    UCHAR scan;
};

// Lock held: takes the X events waiting, leaving the injection to the caller (which takes the
// window manager's lock).
void TakeEventsLocked(Presenter& p, std::vector<Input>& out)
{
    // XNextEvent waits when the queue is empty, so it is called only while XPending counts
    // something.
    while (XPending(p.display) > 0)
    {
        XEvent e;
        XNextEvent(p.display, &e);
        switch (e.type)
        {
        case Expose:
            p.exposed = true;
            break;
        case MotionNotify:
            // Only the latest place of a run of moves matters.
            if (!out.empty() && out.back().kind == Input::Mouse && out.back().msg == WM_MOUSEMOVE)
                out.pop_back();
            // X counts y down from the top, PM up from the bottom: with cy 480, X's 0 becomes 479.
            // A press between two moves keeps both, as only neighbouring moves are merged.
            out.push_back({Input::Mouse, e.xmotion.x, p.cy - 1 - e.xmotion.y, WM_MOUSEMOVE,
                           KcOf(e.xmotion.state), 0, 0, 0});
            break;
        case ButtonPress:
        case ButtonRelease:
            if (e.xbutton.button >= 1 && e.xbutton.button <= 3)
            {
                // X numbers the middle button 2; PM's button 2 is the right one.
                static constexpr ULONG pmButton[4] = {0, 1, 3, 2};
                // Each button's messages lie three apart, down before up. X's right button 3
                // becomes PM's 2, so its press is WM_BUTTON1DOWN + 3 and its release
                // WM_BUTTON1DOWN + 4.
                const ULONG down = WM_BUTTON1DOWN + 3 * (pmButton[e.xbutton.button] - 1);
                out.push_back({Input::Mouse, e.xbutton.x, p.cy - 1 - e.xbutton.y,
                               e.type == ButtonPress ? down : down + 1, KcOf(e.xbutton.state), 0, 0, 0});
            }
            break;
        case KeyPress:
        case KeyRelease:
        {
            char text[8] = {};
            KeySym sym = 0;
            const int n = XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
            const USHORT vk = VirtualKeyOf(sym);
            // XLookupString gives Latin-1, which can differ from the process code page from 0x80
            // on, so such characters are found by keysym instead. Ctrl+A arrives here as character
            // 1.
            const bool ascii = n == 1 && static_cast<unsigned char>(text[0]) < 0x80;
            // A character the code page lacks comes as the key alone.
            const char32_t u = ascii ? 0 : UnicodeOf(sym);
            const USHORT ch = ascii ? static_cast<unsigned char>(text[0]) : CodePageCharOf(u);
            USHORT fs = static_cast<USHORT>(KC_SCANCODE | KcOf(e.xkey.state));
            if (ch)
                fs |= KC_CHAR;
            if (vk)
                fs |= KC_VIRTUALKEY;
            if (e.type == KeyRelease)
                fs |= KC_KEYUP;
            // A key with neither character, virtual key nor Unicode value is dropped. One that has
            // only the last still goes out, with its scan code and no KC_CHAR.
            if (ch || vk || u)
                out.push_back(
                    {Input::Key, 0, 0, WM_CHAR, fs, ch, vk, static_cast<UCHAR>(e.xkey.keycode & 0xFF)});
            break;
        }
        case ClientMessage:
            if (static_cast<Atom>(e.xclient.data.l[0]) == p.deleteWindow)
                out.push_back({Input::Quit, 0, 0, 0, 0, 0, 0, 0});
            break;
        default:
            break;
        }
    }
}

// Also cleans up after a StartDisplay that failed halfway, hence the check on each part. The
// connection goes last, as the calls before it need it.
void Close(Presenter* p)
{
    if (!p)
        return;
    if (p->image)
    {
        p->image->data = nullptr; // the buffer is ours
        XDestroyImage(p->image);
    }
    if (p->gc)
        XFreeGC(p->display, p->gc);
    if (p->window)
        XDestroyWindow(p->display, p->window);
    XCloseDisplay(p->display);
    delete p;
}

// A second connection sends synthetic events to the presenter's window.
template <class F> bool SendWith(F&& fill)
{
    ::Window target = 0;
    LONG cy = 0;
    {
        // Only the handle and height are taken under the lock, so polling can go on while the
        // second connection opens. Window ids belong to the server, so the handle holds on another
        // connection too.
        std::lock_guard lock(g_mutex);
        if (!g_presenter)
            return false;
        target = g_presenter->window;
        cy = g_presenter->cy;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const bool ok = fill(d, target, cy);
    XSync(d, False);
    XCloseDisplay(d);
    return ok;
}

bool StartDisplay()
{
    std::lock_guard lock(g_mutex);
    if (g_presenter)
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    // ShowLocked packs three 8-bit colours straight into each pixel, which a palette visual or a
    // smaller depth couldn't show.
    if (depth < 24 || visual->c_class != TrueColor)
    {
        XCloseDisplay(display);
        return false;
    }
    auto* p = new Presenter;
    p->display = display;
    std::vector<ULONG> pixels;
    os2::gpi::CopyScreen(pixels, p->cx, p->cy);
    p->buffer.assign(pixels.size(), 0);
    p->redShift = ShiftOf(visual->red_mask);
    p->greenShift = ShiftOf(visual->green_mask);
    p->blueShift = ShiftOf(visual->blue_mask);
    p->window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(p->cx),
                                    static_cast<unsigned>(p->cy), 0, BlackPixel(display, screen),
                                    BlackPixel(display, screen));
    XStoreName(display, p->window, "OS/2 screen");
    XSizeHints hints{};
    // Equal least and greatest sizes ask the window manager to keep the window at the screen's
    // size.
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = p->cx;
    hints.min_height = hints.max_height = p->cy;
    XSetWMNormalHints(display, p->window, &hints);
    p->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // With this protocol set the close button sends a ClientMessage; without it the window manager
    // may cut the connection.
    XSetWMProtocols(display, p->window, &p->deleteWindow, 1);
    // Chosen before the window is mapped, so that the first Expose isn't missed.
    XSelectInput(display, p->window,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                     KeyReleaseMask);
    p->gc = XCreateGC(display, p->window, 0, nullptr);
    p->image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                            reinterpret_cast<char*>(p->buffer.data()), static_cast<unsigned>(p->cx),
                            static_cast<unsigned>(p->cy), 32, 0);
    // A depth of 24 can also be stored in 3 bytes a pixel, which doesn't match the ULONG rows of
    // buffer.
    if (!p->image || p->image->bits_per_pixel != 32)
    {
        Close(p);
        return false;
    }
    XMapWindow(display, p->window);
    XSync(display, False);
    g_presenter = p;
    return true;
}

void StopDisplay()
{
    std::lock_guard lock(g_mutex);
    Close(g_presenter);
    g_presenter = nullptr;
}

bool DisplayActive()
{
    std::lock_guard lock(g_mutex);
    return g_presenter != nullptr;
}

bool PollDisplay()
{
    std::vector<Input> input;
    {
        // Gives up at once when another thread is using the connection; the events wait for a
        // later poll.
        std::unique_lock lock(g_mutex, std::try_to_lock);
        if (!lock.owns_lock() || !g_presenter)
            return false;
        // Events come first: an Expose taken here makes the ShowLocked below redraw in the same
        // poll.
        TakeEventsLocked(*g_presenter, input);
        ShowLocked(*g_presenter, false);
    }
    bool injected = false;
    for (const Input& in : input)
    {
        // The call stands left of || in each branch, so it runs for every event even once injected
        // is true.
        if (in.kind == Input::Mouse)
            injected = InjectMouse(in.x, in.y, in.msg, in.fs) || injected;
        else if (in.kind == Input::Key)
            injected = InjectChar(in.fs, in.ch, in.vk, in.scan) || injected;
        else
            injected = InjectShutdown() > 0 || injected;
    }
    return injected;
}

bool PresentNow()
{
    std::lock_guard lock(g_mutex);
    if (!g_presenter)
        return false;
    ShowLocked(*g_presenter, true);
    XSync(g_presenter->display, False);
    return true;
}

ULONG PresentedPixel(LONG x, LONG y)
{
    std::lock_guard lock(g_mutex);
    Presenter* p = g_presenter;
    // 0xFFFFFFFF marks failure; a colour never takes that value, as its top byte is 0.
    if (!p || x < 0 || y < 0 || x >= p->cx || y >= p->cy)
        return 0xFFFFFFFF;
    XImage* got = XGetImage(p->display, p->window, x, p->cy - 1 - y, 1, 1, AllPlanes, ZPixmap);
    if (!got)
        return 0xFFFFFFFF;
    const unsigned long v = XGetPixel(got, 0, 0);
    XDestroyImage(got);
    return static_cast<ULONG>((((v >> p->redShift) & 0xFF) << 16) | (((v >> p->greenShift) & 0xFF) << 8) |
                              ((v >> p->blueShift) & 0xFF));
}

bool SendXClick(LONG x, LONG y, int button)
{
    if (button < 1 || button > 3)
        return false;
    return SendWith(
        [&](Display* d, ::Window target, LONG cy)
        {
            for (const int type : {ButtonPress, ButtonRelease})
            {
                XEvent e{};
                e.xbutton.type = type;
                e.xbutton.display = d;
                e.xbutton.window = target;
                e.xbutton.x = static_cast<int>(x);
                e.xbutton.y = static_cast<int>(cy - 1 - y);
                // TakeEventsLocked turns these numbers back with the same table: PM button 2 goes
                // out as X's 3 and arrives as 2 again.
                static constexpr unsigned xButton[4] = {0, 1, 3, 2};
                e.xbutton.button = xButton[button];
                e.xbutton.same_screen = True;
                if (!XSendEvent(d, target, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                                &e))
                    return false;
            }
            return true;
        });
}

// A keycode giving the keysym and the modifier state that picks it: a key of the keyboard that
// gives it plain or shifted (one having it only with another modifier, AltGr say, would give
// another), else a spare keycode mapped to it for good (under a grab, so that two senders never
// take the same one).
KeyCode KeycodeFor(Display* d, ::Window target, KeySym sym, unsigned& state)
{
    state = 0;
    XGrabServer(d);
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    auto rowOf = [&](int k) { return map + static_cast<std::ptrdiff_t>(k - minCode) * perCode; };
    KeyCode code = 0;
    XKeyEvent probe{};
    probe.type = KeyPress;
    probe.display = d;
    probe.window = target;
    for (int k = minCode; map && perCode > 0 && k <= maxCode && !code; ++k)
    {
        // Only a row that lists the keysym somewhere is worth probing; XLookupString then decides,
        // as it does for the receiver. For a capital A the plain probe gives a small a, and the
        // one with ShiftMask matches.
        if (std::find(rowOf(k), rowOf(k) + perCode, sym) == rowOf(k) + perCode)
            continue;
        probe.keycode = static_cast<unsigned>(k);
        for (const unsigned mods : {0u, static_cast<unsigned>(ShiftMask)})
        {
            KeySym got = 0;
            probe.state = mods;
            XLookupString(&probe, nullptr, 0, &got, nullptr);
            if (got == sym)
            {
                code = static_cast<KeyCode>(k);
                state = mods;
                break;
            }
        }
    }
    // Searches only when no key gives the keysym, and takes only a row with no symbols at all, so
    // no working key changes. The loop above can find the new row the next time.
    for (int k = maxCode; map && perCode > 0 && k >= minCode && !code; --k)
        if (std::all_of(rowOf(k), rowOf(k) + perCode, [](KeySym s) { return s == NoSymbol; }))
        {
            std::vector<KeySym> syms(static_cast<std::size_t>(perCode), NoSymbol);
            syms[0] = sym;
            XChangeKeyboardMapping(d, k, perCode, syms.data(), 1);
            code = static_cast<KeyCode>(k);
        }
    if (map)
        XFree(map);
    XUngrabServer(d);
    return code;
}

bool SendXKey(unsigned long keysym)
{
    return SendWith(
        [&](Display* d, ::Window target, LONG)
        {
            unsigned state = 0;
            const KeyCode code = KeycodeFor(d, target, static_cast<KeySym>(keysym), state);
            if (!code)
                return false;
            for (const int type : {KeyPress, KeyRelease})
            {
                XEvent e{};
                e.xkey.type = type;
                e.xkey.display = d;
                e.xkey.window = target;
                e.xkey.keycode = code;
                e.xkey.state = state;
                e.xkey.same_screen = True;
                if (!XSendEvent(d, target, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e))
                    return false;
            }
            return true;
        });
}

// Filled by position, so the order must follow the members of PresenterCalls.
const PresenterCalls g_calls{&StartDisplay, &StopDisplay,    &DisplayActive, &PollDisplay,
                             &PresentNow,   &PresentedPixel, &SendXClick,    &SendXKey};
} // namespace
} // namespace os2::pm

// C linkage keeps the name unmangled and default visibility exports it, so it can be looked up by
// name in the loaded module. The table is static, so the pointer stays good until the module is
// unloaded.
extern "C" __attribute__((visibility("default"))) const os2::pm::PresenterCalls* Os2PresenterCalls()
{
    return &os2::pm::g_calls;
}
