/*
 * Shows modal message boxes through WinMessageBox and translates between the library's style bits
 * and results and those of PM. A constructor gets its style and texts from parameters or a
 * resource record and turns the style into PM flags once; the derived boxes then add their icon
 * and take over the title. Execute finds an owner window, blocks the other windows, runs the
 * system box and undoes the blocking in the end. The running box is noted in LUDATA, and its
 * destructor withdraws that entry.
 */
#include "gui/app/MessBox.h"

#include "gui/app/Application.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/ResMgr.h"
#include "gui/base/ResourceData.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinWindows.h"

namespace
{
constexpr ULONG kMessBoxWindowId = 0x7070;

// Anything unlisted, including a failed call, counts as RET_CANCEL, which is 0.
SHORT MapResult(ULONG pm)
{
    switch (pm)
    {
    case MBID_OK:
        return RET_OK;
    case MBID_YES:
        return RET_YES;
    case MBID_NO:
        return RET_NO;
    case MBID_RETRY:
        return RET_RETRY;
    default:
        return RET_CANCEL;
    }
}

Window* DefaultParent(Window* parent)
{
    return parent ? parent : Application::GetDefModalDialogParent();
}
} // namespace

// The fields are read in a fixed order: buttons, defaults, help id, system-modal word, then the
// three texts. If the numbers are cut short the record keeps its defaults; if a text is, the style
// and help id are already set. Words 0x0040 and 0x2000 combine to 0x2040, a yes/no box with No as
// default.
BOOL ParseMessBoxRecord(const BYTE* data, ULONG size, MessBoxRecord& record)
{
    record = MessBoxRecord{};
    gfx::ResourceReader reader(data, size);
    USHORT buttons = 0, defaults = 0, sysModal = 0;
    ULONG helpId = 0;
    if (!reader.Word(buttons) || !reader.Word(defaults) || !ReadResLong(reader, helpId) ||
        !reader.Word(sysModal))
        return FALSE;
    record.style = static_cast<WinBits>(buttons | defaults | (sysModal ? WB_SYSTEMMODAL : 0));
    record.helpId = helpId;
    return reader.Text(record.title) && reader.Text(record.text) && reader.Text(record.helpText);
}

// If several button sets are given, the first one tested wins; with none the box has just OK.
// WB_YES_NO_CANCEL with WB_DEF_CANCEL becomes MB_YESNOCANCEL with MB_DEFBUTTON3.
ULONG MessBox::GetPMStyle(WinBits bits)
{
    ULONG style = MB_OK;
    if (bits & WB_OK)
        style = MB_OK;
    else if (bits & WB_OK_CANCEL)
    {
        style = MB_OKCANCEL;
        if ((bits & WB_DEF_CANCEL) && !(bits & WB_DEF_OK))
            style |= MB_DEFBUTTON2;
    }
    else if (bits & WB_YES_NO)
    {
        style = MB_YESNO;
        if ((bits & WB_DEF_NO) && !(bits & WB_DEF_YES))
            style |= MB_DEFBUTTON2;
    }
    else if (bits & WB_YES_NO_CANCEL)
    {
        style = MB_YESNOCANCEL;
        // The first button stays the default when Yes is asked for or no default is given, so
        // nothing is added.
        if ((bits & WB_DEF_YES) || !(bits & (WB_DEF_NO | WB_DEF_CANCEL)))
            ;
        else if (bits & WB_DEF_NO)
            style |= MB_DEFBUTTON2;
        else
            style |= MB_DEFBUTTON3;
    }
    else if (bits & WB_RETRY_CANCEL)
    {
        style = MB_RETRYCANCEL;
        if ((bits & WB_DEF_CANCEL) && !(bits & WB_DEF_RETRY))
            style |= MB_DEFBUTTON2;
    }
    style |= MB_MOVEABLE;
    if (bits & WB_SYSTEMMODAL)
        style |= MB_SYSTEMMODAL;
    return style;
}

MessBox::MessBox(Window* parent, WinBits winBits, const String& title, const String& text)
    : ModalDialog(WINDOW_NOTYPE, DefaultParent(parent), 0)
{
    ImplInitBox(parent, WINDOW_MESSBOX, winBits);
    SetText(title);
    m_text = text;
}

MessBox::MessBox(Window* parent, const ResId& id) : ModalDialog(WINDOW_NOTYPE, DefaultParent(parent), 0)
{
    // The derived boxes put their own class type into the id, so their records are looked up under
    // it and the window type is right without a further SetType.
    const SHORT type =
        id.GetClassType() == RSC_NOTYPE ? WINDOW_MESSBOX : static_cast<SHORT>(id.GetClassType());
    MessBoxRecord record;
    {
        ResRecordScope scope(id, static_cast<USHORT>(type));
        // If the record cannot be opened, the defaults remain: an OK box with empty texts.
        if (scope.IsOpen())
            ParseMessBoxRecord(scope.Own(), scope.OwnSize(), record);
    }
    ImplInitBox(parent, type, record.style);
    SetHelpId(record.helpId);
    SetHelpText(record.helpText);
    SetText(record.title);
    m_text = record.text;
}

