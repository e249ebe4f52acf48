// The operations of DirEntry that reach the file system.
#include "tools/fs/DirEntry.h"
#include "tools/fs/PathText.h"

#include "os2/DosDisk.h"
#include "os2/DosFile.h"
#include "os2/DosFileOps.h"
#include "os2/DosFind.h"
#include "os2/DosSystem.h"
#include "os2/Os2Errors.h"
#include "tools/fs/FSysOs.h"
#include "tools/fs/FileCopier.h"
#include "tools/fs/FileStat.h"
#include "tools/fs/WildCard.h"
#include "tools/stream/LuFileStream.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using fsys::Std;
String Str(const std::string& s)
{
    return fsys::PathStr(s);
}

// Gives the 1-based drive number that the Dos calls use: 'a' or 'A' gives 1, 'C' gives 3. The
// caller must pass a letter, since nothing here checks it.
ULONG DriveNumber(char letter)
{
    return static_cast<ULONG>(std::tolower(static_cast<unsigned char>(letter)) - 'a' + 1);
}

// Process-wide temporary-name counter, seeded once with the milliseconds since the process began.
struct TempCounter
{
    // Set by the first TempName call in the process. Later calls carry on from the value the
    // previous one left.
    bool seeded = false;
    ULONG value = 0;
};
TempCounter& Counter()
{
    static TempCounter c;
    return c;
}

// Device names of DOS and OS/2, which cannot serve as names of ordinary entries. TryShortName
// refuses a candidate equal to one of them.
const char* const kReservedNames[] = {"CLOCK$", "CON",  "AUX",  "COM1", "COM2", "COM3",
                                      "COM4",   "LPT1", "LPT2", "LPT3", "NUL",  "PRN"};
} // namespace

// Puts the current directory above the top of the chain. The kind of the top level decides how: a
// relative or volume top is replaced by that directory, leading parent levels each use up one
// level of it, and a plain name simply gets it as parent. FALSE also comes back when the current
// disk or directory cannot be queried.
BOOL DirEntry::ToAbs()
{
    // A text that did not parse (one climbing above its root, say) names no place to put below
    // the current directory: the Dos calls would take it on another drive than its own.
    if (m_flag == FSYS_FLAG_INVALID)
        return FALSE;
    if (IsAbs())
        return TRUE;
    FSysDisableHardErrors();
    // The non-const Top() first makes the chain this entry's own, so the changes below do not
    // reach copies that shared its levels.
    DirEntry* top = Top();
    ULONG drive;
    // A top level that names a drive is resolved against that drive's own current directory, not
    // the default drive's.
    if ((top->m_flag == FSYS_FLAG_VOLUME || top->m_flag == FSYS_FLAG_RELROOT) && top->m_name.Len())
        drive = DriveNumber(top->m_name.GetStr()[0]);
    else
    {
        ULONG map;
        if (DosQueryCurrentDisk(&drive, &map) != NO_ERROR)
            return FALSE;
    }
    // A root without a drive is the current drive's root.
    if (top->m_flag == FSYS_FLAG_ABSROOT && !top->m_name.Len())
    {
        // The reverse of DriveNumber: drive 3 gives 'A' + 2, so the root becomes "C:".
        top->m_name = Str(std::string(1, static_cast<char>('A' + drive - 1)) + ":");
        return IsAbs();
    }
    // The zeroed buffer is one byte longer than the length passed, so the text stays terminated.
    // The path comes back without drive letter or leading backslash, and is empty when the drive
    // stands in its root.
    BYTE buf[512] = {};
    ULONG len = 511;
    if (DosQueryCurrentDir(drive, buf, &len) != NO_ERROR)
        return FALSE;
    const std::string letter(1, static_cast<char>('a' + drive - 1));
    DirEntry cwd(Str(letter + ":"), FSYS_FLAG_ABSROOT, FSYS_STYLE_HPFS);
    if (buf[0])
    {
        DirEntry below(String(reinterpret_cast<const char*>(buf)), FSYS_STYLE_HOST);
        // The root is set above the topmost level of the parsed directory text. It must be a heap
        // copy, because a parent level is held and released by the chain, while cwd is a local.
        below.Top()->m_parent = new DirEntry(cwd);
        cwd = below;
    }
    if (top->m_flag == FSYS_FLAG_VOLUME || top->m_flag == FSYS_FLAG_RELROOT)
    {
        if (top == this)
        {
            BecomeCopyOf(cwd);
            return IsAbs();
        }
        // Finds the level directly under the top, which then gets the current directory as its
        // parent in place of the old top.
        DirEntry* below = this;
        while (below->m_parent != top)
            below = below->m_parent;
        below->ImpSetParent(new DirEntry(cwd));
        return IsAbs();
    }
    // Each pass spends one leading parent level on one level of cwd. With "..\..\x" below c:\a\b,
    // cwd shrinks to c:\a and then to c:\, and x ends up as c:\x.
    while (top->m_flag == FSYS_FLAG_PARENT && top != this)
    {
        cwd.CutName();
        DirEntry* below = this;
        while (below->m_parent != top)
            below = below->m_parent;
        below->ImpSetParent(nullptr);
        // The old top has just been detached, so it has to be looked up again before the next
        // test.
        top = Top();
    }
    // The path consists of parent levels alone, and the last of them is this object. It cannot be
    // detached, so it takes on the content of cwd's parent instead.
    if (top == this && m_flag == FSYS_FLAG_PARENT)
    {
        BecomeCopyOf(cwd.GetPath());
        return IsAbs();
    }
    top->m_parent = new DirEntry(cwd);
    return IsAbs();
}

