/*
 * Wraps OS/2 calls that list directories, classify drives, read volume labels and environment
 * variables, and lower-case file names. A search goes from OpenDirSearch through repeated
 * ReadDirSearch calls to CloseDirSearch; the system is first asked at the first read, which fills
 * a buffer that later reads hand out record by record. The drive table and the case map are shared
 * by the whole process and built on first use, so the lookup functions build them on demand.
 */
#include "tools/fs/FSysOs.h"

#include "os2/DosDisk.h"
#include "os2/DosFile.h"
#include "os2/DosFind.h"
#include "os2/DosNls.h"
#include "os2/DosSystem.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Extensions.h"

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
// Both arrays are indexed by letter, 0 for A to 25 for Z; their contents count only while `built`
// is set.
struct DriveTable
{
    BOOL built = FALSE;
    ULONG kind[26] = {};
    FSysPathStyle style[26] = {};
};

DriveTable& Drives()
{
    // A local static exists from the first call on, so the reset hook can be registered during
    // static initialization without depending on its order.
    static DriveTable table;
    return table;
}

// The table follows the stand-in's drive map, which a new root replaces.
void ForgetDrives()
{
    // Clearing the flag is enough: the next DetectDrives() overwrites every kind and style.
    Drives().built = FALSE;
}
// The comma expression turns the registration into an initializer, so it runs at program start.
const bool g_registered = (ExtRegisterMachineResetHook(&ForgetDrives), true);

struct CaseMap
{
    BOOL built = FALSE;
    char map[256];
};

CaseMap& Case()
{
    static CaseMap m;
    return m;
}

int DriveIndex(char letter)
{
    // The cast keeps characters above 127 from reaching toupper as negative values, for which it
    // is undefined.
    const int up = std::toupper(static_cast<unsigned char>(letter));
    return up >= 'A' && up <= 'Z' ? up - 'A' : -1;
}

// Upper case of code page 850, whatever the process's code page.
void MapCaseCp850(unsigned char* table, ULONG count)
{
    const COUNTRYCODE cc{0, 850};
    DosMapCase(count, &cc, reinterpret_cast<PCHAR>(table));
}
} // namespace

DirSearch* OpenDirSearch(const String& dir, bool withStatus)
{
    // The caller owns the search and must pass it to CloseDirSearch.
    DirSearch* search = new DirSearch;
    search->dir = dir;
    search->withStatus = withStatus;
    return search;
}

// The returned record lives inside the search and is overwritten by the next call, so callers must
// copy what they want to keep.
const FILEFINDBUF3* ReadDirSearch(DirSearch* search)
{
    if (!search)
        return nullptr;
    if (search->left == 0)
    {
        // As many records as the buffer holds.
        ULONG count = sizeof search->buffer / offsetof(FILEFINDBUF3, achName);
        APIRET rc;
        if (!search->open)
        {
            // "c:\" becomes "c:\*.*" and "c:\tmp" becomes "c:\tmp\*.*"; the test avoids a doubled
            // backslash after a root.
            String searchText = search->dir;
            if (searchText.Len() && searchText.GetStr()[searchText.Len() - 1] == '\\')
                searchText += "*.*";
            else
                searchText += "\\*.*";
            search->handle = HDIR_CREATE;
            rc = DosFindFirst(searchText.GetStr(), &search->handle,
                              FILE_DIRECTORY | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY, search->buffer,
                              sizeof search->buffer, &count,
                              search->withStatus ? FIL_STANDARD : FIL_EXT_NAMES);
            search->dir = String();
            if (rc)
                return nullptr;
            // Set only after a successful find, so that CloseDirSearch never closes a handle that
            // was not opened.
            search->open = true;
        }
        else
            rc = DosFindNext(search->handle, search->buffer, sizeof search->buffer, &count);
        if (rc != NO_ERROR || count == 0)
            return nullptr;
        search->left = count;
        search->next = search->buffer;
    }
    const auto* record = reinterpret_cast<const FILEFINDBUF3*>(search->next);
    const size_t room = static_cast<size_t>(search->buffer + sizeof search->buffer - search->next);
    const size_t size = offsetof(FILEFINDBUF3, achName) + 1;
    // The fixed part, the name and its terminator must all lie within the buffer. The first test
    // also keeps the unsigned subtraction in the second from wrapping.
    if (room < size || room - size < record->cchName)
    {
        search->left = 0;
        return nullptr;
    }
    // Only the bytes in use are copied: a full FILEFINDBUF3 could reach past the end of the buffer
    // for a record near it.
    std::memcpy(&search->result, record, size + record->cchName);
    search->result.oNextEntryOffset = 0;
    search->next += record->oNextEntryOffset;
    // The last record of the buffer has no successor, whatever the count said.
    search->left = record->oNextEntryOffset && room > record->oNextEntryOffset ? search->left - 1 : 0;
    return &search->result;
}

