/*
 * Reads a directory step by step into a listing that stays filtered and sorted. The constructors
 * split a wildcard pattern off the path, store the sort criteria and call Reset, which prepares a
 * ScanState; Scan then collects entries into a batch that EndBatch places in the listing, until
 * the search runs out and m_scan becomes null. Entries and their FileStats sit in two containers
 * at the same positions, so code that inserts into one must insert into the other; m_stats is null
 * when no stats are kept. The Dir owns the listed objects and deletes them itself.
 */
#include "tools/fs/Dir.h"

#include "tools/containers/Container.h"
#include "tools/fs/FSysOs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// The criteria that compare values from a FileStat. Name and extension are read from the entry
// itself, so a listing sorted by those two alone is built without stats.
constexpr ULONG kStatKeys =
    FSYS_SORT_SIZE | FSYS_SORT_CREATED | FSYS_SORT_MODIFYED | FSYS_SORT_ACCESSED | FSYS_SORT_KIND;

Container* NewContainer()
{
    return new Container(1024, 16, 16);
}

bool ValidKey(ULONG key)
{
    return key == FSYS_SORT_SIZE || key == FSYS_SORT_CREATED || key == FSYS_SORT_MODIFYED ||
           key == FSYS_SORT_ACCESSED || key == FSYS_SORT_EXT || key == FSYS_SORT_NAME ||
           key == FSYS_SORT_KIND;
}

// -1: a is smaller, 0 equal, 1 larger.
template <class T> int Compare(T a, T b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

int CompareStamp(const Date& ad, const Time& at, const Date& bd, const Time& bt)
{
    if (ad.GetDate() != bd.GetDate())
        return Compare(ad.GetDate(), bd.GetDate());
    return Compare(at.GetTime(), bt.GetTime());
}

// A filter with an alternative of stars alone lets every name through unlowered.
bool MatchesEverything(const WildCard& filter)
{
    const char* p = filter.GetPattern().GetStr();
    const char delimiter = filter.GetDelimiter();
    for (;;)
    {
        // Each round looks at one alternative. For "*.cpp;*" the first round stops at the dot,
        // skips to the ';' and steps past it; the second runs over the star to the end and returns
        // true. An empty alternative has no star, so p > start rejects it.
        const char* start = p;
        while (*p == '*')
            ++p;
        if (p > start && (!*p || (delimiter && *p == delimiter)))
            return true;
        while (*p && !(delimiter && *p == delimiter))
            ++p;
        if (!*p)
            return false;
        ++p;
    }
}

int CompareText(const String& a, const String& b)
{
    const USHORT c = a.Compare(b);
    return c == 0 ? 0 : c == 1 ? 1 : -1;
}
} // namespace

// Exists only while a scan is under way. A null m_scan means that nothing more will be read, and
// the loops in Update and Count run until then.
struct Dir::ScanState
{
    DirSearch* search = nullptr;
    const FILEFINDBUF3* last = nullptr;
    DirEntry* parent = nullptr; // the chain that listed entries receive
    String full;
    bool done = false;

    ~ScanState()
    {
        CloseDirSearch(search);
        DirEntry::Release(parent); // entries still holding the chain keep it
    }
};

Dir::Dir() : DirEntry(FSYS_FLAG_RELROOT), m_kinds(static_cast<USHORT>(FSYS_KIND_ALL)) {}

Dir::Dir(const DirEntry& path, ULONG kinds) : DirEntry(path)
{
    // Construct has to come first, because it cuts the pattern off the path and Reset takes its
    // search path from what is left.
    Construct(kinds);
    Reset();
}

Dir::Dir(const DirEntry& path, ULONG kinds, ULONG criterion, ...) : DirEntry(path)
{
    Construct(kinds);
    va_list rest;
    va_start(rest, criterion);
    // The criteria are stored before Reset, which asks NeedsStats whether to keep stats for the
    // entries.
    ApplySort(criterion, rest, false);
    va_end(rest);
    Reset();
}

