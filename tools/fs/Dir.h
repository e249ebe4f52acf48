// A directory with the listing of what lies in it: files, subdirectories and, on request, the
// drives, filtered by a wildcard pattern and kept sorted by up to several criteria as entries
// are read.
#pragma once

#include "tools/fs/DirEntry.h"
#include "tools/fs/FileStat.h"
#include "tools/fs/WildCard.h"

#include <cstdarg>
#include <utility>
#include <vector>

class Container;

class Dir : public DirEntry
{
public:
    Dir();
    explicit Dir(const DirEntry& path, ULONG kinds = FSYS_KIND_ALL);
    // The criteria list ends with the criterion that carries FSYS_SORT_END.
    Dir(const DirEntry& path, ULONG kinds, ULONG criterion, ...);
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    ~Dir();

    void Construct(ULONG kinds);
    // Drops what was listed and prepares a new scan; TRUE when one is prepared.
    BOOL Reset();
    // Reads at most n more entries; returns how many were added.
    USHORT Scan(USHORT n);
    BOOL Update();
    ErrCode SetSort(ULONG criterion, ...);
    // With `complete` the running scan is finished first. Listings beyond 65535 entries count
    // 65535 here.
    USHORT Count(BOOL complete = TRUE);
    DirEntry& operator[](USHORT n) const;
    Dir& operator+=(const Dir& other);

private:
    struct ScanState;

    ErrCode ApplySort(ULONG first, va_list rest, bool readAgain);
    void EndScan();
    void ClearEntries();
    bool NeedsStats() const;
    void ScanDrives();
    bool ScanNextEntry();
    void InsertSorted(DirEntry* entry, FileStat* stat);
    // Insertions between the two are collected and placed together.
    void BeginBatch();
    void EndBatch();
    void SortBatch(std::vector<std::pair<DirEntry*, FileStat*>>& batch) const;
    // Below 0: a sorts before b under the criteria; 0: equal.
    int Order(const DirEntry& a, const FileStat* aStat, const DirEntry& b, const FileStat* bStat) const;
    bool Before(const DirEntry& entry, const FileStat* stat, ULONG pos) const;

    ScanState* m_scan = nullptr;
    Container* m_entries = nullptr;
    Container* m_sort = nullptr;
    Container* m_stats = nullptr;
    WildCard m_filter;
    USHORT m_kinds = 0;
    bool m_matchesAll = true;      // the filter lets every name through
    std::vector<ULONG> m_criteria; // the values of m_sort, read by every comparison
    std::vector<std::pair<DirEntry*, FileStat*>>* m_batch = nullptr;
};