BOOL CloseDirSearch(DirSearch* search)
{
    if (!search)
        return FALSE;
    if (search->open)
        DosFindClose(search->handle);
    delete search;
    return TRUE;
}

void DetectDrives()
{
    DriveTable& t = Drives();
    if (t.built)
        return;
    // Probing an empty drive could otherwise bring up a system error pop-up.
    FSysDisableHardErrors();
    BYTE floppies = 0;
    if (DosDevConfig(&floppies, DEVINFO_FLOPPY) != NO_ERROR)
        floppies = 0;
    // With two floppy drives, A and B start as removable FAT drives and all other letters as kind
    // 0, which means not found so far.
    for (int i = 0; i < 26; ++i)
    {
        t.kind[i] = i < floppies ? FSYS_KIND_REMOVEABLE : 0;
        t.style[i] = i < floppies ? FSYS_STYLE_FAT : FSYS_STYLE_UNKNOWN;
    }
    for (int i = 2; i < 26; ++i)
    {
        const char name[3] = {static_cast<char>('a' + i), ':', 0};
        HFILE h;
        ULONG action;
        // Opening with the DASD flag addresses the drive itself rather than a file on it.
        const APIRET rc = DosOpen(name, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                                  OPEN_FLAGS_DASD | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr);
        if (rc == NO_ERROR)
        {
            BYTE param = static_cast<BYTE>(i), data = 1;
            ULONG paramLen = 1, dataLen = 1;
            // The data byte is 0 for a removable medium. It starts as 1, so only an explicit
            // answer marks the drive here; fixed ones are left to the next pass.
            if (DosDevIOCtl(h, IOCTL_DISK, DSK_BLOCKREMOVABLE, &param, 1, &paramLen, &data, 1, &dataLen) ==
                    NO_ERROR &&
                data == 0)
                t.kind[i] = FSYS_KIND_REMOVEABLE;
            DosClose(h);
        }
        else if (rc == ERROR_NOT_READY)
            t.kind[i] = FSYS_KIND_REMOVEABLE | FSYS_KIND_MAYBEMISSING;
    }
    alignas(4) BYTE buffer[sizeof(FSQBUFFER2) + 3 * CCHMAXPATH];
    // Drive numbers count from 1, so 3 is C, whose table index is 2.
    for (ULONG drive = 3; drive <= 26; ++drive)
    {
        auto* q = reinterpret_cast<FSQBUFFER2*>(buffer);
        ULONG len = sizeof buffer;
        const APIRET rc = DosQueryFSAttach(nullptr, drive, FSAIL_DRVNUMBER, q, &len);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != NO_ERROR)
            continue;
        const int i = static_cast<int>(drive - 1);
        // A kind found by the first pass wins, so a removable drive is not turned into a fixed
        // one.
        if (t.kind[i] == 0)
            t.kind[i] = q->iType == FSAT_REMOTEDRV ? FSYS_KIND_REMOTE : FSYS_KIND_FIXED;
        // The names run on past the one-character arrays: address them from the buffer itself.
        const char* fsd =
            reinterpret_cast<const char*>(buffer) + offsetof(FSQBUFFER2, szName) + q->cbName + 1;
        // The file system's name follows the device name and its terminator, hence the offset of
        // cbName + 1 above.
        t.style[i] = !std::strcmp(fsd, "FAT")    ? FSYS_STYLE_FAT
                     : !std::strcmp(fsd, "HPFS") ? FSYS_STYLE_HPFS
                     : !std::strcmp(fsd, "NWFS") ? FSYS_STYLE_NWFS
                                                 : FSYS_STYLE_UNKNOWN;
        // Overrides whatever kind was set before; the style stays FSYS_STYLE_UNKNOWN.
        if (!std::strcmp(fsd, "CDFS"))
            t.kind[i] = FSYS_KIND_REMOVEABLE | FSYS_KIND_MAYBEMISSING;
    }
    t.built = TRUE;
}

