/*
 * Shows a modal message box and returns the id of the button that ended it. WinMessageBox has
 * MakeBox build a hidden frame with its icon, text and buttons, then Run shows it and pumps the
 * thread's messages until the frame is marked dismissed. The result travels through the window
 * itself: BoxProc passes messages to the dialog procedure, and Run reads QWS_RESULT afterwards.
 * When the queue runs dry, Run turns to the prepared answers, then to the driver's step, and only
 * then waits or gives up. Records, answers and running boxes sit in one structure shared by all
 * threads under its own mutex.
 */
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/PmServices.h"

#include "os2/DosThreads.h"
#include "os2/pm/ControlSupport.h"
#include "os2/pm/Display.h"
#include "os2/pm/PmControl.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinHooks.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

namespace
{
// The mutex is not recursive and Run takes it again through TakeAnswer, so it must never be held
// while a box is built or run.
struct Boxes
{
    std::mutex mutex;
    std::vector<os2::MessageBoxRecord> shown;
    std::deque<ULONG> answers;
    // Used as a stack: a message dispatched by one box may open another, so the box started last
    // is at the back.
    std::vector<HWND> running;
};

Boxes& B()
{
    // Made on first use and never deleted, so it does not depend on the order in which static
    // objects are built or destroyed.
    static Boxes* b = new Boxes;
    return *b;
}

struct ButtonSpec
{
    ULONG id;
    const char* text;
};

std::vector<ButtonSpec> ButtonsOf(ULONG style)
{
    std::vector<ButtonSpec> out;
    // The low four bits choose the set, and a value without a case gets a lone OK. Style 0x2104
    // gives 4, so Yes and No, and its MB_HELP bit adds Help as the third button.
    switch (style & 0x000F)
    {
    case MB_OKCANCEL:
        out = {{MBID_OK, "~OK"}, {MBID_CANCEL, "Cancel"}};
        break;
    case MB_RETRYCANCEL:
        out = {{MBID_RETRY, "~Retry"}, {MBID_CANCEL, "Cancel"}};
        break;
    case MB_ABORTRETRYIGNORE:
        out = {{MBID_ABORT, "~Abort"}, {MBID_RETRY, "~Retry"}, {MBID_IGNORE, "~Ignore"}};
        break;
    case MB_YESNO:
        out = {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}};
        break;
    case MB_YESNOCANCEL:
        out = {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}, {MBID_CANCEL, "Cancel"}};
        break;
    case MB_CANCEL:
        out = {{MBID_CANCEL, "Cancel"}};
        break;
    case MB_ENTER:
        out = {{MBID_ENTER, "~Enter"}};
        break;
    case MB_ENTERCANCEL:
        out = {{MBID_ENTER, "~Enter"}, {MBID_CANCEL, "Cancel"}};
        break;
    default:
        out = {{MBID_OK, "~OK"}};
        break;
    }
    // Help goes last so that the positions the MB_DEFBUTTON flags count stay the same with or
    // without it.
    if (style & MB_HELP)
        out.push_back({MBID_HELP, "Help"});
    return out;
}

// Returns 0 for no icon, which MakeBox takes as a sign to reserve no space and create no icon
// window.
LONG IconPointerOf(ULONG style)
{
    switch (style & 0x00F0)
    {
    case MB_ICONQUESTION:
        return SPTR_ICONQUESTION;
    case MB_ICONEXCLAMATION:
        return SPTR_ICONWARNING;
    case MB_ICONASTERISK:
        return SPTR_ICONINFORMATION;
    case MB_ICONHAND:
        return SPTR_ICONERROR;
    default:
        return 0;
    }
}

