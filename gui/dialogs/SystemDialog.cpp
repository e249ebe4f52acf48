#include "gui/dialogs/SystemDialog.h"

#include "gui/app/Application.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/System.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <string>

namespace
{
USHORT AppLanguage()
{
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
    const LUDATA* d = GetLUData();
    const String title = d && d->appWindow ? d->appWindow->GetText() : String();
    // The box returns the focus to the control that had it, as the user left it.
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    const ULONG answer = WinMessageBox(HWND_DESKTOP, owner, text.GetStr(),
                                       d && d->appWindow ? title.GetStr() : nullptr, 0, style | MB_MOVEABLE);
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
    dialog.SetSizePixel(Size(swp.cx, swp.cy));
    const Point pos = dialog.GetPosPixel();
    WinSetWindowPos(sysDialog, 0, pos.X(), ScreenHeight() - pos.Y() - swp.cy, 0, 0, SWP_MOVE);
}

void SystemDialog::RestoreChildren(HWND sysDialog, SystemDialog& dialog)
{
    const HWND own = dialog.Impl().GetFrameHandle();
    for (USHORT i = 0; i < dialog.GetChildCount(); ++i)
    {
        Window* child = dialog.GetChild(i);
        if (!child || child->Impl().IsFrameWindow())
            continue;
        const HWND h =
            child->Impl().GetFrameHandle() ? child->Impl().GetFrameHandle() : child->Impl().GetClientHandle();
        if (h && WinQueryWindow(h, QW_PARENT) == sysDialog)
        {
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
    w.systemDialogResult = &m_sysResult;
}

void SystemDialog::EndRunning()
{
    LuWindowData& w = GetLUData()->windows;
    if (w.systemDialog == this)
    {
        w.systemDialog = nullptr;
        w.systemDialogResult = nullptr;
    }
}