Dir::~Dir()
{
    EndScan();
    ClearEntries();
    delete m_entries;
    if (m_sort)
    {
        for (ULONG i = 0; i < m_sort->Count(); ++i)
            delete static_cast<ULONG*>(m_sort->GetObject(i));
        delete m_sort;
    }
}

// Sets the pointers to null without freeing them, so it must run on an object that holds no
// listing and no criteria.
void Dir::Construct(ULONG kinds)
{
    m_entries = nullptr;
    m_sort = nullptr;
    m_stats = nullptr;
    m_kinds = static_cast<USHORT>(kinds);
    const String leaf = GetName(FSYS_STYLE_HOST);
    // A last level with '*' or '?' is a pattern, not a directory: "c:\src\*.cpp;*.h" leaves the
    // path "c:\src" and a filter with the alternatives "*.cpp" and "*.h". The pattern is lowered
    // because ScanNextEntry lowers names before matching.
    if (std::strpbrk(leaf.GetStr(), "*?"))
    {
        const String pattern = CutName(FSYS_STYLE_HOST);
        m_filter = WildCard(LowerFileName(pattern), ';');
    }
    else
        m_filter = WildCard(String("*"));
    m_matchesAll = MatchesEverything(m_filter);
}

void Dir::EndScan()
{
    delete m_scan;
    m_scan = nullptr;
}

void Dir::ClearEntries()
{
    // Walked in order: a lookup by position walks the block chain.
    if (m_entries)
    {
        const ULONG n = m_entries->Count();
        for (ULONG i = 0; i < n; ++i)
            delete static_cast<DirEntry*>(i ? m_entries->Next() : m_entries->First());
        m_entries->Clear();
    }
    // The stat container goes too, while the entry container is kept for reuse: a non-null m_stats
    // tells the insertion code that stats are kept, and Reset decides that anew from the criteria.
    if (m_stats)
    {
        const ULONG n = m_stats->Count();
        for (ULONG i = 0; i < n; ++i)
            delete static_cast<FileStat*>(i ? m_stats->Next() : m_stats->First());
        delete m_stats;
        m_stats = nullptr;
    }
}

bool Dir::NeedsStats() const
{
    if (!m_sort)
        return false;
    for (ULONG i = 0; i < m_sort->Count(); ++i)
        if (*static_cast<ULONG*>(m_sort->GetObject(i)) & kStatKeys)
            return true;
    return false;
}

// Deletes the entries listed so far, so references obtained through operator[] end here.
BOOL Dir::Reset()
{
    EndScan();
    ClearEntries();
    if (!m_entries)
        m_entries = NewContainer();
    if (NeedsStats())
        m_stats = NewContainer();
    m_scan = new ScanState;
    // Listed entries hang below this directory. A named directory or an absolute root is copied,
    // path part only, as their parent; for other levels the parent of this level is used, if there
    // is one.
    const DirEntryFlag flag = GetFlag();
    if (flag == FSYS_FLAG_NORMAL || flag == FSYS_FLAG_ABSROOT)
        m_scan->parent = new DirEntry(static_cast<const DirEntry&>(*this));
    else if (ImpGetParent())
        m_scan->parent = new DirEntry(*ImpGetParent());
    m_scan->full = GetFull();
    return TRUE;
}

USHORT Dir::Scan(USHORT n)
{
    FSysDisableHardErrors();
    if (!m_scan)
        return 0;
    USHORT count = 0;
    // Once drives are listed or the search is open, a later call goes straight on with the
    // directory. The drives count toward n.
    if (m_entries->Count() == 0 && !m_scan->search)
    {
        // At most 26 drives: each goes to its place by halving.
        ScanDrives();
        count = static_cast<USHORT>(m_entries->Count());
    }
    BeginBatch();
    while (count < n && !m_scan->done)
        if (ScanNextEntry())
            ++count;
    EndBatch();
    if (m_scan->done)
        EndScan();
    return count;
}