MRESULT BoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_HELP)
    {
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        // HLPM_WINDOW: help for the window of this id.
        os2::CallHelpHooks(WinQueryAnchorBlock(hwnd), static_cast<USHORT>(-2),
                           WinQueryWindowUShort(hwnd, QWS_ID), 0, &r);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Either string may be null. Caption "Save" with text "Failed" prints "message box Save: Failed";
// without a caption it is "message box: Failed".
void WriteUnanswered(PCSZ caption, PCSZ text)
{
    std::fprintf(stderr, "message box%s%s: %s\n", caption && *caption ? " " : "", caption ? caption : "",
                 text ? text : "");
}

// Builds the box: the text above a row of buttons, the icon at the left.
HWND MakeBox(HWND parent, HWND owner, PCSZ text, PCSZ caption, ULONG id, ULONG style)
{
    // Neither the flags nor the style ask for a visible window, so the box stays hidden until Run
    // shows it complete.
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER | ((style & MB_SYSTEMMODAL) ? FCF_SYSMODAL : 0);
    const HWND box = WinCreateStdWindow(parent == 0 ? HWND_DESKTOP : parent,
                                        FS_DLGBORDER | ((style & MB_SYSTEMMODAL) ? FS_SYSMODAL : 0), &fcf,
                                        nullptr, caption ? caption : "", 0, 0, 0, nullptr);
    if (!box)
        return 0;
    WinSetWindowUShort(box, QWS_ID, static_cast<USHORT>(id));
    // The desktop counts as no owner; otherwise Run would find it as the owner and disable it.
    WinSetOwner(box, owner == HWND_DESKTOP ? 0 : owner);
    const auto buttons = ButtonsOf(style);
    const LONG bw = 80, bh = 24, gap = 8, margin = 12;
    // The icon is 32 pixels wide, and 8 more separate it from the text.
    const LONG icon = IconPointerOf(style) ? 40 : 0;
    const std::string body = text ? text : "";
    const LONG textWidth = std::min<LONG>(os2::pm::TextWidth(box, body, body.size()), 480);
    // The last button has no gap after it: three buttons take 3 * 88 - 8 = 256 pixels, and with
    // both margins the box is at least 280 wide inside.
    const LONG rowWidth = static_cast<LONG>(buttons.size()) * (bw + gap) - gap;
    const LONG cx = std::max<LONG>({rowWidth + 2 * margin, textWidth + icon + 2 * margin, 200});
    // At least 32, so that the icon beside a single line of text has room.
    const LONG textHeight = std::max<LONG>(os2::pm::LineHeight() * (1 + textWidth / 480), 32);
    RECTL frame{0, 0, cx, margin + bh + margin + textHeight + margin};
    // FALSE turns the wanted inner area into the frame around it; the call with TRUE below goes
    // the other way, from the frame to the area inside.
    WinCalcFrameRect(box, &frame, FALSE);
    const LONG fcx = frame.xRight - frame.xLeft, fcy = frame.yTop - frame.yBottom;
    const LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
               sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    WinSetWindowPos(box, 0, (sx - fcx) / 2, (sy - fcy) / 2, fcx, fcy, SWP_MOVE | SWP_SIZE);
    // The controls are children of the frame itself, so their positions must start from this inner
    // rectangle and not from 0. Y grows upwards: the buttons stand on yBottom, the text hangs from
    // yTop.
    RECTL inner{0, 0, fcx, fcy};
    WinCalcFrameRect(box, &inner, TRUE);
    const LONG top = inner.yTop - margin;
    if (const LONG sptr = IconPointerOf(style))
    {
        const HWND ic =
            WinCreateWindow(box, WC_STATIC, "", WS_VISIBLE | SS_SYSICON, inner.xLeft + margin, top - 32, 32,
                            32, box, HWND_BOTTOM, os2::MB_ICON_ID, nullptr, nullptr);
        WinSendMsg(ic, SM_SETHANDLE,
                   MPFROMLONG(static_cast<ULONG>(WinQuerySysPointer(HWND_DESKTOP, sptr, FALSE))), nullptr);
    }
    WinCreateWindow(box, WC_STATIC, body.c_str(), WS_VISIBLE | SS_TEXT | DT_WORDBREAK,
                    inner.xLeft + margin + icon, top - textHeight, cx - 2 * margin - icon, textHeight, box,
                    HWND_BOTTOM, os2::MB_TEXT_ID, nullptr, nullptr);
    // Bits 8 and 9 hold a position, not an id: style 0x0104 gives 1, the No button. A position
    // past the last button marks none, and Run then focuses the first tab stop.
    const ULONG defIndex = (style >> 8) & 0x3;
    LONG x = inner.xLeft + (cx - rowWidth) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i, x += bw + gap)
    {
        // Only the first button starts a group, so all of them form one. Each is created at
        // HWND_BOTTOM, which keeps the tab order the same as the order of creation.
        ULONG bs = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == 0 ? WS_GROUP : 0);
        if (i == defIndex)
            bs |= BS_DEFAULT;
        // BS_HELP makes the button send WM_HELP instead of WM_COMMAND, so it reaches BoxProc's
        // help branch and does not dismiss the box.
        if (buttons[i].id == MBID_HELP)
            bs |= BS_HELP | BS_NOPOINTERFOCUS;
        WinCreateWindow(box, WC_BUTTON, buttons[i].text, bs, x, inner.yBottom + margin, bw, bh, box,
                        HWND_BOTTOM, buttons[i].id, nullptr, nullptr);
    }
    // From here on the frame behaves as a dialog: WinDefDlgProc answers a button's WM_COMMAND by
    // dismissing the box with that id.
    WinSubclassWindow(box, &BoxProc);
    return box;
}

