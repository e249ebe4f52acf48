/*
 * Keeps the dialog's filters, decides file by file what the running system dialog lists, and
 * checks the name the user confirms. Filters come from a resource record or AddFilter and are
 * owned by m_filterList; m_curFilter is an index into it, 0xFFFF for none. SelectFilterByName
 * caches the chosen filter's mask and types, which FilterFile then uses for each file.
 * ValidateFileName probes the disk, asks or reports where needed, and runs OK() only for a name
 * that passes.
 */
#include "gui/dialogs/FileDialog.h"

#include "gui/app/Application.h"
#include "gui/app/WindowImpl.h"
#include "gui/controls/CtlRes.h"
#include "gui/dialogs/FileDlgAdapter.h"
#include "os2/DosFile.h"
#include "os2/DosPathInfo.h"
#include "os2/ExtAttr.h"
#include "os2/Os2Errors.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "tools/containers/Container.h"

#include <cstring>

namespace
{
constexpr USHORT kFileRecordDefaultExt = 0x0001;
constexpr USHORT kFileRecordFilters = 0x0002;
constexpr USHORT kFileRecordCurFilter = 0x0004;

String TextOf(HWND hwnd)
{
    char buf[CCHMAXPATH + 2] = {};
    WinQueryWindowText(hwnd, sizeof buf, buf);
    return String(buf);
}

// The part after the last "\", "/" or ":".
const char* LeafOf(const char* name)
{
    const char* leaf = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            leaf = p + 1;
    return leaf;
}

BOOL IsToken(const String& list, const String& value)
{
    const char* at = list.GetStr();
    const USHORT length = value.Len();
    while (*at)
    {
        const char* end = std::strchr(at, ';');
        const std::size_t n = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
        if (n == length && std::memcmp(at, value.GetStr(), n) == 0)
            return TRUE;
        if (!end)
            break;
        at = end + 1;
    }
    return FALSE;
}

// Opens only an existing file, sharing everything, and closes it at once: nothing is created and
// only the return code counts.
APIRET OpenForReading(const String& name)
{
    HFILE h = 0;
    ULONG action = 0;
    const APIRET rc =
        DosOpen(name.GetStr(), &h, &action, 0, 0, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc == NO_ERROR)
        DosClose(h);
    return rc;
}

// These codes mean the file is there but cannot be read now. ValidateFileName treats it as
// existing: accepted for opening, asked about for saving.
bool ExistsButBusy(APIRET rc)
{
    return rc == ERROR_ACCESS_DENIED || rc == ERROR_SHARING_VIOLATION || rc == ERROR_SHARING_BUFFER_EXCEEDED;
}
} // namespace

BOOL ReadFileDialogRecord(gfx::ResourceReader& reader, FileDialogRecord& record)
{
    record = FileDialogRecord{};
    // The parts are read one after another, so a flagged part that was skipped would shift
    // everything behind it. On FALSE the record may be half filled and must not be used.
    if (!reader.Word(record.flags))
        return FALSE;
    if ((record.flags & kFileRecordDefaultExt) && !reader.Text(record.defaultExt))
        return FALSE;
    if (record.flags & kFileRecordFilters)
    {
        USHORT count = 0;
        if (!reader.Word(count))
            return FALSE;
        for (USHORT i = 0; i < count; ++i)
        {
            String name, type;
            // Every filter takes at least two bytes: a count past the record is refused early.
            if (!reader.Text(name) || !reader.Text(type))
                return FALSE;
            record.filters.emplace_back(name, type);
        }
    }
    if ((record.flags & kFileRecordCurFilter) && !reader.Text(record.curFilter))
        return FALSE;
    return TRUE;
}

namespace
{
// WildCard's match of one alternative, the pattern ending at `end`: the filter tries every
// alternative of every file listed, so nothing is copied.
bool MatchAlternative(const char* p, const char* end, const char* s)
{
    // Only the last run of stars is remembered. On a mismatch the match resumes after it with one
    // more character given to the star: "*.C" on "A.B.C" fails at "A", then at "B" after the first
    // dot, and goes on until the final ".C" fits.
    const char* starP = nullptr;
    const char* starS = nullptr;
    while (*s)
    {
        if (p < end && *p == '*')
        {
            while (p < end && *p == '*')
                ++p;
            if (p == end)
                return true;
            starP = p;
            starS = s;
            continue;
        }
        bool literal = false;
        char want = p < end ? *p : 0;
        const char* after = p + 1;
        // A backslash escapes only a following ? or *; before any other character it is matched as
        // itself.
        if (p + 1 < end && *p == '\\' && (p[1] == '?' || p[1] == '*'))
        {
            literal = true;
            want = p[1];
            after = p + 2;
        }
        if (p < end && ((want == '?' && !literal) || want == *s))
        {
            p = after;
            ++s;
            continue;
        }
        if (!starP)
            return false;
        p = starP;
        s = ++starS;
    }
    while (p < end && *p == '*')
        ++p;
    return p == end;
}
} // namespace

