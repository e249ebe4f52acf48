/*
 * Holds the kind, size, stamps and path style of a directory entry, filled either from a path by
 * Update() or straight from a directory search record. Update() settles wildcards, roots and
 * volumes from the entry and the drive table alone, and queries the file system only for other
 * names. IsKind() and IsYounger() then answer from the stored values without asking the system
 * again.
 */
#include "tools/fs/FileStat.h"

#include "os2/DosPathInfo.h"
#include "os2/Os2Errors.h"
#include "tools/fs/DirEntry.h"
#include "tools/fs/FSysOs.h"

#include <cstring>

namespace
{
// The packed year counts from 1980, so 44 stands for 2024.
Date DateOf(FDATE d)
{
    return Date(static_cast<USHORT>(d.day), static_cast<USHORT>(d.month), static_cast<USHORT>(1980 + d.year));
}

Time TimeOf(FTIME t)
{
    // Seconds are stored in steps of two: a stored 29 means 58, and odd seconds are lost.
    return Time(static_cast<ULONG>(t.hours), static_cast<ULONG>(t.minutes), static_cast<ULONG>(2 * t.twosecs),
                0);
}

bool HasWildcard(const String& name)
{
    return std::strpbrk(name.GetStr(), "?*;") != nullptr;
}
} // namespace

FileStat::FileStat() : m_error(0), m_kind(0), m_size(0), m_style(FSYS_STYLE_UNKNOWN) {}

FileStat::FileStat(const DirEntry& entry) : FileStat()
{
    Update(entry);
}

// Saves a query per listed file. The record's last-write stamp serves for creation and access too,
// and the path style stays unknown.
FileStat::FileStat(const void* findRecord, const void*) : FileStat()
{
    const auto* f = static_cast<const FILEFINDBUF3*>(findRecord);
    m_size = f->cbFile;
    m_kind = (f->attrFile & FILE_DIRECTORY) ? FSYS_KIND_DIR : FSYS_KIND_FILE;
    m_dateModified = DateOf(f->fdateLastWrite);
    m_timeModified = TimeOf(f->ftimeLastWrite);
    m_dateCreated = m_dateAccessed = m_dateModified;
    m_timeCreated = m_timeAccessed = m_timeModified;
}

// Leaves m_kind and m_error alone; these are for the caller to set.
void FileStat::Clear()
{
    m_size = 0;
    m_style = FSYS_STYLE_UNKNOWN;
    m_text1 = String();
    m_text2 = String();
    m_dateCreated = m_dateModified = m_dateAccessed = Date();
    m_timeCreated = m_timeModified = m_timeAccessed = Time();
}

BOOL FileStat::Update(const DirEntry& entry)
{
    Clear();
    if (entry.GetError())
    {
        m_error = ERRCODE_INVALID_PATH;
        return FALSE;
    }
    // Such a name can match several files, so it is not looked up and has neither size nor stamps.
    if (HasWildcard(entry.m_name))
    {
        m_kind = FSYS_KIND_WILD;
        m_error = 0;
        return TRUE;
    }
    const DirEntryFlag flag = entry.GetFlag();
    if (flag == FSYS_FLAG_ABSROOT || flag == FSYS_FLAG_RELROOT || flag == FSYS_FLAG_VOLUME)
    {
        m_kind = FSYS_KIND_DIR;
        m_error = 0;
        if (flag == FSYS_FLAG_VOLUME)
        {
            // Two characters are a letter and its colon. A fixed "c:" gets 0x2 | 0x4 | 0x8 | 0x100
            // = 0x10E; a longer device name such as "lpt1:" gets 0x2 | 0x4 | 0x10 = 0x16.
            if (entry.m_name.Len() == 2)
            {
                const char letter = entry.m_name.GetStr()[0];
                m_kind |= FSYS_KIND_DEV | FSYS_KIND_BLOCK | GetDriveKind(letter);
                m_style = GetDriveStyle(letter);
            }
            else
                m_kind |= FSYS_KIND_DEV | FSYS_KIND_CHAR;
        }
        return TRUE;
    }
    FSysDisableHardErrors();
    // ToAbs() changes the object it is called on, so a copy is made absolute.
    DirEntry abs(entry);
    abs.ToAbs();
    FILESTATUS3 fs;
    std::memset(&fs, 0, sizeof fs);
    if (DosQueryPathInfo(abs.GetFull().GetStr(), FIL_STANDARD, &fs, sizeof fs) != NO_ERROR)
    {
        m_error = ERRCODE_FILE_NOT_FOUND;
        m_kind = 0;
        return FALSE;
    }
    m_error = 0;
    m_size = fs.cbFile;
    m_kind = (fs.attrFile & FILE_DIRECTORY) ? FSYS_KIND_DIR : FSYS_KIND_FILE;
    m_dateModified = DateOf(fs.fdateLastWrite);
    m_timeModified = TimeOf(fs.ftimeLastWrite);
    // Days count from 1, so a zero day means that no creation stamp was recorded; the last write
    // then stands in.
    if (fs.fdateCreation.day)
    {
        m_dateCreated = DateOf(fs.fdateCreation);
        m_timeCreated = TimeOf(fs.ftimeCreation);
    }
    else
    {
        m_dateCreated = m_dateModified;
        m_timeCreated = m_timeModified;
    }
    if (fs.fdateLastAccess.day)
    {
        m_dateAccessed = DateOf(fs.fdateLastAccess);
        m_timeAccessed = TimeOf(fs.ftimeLastAccess);
    }
    else
    {
        m_dateAccessed = m_dateModified;
        m_timeAccessed = m_timeModified;
    }
    return TRUE;
}

// All requested bits must be present: 0x10E matches DEV | FIXED but not DEV | CHAR. After an error
// only 0 matches, and without one 0 never does.
BOOL FileStat::IsKind(ULONG kinds) const
{
    if (m_error)
        return kinds == 0;
    if (kinds == 0)
        return FALSE;
    return (m_kind & kinds) == kinds;
}

// Times matter only when the dates are equal; identical stamps give FALSE in both directions.
BOOL FileStat::IsYounger(const FileStat& other) const
{
    const ULONG mine = m_dateModified.GetDate(), theirs = other.m_dateModified.GetDate();
    if (mine != theirs)
        return mine > theirs;
    return m_timeModified.GetTime() > other.m_timeModified.GetTime();
}