BOOL DirEntry::ToRel()
{
    // An empty relative entry made absolute is the current directory itself, which then serves as
    // the base.
    DirEntry base(FSYS_FLAG_RELROOT);
    base.ToAbs();
    return ToRel(base);
}

BOOL DirEntry::ToRel(const DirEntry& base)
{
    // The base is made absolute on a copy, because the caller's entry must stay as it is.
    DirEntry abs(base);
    abs.ToAbs();
    const String rel = MakeRelativeTo(abs.GetFull(FSYS_STYLE_HPFS));
    return rel.Len() ? TRUE : FALSE;
}

// Empty when the path stays absolute.
String DirEntry::MakeRelativeTo(const String& baseText)
{
    // Works on an absolute copy, so this entry changes only once the outcome is known. The
    // comparison uses lowered text, and the relative result is built from it too.
    DirEntry self(*this);
    self.ToAbs();
    std::string s = Std(LowerFileName(self.GetFull(FSYS_STYLE_HPFS)));
    std::string base = Std(LowerFileName(baseText));
    // A base with a trailing delimiter (a root) counts as the directory itself.
    while (base.size() > 1 && base.back() == '\\')
        base.pop_back();
    if (s == base)
    {
        *this = DirEntry(FSYS_FLAG_RELROOT);
        return String(".");
    }
    size_t i = 0;
    while (i < s.size() && i < base.size() && s[i] == base[i])
        ++i;
    auto boundary = [&](size_t k)
    { return (k < s.size() && s[k] == '\\') || (k == s.size() && k < base.size() && base[k] == '\\'); };
    while (i > 0 && !boundary(i))
        --i;
    // Not even the first character is shared, as with c:\a and d:\b, so no relative path exists.
    // The entry becomes absolute, and the empty text makes ToRel return FALSE.
    if (i == 0)
    {
        BecomeCopyOf(self);
        m_error = self.m_error;
        return String();
    }
    // Each delimiter left in base becomes one step up. For "c:\docs\ab" against "c:\docs\ac\x" the
    // cut is at index 7, which leaves "ab" and "\ac\x" and gives "..\..\ab".
    s.erase(0, i < s.size() && s[i] == '\\' ? i + 1 : i);
    base.erase(0, i);
    std::string rel;
    for (char c : base)
        if (c == '\\')
            rel += "..\\";
    rel += s;
    *this = DirEntry(Str(rel), FSYS_STYLE_HPFS);
    // Nothing is left when "c:\" is compared with the trimmed base "c:". Returning "." keeps that
    // success apart from the empty text that means failure.
    return Str(rel.empty() ? std::string(".") : rel);
}

