/*
 * Hands extraction and listing to the ZIP kit and records the member names it reports. An
 * extraction first clears the earlier record, then the kit's callbacks fill an ordered list and a
 * folded set, which Wrote and AddWrittenNames read afterwards. A listing passes each name straight
 * on to the File. The name callbacks turn a lack of memory into a flag, so that no bad_alloc
 * travels through the kit.
 */
#include "setup/engine/KoArchive.h"

#include "os2/DosNls.h"
#include "os2/zip/Unzip.h"
#include "setup/script/KoFile.h"
#include "tools/text/String.h"

#include <array>
#include <new>

namespace
{
// File names compare as on the drives: case folded by code page 850, either separator.
std::string FoldFileName(const char* name)
{
    static const std::array<char, 256> table = []
    {
        std::array<char, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = char(i);
        const COUNTRYCODE country{0, 850};
        // Starts at entry 1, so the zero byte keeps its own value. With the separator replaced
        // below, "sub\a.txt" and "Sub/A.TXT" both fold to "SUB/A.TXT".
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

// The Contains list's names, folded; false when memory ran out.
bool KnownNames(KoFile& file, std::unordered_set<std::string>& known)
{
    try
    {
        Container& contains = file.GetContains();
        for (ULONG i = 0; i < contains.Count(); ++i)
            if (const auto* name = static_cast<const String*>(contains.GetObject(i)))
                known.insert(FoldFileName(name->GetStr()));
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
} // namespace

LONG KoArchive::Extract(const String& archivePath, const String& pattern)
{
    return ExtractTo(archivePath, pattern, String("."));
}

LONG KoArchive::ExtractTo(const String& archivePath, const String& pattern, const String& targetDir)
{
    // Dropped before the kit starts, so names from an earlier archive cannot remain when this call
    // writes nothing.
    m_written.clear();
    m_writtenFolded.clear();
    m_writtenLost = false;
    UnzipCallbacks callbacks;
    callbacks.progress = &KoArchive::OnProgress;
    callbacks.written = &KoArchive::OnWritten;
    callbacks.userData = this;
    return UnzipInto(archivePath.GetStr(), pattern.GetStr(), "qqo", targetDir.GetStr(), callbacks);
}

bool KoArchive::Wrote(const String& name) const
{
    try
    {
        return m_writtenFolded.count(FoldFileName(name.GetStr())) != 0;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool KoArchive::AddWrittenNames(KoFile* file) const
{
    std::unordered_set<std::string> known;
    // After a lost name the record is incomplete, so nothing is added at all.
    if (!file || m_writtenLost || !KnownNames(*file, known))
        return false;
    try
    {
        for (const std::string& name : m_written)
            if (known.insert(FoldFileName(name.c_str())).second)
                file->AddContains(String(name.c_str()));
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool KoArchive::ListMembers(const String& archivePath, KoFile* file, const String& pattern)
{
    if (!file)
        return false;
    Listing listing{this, {}};
    if (!KnownNames(*file, listing.known))
        return false;
    // AddName reaches the file through this member, which is set only while the kit is listing.
    m_file = file;
    LONG rc = UnzipList(archivePath.GetStr(), pattern.GetStr(), &KoArchive::AddName, &listing);
    m_file = nullptr;
    // AddName cannot return an error to the kit, so its own failure is checked beside the kit's
    // result.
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

void KoArchive::OnWritten(const char* name, void* archive)
{
    auto& self = *static_cast<KoArchive*>(archive);
    if (self.m_writtenLost)
        return;
    try
    {
        // If the second insert fails, the list already holds the name but the set does not; the
        // flag set below makes AddWrittenNames refuse such a record.
        self.m_written.emplace_back(name);
        self.m_writtenFolded.insert(FoldFileName(name));
    }
    catch (const std::bad_alloc&)
    {
        self.m_writtenLost = true;
    }
}

void KoArchive::OnProgress(LONG position, void* archive)
{
    auto* self = static_cast<KoArchive*>(archive);
    if (!self || !self->m_progress.IsSet() || position <= 0)
        return;
    // Stored before the call, so that the handler can read it with GetPosition.
    self->m_position = position;
    self->m_progress.Call(self);
}
