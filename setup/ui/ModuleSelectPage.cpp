/*
 * Lets the user tick modules and choose a directory, and starts the run only when the selection
 * passes the checks in OnNext. The selected flags live in the KoModule objects, which the tree
 * changes; ModuleSpace::Of turns them into byte counts that feed the space labels, the search for
 * a drive with room and the checks. The directory is held by the KoEnvironment, so a change there
 * calls for UpdateLabels, UpdateSpace and UpdateFreeSpace. The page is left by posting one of two
 * events, which the SetupApp methods at the end choose when they create it.
 */
#include "setup/ui/ModuleSelectPage.h"

#include "gui/app/Application.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/MessBox.h"
#include "gui/base/ResReaders.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoScript.h"
#include "setup/services/Os2Services.h"
#include "setup/ui/DestPathDialog.h"
#include "setup/ui/DriveSpace.h"
#include "setup/ui/InfoDialogs.h"
#include "setup/ui/SetupApp.h"
#include "setup/ui/SetupIds.h"
#include "setup/ui/SetupPages.h"
#include "tools/fs/Dir.h"
#include "tools/fs/DirEntry.h"

#include <cctype>
#include <memory>
#include <vector>

namespace
{
inline constexpr USHORT SRID_NOTE_HEAD = 13;
inline constexpr USHORT SRID_NOTE_TEXT = 14;
inline constexpr USHORT SRID_MINIMALMISSING = 2092;
inline constexpr USHORT SRID_BOX_NOROOM = 2005;
// The tree's style: expand buttons and lines, also at top level.
inline constexpr WinBits kTreeStyle = 0xCC0;

// Takes bytes and rounds down: 2047 bytes show as 1 KB. Figures already in KB must not pass
// through it.
String Kilobytes(ULONG bytes)
{
    return String(ULONG(bytes >> 10)) + String(" KB ");
}

// Subtraction that stops at 0; ULONG is unsigned, so 3 less 5 would otherwise wrap to a huge
// count.
ULONG Less(ULONG a, ULONG b)
{
    return a > b ? a - b : 0;
}

char Upper(char c)
{
    return char(std::toupper(static_cast<unsigned char>(c)));
}

// The first letter of a path in capitals, "" for an empty one.
String DriveLetter(const String& path)
{
    return path.Len() ? String(Upper(path[0])) : String();
}

// Compares only the first letters, in either case; an empty path matches nothing, not even another
// empty one.
BOOL SameDrive(const String& a, const String& b)
{
    return a.Len() && b.Len() && Upper(a[0]) == Upper(b[0]);
}

void ReplaceFirst(Window& text, const String& templ, const char* search, const String& by)
{
    // Starts from the template, not from the control's present text, whose placeholder is gone
    // after the first call.
    String s = templ;
    s.SearchAndReplace(String(search), by);
    text.SetText(s);
}

// The modules of the subtree in depth-first order, the module itself first.
std::vector<KoModule*> Subtree(KoModule* module)
{
    std::vector<KoModule*> order;
    std::vector<KoModule*> pending;
    if (module)
        pending.push_back(module);
    while (!pending.empty())
    {
        KoModule* m = pending.back();
        pending.pop_back();
        order.push_back(m);
        Container& subs = m->GetSubmodules();
        // Pushed last to first, so the first submodule is popped next: a root with A (holding A1)
        // and B gives root, A, A1, B.
        for (ULONG i = subs.Count(); i-- > 0;)
            pending.push_back(static_cast<KoModule*>(subs.GetObject(i)));
    }
    return order;
}
} // namespace

// A null root leaves the counts at 0. Each difference stops at 0, so space freed beyond what is
// installed is not credited. With 10 to install and 4 to remove, of which 3 and 1 are system
// files, net is 6, systemNet 2 and otherNet 4.
ModuleSpace ModuleSpace::Of(KoModule* root)
{
    ModuleSpace s;
    if (!root)
        return s;
    s.toInstall = root->GetSize(3, false, false);
    s.toRemove = root->GetSize(4, false, false);
    s.systemToInstall = root->GetSize(3, true, false);
    s.systemToRemove = root->GetSize(4, true, false);
    s.net = Less(s.toInstall, s.toRemove);
    s.systemNet = Less(s.systemToInstall, s.systemToRemove);
    s.otherNet = Less(s.net, s.systemNet);
    s.reserve = root->GetSize(5, false, false);
    return s;
}