String DirEntry::GetVolume() const
{
    const DirEntry* top = Top();
    if ((top->m_flag != FSYS_FLAG_ABSROOT && top->m_flag != FSYS_FLAG_VOLUME) || !top->m_name.Len())
        return String();
    // Only the first character of the top level counts as the drive. Drives A and B get an empty
    // label without being queried.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(top->m_name.GetStr()[0])));
    if (letter == 'A' || letter == 'B')
        return String();
    return GetVolumeLabel(String(letter));
}

BOOL DirEntry::Exists() const
{
    const FileStat stat(*this);
    return stat.IsKind(FSYS_KIND_FILE) || stat.IsKind(FSYS_KIND_DIR);
}

// Takes the leaf as a pattern and replaces it with the first matching name in the parent
// directory. The leaf keeps its pattern when nothing matches.
BOOL DirEntry::First()
{
    const WildCard pattern(LowerFileName(m_name));
    DirSearch* search = OpenDirSearch(GetPath().GetFull(), false);
    BOOL found = FALSE;
    while (const FILEFINDBUF3* f = ReadDirSearch(search))
    {
        const String name(f->achName, f->cchName);
        if (pattern.Matches(LowerFileName(name)))
        {
            m_name = name;
            found = TRUE;
            break;
        }
    }
    CloseDirSearch(search);
    return found;
}

// Tries this path below each directory of a semicolon-separated list and becomes the first
// absolute candidate found. An already absolute path returns TRUE at once, without a look at the
// disk.
BOOL DirEntry::Find(const String& searchList)
{
    if (Top()->m_flag == FSYS_FLAG_ABSROOT)
        return TRUE;
    const std::string list = Std(searchList);
    size_t pos = 0;
    while (pos <= list.size())
    {
        size_t end = list.find(';', pos);
        if (end == std::string::npos)
            end = list.size();
        // Empty pieces, as in "a;;b", are skipped, so they do not stand for the current directory.
        if (end > pos)
        {
            DirEntry candidate = DirEntry(Str(list.substr(pos, end - pos)), FSYS_STYLE_HOST) + *this;
            if (candidate.ToAbs())
            {
                // A leaf with wildcards has to be resolved by First, which also puts the real name
                // into the candidate.
                const bool wild = std::strpbrk(candidate.m_name.GetStr(), "*?") != nullptr;
                if (wild ? candidate.First() : candidate.Exists())
                {
                    *this = candidate;
                    return TRUE;
                }
            }
        }
        pos = end + 1;
    }
    return FALSE;
}

BOOL DirEntry::MakeDir(BOOL parentOnly) const
{
    if (FileStat(*this).IsKind(FSYS_KIND_DIR))
        return TRUE;
    if (parentOnly && FileStat(GetPath()).IsKind(FSYS_KIND_DIR))
        return TRUE;
    // With no parent level there is no directory to make, so this counts as success.
    if (parentOnly && !m_parent)
        return TRUE;
    // The levels from the chain's leaf up to the first directory that exists, then made from the
    // top down, without a frame per level: a chain is as deep as its path text allows.
    std::vector<DirEntry> missing{parentOnly ? GetPath() : *this};
    for (const DirEntry* above = missing.back().m_parent; above; above = above->m_parent)
    {
        DirEntry level(*above);
        if (FileStat(level).IsKind(FSYS_KIND_DIR))
            break;
        missing.push_back(level);
    }
    // The list runs from the leaf upwards, so it is walked backwards to make each parent before
    // its child. If c:\a exists, c:\a\b\c collects c and b, then creates b first. A failure leaves
    // the directories already made in place.
    for (std::size_t i = missing.size(); i-- > 0;)
    {
        const DirEntry& level = missing[i];
        // Roots and volumes cannot be created; they are in the list only if the climb found no
        // existing directory before them.
        if (level.m_flag == FSYS_FLAG_ABSROOT || level.m_flag == FSYS_FLAG_VOLUME ||
            FileStat(level).IsKind(FSYS_KIND_DIR))
            continue;
        FSysDisableHardErrors();
        if (DosCreateDir(level.GetFull().GetStr(), nullptr) != NO_ERROR)
            return FALSE;
    }
    return TRUE;
}

