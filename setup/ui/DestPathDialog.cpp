/*
 * Runs the dialog in which the user picks the drive and directory to install into. The constructor
 * splits the environment's directory into a drive letter and the rest, then lists the offered
 * drives with their free space and selects one with room. Typing, selecting and browsing change
 * only the list, the edit field and m_drive. OK joins the selected drive and the entry again,
 * checks path and space, and only then writes the result back to the environment.
 */
#include "setup/ui/DestPathDialog.h"

#include "gui/app/Application.h"
#include "gui/app/MessBox.h"
#include "gui/base/Image.h"
#include "gui/base/ResReaders.h"
#include "gui/dialogs/PathDialog.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/services/Os2Services.h"
#include "setup/ui/DriveSpace.h"
#include "setup/ui/SetupIds.h"
#include "tools/fs/Dir.h"
#include "tools/fs/DirEntry.h"

#include <cctype>
#include <memory>

namespace
{
inline constexpr USHORT SRID_FREE = 2002;
inline constexpr USHORT SRID_BOX_NOSPACE = 2004;
inline constexpr USHORT SRID_INVALIDPATH = 2034;
inline constexpr USHORT SRID_INTOROOT = 2091;
// The directory chooser's style that the installer asks for.
inline constexpr WinBits DEST_BROWSE_STYLE = 4;

// Rounds down: 2047 bytes show as "1 KB".
String Kilobytes(ULONG bytes)
{
    return String(LONG(bytes >> 10)) + String(" KB");
}

char Lower(char c)
{
    // std::tolower() is undefined for negative values, which a plain char above 127 can be, hence
    // the cast.
    return char(std::tolower(static_cast<unsigned char>(c)));
}
} // namespace

void DriveListBox::KeyInput(const KeyEvent& event)
{
    const KeyCode& key = event.GetKeyCode();
    // Only plain letters are handled here; other keys, and letters with a modifier, keep the list
    // box's usual behaviour.
    if (key.GetModifier() != 0 || (key.GetCode() & 0x0F00) != KEY_A)
    {
        ListBox::KeyInput(event);
        return;
    }
    // The letter codes run on from KEY_A, so KEY_A + 2 gives 'c'.
    const char letter = char('a' + (key.GetCode() - KEY_A));
    for (USHORT i = 0; i < GetEntryCount(); ++i)
    {
        const String entry = GetEntry(i);
        // Entries start with a blank, as in " C: ...", so the drive letter is at index 1.
        if (entry.Len() > 1 && Lower(entry[1]) == letter)
        {
            SelectEntryPos(i);
            Select();
            return;
        }
    }
}

DestPathDialog::DestPathDialog(Window* parent, KoEnvironment& env, const String& title, ULONG selectedSize,
                               ULONG reserve, ULONG systemSize, BOOL removable)
    : SetupRecord(SRID_DLG_DESTINATION, WINDOW_MODALDIALOG), ModalDialog(parent, ResId(SRID_DLG_DESTINATION)),
      m_head(this, ResId(10)), m_drives(this, ResId(11)), m_dirLabel(this, ResId(12)), m_dir(this, ResId(13)),
      m_browse(this, ResId(14)), m_ok(this, ResId(20)), m_cancel(this, ResId(21)),
      m_needLabel(this, ResId(40)), m_need(this, ResId(41)), m_withReserveLabel(this, ResId(42)),
      m_withReserve(this, ResId(43)), m_systemLabel(this, ResId(44)), m_system(this, ResId(45)), m_env(env),
      m_removable(removable ? 1 : 0), m_selectedSize(selectedSize), m_reserve(reserve),
      m_systemSize(systemSize)
{
    // SetupRecord is the first base, so it is built before the dialog and the controls that load
    // by resource id. It is released only once the last of them exists.
    ReleaseRecord();
    m_browse.SetClickHdl(Link::Create<&DestPathDialog::Browse>(this));
    m_ok.SetClickHdl(Link::Create<&DestPathDialog::CheckPath>(this));
    m_drives.SetSelectHdl(Link::Create<&DestPathDialog::OnDriveSelect>(this));
    m_need.SetText(Kilobytes(selectedSize));
    m_withReserve.SetText(Kilobytes(selectedSize + reserve));
    m_system.SetText(Kilobytes(systemSize));
    String systemLabel = m_systemLabel.GetText();
    // The label's "%" becomes the letter of the system's drive, so C:\OS2 puts in "C". With no
    // directory known the label stays as it is.
    const String osDir = Os2GetOsDir();
    if (osDir.Len())
        systemLabel.SearchAndReplace(String("%"), osDir.Copy(0, 1).Upper());
    m_systemLabel.SetText(systemLabel);
    m_systemLabel.Hide();
    m_system.Hide();
    // Must come before FillDrives(), which prefers the drive letter set here.
    ShowInstallDir();
    FillDrives();
    SetText(title + ResString(ResId(SRID_TITLESUFFIX)));
}