ModuleSelectPage::ModuleSelectPage(Window* parent, const String& title, KoEnvironment& env, KoModule* root,
                                   BOOL showNote, BOOL removable, BOOL noDestination, USHORT nextEvent,
                                   USHORT backEvent)
    : SetupRecord(SRID_DLG_MODULES, WINDOW_MODELESSDIALOG), ModelessDialog(parent, ResId(SRID_DLG_MODULES)),
      m_icon(this, ResId(1)), m_head(this, ResId(10)), m_note1(this, ResId(11)), m_note2(this, ResId(12)),
      m_treeLabel(this, ResId(20)), m_tree(this, ResId(21)), m_descriptionLabel(this, ResId(30)),
      m_descriptionFrame(this, ResId(31)), m_description(this, ResId(32)), m_dir(this, ResId(40)),
      m_destination(this, ResId(41)), m_installDrive(this, ResId(42)), m_systemDrive(this, ResId(43)),
      m_needLabel(this, ResId(44)), m_reserveLabel(this, ResId(47)), m_freeLabel(this, ResId(50)),
      m_need(this, ResId(45)), m_systemNeed(this, ResId(46)), m_needReserve(this, ResId(48)),
      m_systemNeedReserve(this, ResId(49)), m_free(this, ResId(51)), m_systemFree(this, ResId(52)),
      m_spaceFrame(this, ResId(53)), m_next(this, ResId(60)), m_back(this, ResId(61)),
      m_showNote(showNote ? 1 : 0), m_title(title), m_root(root), m_env(env), m_removable(removable ? 1 : 0),
      m_nextEvent(nextEvent), m_backEvent(backEvent)
{
    // Read while the record is still held; ReleaseRecord follows once the controls and these
    // strings are loaded.
    const String noteHead = ResString(ResId(SRID_NOTE_HEAD));
    const String noteText = ResString(ResId(SRID_NOTE_TEXT));
    ReleaseRecord();
    // Kept before UpdateLabels overwrites the texts, as it needs the "%" again each time the drive
    // changes.
    m_installDriveTemplate = m_installDrive.GetText();
    m_systemDriveTemplate = m_systemDrive.GetText();
    m_tree.SetStyle(kTreeStyle);
    // Comes before the three updates, since it may change the directory that they read.
    if (m_env.IsFreshInstall())
        MoveToDriveWithRoom();
    UpdateLabels();
    UpdateSpace();
    UpdateFreeSpace();
    m_next.SetClickHdl(Link::Create<&ModuleSelectPage::OnNext>(this));
    m_back.SetClickHdl(Link::Create<&ModuleSelectPage::OnBack>(this));
    m_destination.SetClickHdl(Link::Create<&ModuleSelectPage::OnDestination>(this));
    m_tree.SetSelectHdl(Link::Create<&ModuleSelectPage::ShowDescription>(this));
    m_tree.SetCheckButtonHdl(Link::Create<&ModuleSelectPage::OnToggle>(this));
    // The directory of an existing installation cannot be changed here.
    if (!m_env.IsFreshInstall() || noDestination)
        m_destination.Disable();
    if (m_showNote)
    {
        ReplaceFirst(m_head, noteHead, "%s", title);
        m_note1.SetText(noteText);
        m_note2.SetText(String());
    }
    else
    {
        m_note1.Hide();
        m_note2.Hide();
    }
    FillTree();
    SetText(title + ResString(ResId(SRID_TITLESUFFIX)));
}

ModuleSelectPage::~ModuleSelectPage() = default;

// Keeps the directory if its drive has room for what is to be installed plus the reserve.
// Otherwise it takes the first offered drive with more than that free and carries the path over:
// C:\OFFICE becomes D:\OFFICE. If no drive qualifies, the directory stays as it was.
void ModuleSelectPage::MoveToDriveWithRoom()
{
    const String dir = m_env.GetInstallDir();
    const ModuleSpace space = ModuleSpace::Of(m_root);
    const ULONG neededKB = (space.toInstall + space.reserve) >> 10;
    if (Os2GetFreeSpaceKB(dir) >= neededKB)
        return;
    Dir drives(DirEntry(String("*")), FSYS_KIND_BLOCK);
    for (USHORT i = 0; i < drives.Count(); ++i)
    {
        if (!OfferedDriveBitmap(drives[i], m_removable))
            continue;
        const String name = drives[i].GetFull().Copy(0, 2).Upper();
        if (Os2GetFreeSpaceKB(name + String("\\")) > neededKB)
        {
            m_env.SetInstallDir(name + String("\\") + (dir.Len() > 3 ? dir.Copy(3) : String()));
            return;
        }
    }
}