bool Driven()
{
    std::lock_guard lock(os2::pm::Pm().mutex);
    return os2::pm::Pm().driver.active;
}

// A pending timer of this thread can still bring a message that ends the box, so Run may wait for
// it; the delay itself is not used.
bool QueueHasTimer()
{
    std::lock_guard lock(os2::pm::Pm().mutex);
    ULONG delay = 0;
    const os2::pm::Queue* q = os2::pm::QueueOfThreadLocked(os2::CurrentThreadId());
    return q && os2::pm::NextTimerDelayLocked(q, delay);
}

// A scripted step of the driver, run while the box waits: it may press the box's buttons.
bool RunDriverStep()
{
    // The pointer is copied under the lock but called after its release, so that the step can take
    // the window manager's mutex itself.
    bool (*step)() = nullptr;
    {
        std::lock_guard lock(os2::pm::Pm().mutex);
        if (os2::pm::Pm().driver.active)
            step = os2::pm::Pm().driver.runStep;
    }
    return step && step();
}

// An answer is used up when taken, so nested and later boxes draw from the same queue in order.
bool TakeAnswer(ULONG& answer)
{
    std::lock_guard lock(B().mutex);
    if (B().answers.empty())
        return false;
    answer = B().answers.front();
    B().answers.pop_front();
    return true;
}