void MessBox::ImplInitBox(Window*, SHORT type, WinBits winBits)
{
    m_pmStyle = GetPMStyle(winBits);
    Impl().SetType(type);
    Impl().SetStyle(winBits);
    // The box has no native window of its own; the system creates one during Execute.
    Impl().SetNativeHandles(0, 0, WINKIND_MESSBOX);
}

MessBox::~MessBox()
{
    LUDATA& d = *GetLUData();
    if (d.messBoxInExecution == this)
        d.messBoxInExecution = nullptr;
}

// Runs after the base constructor, so it also replaces a title read from a resource. Without an
// application window the title is left alone.
void MessBox::ImplPreset(ULONG iconFlag)
{
    if (Window* app = Application::GetAppWindow())
        SetText(app->GetText());
    m_pmStyle |= iconFlag;
}

SHORT MessBox::Execute()
{
    LUDATA& d = *GetLUData();
    d.messBoxInExecution = this;
    Window* owner = nullptr;
    // The owner is the nearest frame window above the box, except that a floating window is
    // replaced by the application window.
    for (Window* w = GetParent(); w; w = w->GetParent())
        if (w->Impl().IsFrameWindow())
        {
            owner = (w->Impl().GetKind() & WINKIND_FLOATINGWINDOW) ? d.appWindow : w;
            break;
        }
    Window* app = d.appWindow;
    // PM disables only the owner, so an application window that is not the owner is disabled
    // separately. It must be enabled now, or the end of Execute would enable a window that was
    // disabled before.
    const bool disableApp =
        owner && owner != app && !(owner->Impl().GetKind() & WINKIND_MDIWINDOW) && app && app->IsEnabled();
    if (disableApp)
        app->Enable(FALSE);
    HWND ownerHandle = HWND_DESKTOP;
    if (owner && owner->Impl().GetFrameHandle())
        ownerHandle = owner->Impl().GetFrameHandle();
    else if (app && app->Impl().GetClientHandle())
        ownerHandle = app->Impl().GetClientHandle();
    const USHORT waitCount = Application::SuspendWaitPointer();
    m_result = 0;
    m_inExecute = 1;
    DisableOtherWindows(this);
    ULONG style = m_pmStyle;
    // While an exit query is running, the box is made system modal whatever its own style says.
    if (d.inQueryExit)
        style |= MB_SYSTEMMODAL;
    if (GetHelpId())
        style |= MB_HELP;
    const ULONG pm = WinMessageBox(HWND_DESKTOP, ownerHandle, m_text.GetStr(), GetText().GetStr(),
                                   kMessBoxWindowId, style);
    if (d.messBoxInExecution == this)
        d.messBoxInExecution = nullptr;
    // A nonzero m_result set while the box was up overrides the button. RET_CANCEL is 0 and cannot
    // do so; the button then decides.
    const SHORT result = m_result ? m_result : MapResult(pm);
    // The application window may have been replaced or removed while the box was up, so it is
    // enabled only if it is still the same one.
    if (disableApp && d.appWindow == app)
        app->Enable(TRUE);
    Application::ResumeWaitPointer(waitCount);
    m_inExecute = 0;
    EnableOtherWindows();
    return result;
}

// The empty title is a placeholder that ImplPreset fills in. The type is set afterwards because
// the base constructor made this a plain WINDOW_MESSBOX.
InfoBox::InfoBox(Window* parent, const String& text) : MessBox(parent, WB_OK | WB_DEF_OK, String(), text)
{
    Impl().SetType(WINDOW_INFOBOX);
    ImplPreset(MB_INFORMATION);
}

InfoBox::InfoBox(Window* parent, const ResId& id) : MessBox(parent, WithClassType(id, WINDOW_INFOBOX))
{
    ImplPreset(MB_INFORMATION);
}

InfoBox::~InfoBox() = default;

WarningBox::WarningBox(Window* parent, WinBits winBits, const String& text)
    : MessBox(parent, winBits, String(), text)
{
    Impl().SetType(WINDOW_WARNINGBOX);
    ImplPreset(MB_WARNING);
}

WarningBox::WarningBox(Window* parent, const ResId& id)
    : MessBox(parent, WithClassType(id, WINDOW_WARNINGBOX))
{
    ImplPreset(MB_WARNING);
}

WarningBox::~WarningBox() = default;

ErrorBox::ErrorBox(Window* parent, WinBits winBits, const String& text)
    : MessBox(parent, winBits, String(), text)
{
    Impl().SetType(WINDOW_ERRORBOX);
    ImplPreset(MB_ERROR);
}

ErrorBox::ErrorBox(Window* parent, const ResId& id) : MessBox(parent, WithClassType(id, WINDOW_ERRORBOX))
{
    ImplPreset(MB_ERROR);
}

ErrorBox::~ErrorBox() = default;

QueryBox::QueryBox(Window* parent, WinBits winBits, const String& text)
    : MessBox(parent, winBits, String(), text)
{
    Impl().SetType(WINDOW_QUERYBOX);
    ImplPreset(MB_QUERY);
}

// The buttons come from the record; only the icon and the title are fixed here.
QueryBox::QueryBox(Window* parent, const ResId& id) : MessBox(parent, WithClassType(id, WINDOW_QUERYBOX))
{
    ImplPreset(MB_QUERY);
}

QueryBox::~QueryBox() = default;
