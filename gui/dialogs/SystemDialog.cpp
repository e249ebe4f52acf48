/*
 * Carries what dialogs need to run over a dialog of the system's own: its registration in the
 * library's state, the exchange of window handles, and the placing of both windows. A run is
 * bracketed by ImplBeginRun and ImplEndRun; within it ImplAdopt puts the system dialog's handles
 * into this object and ImplGiveBack restores the saved ones. Positions are converted throughout
 * between PM's origin at the bottom left and the library's at the top left.
 */
#include "gui/dialogs/SystemDialog.h"

#include "gui/app/Application.h"
#include "gui/app/Help.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/System.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinPresParams.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace
{
USHORT AppLanguage()
{
    // Language 0 stands in while the library's data does not exist.
    const LUDATA* d = GetLUData();
    return d ? d->appLanguage : 0;
}

LONG ScreenHeight()
{
    return WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
}
} // namespace

SystemDialog::SystemDialog(SHORT type, Window* parent, WinBits style)
    : ModalDialog(type, parent, static_cast<WinBits>(style | WB_MOVEABLE)), m_language(AppLanguage())
{
    // The system runs these dialogs through its own modal processing.
    m_parentModal = 0;
}

SystemDialog::SystemDialog(Window* parent, const ResId& id)
    : ModalDialog(parent, id), m_language(AppLanguage())
{
    m_parentModal = 0;
}

SystemDialog::~SystemDialog() = default;

const char* SystemDialog::GetLanguageText(USHORT entry) const
{
    return GetLanguageTexts(m_language)[entry];
}

ULONG SystemDialog::ShowMessage(const String& text, HWND owner, ULONG style)
{
    // The title is copied into a String that lives until the box has closed, since the box gets a
    // bare pointer into it.
    const LUDATA* d = GetLUData();
    const String title = d && d->appWindow ? d->appWindow->GetText() : String();
    // The box returns the focus to the control that had it, as the user left it.
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    const ULONG answer = WinMessageBox(HWND_DESKTOP, owner, text.GetStr(),
                                       d && d->appWindow ? title.GetStr() : nullptr, 0, style | MB_MOVEABLE);
    // The control may have been destroyed while the box was up, so its handle is tested before it
    // gets the focus.
    if (focus && WinIsWindow(0, focus) && WinQueryFocus(HWND_DESKTOP) != focus)
        WinSetFocus(HWND_DESKTOP, focus);
    return answer;
}

void SystemDialog::AdoptPMPosSize(HWND sysDialog, SystemDialog& dialog)
{
    if (dialog.Impl().GetState() & WINSTATE_POSNOTSET)
        return;
    SWP swp{};
    if (!WinQueryWindowPos(sysDialog, &swp))
        return;
    // The size is taken over first, so that one height serves both windows in the conversion
    // below. On a screen 768 high, a dialog at y 100 with height 300 puts the system dialog's
    // bottom edge at 768 - 100 - 300 = 368.
    dialog.SetSizePixel(Size(swp.cx, swp.cy));
    const Point pos = dialog.GetPosPixel();
    WinSetWindowPos(sysDialog, 0, pos.X(), ScreenHeight() - pos.Y() - swp.cy, 0, 0, SWP_MOVE);
}

BOOL SystemDialog::UseSmallFont(HWND sysDialog)
{
    const Font& font = Application::GetAppFont();
    if (!(font.GetName() == "Helv") || font.GetSize().Height() >= 16)
        return FALSE;
    // Combo box, button, static, entry field, list box, multi-line entry, spin button, container,
    // slider, value set, notebook.
    static const char* const kStandard[] = {"#2",  "#3",  "#5",  "#6",  "#7", "#10",
                                            "#32", "#37", "#38", "#39", "#40"};
    // The size passed on below includes the terminating zero: 7 bytes for six characters.
    static char kSmall[] = "8.Helv";
    for (HWND c = WinQueryWindow(sysDialog, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT))
    {
        char cls[8] = {};
        WinQueryClassName(c, sizeof cls, cls);
        // Controls of other classes keep their font, as they may not follow this presentation
        // parameter.
        if (std::none_of(std::begin(kStandard), std::end(kStandard),
                         [&cls](const char* s) { return std::strcmp(s, cls) == 0; }))
            continue;
        WinSetPresParam(c, PP_FONTNAMESIZE, sizeof kSmall, kSmall);
        if (std::strcmp(cls, WC_COMBOBOX) == 0)
        {
            SWP swp{};
            WinQueryWindowPos(c, &swp);
            WinSetWindowPos(c, 0, 0, 0, swp.cx, swp.cy - 1, SWP_SIZE);
            WinSetWindowPos(c, 0, 0, 0, swp.cx, swp.cy, SWP_SIZE);
        }
    }
    return TRUE;
}