void ModuleSelectPage::UpdateLabels()
{
    const String& dir = m_env.GetInstallDir();
    ReplaceFirst(m_installDrive, m_installDriveTemplate, "%", DriveLetter(dir));
    ReplaceFirst(m_systemDrive, m_systemDriveTemplate, "%", DriveLetter(Os2GetOsDir()));
    m_dir.SetText(dir.Len() ? DirEntry(dir).GetFull() : String());
}

// On a shared drive both columns show the whole demand, since both parts draw on the same space.
// On separate drives the reserve counts only against the installation drive: with otherNet 4000
// KB, systemNet 1000 KB and reserve 200 KB, the need is 4000 and 1000, and with reserve 4200 and
// 1000.
void ModuleSelectPage::UpdateSpace()
{
    const ModuleSpace s = ModuleSpace::Of(m_root);
    if (SameDrive(m_env.GetInstallDir(), Os2GetOsDir()))
    {
        m_need.SetText(Kilobytes(s.net));
        m_needReserve.SetText(Kilobytes(s.net + s.reserve));
        m_systemNeed.SetText(Kilobytes(s.net));
        m_systemNeedReserve.SetText(Kilobytes(s.net + s.reserve));
    }
    else
    {
        m_need.SetText(Kilobytes(s.otherNet));
        m_needReserve.SetText(Kilobytes(s.otherNet + s.reserve));
        m_systemNeed.SetText(Kilobytes(s.systemNet));
        m_systemNeedReserve.SetText(Kilobytes(s.systemNet));
    }
}

void ModuleSelectPage::UpdateFreeSpace()
{
    // The free space comes in KB already, so Kilobytes, which divides by 1024, is not used.
    m_free.SetText(String(Os2GetFreeSpaceKB(m_env.GetInstallDir())) + String(" KB "));
    m_systemFree.SetText(String(Os2GetFreeSpaceKB(Os2GetOsDir())) + String(" KB "));
}

void ModuleSelectPage::FillTree()
{
    m_tree.InsertModules(m_root, FALSE, TRUE);
}

void ModuleSelectPage::Activate()
{
    UpdateFreeSpace();
    ModelessDialog::Activate();
}

// Counts by presence after the run, not by the selected flag: an installed Minimal module counts
// as long as it is not selected for removal.
ULONG ModuleSelectPage::CountMinimalPresent(KoModule* module)
{
    ULONG count = 0;
    for (KoModule* m : Subtree(module))
        if (m->IsMinimal() && ModuleTree::IsPresent(*m))
            ++count;
    return count;
}

String ModuleSelectPage::MinimalNames(KoModule* module)
{
    String names;
    for (KoModule* m : Subtree(module))
        if (m->IsMinimal())
        {
            if (names.Len())
                names += String(", ");
            names += m->GetName();
        }
    return names;
}

BOOL ModuleSelectPage::CheckMinimal(KoModule* module)
{
    return MinimalNames(module).Len() == 0 || CountMinimalPresent(module) != 0;
}

// A refusal shows a box and returns with no event posted, so the page stays. The checks run in
// order: Minimal modules, the installation drive, then the system drive if it is a separate one.
// Free space equal to the need is enough.
LONG ModuleSelectPage::OnNext(Button*)
{
    if (!CheckMinimal(m_root))
    {
        InfoBox(this, ResString(ResId(SRID_MINIMALMISSING)) + MinimalNames(m_root)).Execute();
        return 0;
    }
    const ModuleSpace s = ModuleSpace::Of(m_root);
    const String& dir = m_env.GetInstallDir();
    const ULONG freeKB = Os2GetFreeSpaceKB(dir);
    if (SameDrive(dir, Os2GetOsDir()))
    {
        // Bytes are shifted down to KB to match freeKB; a fraction is dropped, so 2047 bytes ask
        // for 1 KB.
        if (freeKB < ((s.net + s.reserve) >> 10))
        {
            InfoBox(this, ResId(SRID_BOX_NOROOM)).Execute();
            return 0;
        }
    }
    else if (freeKB < ((s.otherNet + s.reserve) >> 10))
    {
        InfoBox(this, ResId(SRID_BOX_NOROOM)).Execute();
        return 0;
    }
    else
    {
        const String systemDir = Os2GetSystemDir();
        if (Os2GetFreeSpaceKB(systemDir) < (s.systemNet >> 10))
        {
            InfoBox(this, SystemSpaceText(systemDir, s.systemNet >> 10)).Execute();
            return 0;
        }
    }
    // Posted rather than called, so the handler runs after this click handler has returned.
    Application::PostUserEvent(m_nextEvent);
    return 0;
}

