/*
 * Rendered glyph bitmaps sit in one ordered map whose entries point, by offset, into one of two
 * byte stores: the file read from disk or the buffer of glyphs added since. The first Find or Add
 * after Bind reads the file, and Keep merges both stores into a new file at most once. A file that
 * fails a check on reading is dropped whole. Bind, Find, Add and Keep take the same mutex, while
 * Read, FaceOf and KeyOf count on their caller holding it.
 */
#include "os2/fonts/GlyphCache.h"

#include "os2/WholeFile.h"

#include <algorithm>

namespace os2::fonts
{
namespace
{
constexpr char MAGIC[8] = {'L', 'u', 'G', 'l', 'y', 'p', 'h', 's'};
// Raised whenever how glyphs are rendered or kept changes.
constexpr std::uint32_t FORMAT_VERSION = 1;
// Face, em width and height, glyph, styles, left, top, width, rows, pitch.
constexpr std::size_t RECORD_SIZE = 4 * 4 + 1 + 4 * 5;
// No glyph the catalogue renders comes near, in size or in its place against the pen (which
// drawing adds to pen positions): a bound on what a damaged file could ask for.
constexpr LONG MOST_PELS = 8192;
} // namespace

std::string GlyphCache::PathBeside(const std::string& tablePath)
{
    // The slash is kept: "fonts/a.table" gives "fonts/glyphs.cache", and a path without a slash
    // gives plain "glyphs.cache".
    const std::size_t slash = tablePath.find_last_of('/');
    return (slash == std::string::npos ? std::string() : tablePath.substr(0, slash + 1)) + "glyphs.cache";
}

void GlyphCache::Bind(const std::string& tablePath, const CacheIdentity& table)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bound || tablePath.empty())
        return;
    m_bound = true;
    m_path = PathBeside(tablePath);
    m_table = table;
}

std::uint32_t GlyphCache::FaceOf(const std::string& file)
{
    // An id is a position in m_faces, so names may only be appended: removing or reordering them
    // would turn stored keys to other faces. A lookup through Find appends an unknown name too.
    const auto it = std::find(m_faces.begin(), m_faces.end(), file);
    if (it != m_faces.end())
        return static_cast<std::uint32_t>(it - m_faces.begin());
    m_faces.push_back(file);
    return static_cast<std::uint32_t>(m_faces.size() - 1);
}

GlyphCache::Key GlyphCache::KeyOf(const GlyphKey& key)
{
    // Slanted is bit 0 and emboldened bit 1, so both together give 3, the highest value Read
    // accepts.
    return {FaceOf(*key.file), key.emWidth, key.emHeight, key.glyph,
            static_cast<std::uint8_t>(key.slanted | key.emboldened << 1)};
}

void GlyphCache::Read()
{
    // Set before anything can fail, so a missing or rejected file is not tried again.
    m_read = true;
    CacheBytes file;
    if (!ReadCacheFile(m_path, MAGIC, FORMAT_VERSION, file))
        return;
    CacheReader r(file.data() + CACHE_HEADER_SIZE, file.size() - CACHE_HEADER_SIZE);
    CacheIdentity table;
    std::uint32_t count = 0;
    if (!r.Get(table.size) || !r.Get(table.checksum) || !(table == m_table) || !r.GetCount(count, 4))
        return;
    // Faces and glyphs are parsed into locals first, so a return halfway leaves m_faces and
    // m_glyphs as they were.
    std::vector<std::string> faces(count);
    for (std::string& face : faces)
        if (!r.GetString(face))
            return;
    if (!r.GetCount(count, RECORD_SIZE))
        return;
    std::vector<std::pair<Key, Stored>> glyphs(count);
    for (auto& [key, s] : glyphs)
    {
        std::uint32_t face = 0;
        // A row must hold its pixels: width 9 needs a pitch of at least (9 + 7) / 8 = 2 bytes.
        if (!r.Get(face) || !r.Get(std::get<1>(key)) || !r.Get(std::get<2>(key)) ||
            !r.Get(std::get<3>(key)) || !r.Get(std::get<4>(key)) || !r.Get(s.glyph.left) ||
            !r.Get(s.glyph.top) || !r.Get(s.glyph.width) || !r.Get(s.glyph.rows) || !r.Get(s.glyph.pitch) ||
            face >= faces.size() || std::get<4>(key) > 3 || s.glyph.left < -MOST_PELS ||
            s.glyph.left > MOST_PELS || s.glyph.top < -MOST_PELS || s.glyph.top > MOST_PELS ||
            s.glyph.width < 0 || s.glyph.width > MOST_PELS || s.glyph.rows < 0 || s.glyph.rows > MOST_PELS ||
            s.glyph.pitch < (s.glyph.width + 7) / 8 || s.glyph.pitch > MOST_PELS)
            return;
        std::get<0>(key) = face;
        const char* bits =
            r.Take(static_cast<std::size_t>(s.glyph.pitch) * static_cast<std::size_t>(s.glyph.rows));
        if (!bits)
            return;
        s.added = false;
        // An offset, not a pointer, because the buffer is moved into m_file at the end.
        s.offset = static_cast<std::size_t>(bits - file.data());
    }
    if (!r.AtEnd())
        return;
    // Glyphs added before the file was bound stay as they are; the file's faces join theirs.
    std::vector<std::uint32_t> ids(faces.size());
    // The file's ids become this process's: with A already known and B, A in the file, ids is {1,
    // 0}.
    for (std::size_t i = 0; i < faces.size(); ++i)
        ids[i] = FaceOf(faces[i]);
    for (auto& [key, s] : glyphs)
    {
        std::get<0>(key) = ids[std::get<0>(key)];
        // Keep writes in key order, so the end is the right hint while ids are unchanged;
        // otherwise the insertion is only slower.
        m_glyphs.emplace_hint(m_glyphs.end(), key, s);
    }
    m_file = std::move(file);
}