// Presses the answer's button as the user would: a click at its centre.
void Press(HWND box, ULONG answer, PCSZ caption, PCSZ text)
{
    const HWND button = WinWindowFromID(box, answer);
    SWP swp{};
    if (!button || !WinQueryWindowPos(button, &swp))
    {
        std::fprintf(stderr, "message box has no button %lu: ", static_cast<unsigned long>(answer));
        WriteUnanswered(caption, text);
        // The answer is already used up, so WM_CLOSE ends the box here instead of leaving it to
        // wait for another one.
        WinPostMsg(box, WM_CLOSE, nullptr, nullptr);
        return;
    }
    // In the button's own coordinates, (40, 12) for the 80 by 24 buttons made here, then mapped to
    // the screen position that the mouse input needs.
    POINTL centre{swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(button, HWND_DESKTOP, &centre, 1);
    os2::pm::InjectMouse(centre.x, centre.y, WM_BUTTON1DOWN, 0);
    os2::pm::InjectMouse(centre.x, centre.y, WM_BUTTON1UP, 0);
}

// The box's modal loop; its result.
ULONG Run(HWND box, HAB hab, PCSZ caption, PCSZ text)
{
    const HWND owner = WinQueryWindow(box, QW_OWNER);
    // An owner that was already disabled, for example by an outer box, is left alone and so is not
    // enabled too early at the end.
    const bool disabledOwner = owner && WinIsWindowEnabled(owner);
    if (disabledOwner)
        WinEnableWindow(owner, FALSE);
    WinSetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    if (const HWND first = WinEnumDlgItem(box, 0, EDI_FIRSTTABITEM))
    {
        // The first tab stop is the fallback when no child carries BS_DEFAULT.
        HWND def = first;
        for (HWND h = WinQueryWindow(box, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
            if (os2::pm::StyleOf(h) & BS_DEFAULT)
                def = h;
        WinSetFocus(HWND_DESKTOP, def);
    }
    ULONG result = MBID_ERROR;
    QMSG qmsg{};
    const bool driven = Driven();
    // A handler may destroy the box during dispatch, so its existence is checked before its flags
    // are read.
    while (WinIsWindow(0, box) && !(WinQueryWindowUShort(box, QWS_FLAGS) & FF_DLGDISMISSED))
    {
        // Queued messages go first; answers and driver steps come only once the queue is empty,
        // when the box has handled what was pending.
        bool got = WinPeekMsg(hab, &qmsg, 0, 0, 0, PM_REMOVE) != FALSE;
        if (!got)
        {
            ULONG answer = 0;
            if (TakeAnswer(answer))
            {
                Press(box, answer, caption, text);
                continue;
            }
            if (driven && RunDriverStep())
                continue;
            // A person at the display answers it: the loop waits for the input.
            const bool shown = !driven && os2::pm::DisplayActive();
            // Waiting makes sense in two cases: an undriven box on a live display, or a driven one
            // with a timer pending. An undriven box without a display gets this far when its
            // prepared answers have run out.
            if (!shown && (!driven || !QueueHasTimer()))
            {
                // Nothing left that could ever end the box.
                WriteUnanswered(caption, text);
                WinDismissDlg(box, MBID_ERROR);
                break;
            }
            got = true;
            // WinGetMsg returns FALSE for WM_QUIT; setting the message lets the branch below serve
            // both ways of fetching.
            if (!WinGetMsg(hab, &qmsg, 0, 0, 0))
                qmsg.msg = WM_QUIT;
        }
        if (qmsg.msg == WM_QUIT)
        {
            WinDismissDlg(box, MBID_ERROR);
            // The loop must be left right after this post, or it would fetch its own WM_QUIT again
            // instead of leaving it to the caller's loop.
            WinPostQueueMsg(static_cast<HMQ>(WinQueryWindowULong(box, QWL_HMQ)), WM_QUIT, qmsg.mp1, qmsg.mp2);
            break;
        }
        // A hook that returns TRUE has consumed the message, which is then not dispatched.
        if (!WinCallMsgFilter(hab, &qmsg, MSGF_MESSAGEBOX))
            WinDispatchMsg(hab, &qmsg);
    }
    // The owner may have gone while the box ran. It is enabled while the box still exists, so that
    // it can be activated when the box is destroyed.
    if (disabledOwner && WinIsWindow(0, owner))
        WinEnableWindow(owner, TRUE);
    // If the box was destroyed rather than dismissed, there is no result to read and MBID_ERROR
    // stands.
    if (WinIsWindow(0, box))
        result = WinQueryWindowUShort(box, QWS_RESULT);
    return result;
}
} // namespace

namespace os2::pm
{
// Clears only the bookkeeping; windows still open are not closed here.
void ResetMessageBoxes()
{
    std::lock_guard lock(B().mutex);
    B().shown.clear();
    B().answers.clear();
    B().running.clear();
}
} // namespace os2::pm

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle)
{
    const HAB hab = 0; // the calling thread's queue
    bool answered = false;
    {
        std::lock_guard lock(B().mutex);
        answered = !B().answers.empty();
    }
    // Stays the answer when no box is built or its creation fails.
    ULONG result = MBID_ERROR;
    HWND box = 0;
    if (Driven() || answered || os2::pm::DisplayActive())
        box = MakeBox(hwndParent, hwndOwner, pszText, pszCaption, idWindow, flStyle);
    if (box)
    {
        const HWND focusBefore = WinQueryFocus(HWND_DESKTOP);
        {
            std::lock_guard lock(B().mutex);
            B().running.push_back(box);
        }
        result = Run(box, hab, pszCaption, pszText);
        {
            std::lock_guard lock(B().mutex);
            // Removed by value, not from the back, because boxes on different threads can end in
            // any order.
            B().running.erase(std::remove(B().running.begin(), B().running.end(), box), B().running.end());
        }
        // Dismissing only hides the box and marks it, so the window still has to be destroyed
        // here.
        WinDestroyWindow(box);
        // The focus goes back to where it was before the box took it.
        if (focusBefore && WinIsWindow(0, focusBefore) && !WinQueryFocus(HWND_DESKTOP))
            WinSetFocus(HWND_DESKTOP, focusBefore);
    }
    else
        WriteUnanswered(pszCaption, pszText);
    // Recorded after the box has ended, so a nested box comes before the one it interrupted.
    std::lock_guard lock(B().mutex);
    B().shown.push_back({hwndParent, hwndOwner, pszText ? pszText : "", pszCaption ? pszCaption : "",
                         idWindow, flStyle, result});
    return result;
}

namespace os2
{
std::vector<MessageBoxRecord> ShownMessageBoxes()
{
    std::lock_guard lock(B().mutex);
    // Returns a copy, which stays valid when further boxes are recorded.
    return B().shown;
}

void AnswerMessageBoxes(const std::vector<ULONG>& answers)
{
    std::lock_guard lock(B().mutex);
    // Replaces answers left over from an earlier call instead of adding to them.
    B().answers.assign(answers.begin(), answers.end());
}

HWND RunningMessageBox()
{
    std::lock_guard lock(B().mutex);
    return B().running.empty() ? 0 : B().running.back();
}
} // namespace os2

namespace
{
// Started and reset with the window manager (os2/pm/PmServices.h).
const bool g_service =
    os2::pm::RegisterService({os2::pm::RANK_MESSAGEBOXES, nullptr, &os2::pm::ResetMessageBoxes, nullptr});
} // namespace