// Compares case exactly, so both sides must come in upper case. "*.C;*.H" on "MAIN.H" fails on the
// first part and succeeds on the second. An empty part, as in an empty pattern or after a last
// ";", matches only an empty name.
BOOL MatchFilterPattern(const String& pattern, const String& upperName)
{
    const char* at = pattern.GetStr();
    for (;;)
    {
        const char* end = std::strchr(at, ';');
        const char* stop = end ? end : at + std::strlen(at);
        if (MatchAlternative(at, stop, upperName.GetStr()))
            return TRUE;
        if (!end)
            return FALSE;
        at = end + 1;
    }
}

FileDialog::FileDialog(Window* parent, WinBits style) : PathDialog(WINDOW_FILEDIALOG, parent, style) {}

FileDialog::FileDialog(Window* parent, const ResId& id)
    : PathDialog(parent, WithClassType(id, WINDOW_FILEDIALOG))
{
    ControlRecord record(id, WINDOW_FILEDIALOG);
    FileDialogRecord fields;
    // Fields are applied only once the whole record has been read, so a bad record contributes
    // nothing. The current filter is set last because it is looked up by name among those added.
    if (!record.IsOpen() || !ReadFileDialogRecord(record.Reader(), fields))
        return;
    if (fields.flags & kFileRecordDefaultExt)
        m_defaultExt = fields.defaultExt;
    for (const auto& [name, type] : fields.filters)
        AddFilter(name, type);
    if (fields.flags & kFileRecordCurFilter)
        SetCurFilter(fields.curFilter);
}

FileDialog::~FileDialog()
{
    // The list holds untyped pointers, so the filters are deleted through their own type before
    // the list goes.
    if (m_filterList)
    {
        RemoveAllFilter();
        delete m_filterList;
        m_filterList = nullptr;
    }
}

void FileDialog::AddFilter(const String& name, const String& type)
{
    AddFilter(name, type, String());
}

void FileDialog::AddFilter(const String& name, const String& type, const String& eaTypes)
{
    if (!m_filterList)
        m_filterList = new Container(1024, 16, 16);
    auto* entry = new FileFilter{name, type, eaTypes};
    const ULONG count = m_filterList->Count();
    ULONG at = count;
    // A new filter goes in front of the first one whose name begins with its name, so "Text" lands
    // before "Text files"; otherwise it goes to the end. Of two equal names the newer comes first,
    // and searches by name find it.
    for (ULONG i = 0; i < count; ++i)
    {
        const auto* f = static_cast<const FileFilter*>(m_filterList->GetObject(i));
        if (f->name.Len() >= name.Len() && std::memcmp(f->name.GetStr(), name.GetStr(), name.Len()) == 0)
        {
            at = i;
            break;
        }
    }
    m_filterList->Insert(entry, at);
    // Keeps the index on the same filter: with filter 1 current, an insert at 0 makes it filter 2.
    if (m_curFilter != 0xFFFF && at <= m_curFilter)
        ++m_curFilter;
}

void FileDialog::RemoveFilter(const String& name)
{
    if (!m_filterList)
        return;
    for (ULONG i = 0; i < m_filterList->Count(); ++i)
        if (static_cast<const FileFilter*>(m_filterList->GetObject(i))->name == name)
        {
            // Only the first match goes. The index follows its filter, or becomes 0xFFFF if that
            // filter was the current one.
            delete static_cast<FileFilter*>(m_filterList->Remove(i));
            if (m_curFilter == i)
                m_curFilter = 0xFFFF;
            else if (m_curFilter != 0xFFFF && i < m_curFilter)
                --m_curFilter;
            return;
        }
}

void FileDialog::RemoveAllFilter()
{
    if (m_filterList)
        while (m_filterList->Count())
            delete static_cast<FileFilter*>(m_filterList->Remove(m_filterList->Count() - 1));
    m_curFilter = 0xFFFF;
}