void Dir::ScanDrives()
{
    if (!(m_kinds & FSYS_KIND_BLOCK))
        return;
    DetectDrives();
    DirEntry cwd(FSYS_FLAG_RELROOT);
    cwd.ToAbs();
    for (char letter = 'a'; letter <= 'z'; ++letter)
    {
        const char text[3] = {letter, ':', 0};
        if (GetDriveKind(letter) == 0 || !m_filter.Matches(String(text)))
            continue;
        DirEntry* drive = new DirEntry(String(text), FSYS_FLAG_VOLUME, FSYS_STYLE_UNKNOWN);
        InsertSorted(drive, m_stats ? new FileStat(*drive) : nullptr);
    }
    cwd.SetCWD(FALSE);
}

// Reads one record from the search. False can mean that the record was left out by kind or by
// name, or that nothing more comes; the caller tells these apart by m_scan->done.
bool Dir::ScanNextEntry()
{
    if (!(m_kinds & (FSYS_KIND_FILE | FSYS_KIND_DIR)))
    {
        m_scan->done = true;
        return false;
    }
    if (!m_scan->search)
        m_scan->search = OpenDirSearch(m_scan->full, m_stats != nullptr);
    const FILEFINDBUF3* found = ReadDirSearch(m_scan->search);
    m_scan->last = found;
    if (!found)
    {
        m_scan->done = true;
        return false;
    }
    const bool isDir = (found->attrFile & FILE_DIRECTORY) != 0;
    if (!((m_kinds & FSYS_KIND_DIR) && isDir) && !((m_kinds & FSYS_KIND_FILE) && !isDir))
        return false;
    const String name(found->achName, found->cchName);
    if (!m_matchesAll && !m_filter.Matches(LowerFileName(name)))
        return false;
    DirEntry* entry;
    if (name == ".")
        entry = new DirEntry(FSYS_FLAG_RELROOT);
    else if (name == "..")
        entry = new DirEntry(FSYS_FLAG_PARENT);
    else
        entry = new DirEntry(name, FSYS_FLAG_NORMAL, FSYS_STYLE_DOS);
    if (m_scan->parent)
        entry->ImpSetParent(DirEntry::Share(m_scan->parent)); // one chain for every entry
    InsertSorted(entry, m_stats ? new FileStat(found, nullptr) : nullptr);
    return true;
}

// Asks the criteria in turn and returns at the first that tells the two apart. With size
// descending and then name, sizes 10 and 20 compare as -1, which is turned into 1, so 20 goes
// first; equal sizes fall through to the name. A criterion that needs stats counts as equal when
// either stat is missing.
int Dir::Order(const DirEntry& a, const FileStat* aStat, const DirEntry& b, const FileStat* bStat) const
{
    const bool stats = aStat && bStat;
    for (const ULONG criterion : m_criteria)
    {
        const ULONG key = criterion & ~(FSYS_SORT_ASCENDING | FSYS_SORT_DESCENDING);
        int order = 0; // a against b, ascending
        switch (key)
        {
        case FSYS_SORT_SIZE:
            order = stats ? Compare(aStat->GetSize(), bStat->GetSize()) : 0;
            break;
        case FSYS_SORT_CREATED:
            order = stats ? CompareStamp(aStat->DateCreated(), aStat->TimeCreated(), bStat->DateCreated(),
                                         bStat->TimeCreated())
                          : 0;
            break;
        case FSYS_SORT_MODIFYED:
            order = stats ? CompareStamp(aStat->DateModified(), aStat->TimeModified(), bStat->DateModified(),
                                         bStat->TimeModified())
                          : 0;
            break;
        case FSYS_SORT_ACCESSED:
            order = stats ? CompareStamp(aStat->DateAccessed(), aStat->TimeAccessed(), bStat->DateAccessed(),
                                         bStat->TimeAccessed())
                          : 0;
            break;
        case FSYS_SORT_EXT:
            order = CompareText(a.GetExtension('.'), b.GetExtension('.'));
            break;
        case FSYS_SORT_NAME:
            // Plain names compare in place; only "." and ".." need their printed form.
            if (a.GetFlag() == FSYS_FLAG_NORMAL && b.GetFlag() == FSYS_FLAG_NORMAL)
                order = CompareText(a.m_name, b.m_name);
            else
                order = CompareText(a.GetName(FSYS_STYLE_UNKNOWN), b.GetName(FSYS_STYLE_UNKNOWN));
            break;
        case FSYS_SORT_KIND:
            order = stats ? Compare(aStat->GetKind() & 0x1F, bStat->GetKind() & 0x1F) : 0;
            break;
        default:
            break;
        }
        if (order != 0)
            return (criterion & FSYS_SORT_DESCENDING) ? -order : order;
    }
    return 0;
}