LONG ModuleSelectPage::OnBack(Button*)
{
    Application::PostUserEvent(m_backEvent);
    return 0;
}

BOOL ModuleSelectPage::Close()
{
    // The back event's handler closes the page.
    Application::PostUserEvent(m_backEvent);
    return TRUE;
}

void ModuleSelectPage::KeyInput(const KeyEvent& event)
{
    if (IsPageCloseKey(event))
        Application::PostUserEvent(m_backEvent);
    else
        Window::KeyInput(event);
}

LONG ModuleSelectPage::OnDestination(Button*)
{
    const ModuleSpace s = ModuleSpace::Of(m_root);
    {
        DestPathDialog dialog(this, m_env, m_title, s.toInstall, s.reserve, s.systemToInstall, m_removable);
        // The outcome is not looked at: the updates below read the directory back from m_env,
        // whatever it now holds.
        dialog.Execute();
    }
    UpdateLabels();
    UpdateFreeSpace();
    // The figures depend on whether the new drive is the system's.
    UpdateSpace();
    return 0;
}

void ModuleSelectPage::ShowDescriptionOf(const LboxEntry* entry)
{
    // An entry without a module leaves the previous description standing.
    if (const KoModule* module = ModuleTree::GetModule(entry))
        m_description.SetText(module->GetDescription());
}

LONG ModuleSelectPage::ShowDescription(void*)
{
    ShowDescriptionOf(m_tree.GetCurEntry());
    return 0;
}

LONG ModuleSelectPage::OnToggle(void*)
{
    // The clicked entry, not the cursor's: a click on a check button leaves the cursor where it
    // was.
    LboxEntry* entry = m_tree.GetHdlEntry() ? m_tree.GetHdlEntry() : m_tree.GetCurEntry();
    const KoModule* module = ModuleTree::GetModule(entry);
    if (!module)
        return 0;
    UpdateSpace();
    ShowDescriptionOf(entry);
    // The note of what the run will do: the module comes (or stays), or it goes.
    const String& note = ModuleTree::IsPresent(*module) ? module->GetOnSelect() : module->GetOnDeselect();
    // For an installed module that was just selected this is the deselect note, since the module
    // is going to be removed.
    if (note.Len())
    {
        ModuleInfoDialog dialog(&m_tree, m_title);
        dialog.SetInfoText(note);
        dialog.Execute();
    }
    return 0;
}

// Asks for a fixed directory only in an update whose script forces overwriting; without an
// installation object the test gives FALSE. Back quits when returnOnBack is set, else it leads to
// the install type step.
void SetupApp::ShowModulePage(BOOL showNote, BOOL returnOnBack)
{
    const KoInstallation* installation = m_script->GetInstallation();
    const BOOL noDestination = m_update && installation && installation->IsForceOverwrite();
    ShowPage(new ModuleSelectPage(
        Application::GetAppWindow(), m_productTitle, *m_env, m_script->GetRootModule(), showNote, m_removable,
        noDestination, SETUP_EVENT_RUNFRESH, returnOnBack ? SETUP_EVENT_QUIT : SETUP_EVENT_INSTALLTYPE));
}

// Changing an installation keeps its directory, so noDestination is TRUE, and Back returns to the
// maintenance step.
void SetupApp::OnModify()
{
    ShowPage(new ModuleSelectPage(Application::GetAppWindow(), m_productTitle, *m_env,
                                  m_script->GetRootModule(), FALSE, m_removable, TRUE, SETUP_EVENT_RUNMODIFY,
                                  SETUP_EVENT_MAINTENANCE));
}