void FileDialog::SetCurFilter(const String& name)
{
    if (!m_filterList)
        return;
    // An unknown name leaves no filter current. Without a list the call has no effect, so filters
    // must be added first.
    m_curFilter = 0xFFFF;
    for (ULONG i = 0; i < m_filterList->Count(); ++i)
        if (static_cast<const FileFilter*>(m_filterList->GetObject(i))->name == name)
        {
            m_curFilter = static_cast<USHORT>(i);
            return;
        }
}

const FileFilter* FileDialog::ImplFilter(USHORT n) const
{
    return m_filterList && n < m_filterList->Count()
               ? static_cast<const FileFilter*>(m_filterList->GetObject(n))
               : nullptr;
}

String FileDialog::GetCurFilter() const
{
    if (m_sysDlg && m_sysHwnd)
    {
        // While the system dialog is up, its filter box decides, not m_curFilter; text that names
        // no filter gives an empty string.
        const String text = TextOf(WinWindowFromID(m_sysHwnd, DID_FILTER_CB));
        for (USHORT i = 0; i < GetFilterCount(); ++i)
            if (ImplFilter(i)->name == text)
                return text;
        return String();
    }
    const FileFilter* f = ImplFilter(m_curFilter);
    return f ? f->name : String();
}

USHORT FileDialog::GetFilterCount() const
{
    return m_filterList ? static_cast<USHORT>(m_filterList->Count()) : 0;
}

String FileDialog::GetFilterName(USHORT n) const
{
    const FileFilter* f = ImplFilter(n);
    return f ? f->name : String();
}

String FileDialog::GetFilterType(USHORT n) const
{
    const FileFilter* f = ImplFilter(n);
    return f ? f->type : String();
}

LONG FileDialog::FileSelect()
{
    return m_fileSelectHdl.Call(this);
}

LONG FileDialog::FilterSelect()
{
    return m_filterSelectHdl.Call(this);
}

void FileDialog::SelectFilterByName()
{
    if (!m_filterList || !m_sysHwnd)
        return;
    const String text = TextOf(WinWindowFromID(m_sysHwnd, DID_FILTER_CB));
    // Cleared first, so an unmatched text leaves an empty name and FilterFile lets every file
    // through unless a wildcard is typed. The mask is raised to upper case for MatchFilterPattern;
    // the types keep their case because IsToken compares exactly.
    m_curFilterMask = m_curFilterTypes = m_curFilterName = String();
    for (USHORT i = 0; i < GetFilterCount(); ++i)
        if (const FileFilter* f = ImplFilter(i); f->name == text)
        {
            m_curFilterMask = f->type.Upper();
            m_curFilterTypes = f->eaTypes;
            m_curFilterName = f->name;
            break;
        }
}

namespace
{
// Whether reading the file's .TYPE attribute is refused with a sharing violation: another open
// of the file denies reading it (a file in use).
bool AttributesInUse(const String& fullName)
{
    alignas(4) BYTE names[sizeof(GEA2LIST) + 8] = {};
    auto* gea = reinterpret_cast<GEA2LIST*>(names);
    gea->cbList = sizeof names;
    gea->list[0].cbName = 5;
    std::memcpy(gea->list[0].szName, ".TYPE", 6);
    alignas(4) BYTE values[512] = {};
    auto* fea = reinterpret_cast<FEA2LIST*>(values);
    fea->cbList = sizeof values;
    EAOP2 eaop{gea, fea, 0};
    return DosQueryPathInfo(fullName.GetStr(), FIL_QUERYEASFROMLIST, &eaop, sizeof eaop) ==
           ERROR_SHARING_VIOLATION;
}
} // namespace

BOOL FileDialog::FilterFile(const String& fullName, const String& type)
{
    String pattern;
    // A typed wildcard overrides the filter, its types as well as its mask.
    const String typed = m_sysHwnd ? TextOf(WinWindowFromID(m_sysHwnd, DID_FILENAME_ED)) : String();
    if (std::strpbrk(typed.GetStr(), "*?"))
        pattern = typed.Upper();
    else
    {
        if (!m_curFilterName.Len())
            return TRUE;
        if (type.Len() && (type == m_curFilterName || IsToken(m_curFilterTypes, type)))
            return TRUE;
        // An empty type may only mean that the attribute could not be read, so a file in use is
        // listed rather than judged by its name.
        if (!type.Len() && AttributesInUse(fullName))
            return TRUE;
        pattern = m_curFilterMask;
    }
    String name(LeafOf(fullName.GetStr()));
    name.ToUpper();
    // With the dot added, "README" becomes "README." and matches "*.*"; a mask of "*." finds it
    // too.
    if (name.Search('.') == STRING_NOTFOUND)
        name += ".";
    return MatchFilterPattern(pattern, name);
}