ULONG GetDriveKind(char letter)
{
    const int i = DriveIndex(letter);
    if (i < 0)
        return 0;
    DetectDrives();
    return Drives().kind[i];
}

FSysPathStyle GetDriveStyle(char letter)
{
    const int i = DriveIndex(letter);
    if (i < 0)
        return FSYS_STYLE_UNKNOWN;
    DetectDrives();
    return Drives().style[i];
}

String GetVolumeLabel(const String& drive)
{
    // One buffer per process, of the size the system's volume query has always been given.
    static BYTE buffer[45];
    const int i = drive.Len() ? DriveIndex(drive.GetStr()[0]) : -1;
    // Rejects A and B as well as the -1 of an empty or non-letter name.
    if (i < 2)
        return String();
    FSysDisableHardErrors();
    std::memset(buffer, 0, sizeof buffer);
    // The query takes the 1-based drive number: "c:" gives index 2 and so number 3.
    if (DosQueryFSInfo(static_cast<ULONG>(i + 1), FSIL_VOLSER, buffer, sizeof buffer) != NO_ERROR)
        return String();
    const auto* info = reinterpret_cast<const FSINFO*>(buffer);
    return String(info->vol.szVolLabel, info->vol.cch);
}

// The system only offers upper-casing, so the lower-case map is made by inverting it.
void BuildFileNameCaseMap()
{
    CaseMap& m = Case();
    if (m.built)
        return;
    unsigned char upper[256];
    for (int i = 0; i < 256; ++i)
        upper[i] = static_cast<unsigned char>(i);
    // Code 0 is left out and keeps mapping to itself.
    MapCaseCp850(upper + 1, 255);
    for (int i = 0; i < 256; ++i)
        m.map[i] = static_cast<char>(i);
    // 'a' (0x61) upper-cases to 0x41, so map[0x41] becomes 0x61. Going downwards lets the lowest
    // code win where several characters share one upper-case form.
    for (int i = 255; i >= 1; --i)
        if (upper[i] != i)
            m.map[upper[i]] = static_cast<char>(i);
    m.built = TRUE;
}

char LowerFileNameChar(char c)
{
    BuildFileNameCaseMap();
    return Case().map[static_cast<unsigned char>(c)];
}

String LowerFileName(const String& name)
{
    BuildFileNameCaseMap();
    // Works on a copy, so `name` stays as it was.
    String out(name);
    const USHORT len = out.Len();
    if (!len)
        return out;
    char* text = out.GetCharStr();
    for (USHORT i = 0; i < len; ++i)
        text[i] = Case().map[static_cast<unsigned char>(text[i])];
    return out;
}

void FSysDisableHardErrors()
{
    DosError(FERR_DISABLEHARDERR);
}

BOOL FSysScanEnv(const char* name, String& value)
{
    PCSZ v = nullptr;
    // On failure `value` keeps its old content, so a caller can preset a default.
    if (DosScanEnv(name, &v) != NO_ERROR || !v)
        return FALSE;
    value = String(v);
    return TRUE;
}
