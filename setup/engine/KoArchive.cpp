#include "setup/engine/KoArchive.h"

#include "os2/DosNls.h"
#include "os2/zip/Unzip.h"
#include "setup/script/KoFile.h"
#include "tools/text/String.h"

#include <array>
#include <atomic>
#include <new>
#include <string>
#include <unordered_set>

namespace
{
// The archive whose Link receives progress, during Extract only.
KoArchive* g_current = nullptr;
// Set while an extraction or listing runs.
std::atomic<bool> g_busy{false};

class BusyGuard
{
public:
    BusyGuard() : m_taken(!g_busy.exchange(true)) {}
    ~BusyGuard()
    {
        if (m_taken)
            g_busy.store(false);
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    bool Taken() const { return m_taken; }

private:
    bool m_taken;
};

constexpr LONG REFUSED = 2; // the kit's result for a failed extraction

// File names compare as on the drives: case folded by code page 850, either separator.
std::string FoldFileName(const char* name)
{
    static const std::array<char, 256> table = []
    {
        std::array<char, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = char(i);
        const COUNTRYCODE country{0, 850};
        DosMapCase(255, &country, t.data() + 1);
        t['\\'] = '/';
        return t;
    }();
    std::string folded(name);
    for (char& c : folded)
        c = table[static_cast<unsigned char>(c)];
    return folded;
}

struct Listing
{
    KoArchive* archive;
    std::unordered_set<std::string> known;
    bool failed = false;
};
} // namespace

LONG KoArchive::Extract(const String& archivePath, const String& pattern)
{
    BusyGuard busy;
    if (!busy.Taken())
        return REFUSED;
    g_current = this;
    LONG rc = UnzipAsListed(archivePath.GetStr(), pattern.GetStr(), "qqo", &KoArchive::OnProgress);
    g_current = nullptr;
    return rc;
}

bool KoArchive::ListMembers(const String& archivePath, KoFile* file, const String& pattern)
{
    BusyGuard busy;
    if (!busy.Taken() || !file)
        return false;
    Listing listing{this, {}};
    try
    {
        Container& contains = file->GetContains();
        for (ULONG i = 0; i < contains.Count(); ++i)
            if (const auto* name = static_cast<const String*>(contains.GetObject(i)))
                listing.known.insert(FoldFileName(name->GetStr()));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    m_file = file;
    LONG rc = UnzipList(archivePath.GetStr(), pattern.GetStr(), &KoArchive::AddName, &listing);
    m_file = nullptr;
    return rc == 0 && !listing.failed;
}

void KoArchive::AddName(const char* name, void* userData)
{
    auto& listing = *static_cast<Listing*>(userData);
    KoFile* file = listing.archive->m_file;
    if (!file || listing.failed)
        return;
    try
    {
        if (listing.known.insert(FoldFileName(name)).second)
            file->AddContains(String(name));
    }
    catch (const std::bad_alloc&)
    {
        listing.failed = true;
    }
}

void KoArchive::OnProgress(LONG position)
{
    KoArchive* archive = g_current;
    if (!archive || !archive->m_progress.IsSet() || position <= 0)
        return;
    archive->m_position = position;
    archive->m_progress.Call(archive);
}