String FileDialog::ImplExtensionToAdd()
{
    const String current = GetCurFilter();
    for (USHORT i = 0; i < GetFilterCount(); ++i)
    {
        const FileFilter* f = ImplFilter(i);
        if (f->name != current)
            continue;
        const USHORT dot = f->type.Search('.');
        if (dot == STRING_NOTFOUND)
            break;
        // From "*.C;*.H" this takes "C;*", cut to "C" below; "*.HTML" gives "HTM". A wildcard in
        // the extension yields no extension at all, not even the default, while a missing dot or
        // an empty extension falls back to m_defaultExt.
        String ext = f->type.Copy(static_cast<USHORT>(dot + 1), 3);
        const USHORT end = ext.Search(';');
        if (end != STRING_NOTFOUND)
            ext = ext.Copy(0, end);
        if (std::strpbrk(ext.GetStr(), "*?"))
            return String();
        if (ext.Len())
            return ext;
        break;
    }
    return m_defaultExt;
}

BOOL FileDialog::ValidateFileName(const String& name)
{
    const HWND sys = m_sysHwnd;
    if (HasAnyEntry(name))
    {
        // A directory: the system dialog opens it.
        const HWND field = WinWindowFromID(sys, DID_FILENAME_ED);
        String text = TextOf(field);
        text += "\\";
        WinSetWindowText(field, text.GetStr());
        // The OK is posted, not sent, so the system dialog handles it after this call has returned
        // FALSE.
        WinPostMsg(sys, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        return FALSE;
    }
    APIRET rc = OpenForReading(name);
    if (m_mode == PATHDIALOG_OPEN)
    {
        // The extension is tried only for a name that cannot be found and has no dot in its last
        // part: "NOTES" with "TXT" becomes "NOTES.TXT". If that exists, even busy, its result
        // replaces rc and the name passes.
        if (rc != NO_ERROR && !ExistsButBusy(rc))
        {
            const String ext = ImplExtensionToAdd();
            if (ext.Len() && !std::strchr(LeafOf(name.GetStr()), '.'))
            {
                String withExt = name;
                withExt += ".";
                withExt += ext;
                const APIRET again = OpenForReading(withExt);
                if (again == NO_ERROR || ExistsButBusy(again))
                {
                    m_addedExt = ext;
                    rc = again;
                }
            }
        }
        if (rc != NO_ERROR && !ExistsButBusy(rc))
        {
            m_addedExt = String();
            const USHORT entry =
                rc == ERROR_PATH_NOT_FOUND ? SYSDLG_TEXT_NODIRECTORY : SYSDLG_TEXT_FILENOTFOUND;
            ShowMessage(String(GetLanguageText(entry)), sys, MB_OK | MB_ERROR);
            return FALSE;
        }
    }
    else if (rc == NO_ERROR || ExistsButBusy(rc))
    {
        FILESTATUS3 status{};
        // A read-only file is refused outright. If the query fails, the overwrite question is
        // still asked, with No as the preset button.
        if (DosQueryPathInfo(name.GetStr(), FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
            (status.attrFile & FILE_READONLY))
        {
            ShowMessage(String(GetLanguageText(SYSDLG_TEXT_CANTCREATE)), sys, MB_OK | MB_ERROR);
            return FALSE;
        }
        if (ShowMessage(String(GetLanguageText(SYSDLG_TEXT_OVERWRITE)), sys,
                        MB_YESNO | MB_QUERY | MB_DEFBUTTON2) != MBID_YES)
            return FALSE;
    }
    else if (rc == ERROR_PATH_NOT_FOUND || rc == ERROR_INVALID_NAME || rc == ERROR_FILENAME_EXCED_RANGE)
    {
        // Other errors, such as a missing file in an existing directory, are no obstacle when
        // saving: the name is a new one and goes on to OK().
        ShowMessage(String(GetLanguageText(SYSDLG_TEXT_CANTCREATE)), sys, MB_OK | MB_ERROR);
        return FALSE;
    }
    // Every refusal above returns before this point, so the flag and the candidate are set only
    // around OK() and cleared whatever it answers. A zero from OK() also rejects the name.
    m_inOK = 1;
    m_candidate = name;
    if (m_addedExt.Len())
    {
        m_candidate += ".";
        m_candidate += m_addedExt;
    }
    const LONG ok = OK();
    m_candidate = String();
    m_inOK = 0;
    return ok != 0;
}

// The library's own answer to the application's request for a file dialog.
FileDialog* Application::CreateFileDialog(Window* parent, WinBits style)
{
    return new FileDialog(parent, style);
}