// Tries the path as a file first and then as a directory, so the caller need not know which it is.
// DosDeleteDir removes only empty directories.
ErrCode DirEntry::Kill(ULONG) const
{
    FSysDisableHardErrors();
    const String full = GetFull();
    if (DosDelete(full.GetStr()) == NO_ERROR)
        return 0;
    return DosDeleteDir(full.GetStr()) == NO_ERROR ? 0 : ERRCODE_INVALID_PATH;
}

ErrCode DirEntry::MoveTo(const DirEntry& target) const
{
    FSysDisableHardErrors();
    const String from = GetFull(), to = target.GetFull();
    const APIRET rc = DosMove(from.GetStr(), to.GetStr());
    if (rc == NO_ERROR)
        return 0;
    // These codes mean that a current directory stands in the way of the move. Stepping to the
    // root of the current drive allows a second attempt, while other errors fail at once.
    if (rc == ERROR_CURRENT_DIRECTORY || rc == ERROR_DIRECTORY_IN_CDS)
    {
        DosSetCurrentDir("\\");
        const APIRET again = DosMove(from.GetStr(), to.GetStr());
        DosSetCurrentDir(to.GetStr());
        return again == NO_ERROR ? 0 : ERRCODE_INVALID_PATH;
    }
    return ERRCODE_INVALID_PATH;
}

ErrCode DirEntry::CopyTo(const DirEntry& target, ULONG action) const
{
    // Without the copy bit nothing is touched. The remaining bits go on to FileCopier.
    if (!(action & FSYS_ACTION_COPYFILE))
        return ERRCODE_NOT_SUPPORTED;
    return FileCopier(*this, target).Execute(action);
}

BOOL DirEntry::SetCWD(BOOL tryParent) const
{
    FSysDisableHardErrors();
    const DirEntry* top = Top();
    // DosSetCurrentDir does not change the default drive, so a drive named in the path is selected
    // first. It stays selected even if the directory change then fails.
    if ((top->m_flag == FSYS_FLAG_ABSROOT || top->m_flag == FSYS_FLAG_RELROOT ||
         top->m_flag == FSYS_FLAG_VOLUME) &&
        top->m_name.Len())
    {
        if (DosSetDefaultDisk(DriveNumber(top->m_name.GetStr()[0])) != NO_ERROR)
            return FALSE;
    }
    if (DosSetCurrentDir(GetFull().GetStr()) == NO_ERROR)
        return TRUE;
    if (!tryParent)
        return FALSE;
    // Lets the path of a file be passed: its own name cannot become the current directory, but the
    // directory holding it can.
    return DosSetCurrentDir(GetPath().GetFull().GetStr()) == NO_ERROR ? TRUE : FALSE;
}

String DirEntry::GetTempDirectory()
{
    String dir;
    bool found = false;
    // The order sets the priority: the first variable found wins.
    for (const char* name : {"TEMP", "temp", "TMP", "tmp"})
        if (FSysScanEnv(name, dir))
        {
            found = true;
            break;
        }
    if (!found)
    {
        String ini;
        // The fallback is a "temp" directory beside the profile: "c:\os2\os2.ini" gives
        // "c:\os2\temp".
        if (FSysScanEnv("USER_INI", ini) || FSysScanEnv("SYSTEM_INI", ini))
        {
            const std::string text = Std(ini);
            const size_t slash = text.rfind('\\');
            // Without a directory part the profile lies in the current directory: so does temp.
            dir = Str((slash == std::string::npos ? std::string() : text.substr(0, slash + 1)) + "temp");
            found = true;
        }
    }
    if (!found)
        dir = String("c:\\temp\\");
    // Longer texts cannot name a directory of the system; the default takes their place.
    if (dir.Len() > 259)
        dir = String("c:\\temp\\");
    // Creates the directory if needed. The result is not checked, so the returned text does not
    // prove that the directory exists.
    DirEntry(dir, FSYS_STYLE_HOST).MakeDir(FALSE);
    return dir;
}