void SystemDialog::RestoreChildren(HWND sysDialog, SystemDialog& dialog)
{
    const HWND own = dialog.Impl().GetFrameHandle();
    for (USHORT i = 0; i < dialog.GetChildCount(); ++i)
    {
        Window* child = dialog.GetChild(i);
        // Frame windows among the children are passed over; just embedded controls are candidates
        // for the move back.
        if (!child || child->Impl().IsFrameWindow())
            continue;
        const HWND h =
            child->Impl().GetFrameHandle() ? child->Impl().GetFrameHandle() : child->Impl().GetClientHandle();
        // Children that were not moved into the system dialog have another parent and stay as they
        // are.
        if (h && WinQueryWindow(h, QW_PARENT) == sysDialog)
        {
            // PM keeps parent and owner apart: the parent governs position and clipping, the owner
            // receives the control's notifications. Both must therefore be changed.
            WinSetParent(h, own, FALSE);
            WinSetOwner(h, own);
        }
    }
    SWP swp{};
    if (WinQueryWindowPos(sysDialog, &swp))
        dialog.SetPosSizePixel(Point(swp.x, ScreenHeight() - swp.y - swp.cy), Size(swp.cx, swp.cy));
}

void SystemDialog::BeginRunning()
{
    LuWindowData& w = GetLUData()->windows;
    w.systemDialog = this;
    // The library holds a pointer to this member, so the dialog must stay alive until EndRunning
    // clears it.
    w.systemDialogResult = &m_sysResult;
}

void SystemDialog::EndRunning()
{
    LuWindowData& w = GetLUData()->windows;
    // If another dialog has registered itself since, its entry is left alone.
    if (w.systemDialog == this)
    {
        w.systemDialog = nullptr;
        w.systemDialogResult = nullptr;
    }
}

void SystemDialog::ImplBeginRun()
{
    BeginRunning();
    // The returned count is kept for ImplEndRun, which hands it back to restore the same wait
    // state.
    m_waitCount = Application::SuspendWaitPointer();
    m_inExecute = 1;
    DisableOtherWindows(this);
}

void SystemDialog::ImplEndRun()
{
    EnableOtherWindows();
    EndRunning();
    Application::ResumeWaitPointer(m_waitCount);
    m_inExecute = 0;
}

HWND SystemDialog::ImplOwner() const
{
    const LUDATA& d = *GetLUData();
    // Controls between the dialog and the nearest frame are skipped. When that frame is a floating
    // window, the application window owns the system dialog instead, provided there is one.
    for (Window* w = GetParent(); w; w = w->GetParent())
        if (w->Impl().IsFrameWindow())
            return (w->Impl().GetKind() & WINKIND_FLOATINGWINDOW) && d.appWindow
                       ? d.appWindow->Impl().GetFrameHandle()
                       : w->Impl().GetFrameHandle();
    return HWND_DESKTOP;
}

void SystemDialog::ImplAdopt(HWND sysDialog)
{
    // Placing comes before the exchange, while this object still answers with its own handles.
    AdoptPMPosSize(sysDialog, *this);
    m_savedFrame = Impl().GetFrameHandle();
    m_savedClient = Impl().GetClientHandle();
    Impl().SetNativeHandles(sysDialog, sysDialog, Impl().GetKind());
}

void SystemDialog::ImplGiveBack(HWND sysDialog)
{
    // The own handles must be back before RestoreChildren, which asks the dialog for its frame
    // handle as the children's new parent. Clearing the saved pair keeps a second call from
    // exchanging handles again.
    if (m_savedFrame)
    {
        Impl().SetNativeHandles(m_savedFrame, m_savedClient, Impl().GetKind());
        m_savedFrame = m_savedClient = 0;
    }
    RestoreChildren(sysDialog, *this);
}

void SystemDialog::ImplHelpRequest()
{
    POINTL pt{};
    // The point counts pixels from the bottom, starting at 0. On a screen of 768 rows, y 0 becomes
    // 767 and y 767 becomes 0, hence the extra 1 that the window conversions don't have.
    WinQueryMsgPos(0, &pt);
    // The library counts from the top left.
    const LONG y = ScreenHeight() - pt.y - 1;
    LUDATA& d = *GetLUData();
    // Set just for the duration of the request, so that the help code can tell where it came from.
    d.helpState.fromSystemDialog = 1;
    RequestHelp(HelpEvent(Point(pt.x, y), 1));
    d.helpState.fromSystemDialog = 0;
}

HPOINTER SystemDialog::ImplControlPointer()
{
    return Application::IsWait() ? WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE) : 0;
}