DestPathDialog::~DestPathDialog() = default;

void DestPathDialog::ShowInstallDir()
{
    // "C:\office" gives the drive 'C' and the entry "office"; a bare "C:\" gives an empty entry.
    // An empty directory leaves m_drive unchanged.
    const String& dir = m_env.GetInstallDir();
    if (dir.Len())
        m_drive = dir[0];
    m_dir.SetText(dir.Len() > 3 ? dir.Copy(3) : String());
}

void DestPathDialog::FillDrives()
{
    Application::EnterWait();
    m_drives.Clear();
    // The reserve is left out here, so a drive selected by this list can still fail the stricter
    // test in Check().
    const ULONG neededKB = m_selectedSize >> 10;
    USHORT chosen = LISTBOX_ENTRY_NOTFOUND;
    char chosenLetter = 0;
    Dir drives(DirEntry(String("*")), FSYS_KIND_BLOCK);
    for (USHORT i = 0; i < drives.Count(); ++i)
    {
        const USHORT bitmap = OfferedDriveBitmap(drives[i], m_removable);
        if (!bitmap)
            continue;
        const String name = drives[i].GetFull().Copy(0, 2).Upper();
        const ULONG freeKB = Os2GetFreeSpaceKB(name + String("\\"));
        // KeyInput(), OnDriveSelect(), Browse() and Check() read the drive from characters 1 and 2
        // of this text, so the leading blank and the place of the name must not change.
        const USHORT pos =
            m_drives.InsertEntry(String(" ") + name + String(" ") + ResString(ResId(SRID_FREE)) +
                                     String(" ") + String(LONG(freeKB)) + String(" KB "),
                                 Image(Bitmap(ResId(bitmap))));
        // The dialog's own drive when it has room, else the first that has.
        if (freeKB > neededKB && (chosen == LISTBOX_ENTRY_NOTFOUND || Lower(name[0]) == Lower(m_drive)) &&
            Lower(chosenLetter) != Lower(m_drive))
        {
            chosen = pos;
            chosenLetter = name[0];
        }
    }
    Application::LeaveWait();
    if (chosen != LISTBOX_ENTRY_NOTFOUND)
        m_drives.SelectEntryPos(chosen);
}

LONG DestPathDialog::OnDriveSelect(ListBox*)
{
    const String entry = m_drives.GetSelectEntry();
    if (entry.Len() > 1)
        m_drive = entry[1];
    return 0;
}

