/*
 * Serialises what a font listing found and restores it while everything the listing rested on is
 * unchanged. The stream holds the setting, then the watched paths with their states, then the body
 * of entries, instances and kerned pairs; the Put and Get functions must handle the same fields in
 * the same sequence. Reading goes from cheap to costly: the setting is compared as raw bytes, the
 * paths are checked by stat, and the body is parsed last. ReadFontTable builds its result in a
 * local table, so a failed read leaves the caller's table as it was.
 */
#include "os2/fonts/FontTable.h"

#include "os2/Os2Root.h"
#include "os2/WholeFile.h"
#include "os2/fonts/CodePages.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

namespace os2::fonts
{
namespace
{
// Eight characters with no terminating zero, so this is not a C string. ReadFontTable and
// WriteFontTable must both pass it along with FORMAT_VERSION.
constexpr char MAGIC[8] = {'L', 'u', 'F', 'o', 'n', 't', 'T', 'b'};
// Raised whenever what the catalogue lists or how it keeps it changes.
constexpr std::uint32_t FORMAT_VERSION = 1;
// What steers the listing besides its files: fontconfig's choice, its default language (the
// locale), FreeType's hinting (its properties).
constexpr const char* ENVIRONMENT[] = {"FONTCONFIG_FILE",
                                       "FONTCONFIG_PATH",
                                       "FONTCONFIG_SYSROOT",
                                       "HOME",
                                       "XDG_CONFIG_HOME",
                                       "XDG_DATA_HOME",
                                       "FREETYPE_PROPERTIES",
                                       "FC_LANG",
                                       "LC_ALL",
                                       "LC_CTYPE",
                                       "LANG"};

void PutState(CacheWriter& w, const PathState& s)
{
    // Written field by field because the struct has padding after the one-byte `exists`; GetState
    // must read the same order.
    w.Put(s.exists);
    w.Put(s.device);
    w.Put(s.inode);
    w.Put(s.size);
    w.Put(s.mtime);
    w.Put(s.ctime);
}

bool GetState(CacheReader& r, PathState& s)
{
    return r.Get(s.exists) && r.Get(s.device) && r.Get(s.inode) && r.Get(s.size) && r.Get(s.mtime) &&
           r.Get(s.ctime);
}

// The libraries' versions and the environment: what the table is valid for besides its paths.
void PutSetting(CacheWriter& w, FT_Library library)
{
    // Both versions are asked of the loaded libraries rather than taken from header macros, so an
    // upgraded shared library makes the table stale without a rebuild.
    FT_Int major = 0;
    FT_Int minor = 0;
    FT_Int patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    w.Put(static_cast<std::int32_t>(major));
    w.Put(static_cast<std::int32_t>(minor));
    w.Put(static_cast<std::int32_t>(patch));
    w.Put(static_cast<std::int32_t>(FcGetVersion()));
    // Each instance's metrics are stored as one raw FONTMETRICS, so a build in which that record
    // has another size must not accept the file.
    w.Put(static_cast<std::uint32_t>(sizeof(FONTMETRICS)));
    for (const char* name : ENVIRONMENT)
    {
        const char* value = std::getenv(name);
        // The flag keeps an unset variable apart from one set to an empty string, as both write
        // the same empty text.
        w.Put(static_cast<std::uint8_t>(value != nullptr));
        w.PutString(value ? value : "");
    }
}

void PutEntry(CacheWriter& w, const CatalogEntry& e)
{
    w.PutString(e.family);
    w.PutString(e.face);
    w.PutString(e.file);
    // Bit 0 is outline, bit 1 bold, bit 2 italic: an outline bold face that is not italic gives 1
    // + 2 = 3.
    w.Put(static_cast<std::uint8_t>(e.outline | e.bold << 1 | e.italic << 2));
    w.Put(e.codePage);
    w.Put(e.emPixels);
    w.Put(e.emWidth);
    w.Put(e.cellWidth);
    w.Put(e.cellHeight);
    w.Put(e.lMatch);
}

bool GetEntry(CacheReader& r, CatalogEntry& e)
{
    std::uint8_t flags = 0;
    if (!r.GetString(e.family) || !r.GetString(e.face) || !r.GetString(e.file) || !r.Get(flags) ||
        !r.Get(e.codePage) || !r.Get(e.emPixels) || !r.Get(e.emWidth) || !r.Get(e.cellWidth) ||
        !r.Get(e.cellHeight) || !r.Get(e.lMatch))
        return false;
    e.outline = flags & 1;
    e.bold = flags & 2;
    e.italic = flags & 4;
    // PutEntry sets three bits at most, so 8 or more means the bytes are not an entry it wrote.
    return flags < 8;
}

void PutBody(CacheWriter& w, const FontTable& t)
{
    // Each list is preceded by its 32-bit count, which GetBody needs to size the vector before
    // reading the elements.
    w.Put(static_cast<std::uint32_t>(t.entries.size()));
    for (const CatalogEntry& e : t.entries)
        PutEntry(w, e);
    w.Put(static_cast<std::uint32_t>(t.instances.size()));
    for (const TableInstance& i : t.instances)
    {
        w.Put(i.entry);
        w.Put(i.emWidth);
        w.Put(i.emHeight);
        w.Put(i.codePage);
        w.Put(i.metrics);
        w.Put(i.advances);
        w.Put(i.glyphs);
        w.Put(static_cast<std::uint32_t>(i.kerning.size()));
        // The pair goes out as 1 + 1 + 4 = 6 bytes without the struct's padding; GetBody steps
        // through the block by that 6.
        for (const KerningPair& p : i.kerning)
        {
            w.Put(p.first);
            w.Put(p.second);
            w.Put(p.amount);
        }
    }
    w.Put(static_cast<std::uint32_t>(t.pairs.size()));
    for (const TablePairs& p : t.pairs)
    {
        w.PutString(p.file);
        w.Put(p.codePage);
        w.Put(static_cast<std::uint32_t>(p.pairs.size()));
        for (const auto& [a, b] : p.pairs)
        {
            w.Put(a);
            w.Put(b);
        }
    }
}

// Reads the body and checks that it hangs together: the instances name entries and code pages
// the catalogue has.
bool GetBody(CacheReader& r, FontTable& t)
{
    // The second argument of GetCount is the least one element takes in the file. For an entry
    // that is 4 for each of three strings, 1 for the flags, 2 for the code page and 4 for each of
    // five LONGs, 35 in all. A table without entries is refused, so an empty listing is not
    // reused.
    std::uint32_t count = 0;
    if (!r.GetCount(count, 4 * 3 + 1 + 2 + 4 * 5) || count == 0)
        return false;
    t.entries.resize(count);
    for (CatalogEntry& e : t.entries)
        if (!GetEntry(r, e) || !CodePageTable(e.codePage))
            return false;
    // The metrics alone are already a lower bound for an instance; the other fields only add to
    // it.
    if (!r.GetCount(count, sizeof(TableInstance::metrics)))
        return false;
    t.instances.resize(count);
    for (TableInstance& i : t.instances)
    {
        // The index check relies on the entries having been read first; an instance naming entry
        // 12 of 12 is refused, as the last is 11.
        std::uint32_t pairs = 0;
        if (!r.Get(i.entry) || !r.Get(i.emWidth) || !r.Get(i.emHeight) || !r.Get(i.codePage) ||
            !r.Get(i.metrics) || !r.Get(i.advances) || !r.Get(i.glyphs) || !r.GetCount(pairs, 2 + 4) ||
            i.entry >= t.entries.size() || !CodePageTable(i.codePage))
            return false;
        // Thousands of pairs in all: read as one block, each as written (first, second, amount).
        const char* at = r.Take(std::size_t{pairs} * 6);
        if (!at)
            return false;
        i.kerning.resize(pairs);
        for (KerningPair& p : i.kerning)
        {
            p.first = static_cast<BYTE>(at[0]);
            p.second = static_cast<BYTE>(at[1]);
            // Copied with memcpy because the amount sits at offset 2 of a packed record and may
            // not be aligned for a LONG.
            std::memcpy(&p.amount, at + 2, sizeof p.amount);
            at += 6;
        }
    }
    if (!r.GetCount(count, 4 + 2 + 4))
        return false;
    t.pairs.resize(count);
    for (TablePairs& p : t.pairs)
    {
        std::uint32_t pairs = 0;
        if (!r.GetString(p.file) || !r.Get(p.codePage) || !r.GetCount(pairs, 2))
            return false;
        const char* at = r.Take(std::size_t{pairs} * 2);
        if (!at)
            return false;
        p.pairs.resize(pairs);
        for (auto& [a, b] : p.pairs)
        {
            a = static_cast<BYTE>(at[0]);
            b = static_cast<BYTE>(at[1]);
            at += 2;
        }
    }
    // Bytes left over mean that reader and writer disagree about the layout, so the whole table is
    // refused.
    return r.AtEnd();
}

} // namespace

PathState StateOf(const std::string& path)
{
    // Any failure of stat returns this default state, with `exists` 0. A path that was missing at
    // the listing therefore still matches while it is missing, and makes the table stale once it
    // appears.
    PathState state;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return state;
    state.exists = 1;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.size = st.st_size;
    // Seconds and nanoseconds are joined into one 64-bit number: 2 s and 5 ns become 2000000005.
    // Two changes within one second can thus still differ.
    state.mtime = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    state.ctime = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return state;
}

std::string FontTablePath()
{
    // A program that has not used the root (one that only draws text) leaves it unmade.
    const std::string root = RootDirIfMade();
    // An empty path makes WriteFontTable return false before it does any work.
    return root.empty() ? std::string() : root + "/fonts.cache";
}

bool ReadFontTable(const std::string& path, FT_Library library, FontTable& table)
{
    CacheBytes data;
    CacheIdentity identity;
    if (!ReadCacheFile(path, MAGIC, FORMAT_VERSION, data, &identity))
        return false;

    // The setting as now, against the one the table was made in, byte for byte.
    CacheWriter now;
    PutSetting(now, library);
    // The fresh writer's data begins with room for the header, which is skipped here, as the
    // header belongs to the file and not to the setting.
    const std::string_view setting = std::string_view(now.Data()).substr(CACHE_HEADER_SIZE);
    if (data.size() - CACHE_HEADER_SIZE < setting.size() ||
        std::memcmp(data.data() + CACHE_HEADER_SIZE, setting.data(), setting.size()) != 0)
        return false;
    // The setting has the same length in both, so the watched paths start right behind it.
    CacheReader r(data.data() + CACHE_HEADER_SIZE + setting.size(),
                  data.size() - CACHE_HEADER_SIZE - setting.size());
    std::uint32_t count = 0;
    // A watched path takes at least 45 bytes: 4 for the string, 1 for `exists` and 8 for each of
    // five numbers.
    if (!r.GetCount(count, 4 + 1 + 8 * 5))
        return false;
    FontTable read;
    read.watched.resize(count);
    for (WatchedPath& watched : read.watched)
        if (!r.GetString(watched.path) || !GetState(r, watched.state) ||
            !(StateOf(watched.path) == watched.state))
            return false;
    if (!GetBody(r, read))
        return false;
    read.identity = identity;
    table = std::move(read);
    return true;
}

bool WriteFontTable(const std::string& path, FT_Library library, const FontTable& table,
                    CacheIdentity* written)
{
    if (path.empty())
        return false;
    // The order of setting, watched paths and body must stay as ReadFontTable takes it.
    CacheWriter w;
    PutSetting(w, library);
    w.Put(static_cast<std::uint32_t>(table.watched.size()));
    // The states as the listing read them: a change since then makes the table stale at once.
    for (const WatchedPath& watched : table.watched)
    {
        w.PutString(watched.path);
        PutState(w, watched.state);
    }
    PutBody(w, table);
    // Sealing comes after the last Put, so that the identity covers the whole content.
    const CacheIdentity identity = w.Seal(MAGIC, FORMAT_VERSION);

    // A cache: kept whole or not at all, and a write that fails leaves the listing afresh.
    if (!WriteWholeFile(path, w.Data()))
        return false;
    // Handed out only once the file is written, so the caller gets no identity for a table that
    // was not kept.
    if (written)
        *written = identity;
    return true;
}
} // namespace os2::fonts