// Builds an unused name in one of two ways. A leaf with a wildcard is a pattern giving directory,
// prefix and extension; otherwise the whole path is the directory, and the name gets "lu" and
// ".tmp". An invalid entry means that no name was found.
DirEntry DirEntry::TempName() const
{
    const std::string leaf = Std(m_name);
    size_t w = leaf.find('*');
    if (w == std::string::npos)
        w = leaf.find('?');
    std::string dir, prefix, ext;
    if (w != std::string::npos)
    {
        dir = m_parent ? Std(m_parent->GetFull()) : std::string();
        // Five characters of prefix and up to three counter digits make at most eight, and the
        // extension is its dot plus three, so the name fits 8.3. "ab*.txt" gives prefix "ab" and
        // extension ".txt".
        prefix = leaf.substr(0, std::min<size_t>(w, 5));
        const size_t dot = leaf.find('.', w);
        ext = dot == std::string::npos ? std::string(".tmp") : leaf.substr(dot, 4);
    }
    else
    {
        dir = Std(GetFull());
        prefix = "lu";
        ext = ".tmp";
    }
    // An empty relative path, or a pattern with no directory of its own, goes to the system's
    // temporary directory.
    if (m_flag == FSYS_FLAG_RELROOT || (!m_parent && w != std::string::npos))
        dir = Std(GetTempDirectory());
    std::string stem = dir;
    // An empty directory gets no delimiter, which would turn it into the root. After a colon one
    // is left out too, so "c:" keeps meaning that drive's current directory.
    if (!stem.empty() && stem.back() != '\\' && stem.back() != '/' && stem.back() != ':')
        stem += '\\';
    stem += prefix;

    TempCounter& c = Counter();
    if (!c.seeded)
    {
        c.seeded = true;
        ULONG ms = 0;
        DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms);
        c.value = ms;
    }
    // 17576 is 26 to the third power, the number of values that three base-26 digits can hold.
    // Remembering the start shows when all of them have been tried.
    const ULONG start = c.value % 17576;
    for (ULONG attempt = 0; attempt < 17576; ++attempt)
    {
        ++c.value;
        ULONG n = c.value % 17576;
        std::string digits;
        do
        {
            const ULONG digit = n % 26;
            // The digits run from 0 to 9 and then a to p, most significant first. For 700 the
            // remainders are 24, 0 and 1, which gives "10o".
            digits.insert(digits.begin(), static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10));
            n /= 26;
        } while (n);
        const std::string candidate = stem + digits + ext;
        HDIR h = HDIR_CREATE;
        FILEFINDBUF3 buf;
        ULONG count = 1;
        // The attributes make hidden, system and read-only files and directories count as taken as
        // well.
        const APIRET rc =
            DosFindFirst(candidate.c_str(), &h, FILE_DIRECTORY | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY,
                         &buf, sizeof buf, &count, FIL_STANDARD);
        if (rc == NO_ERROR)
        {
            DosFindClose(h);
            if (c.value % 17576 == start)
                break;
            continue;
        }
        if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_NO_MORE_FILES)
            return DirEntry(Str(candidate), FSYS_STYLE_HOST);
        // Any other error, such as a missing directory, would strike every candidate alike, so the
        // search ends here.
        break;
    }
    return DirEntry(FSYS_FLAG_INVALID);
}