LONG DestPathDialog::Browse(Button*)
{
    // Nothing chosen when no drive has room: there is no drive to start from.
    if (m_drives.GetSelectEntryCount() == 0)
    {
        InfoBox(this, ResId(SRID_BOX_NOSPACE)).Execute();
        return 0;
    }
    // " D: ..." and "office" make "D:\office".
    const String start =
        DirEntry(m_drives.GetSelectEntry().Copy(1, 2) + String("\\") + m_dir.GetText()).GetFull();
    std::unique_ptr<PathDialog> dialog(new PathDialog(this, DEST_BROWSE_STYLE));
    dialog->SetPath(start);
    // Any other result leaves drive and entry as they were.
    if (dialog->Execute() != 1)
        return 0;
    const String path = dialog->GetPath();
    if (path.Len() == 0)
        return 0;
    for (USHORT i = 0; i < m_drives.GetEntryCount(); ++i)
    {
        const String entry = m_drives.GetEntry(i);
        if (entry.Len() > 1 && Lower(entry[1]) == Lower(path[0]))
        {
            m_drives.SelectEntryPos(i);
            // The letter is stored by hand, next to the selection made from code.
            m_drive = entry[1];
        }
    }
    // The same cut as in ShowInstallDir(): the first three characters, "D:\", are dropped.
    m_dir.SetText(path.Len() > 3 ? path.Copy(3) : String());
    return 0;
}

LONG DestPathDialog::CheckPath(Button*)
{
    if (Check())
        EndDialog(1);
    return 0;
}

// The checks run from cheap to final: a drive, consent to an empty entry, a valid path, then
// space. A refusal before the space check keeps what the user typed, while lack of space puts the
// environment's directory back into the field.
BOOL DestPathDialog::Check()
{
    const String text = m_dir.GetText();
    // Nothing chosen when no drive has room: there is no drive to join the entry to.
    if (m_drives.GetSelectEntryCount() == 0)
    {
        InfoBox(this, ResId(SRID_BOX_NOSPACE)).Execute();
        return FALSE;
    }
    if (text.Len() == 0 && QueryBox(this, WB_YES_NO, ResString(ResId(SRID_INTOROOT))).Execute() != RET_YES)
        return FALSE;
    const String drive = m_drives.GetSelectEntry().Copy(1, 2);
    String full = DirEntry(KoJoinPath(drive + String("\\"), text)).GetFull();
    // Puts in a missing root separator, so "C:office" becomes "C:\office".
    if (full.Len() >= 3 && full[2] != '\\')
        full.Insert(String("\\"), 2);
    // The entry is parsed alone as well as joined to the drive, and wildcards are refused, since
    // the path has to name one directory.
    const DirEntry target(full);
    if (target.GetError() != 0 || DirEntry(text).GetError() != 0 || full.Search("?") != STRING_NOTFOUND ||
        full.Search("*") != STRING_NOTFOUND)
    {
        String message = ResString(ResId(SRID_INVALIDPATH));
        message.SearchAndReplace(String("%1"), text);
        ErrorBox(this, WB_OK, message).Execute();
        return FALSE;
    }
    const String osDir = Os2GetOsDir();
    const bool sameDrive = osDir.Len() && Lower(full[0]) == Lower(osDir[0]);
    const ULONG freeKB = Os2GetFreeSpaceKB(full);
    // On the system's drive everything has to fit. Elsewhere the system part is taken off, as it
    // is checked against its own drive below. With 50 MB selected, 2 MB reserve and 4 MB for the
    // system, that is 53248 KB or 49152 KB. The values are unsigned, so the system size must not
    // exceed the other two together.
    const ULONG needKB = (m_selectedSize + m_reserve - (sameDrive ? 0 : m_systemSize)) >> 10;
    bool passed = freeKB >= needKB;
    if (!passed)
        InfoBox(this, ResId(SRID_BOX_NOSPACE)).Execute();
    else if (!sameDrive)
    {
        const String systemDir = Os2GetSystemDir();
        if (Os2GetFreeSpaceKB(systemDir) < (m_systemSize >> 10))
        {
            InfoBox(this, SystemSpaceText(systemDir, m_systemSize >> 10)).Execute();
            // Another destination would not give the system's drive more room, so the dialog ends
            // with 0. Clearing passed keeps CheckPath() from ending it with 1.
            EndDialog(0);
            passed = false;
        }
    }
    if (passed)
    {
        m_env.SetInstallDir(full);
        return TRUE;
    }
    ShowInstallDir();
    return FALSE;
}