bool GlyphCache::Find(const GlyphKey& key, KeptGlyph& glyph, std::vector<BYTE>& bits)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bound)
        return false;
    if (!m_read)
        Read();
    const auto it = m_glyphs.find(KeyOf(key));
    if (it == m_glyphs.end())
        return false;
    Stored& s = it->second;
    s.used = true;
    glyph = s.glyph;
    // The bits are copied out under the lock, since a later Add may reallocate m_added.
    const BYTE* from =
        s.added ? m_added.data() + s.offset : reinterpret_cast<const BYTE*>(m_file.data()) + s.offset;
    bits.assign(from,
                from + static_cast<std::size_t>(s.glyph.pitch) * static_cast<std::size_t>(s.glyph.rows));
    return true;
}

void GlyphCache::Add(const GlyphKey& key, const KeptGlyph& glyph, const BYTE* bits)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_read && m_bound)
        Read();
    // The offset is taken before the bits are appended, and a key already present appends nothing.
    const Stored s{glyph, true, m_added.size()};
    if (!m_glyphs.emplace(KeyOf(key), s).second)
        return;
    m_added.insert(m_added.end(), bits,
                   bits + static_cast<std::size_t>(glyph.pitch) * static_cast<std::size_t>(glyph.rows));
    ++m_addedCount;
}

void GlyphCache::Keep()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bound || m_kept || m_addedCount == 0)
        return;
    // Set before writing, so a failed write is not repeated.
    m_kept = true;
    // Glyphs added before the file was bound join those it holds.
    if (!m_read)
        Read();
    CacheWriter w;
    w.Put(m_table.size);
    w.Put(m_table.checksum);
    w.Put(static_cast<std::uint32_t>(m_faces.size()));
    for (const std::string& face : m_faces)
        w.PutString(face);
    const bool all = m_glyphs.size() <= MOST_GLYPHS;
    const auto kept = [all](const Stored& s) { return all || s.added || s.used; };
    // The count must match what the loop below writes, or Read would reject the file; both use the
    // same predicate.
    w.Put(static_cast<std::uint32_t>(std::count_if(
        m_glyphs.begin(), m_glyphs.end(), [&kept](const auto& glyph) { return kept(glyph.second); })));
    for (const auto& [key, s] : m_glyphs)
    {
        if (!kept(s))
            continue;
        // Read takes the fields back in exactly this order.
        w.Put(std::get<0>(key));
        w.Put(std::get<1>(key));
        w.Put(std::get<2>(key));
        w.Put(std::get<3>(key));
        w.Put(std::get<4>(key));
        w.Put(s.glyph.left);
        w.Put(s.glyph.top);
        w.Put(s.glyph.width);
        w.Put(s.glyph.rows);
        w.Put(s.glyph.pitch);
        const BYTE* from =
            s.added ? m_added.data() + s.offset : reinterpret_cast<const BYTE*>(m_file.data()) + s.offset;
        w.PutBytes(from, static_cast<std::size_t>(s.glyph.pitch) * static_cast<std::size_t>(s.glyph.rows));
    }
    w.Seal(MAGIC, FORMAT_VERSION);
    WriteWholeFile(m_path, w.Data());
}
} // namespace os2::fonts
