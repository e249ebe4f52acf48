// The catalogue's kept glyphs: each glyph a program rendered, kept in a file beside the font
// table it was made under, so that the next program draws them without FreeType. The file is
// bound to that table's exact content, whose validity covers FreeType's version and
// properties and the faces' states; a file made under any other table is not used.
#pragma once

#include "os2/fonts/CacheFile.h"
#include "os2/gpi/GpiDefs.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace os2::fonts
{
// One glyph's bitmap as rendered: its place against the pen and baseline and its size. Its
// bits go with it: one bit per pixel, most significant first, rows from the top, `pitch` bytes
// a row.
struct KeptGlyph
{
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG rows = 0;
    LONG pitch = 0;
};

// What a glyph's rendering depends on besides the table: the face file (face index 0), the em,
// the glyph index and the synthesised styles.
struct GlyphKey
{
    const std::string* file = nullptr;
    LONG emWidth = 0;
    LONG emHeight = 0;
    std::uint32_t glyph = 0;
    bool slanted = false;
    bool emboldened = false;
};

class GlyphCache
{
public:
    GlyphCache() = default;
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // The file beside the font table at `tablePath`, made under the table read or written there
    // with `table`. Only the first binding counts; until then nothing is read or kept.
    void Bind(const std::string& tablePath, const CacheIdentity& table);

    // The glyph and its bits when the file holds it (read at the first call once bound) or this
    // process added it; false otherwise.
    bool Find(const GlyphKey& key, KeptGlyph& glyph, std::vector<BYTE>& bits);
    // A glyph this process rendered, for the file.
    void Add(const GlyphKey& key, const KeptGlyph& glyph, const BYTE* bits);

    // Writes the file's glyphs and the new ones, once, when there are new ones; a failed write
    // is no error (the next program renders them). Past MOST_GLYPHS only the glyphs this process
    // drew are kept, so that the file every program reads stays small.
    void Keep();
    static constexpr std::size_t MOST_GLYPHS = 16384;

    // The file's name beside a table.
    static std::string PathBeside(const std::string& tablePath);

private:
    // Face, em width, em height, glyph index, styles.
    using Key = std::tuple<std::uint32_t, LONG, LONG, std::uint32_t, std::uint8_t>;
    struct Stored
    {
        KeptGlyph glyph;
        bool added;         // bits in m_added, else in m_file
        std::size_t offset; // of the bits
        bool used = false;  // found by this process
    };
    void Read();
    std::uint32_t FaceOf(const std::string& file);
    Key KeyOf(const GlyphKey& key);

    std::mutex m_lock;
    bool m_bound = false;
    bool m_read = false;
    bool m_kept = false;
    std::string m_path;
    CacheIdentity m_table;
    std::vector<std::string> m_faces;
    std::map<Key, Stored> m_glyphs;
    CacheBytes m_file;
    std::vector<BYTE> m_added;
    std::size_t m_addedCount = 0;
};
} // namespace os2::fonts
