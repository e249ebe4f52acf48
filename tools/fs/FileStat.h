// The status of a path: its kind, size and three time stamps.
#pragma once

#include "tools/Types.h"
#include "tools/fs/FSys.h"
#include "tools/intl/Date.h"
#include "tools/intl/Time.h"
#include "tools/text/String.h"

class DirEntry;

class FileStat
{
public:
    FileStat();
    explicit FileStat(const DirEntry& entry);
    // Status of a listed entry: a FILEFINDBUF3 of a directory search; the second argument is not used.
    FileStat(const void* findRecord, const void* unused);

    BOOL Update(const DirEntry& entry);

    ErrCode GetError() const { return m_error; }
    ULONG GetKind() const { return m_kind; }
    ULONG GetSize() const { return m_size; }
    FSysPathStyle GetStyle() const { return m_style; }
    BOOL IsKind(ULONG kinds) const;
    BOOL IsYounger(const FileStat& other) const;

    const Date& DateCreated() const { return m_dateCreated; }
    const Time& TimeCreated() const { return m_timeCreated; }
    const Date& DateModified() const { return m_dateModified; }
    const Time& TimeModified() const { return m_timeModified; }
    const Date& DateAccessed() const { return m_dateAccessed; }
    const Time& TimeAccessed() const { return m_timeAccessed; }

private:
    void Clear();

    ErrCode m_error;
    ULONG m_kind;
    ULONG m_size;
    FSysPathStyle m_style;
    String m_text1; // reserved; always empty on this platform
    String m_text2;
    Date m_dateCreated;
    Time m_timeCreated;
    Date m_dateModified;
    Time m_timeModified;
    Date m_dateAccessed;
    Time m_timeAccessed;
};