namespace
{
// The short-name test of one candidate; creates it for kinds 1 (file) and others (directory).
bool TryShortName(const DirEntry& dir, const String& candidate, ULONG kind, bool generated)
{
    const FSysPathStyle style = DirEntry::GetPathStyle(dir.GetDevice().GetName(FSYS_STYLE_HOST));
    const DirEntry full = dir + DirEntry(candidate, FSYS_STYLE_HOST);
    if (full.GetError())
        return false;
    const std::string c = Std(candidate);
    bool valid83 = false;
    // On these styles the candidate must also parse as a FAT name, and a text holding a path
    // delimiter or colon is refused.
    if (style == FSYS_STYLE_FAT || style == FSYS_STYLE_NWFS || style == FSYS_STYLE_UNKNOWN)
    {
        if (c.find_first_of("/\\:") != std::string::npos)
            return false;
        if (DirEntry(candidate, FSYS_STYLE_FAT).GetError())
            return false;
        valid83 = true;
    }
    if (valid83 || style == FSYS_STYLE_HPFS || style == FSYS_STYLE_DOS)
        for (const char* reserved : kReservedNames)
            if (candidate.ICompare(reserved) == 0)
                return false;
    // A tilde is accepted only in names that MakeShortName generated, not in the one its caller
    // passed.
    if (c.find('\\') != std::string::npos || (!generated && c.find('~') != std::string::npos))
        return false;
    if (full.Exists())
        return false;
    ErrCode outcome;
    if (kind == 1)
    {
        // Writing an empty line makes the file system really create the file, which shows whether
        // it accepts the name.
        LuFileStream stream(full.GetFull(), StreamWrite | StreamShareDenyAll);
        stream.WriteLine(String());
        stream.Flush(); // Close would forget an error of the last write
        outcome = stream.GetError();
        stream.Close();
    }
    else
        outcome = full.MakeDir(FALSE) ? 0 : ERRCODE_INVALID_PATH;
    if (outcome || !full.Exists())
        return false;
    // Kind 0 only tests the name, so the directory just made for the test is removed again.
    if (kind == 0)
        full.Kill();
    return true;
}
} // namespace

// This entry is the directory in which the name is wanted. The name is tried as given, then in
// shortened forms, and the first that passes is appended to this path.
BOOL DirEntry::MakeShortName(const String& name, ULONG kind)
{
    if (TryShortName(*this, name, kind, false))
    {
        *this += DirEntry(name, FSYS_STYLE_HOST);
        return TRUE;
    }
    std::string n = Std(name);
    const size_t lastSep = n.find_last_of("\\/:");
    if (lastSep != std::string::npos)
        n = n.substr(lastSep + 1);
    const size_t dot = n.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : n.substr(dot + 1);
    // A long extension keeps its first two characters and its last: "html" becomes "htl".
    if (ext.size() > 3)
        ext = ext.substr(0, 2) + ext.back();
    const std::string base = dot == std::string::npos ? n : n.substr(0, dot);
    std::string prefix;
    // Only letters and digits among the first five characters are kept. "my file.html" gives
    // "myfi", so the candidates are "myfi~0.htl", "myfi~1.htl" and so on.
    for (size_t i = 0; i < base.size() && i < 5; ++i)
        if (std::isalnum(static_cast<unsigned char>(base[i])))
            prefix += base[i];
    prefix += '~';
    // The number has at most two digits, so five characters, the tilde and the number stay within
    // eight.
    for (int i = 0; i <= 98; ++i)
    {
        DirEntry candidate(Str(prefix + std::to_string(i)), FSYS_FLAG_NORMAL, FSYS_STYLE_UNKNOWN);
        if (!ext.empty())
            candidate.SetExtension(Str(ext), '.');
        const String text = candidate.GetName(FSYS_STYLE_HOST);
        if (TryShortName(*this, text, kind, true))
        {
            *this += DirEntry(text, FSYS_STYLE_HOST);
            return TRUE;
        }
    }
    // No candidate passed: nothing names a usable entry, so the path stays as it was.
    return FALSE;
}