bool Dir::Before(const DirEntry& entry, const FileStat* stat, ULONG pos) const
{
    const DirEntry& listed = *static_cast<DirEntry*>(m_entries->GetObject(pos));
    const FileStat* listedStat = m_stats ? static_cast<FileStat*>(m_stats->GetObject(pos)) : nullptr;
    // Equal entries: the new one goes first.
    return Order(entry, stat, listed, listedStat) <= 0;
}

// Takes over entry and stat. While a batch is open both are just collected, and EndBatch either
// calls back here or places them itself.
void Dir::InsertSorted(DirEntry* entry, FileStat* stat)
{
    if (m_batch)
    {
        m_batch->emplace_back(entry, stat);
        return;
    }
    const ULONG count = m_entries->Count();
    ULONG pos = count;
    // "Before" is false up to the insertion point and true from there on, so the point can be
    // found by halving; the last entry is asked first, since listings mostly arrive in order.
    if (m_sort && m_sort->Count() && count && Before(*entry, stat, count - 1))
    {
        // With four entries and a place at 2, Before is true for position 3, so low starts at 0
        // and high at 3: mid 1 says no and low becomes 2, mid 2 says yes and high becomes 2, and
        // the entry goes in at 2.
        ULONG low = 0, high = count - 1;
        while (low < high)
        {
            const ULONG mid = low + (high - low) / 2;
            if (Before(*entry, stat, mid))
                high = mid;
            else
                low = mid + 1;
        }
        pos = low;
    }
    m_entries->Insert(entry, pos);
    if (m_stats)
        m_stats->Insert(stat, pos);
    else
        delete stat;
}

// Stable, by Order. When names decide first, the first eight bytes of each plain name are
// compared as one number (the bytes compare unsigned, as the names do), and Order is asked only
// between equal prefixes: most comparisons of a large listing touch no entry at all.
void Dir::SortBatch(std::vector<std::pair<DirEntry*, FileStat*>>& batch) const
{
    const ULONG first = m_criteria.empty() ? 0 : m_criteria.front();
    const bool byName = (first & ~(FSYS_SORT_ASCENDING | FSYS_SORT_DESCENDING)) == FSYS_SORT_NAME;
    if (!byName)
    {
        std::stable_sort(batch.begin(), batch.end(),
                         [this](const auto& x, const auto& y)
                         { return Order(*x.first, x.second, *y.first, y.second) < 0; });
        return;
    }
    struct Keyed
    {
        std::uint64_t prefix;
        bool plain; // a name level: the name compares as it is stored
        DirEntry* entry;
        FileStat* stat;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(batch.size());
    for (const auto& [entry, stat] : batch)
    {
        Keyed k{0, entry->GetFlag() == FSYS_FLAG_NORMAL, entry, stat};
        const char* text = entry->m_name.GetStr();
        for (int i = 0; i < 8; ++i)
        {
            // The name is packed with its first byte highest, and a short name is filled up with
            // zeros without reading past its end: "ab" gives 0x6162000000000000 and "abc"
            // 0x6162630000000000, so "ab" comes first.
            const unsigned char c = k.plain ? static_cast<unsigned char>(*text) : 0;
            k.prefix = k.prefix << 8 | c;
            if (c)
                ++text;
        }
        keyed.push_back(k);
    }
    const bool descending = (first & FSYS_SORT_DESCENDING) != 0;
    std::stable_sort(keyed.begin(), keyed.end(),
                     [this, descending](const Keyed& x, const Keyed& y)
                     {
                         // Different prefixes settle the first criterion, so the others cannot
                         // matter. Equal prefixes go to Order, which compares the whole names and
                         // then the remaining criteria. Levels such as "." have no stored name to
                         // pack and go there too.
                         if (x.plain && y.plain && x.prefix != y.prefix)
                             return descending ? x.prefix > y.prefix : x.prefix < y.prefix;
                         return Order(*x.entry, x.stat, *y.entry, y.stat) < 0;
                     });
    for (size_t i = 0; i < keyed.size(); ++i)
        batch[i] = {keyed[i].entry, keyed[i].stat};
}

void Dir::BeginBatch()
{
    m_batch = new std::vector<std::pair<DirEntry*, FileStat*>>;
}

// Gives the listing the order that inserting the batch one by one would have given: sorted
// with later entries before equal earlier ones, and before equal entries already listed. Sorting
// the batch and merging it costs n log n where single insertions into the block list cost n^2/B.
void Dir::EndBatch()
{
    std::vector<std::pair<DirEntry*, FileStat*>>* batch = m_batch;
    // Cleared before anything else, since InsertSorted would otherwise put the entries below back
    // into the batch.
    m_batch = nullptr;
    if (!batch)
        return;
    const bool sorted = m_sort && m_sort->Count();
    if (!sorted)
    {
        for (auto& [entry, stat] : *batch)
        {
            m_entries->Insert(entry, m_entries->Count());
            if (m_stats)
                m_stats->Insert(stat, m_stats->Count());
            else
                delete stat;
        }
        delete batch;
        return;
    }
    // A few entries go to their places by halving; a merge costs the whole listing.
    if (batch->size() <= 32)
    {
        for (auto& [entry, stat] : *batch)
            InsertSorted(entry, stat);
        delete batch;
        return;
    }
    // Reversing first makes the stable sort leave later entries ahead of equal earlier ones: x1,
    // x2 becomes x2, x1 and stays so.
    std::reverse(batch->begin(), batch->end());
    SortBatch(*batch);
    Container* oldEntries = m_entries;
    Container* oldStats = m_stats;
    m_entries = NewContainer();
    m_stats = oldStats ? NewContainer() : nullptr;
    auto append = [this](DirEntry* entry, FileStat* stat)
    {
        m_entries->Insert(entry, m_entries->Count());
        if (m_stats)
            m_stats->Insert(stat, m_stats->Count());
        else
            delete stat;
    };
    size_t next = 0;
    DirEntry* old = static_cast<DirEntry*>(oldEntries->First());
    FileStat* oldStat = oldStats ? static_cast<FileStat*>(oldStats->First()) : nullptr;
    while (old)
    {
        // Batch entries go in ahead of a listed entry they equal, hence <= 0 and not < 0.
        while (next < batch->size() &&
               Order(*(*batch)[next].first, (*batch)[next].second, *old, oldStat) <= 0)
        {
            append((*batch)[next].first, (*batch)[next].second);
            ++next;
        }
        append(old, oldStat);
        old = static_cast<DirEntry*>(oldEntries->Next());
        oldStat = oldStats ? static_cast<FileStat*>(oldStats->Next()) : nullptr;
    }
    for (; next < batch->size(); ++next)
        append((*batch)[next].first, (*batch)[next].second);
    delete oldEntries;
    delete oldStats;
    delete batch;
}

ErrCode Dir::ApplySort(ULONG first, va_list rest, bool readAgain)
{
    // The list is read into a local vector first, so an unsupported criterion returns with the old
    // sorting untouched.
    std::vector<ULONG> criteria;
    ULONG c = first;
    for (;;)
    {
        const ULONG value = c & ~FSYS_SORT_END;
        const ULONG key = value & ~(FSYS_SORT_ASCENDING | FSYS_SORT_DESCENDING);
        if (!ValidKey(key))
        {
            // A criterion of exactly 0 switches sorting off: the criteria are dropped and the
            // listing keeps its present order.
            if (c != 0)
                return ERRCODE_NOT_SUPPORTED;
            if (m_sort)
            {
                for (ULONG i = 0; i < m_sort->Count(); ++i)
                    delete static_cast<ULONG*>(m_sort->GetObject(i));
                delete m_sort;
                m_sort = nullptr;
            }
            m_criteria.clear();
            return 0;
        }
        criteria.push_back(value);
        if (c & FSYS_SORT_END)
            break;
        // Reading goes on until a criterion carries FSYS_SORT_END, so the caller must set it on
        // the last one, and each argument must be passed as a ULONG.
        c = va_arg(rest, ULONG);
    }
    if (m_sort)
    {
        for (ULONG i = 0; i < m_sort->Count(); ++i)
            delete static_cast<ULONG*>(m_sort->GetObject(i));
        m_sort->Clear();
    }
    else
        m_sort = NewContainer();
    for (ULONG value : criteria)
        m_sort->Insert(new ULONG(value), m_sort->Count());
    m_criteria = criteria;
    if (!readAgain)
        return 0;
    // The entries at hand have no stats to compare, so the directory is read again from the start.
    if (!m_stats && NeedsStats())
    {
        Update();
        return 0;
    }
    if (!m_entries)
        return 0;
    // Otherwise the present entries are placed anew by way of a batch. Entries that compare equal
    // come out in the reverse of their former order, as each new one goes before its equals.
    Container* oldEntries = m_entries;
    Container* oldStats = m_stats;
    m_entries = NewContainer();
    m_stats = oldStats ? NewContainer() : nullptr;
    BeginBatch();
    DirEntry* entry = static_cast<DirEntry*>(oldEntries->First());
    FileStat* stat = oldStats ? static_cast<FileStat*>(oldStats->First()) : nullptr;
    while (entry)
    {
        InsertSorted(entry, stat);
        entry = static_cast<DirEntry*>(oldEntries->Next());
        stat = oldStats ? static_cast<FileStat*>(oldStats->Next()) : nullptr;
    }
    EndBatch();
    delete oldEntries;
    delete oldStats;
    return 0;
}

ErrCode Dir::SetSort(ULONG criterion, ...)
{
    va_list rest;
    va_start(rest, criterion);
    const ErrCode rc = ApplySort(criterion, rest, true);
    va_end(rest);
    return rc;
}

BOOL Dir::Update()
{
    Reset();
    while (m_scan)
        Scan(0xFFFF);
    return m_entries->Count() ? TRUE : FALSE;
}

USHORT Dir::Count(BOOL complete)
{
    if (complete)
        while (m_scan)
            Scan(0xFFFF);
    if (!m_entries)
        return 0;
    return static_cast<USHORT>(m_entries->Count() > 0xFFFF ? 0xFFFF : m_entries->Count());
}

// n must be below the number of entries listed so far. The entry stays owned by the listing and is
// deleted by Reset, Update and the destructor.
DirEntry& Dir::operator[](USHORT n) const
{
    return *static_cast<DirEntry*>(m_entries->GetObject(n));
}

// Copies the entries of other into this listing, placed by the criteria of this one. Both scans
// are finished first, so both listings are complete before they are joined.
Dir& Dir::operator+=(const Dir& other)
{
    Count(TRUE);
    if (!m_entries)
        m_entries = NewContainer();
    Dir& b = const_cast<Dir&>(other); // finishing b's scan completes its listing, nothing more
    b.Count(TRUE);
    const bool stats = NeedsStats();
    if (stats && !m_stats)
    {
        // Entries listed without stats get theirs now, one for each position, because from here on
        // InsertSorted fills both containers and Order compares stats on both sides.
        m_stats = NewContainer();
        for (ULONG i = 0; i < m_entries->Count(); ++i)
            m_stats->Insert(new FileStat(*static_cast<DirEntry*>(m_entries->GetObject(i))), i);
    }
    if (!b.m_entries)
        return *this;
    for (ULONG i = 0; i < b.m_entries->Count(); ++i)
    {
        const DirEntry& e = *static_cast<DirEntry*>(b.m_entries->GetObject(i));
        FileStat* stat = nullptr;
        if (stats)
            stat =
                b.m_stats ? new FileStat(*static_cast<FileStat*>(b.m_stats->GetObject(i))) : new FileStat(e);
        InsertSorted(new DirEntry(e), stat);
    }
    return *this;
}
