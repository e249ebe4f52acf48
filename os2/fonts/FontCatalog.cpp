#include "os2/fonts/FontCatalog.h"

#include "os2/fonts/CodePages.h"
#include "os2/fonts/FaceThreads.h"
#include "os2/fonts/FontTable.h"
#include "os2/fonts/GlyphCache.h"
#include "os2/fonts/KernedPairs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <numbers>
#include <strings.h>
#include <tuple>

namespace os2::fonts
{
namespace
{
// FreeType faces are not safe to share between threads; one lock serialises every use.
std::mutex& FreeTypeLock()
{
    static std::mutex lock;
    return lock;
}

LONG Round26_6(FT_Pos v)
{
    return static_cast<LONG>(v >= 0 ? (v + 32) >> 6 : -((-v + 32) >> 6));
}

void CopyName(CHAR* target, const std::string& name)
{
    std::memset(target, 0, 32);
    std::memcpy(target, name.data(), std::min<std::size_t>(name.size(), 31));
}

// Pixels [c0, c1) of a glyph's row, counted from the top.
struct GlyphRun
{
    LONG row;
    LONG c0;
    LONG c1;
};

struct Glyph
{
    bool loaded = false;
    bool hollowMade = false;
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG rows = 0;
    LONG pitch = 0;
    std::vector<BYTE> bits;     // one bit per pixel, most significant first, rows from the top
    std::vector<GlyphRun> runs; // rows from the top, each from the left
    // Those of the outline effect, made when it is first drawn.
    std::vector<GlyphRun> hollowRuns;

    bool Set(LONG r, LONG c) const
    {
        return r >= 0 && r < rows && c >= 0 && c < width &&
               (bits[static_cast<std::size_t>(r) * static_cast<std::size_t>(pitch) +
                     static_cast<std::size_t>(c >> 3)] &
                (0x80 >> (c & 7)));
    }
    // The outline effect keeps the pixels next to one outside the glyph.
    bool Edge(LONG r, LONG c) const
    {
        return Set(r, c) && !(Set(r - 1, c) && Set(r + 1, c) && Set(r, c - 1) && Set(r, c + 1));
    }
    template <class Keep> std::vector<GlyphRun> Runs(Keep keep) const
    {
        std::vector<GlyphRun> out;
        for (LONG r = 0; r < rows; ++r)
            for (LONG c = 0; c < width;)
            {
                if (!keep(r, c))
                {
                    ++c;
                    continue;
                }
                const LONG c0 = c;
                while (c < width && keep(r, c))
                    ++c;
                out.push_back({r, c0, c});
            }
        return out;
    }
    const std::vector<GlyphRun>& RunsOf(bool hollow)
    {
        if (!hollow)
            return runs;
        if (!hollowMade)
        {
            hollowRuns = Runs([this](LONG r, LONG c) { return Edge(r, c); });
            hollowMade = true;
        }
        return hollowRuns;
    }
};

// The host faces behind PM's families.
enum class Host
{
    Sans,
    Serif,
    Mono
};

const char* HostFamily(Host host)
{
    switch (host)
    {
    case Host::Sans:
        return "DejaVu Sans";
    case Host::Serif:
        return "DejaVu Serif";
    case Host::Mono:
        return "DejaVu Sans Mono";
    }
    return "";
}

// The installed face fontconfig matches, into `path` (empty when none). Fontconfig allocates
// with malloc only, so matches may run on the catalogue's threads.
void FindFile(FcConfig* config, Host host, bool bold, bool italic, char (&path)[4096])
{
    path[0] = 0;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(HostFamily(host)));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match)
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
            std::strlen(reinterpret_cast<const char*>(file)) < sizeof path)
            std::strcpy(path, reinterpret_cast<const char*>(file));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
}

// Slant as PM keeps it: degrees in bits 7-15, minutes in bits 0-6, clockwise positive.
SHORT SlopeOf(FT_Fixed italicAngle)
{
    const double degrees = -static_cast<double>(italicAngle) / 65536.0;
    const double magnitude = std::fabs(degrees);
    int whole = static_cast<int>(magnitude);
    int minutes = static_cast<int>(std::lround((magnitude - whole) * 60.0));
    if (minutes == 60)
    {
        ++whole;
        minutes = 0;
    }
    const int packed = whole << 7 | minutes;
    return static_cast<SHORT>(degrees < 0 ? -packed : packed);
}

// The largest em of a face whose line fits a character cell and whose advance fills its width
// at most; false when the face cannot be opened or nothing fits.
bool FitCell(FT_Library library, const std::string& file, LONG cellWidth, LONG cellHeight, LONG& emWidth,
             LONG& emHeight)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0)
        return false;
    const FT_UInt x = FT_Get_Char_Index(face, 'x');
    emHeight = 0;
    for (LONG h = cellHeight; h > 0 && emHeight == 0; --h)
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(h)) == 0 &&
            (face->size->metrics.ascender >> 6) - (face->size->metrics.descender >> 6) <= cellHeight)
            emHeight = h;
    emWidth = 0;
    // The mono face advances about 0.6 em: the em that fills the cell is well under twice its width.
    for (LONG w = 2 * cellWidth; w > 0 && emHeight > 0 && emWidth == 0; --w)
        if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(w), static_cast<FT_UInt>(emHeight)) == 0 &&
            FT_Load_Glyph(face, x, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0 &&
            Round26_6(face->glyph->advance.x) <= cellWidth)
            emWidth = w;
    FT_Done_Face(face);
    return emWidth > 0;
}

// The hinted advance of a glyph in pixels as drawn for monochrome output, 0 when it does not
// load.
LONG HintedAdvance(FT_Face face, FT_UInt glyph)
{
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO | FT_LOAD_ADVANCE_ONLY) != 0)
        return 0;
    return Round26_6(face->glyph->advance.x);
}

// What the entries depend on besides the environment: the configuration files fontconfig read
// and the directories holding them, its font directories, the user configuration it would have
// read had it been there, and the faces behind the entries.
void WatchConfiguration(FcConfig* config, const std::vector<CatalogEntry>& entries,
                        std::vector<WatchedPath>& watched)
{
    // Each state taken now, as fontconfig has just read it: a change before the first listing
    // is written then makes the table stale, not part of it.
    const auto add = [&watched](std::string path)
    {
        if (!path.empty() && std::none_of(watched.begin(), watched.end(),
                                          [&path](const WatchedPath& w) { return w.path == path; }))
            watched.push_back({path, StateOf(path)});
    };
    // The catalogue's own code: a build that lists otherwise does not read an older one's table.
    if (Dl_info info{}; ::dladdr(reinterpret_cast<void*>(&PmWeightClass), &info) != 0 && info.dli_fname)
        add(info.dli_fname);
    const auto addList = [&add](FcStrList* list, bool withDirectory)
    {
        if (!list)
            return;
        while (const FcChar8* item = FcStrListNext(list))
        {
            const std::string path = reinterpret_cast<const char*>(item);
            add(path);
            if (const std::size_t slash = path.find_last_of('/'); withDirectory && slash != std::string::npos)
                add(path.substr(0, std::max<std::size_t>(slash, 1)));
        }
        FcStrListDone(list);
    };
    addList(FcConfigGetConfigFiles(config), true);
    addList(FcConfigGetConfigDirs(config), false);
    addList(FcConfigGetFontDirs(config), false);
    const auto env = [](const char* name)
    {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    const std::string home = env("HOME");
    std::string configHome = env("XDG_CONFIG_HOME");
    std::string dataHome = env("XDG_DATA_HOME");
    if (!home.empty())
    {
        add(home + "/.fonts.conf");
        add(home + "/.fonts.conf.d");
        add(home + "/.fonts");
        if (configHome.empty())
            configHome = home + "/.config";
        if (dataHome.empty())
            dataHome = home + "/.local/share";
    }
    if (!configHome.empty())
    {
        add(configHome + "/fontconfig/fonts.conf");
        add(configHome + "/fontconfig/conf.d");
    }
    if (!dataHome.empty())
        add(dataHome + "/fonts");
    for (const CatalogEntry& e : entries)
        add(e.file);
}

// A face at an em of emWidth x emHeight pixels with its Unicode map, or null.
FT_Face OpenFace(FT_Library library, const std::string& file, LONG emWidth, LONG emHeight)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0)
        return nullptr;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(emWidth), static_cast<FT_UInt>(emHeight)) != 0)
    {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}
} // namespace

// What a listing thread makes of one entry: its face opened at the listed em in the thread's
// own FreeType library, the hinted advances of its codes and the kerning of its pairs, all that
// opening it would otherwise ask FreeType for one code at a time. It allocates nothing from
// operator new's heap (everything comes from malloc), and the face outlives the thread.
struct FontCatalog::PreparedFace
{
    std::size_t entry = 0;
    StateKey key;
    const std::string* file = nullptr;
    FT_Face face = nullptr;
    std::array<FT_UInt, 256> glyphs{};
    std::array<LONG, 256> advances{};
    CodePairs pairs;          // unscaled, as the catalogue keeps them per face and code page
    HostVector<LONG> amounts; // of each pair at the em

    // `known` holds the advances found so far at this face and em, -1 where not yet; `same`, an
    // earlier entry of the same face, em and code page, or null.
    void Run(FT_Library library, HostVector<LONG>& known, const PreparedFace* same)
    {
        const USHORT codePage = std::get<3>(key);
        face = OpenFace(library, *file, std::get<1>(key), std::get<2>(key));
        if (!face)
            return;
        if (known.empty())
            known.assign(static_cast<std::size_t>(std::max<FT_Long>(face->num_glyphs, 1)), -1);
        const char32_t* table = CodePageTable(codePage);
        for (int c = 0; c < 256; ++c)
        {
            const FT_UInt glyph = table[c] ? FT_Get_Char_Index(face, table[c]) : 0;
            glyphs[c] = glyph;
            if (glyph >= known.size())
                advances[c] = HintedAdvance(face, glyph);
            else
            {
                if (known[glyph] < 0)
                    known[glyph] = HintedAdvance(face, glyph);
                advances[c] = known[glyph];
            }
        }
        if (!FT_HAS_KERNING(face))
            return;
        if (same && same->face)
        {
            pairs = same->pairs;
            amounts = same->amounts;
            return;
        }
        pairs = KernedPairs(face, glyphs);
        amounts.reserve(pairs.size());
        for (const auto& [a, b] : pairs)
        {
            FT_Vector k{};
            amounts.push_back(
                FT_Get_Kerning(face, glyphs[a], glyphs[b], FT_KERNING_DEFAULT, &k) == 0 ? Round26_6(k.x) : 0);
        }
    }
};

// The entries of one face at one em, opened on one thread: each glyph is hinted once.
struct FontCatalog::ListingGroup
{
    std::vector<PreparedFace> entries;

    void Run(FT_Library library)
    {
        HostVector<LONG> known;
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            const PreparedFace* same = nullptr;
            for (std::size_t j = 0; j < i && !same; ++j)
                if (std::get<3>(entries[j].key) == std::get<3>(entries[i].key))
                    same = &entries[j];
            entries[i].Run(library, known, same);
        }
    }
};

USHORT PmWeightClass(USHORT w)
{
    if (w < 150)
        return 1;
    if (w < 250)
        return 2;
    if (w < 350)
        return 3;
    if (w < 400)
        return 4;
    if (w <= 500)
        return 5;
    if (w < 650)
        return 6;
    if (w < 750)
        return 7;
    if (w < 850)
        return 8;
    return 9;
}

struct FontInstance::Impl
{
    // An instance made from the root's font table opens its face only when a glyph is loaded.
    mutable FT_Face face = nullptr;
    FT_Library library = nullptr;
    std::string file;
    LONG emWidth = 0;
    LONG emHeight = 0;
    const char32_t* table = nullptr;
    bool emboldened = false;
    bool slanted = false;
    std::array<FT_UInt, 256> glyphIndex{};
    // The catalogue's kept glyphs, which a glyph is taken from before FreeType renders it.
    GlyphCache* keptGlyphs = nullptr;
    // Rendered when first drawn (under the FreeType lock); many instances only measure.
    mutable std::unique_ptr<std::array<Glyph, 256>> glyphs;
    std::vector<KerningPair> kerning;
    // 256 x 256, built when first asked and only when pairs exist: most instances are listed
    // or measured without kerning, and each table is 128 KB.
    mutable std::vector<std::int16_t> kernTable;
    mutable std::once_flag kernTableMade;

    const std::vector<std::int16_t>& KernTable() const
    {
        std::call_once(kernTableMade,
                       [this]
                       {
                           if (kerning.empty())
                               return;
                           kernTable.assign(256 * 256, 0);
                           for (const KerningPair& p : kerning)
                               kernTable[static_cast<std::size_t>(p.first) * 256 + p.second] =
                                   static_cast<std::int16_t>(p.amount);
                       });
        return kernTable;
    }

    // With the FreeType lock held.
    bool Opened() const
    {
        if (!face)
            face = OpenFace(library, file, emWidth, emHeight);
        return face != nullptr;
    }

    // Loads the outline of a code hinted for monochrome output, with synthesised styles.
    bool Load(BYTE code) const
    {
        if (!Opened() || FT_Load_Glyph(face, glyphIndex[code], FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0)
            return false;
        if (slanted)
            FT_GlyphSlot_Oblique(face->glyph);
        if (emboldened)
            FT_GlyphSlot_Embolden(face->glyph);
        return true;
    }

    // The hinted advance of a code in pixels, 0 when its glyph does not load. Only a synthesised
    // bold, which widens the outline, needs the outline.
    LONG LoadAdvance(BYTE code) const
    {
        if (emboldened)
            return Load(code) ? Round26_6(face->glyph->advance.x) : 0;
        return HintedAdvance(face, glyphIndex[code]);
    }

    // What a synthesised bold adds to every advance (26.6), found on one glyph whose hinted
    // advance is whole pixels, as hinted advances are; -1 when no glyph shows it. Emboldening
    // widens each advance by the same strength of the face's size, so the bold advances follow
    // from the hinted ones without loading every outline.
    FT_Pos BoldGrowth(const std::array<LONG, 256>& plain) const
    {
        for (int c = 0; c < 256; ++c)
        {
            if (plain[c] <= 0 ||
                FT_Load_Glyph(face, glyphIndex[c], FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0)
                continue;
            const FT_Pos hinted = face->glyph->advance.x;
            if (hinted != static_cast<FT_Pos>(plain[c]) * 64 || !Load(static_cast<BYTE>(c)))
                continue;
            return face->glyph->advance.x - hinted;
        }
        return -1;
    }

    Glyph& Rendered(BYTE code) const
    {
        if (glyphs && (*glyphs)[code].loaded)
            return (*glyphs)[code];
        return Render(code);
    }
    Glyph& Render(BYTE code) const
    {
        if (!glyphs)
            glyphs = std::make_unique<std::array<Glyph, 256>>();
        Glyph& g = (*glyphs)[code];
        g.loaded = true;
        const GlyphKey key{&file, emWidth, emHeight, glyphIndex[code], slanted, emboldened};
        if (KeptGlyph kept; keptGlyphs && keptGlyphs->Find(key, kept, g.bits))
        {
            g.left = kept.left;
            g.top = kept.top;
            g.width = kept.width;
            g.rows = kept.rows;
            g.pitch = kept.pitch;
            g.runs = g.Runs([&g](LONG r, LONG c) { return g.Set(r, c); });
            return g;
        }
        if (!Load(code) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
            return g;
        const FT_Bitmap& bm = face->glyph->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.pitch < 0)
            return g;
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        g.width = static_cast<LONG>(bm.width);
        g.rows = static_cast<LONG>(bm.rows);
        g.pitch = bm.pitch;
        g.bits.assign(bm.buffer, bm.buffer + static_cast<std::size_t>(bm.pitch) * bm.rows);
        g.runs = g.Runs([&g](LONG r, LONG c) { return g.Set(r, c); });
        if (keptGlyphs)
            keptGlyphs->Add(key, {g.left, g.top, g.width, g.rows, g.pitch}, g.bits.data());
        return g;
    }
};

FontInstance::FontInstance(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

FontInstance::~FontInstance()
{
    if (m_impl && m_impl->face)
    {
        std::lock_guard<std::mutex> guard(FreeTypeLock());
        FT_Done_Face(m_impl->face);
    }
}

LONG FontInstance::MeasureString(const BYTE* chars, std::size_t count, bool kerning) const
{
    LONG total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += m_advances[chars[i]];
    if (kerning && !m_impl->kerning.empty())
    {
        const std::vector<std::int16_t>& table = m_impl->KernTable();
        for (std::size_t i = 0; i + 1 < count; ++i)
            total += table[static_cast<std::size_t>(chars[i]) * 256 + chars[i + 1]];
    }
    return total;
}

LONG FontInstance::KerningAmount(BYTE first, BYTE second) const
{
    if (m_impl->kerning.empty())
        return 0;
    return m_impl->KernTable()[static_cast<std::size_t>(first) * 256 + second];
}

const std::vector<KerningPair>& FontInstance::KerningPairs() const
{
    return m_impl->kerning;
}

namespace
{
// A pen this near the origin keeps every LONG sum over its glyph's pels in range; a glyph farther
// off lies wholly outside any surface and is passed over. The pen itself runs in 64 bits and the
// end returned wraps as LONG sums would.
bool NearPen(long long pen)
{
    return pen >= -PEN_NEAR && pen <= PEN_NEAR;
}

// A cell face inks inside its cell only, as a text window's character cells do.
ClipBox GlyphBox(const ClipBox& clip, const CatalogEntry& e, const FONTMETRICS& m, LONG penX, LONG y)
{
    if (e.cellWidth <= 0)
        return clip;
    const LONG bottom = y - m.lMaxDescender;
    return {std::max(clip.x0, penX), std::max(clip.y0, bottom), std::min(clip.x1, penX + e.cellWidth),
            std::min(clip.y1, bottom + e.cellHeight)};
}
} // namespace

LONG FontInstance::DrawString(const BYTE* chars, std::size_t count, const LONG* increments, LONG x, LONG y,
                              const ClipBox& clip, PixelSink sink, void* context, bool hollow) const
{
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    long long pen = x;
    const bool rowsNear = NearPen(y);
    for (std::size_t i = 0; i < count; ++i)
    {
        const long long glyphPen = pen;
        pen += increments ? increments[i] : m_advances[chars[i]];
        if (!rowsNear || !NearPen(glyphPen))
            continue;
        const LONG penX = static_cast<LONG>(glyphPen);
        const Glyph& g = m_impl->Rendered(chars[i]);
        const ClipBox box = GlyphBox(clip, m_entry, m_metrics, penX, y);
        for (LONG r = 0; r < g.rows; ++r)
        {
            const LONG py = y + g.top - 1 - r;
            if (py < box.y0 || py >= box.y1)
                continue;
            for (LONG c = 0; c < g.width; ++c)
            {
                if (!g.Set(r, c) || (hollow && !g.Edge(r, c)))
                    continue;
                const LONG px = penX + g.left + c;
                if (px >= box.x0 && px < box.x1)
                    sink(context, px, py);
            }
        }
    }
    return static_cast<LONG>(pen);
}

template <class F>
LONG FontInstance::EachRun(const BYTE* chars, std::size_t count, const LONG* increments, LONG x, LONG y,
                           const ClipBox& clip, bool hollow, F&& f) const
{
    long long pen = x;
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1 || !NearPen(y))
    {
        // Nothing shows (a hidden window's text): no glyph is rendered for it.
        for (std::size_t i = 0; i < count; ++i)
            pen += increments ? increments[i] : m_advances[chars[i]];
        return static_cast<LONG>(pen);
    }
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    for (std::size_t i = 0; i < count; ++i)
    {
        const long long glyphPen = pen;
        pen += increments ? increments[i] : m_advances[chars[i]];
        if (!NearPen(glyphPen))
            continue;
        const LONG penX = static_cast<LONG>(glyphPen);
        Glyph& g = m_impl->Rendered(chars[i]);
        const ClipBox box = GlyphBox(clip, m_entry, m_metrics, penX, y);
        const LONG left = penX + g.left;
        const LONG top = y + g.top - 1;
        // Whole glyphs off the box (most of a clipped line) are passed over.
        if (left < box.x1 && left + g.width > box.x0 && top >= box.y0 && top - g.rows + 1 < box.y1)
            for (const GlyphRun& run : g.RunsOf(hollow))
            {
                const LONG py = top - run.row;
                if (py < box.y0 || py >= box.y1)
                    continue;
                const LONG x0 = std::max(left + run.c0, box.x0);
                const LONG x1 = std::min(left + run.c1, box.x1);
                if (x0 < x1)
                    f(py, x0, x1);
            }
    }
    return static_cast<LONG>(pen);
}

LONG FontInstance::DrawRuns(const BYTE* chars, std::size_t count, const LONG* increments, LONG x, LONG y,
                            const ClipBox& clip, RunSink sink, void* context, bool hollow) const
{
    return EachRun(chars, count, increments, x, y, clip, hollow,
                   [sink, context](LONG py, LONG x0, LONG x1) { sink(context, py, x0, x1); });
}

LONG FontInstance::DrawString(const BYTE* chars, std::size_t count, const LONG* increments, LONG x, LONG y,
                              TextSurface& surface, ULONG colour, const ClipBox* clip) const
{
    ClipBox box{0, 0, surface.cx, surface.cy};
    if (clip)
        box = {std::max(box.x0, clip->x0), std::max(box.y0, clip->y0), std::min(box.x1, clip->x1),
               std::min(box.y1, clip->y1)};
    colour &= 0x00FFFFFF;
    ULONG* const pixels = surface.pixels;
    const std::size_t stride = static_cast<std::size_t>(surface.stride);
    return EachRun(chars, count, increments, x, y, box, false,
                   [pixels, stride, colour](LONG py, LONG x0, LONG x1)
                   {
                       // Runs are a pixel or two: plain stores, no vector set-up.
                       ULONG* row = pixels + static_cast<std::size_t>(py) * stride;
#pragma GCC unroll 1
                       for (LONG px = x0; px < x1; ++px)
                           row[px] = colour;
                   });
}

struct FontCatalog::State
{
    FT_Library library = nullptr;
    std::mutex lock;
    using Key = StateKey;
    std::map<Key, std::weak_ptr<const FontInstance>> instances;
    using AdvanceKey = std::tuple<std::string, LONG, LONG, bool, bool>;
    // Each glyph's advance, -1 while not known.
    std::map<AdvanceKey, std::vector<LONG>> advances;
    static constexpr std::size_t ADVANCE_SIZES = 64; // more than the listed fonts have
    using PairKey = std::pair<std::string, USHORT>;
    std::map<PairKey, CodePairs> kernedPairs;
    // Listed fonts stay open: GpiQueryFonts asks for them again and again.
    std::vector<std::shared_ptr<const FontInstance>> listed;
    // The last instances opened stay open too: a PS holds none between its text calls.
    std::deque<std::shared_ptr<const FontInstance>> recent;
    static constexpr std::size_t RECENT = 16;
    std::once_flag listingPrepared;
    std::vector<FT_Library> libraries; // of the listing threads
    bool fromTable = false;
    std::string tablePath; // the one read when the catalogue was made
    // What fontconfig read in finding the entries, for the table the first listing writes.
    std::vector<WatchedPath> watched;
    GlyphCache keptGlyphs;

    // Only a catalogue made for a test ends (the process's own is kept to the end): its
    // instances close their faces before the libraries holding them end.
    ~State()
    {
        keptGlyphs.Keep();
        instances.clear();
        listed.clear();
        recent.clear();
        for (FT_Library l : libraries)
            FT_Done_FreeType(l);
        if (library)
            FT_Done_FreeType(library);
    }
};

FontCatalog& FontCatalog::Instance()
{
    // Kept to the end of the process, which frees its faces at once: closing each took
    // milliseconds of every program's exit. Only fontconfig, which holds no face, is ended.
    static FontCatalog* catalog = []
    {
        auto* made = new FontCatalog(false);
        if (made->m_fontconfig)
            std::atexit(FcFini);
        // The glyphs this program rendered, for the next.
        std::atexit([] { Instance().m_state->keptGlyphs.Keep(); });
        return made;
    }();
    return *catalog;
}

std::unique_ptr<FontCatalog> FontCatalog::MakeAnother()
{
    return std::unique_ptr<FontCatalog>(new FontCatalog(true));
}

bool FontCatalog::FromTable() const
{
    return m_state->fromTable;
}

FontCatalog::FontCatalog(bool ownConfig) : m_state(std::make_unique<State>())
{
    // Made first so that it outlives the catalogue's instances, whose ends close faces.
    FreeTypeLock();
    if (FT_Init_FreeType(&m_state->library) != 0)
    {
        m_state->library = nullptr;
        return;
    }
    m_state->tablePath = FontTablePath();
    if (FontTable table; ReadFontTable(m_state->tablePath, m_state->library, table))
    {
        m_entries = std::move(table.entries);
        m_available = true;
        UseTable(table);
        m_state->keptGlyphs.Bind(m_state->tablePath, table.identity);
        return;
    }
    FcConfig* config = nullptr;
    if (ownConfig)
    {
        config = FcInitLoadConfigAndFonts();
        if (!config)
            return;
    }
    else
    {
        if (!FcInit())
            return;
        m_fontconfig = true;
        config = FcConfigGetCurrent();
    }
    m_available = FindEntries(config);
    if (!m_available)
        m_entries.clear();
    else
        WatchConfiguration(config, m_entries, m_state->watched);
    if (ownConfig)
        FcConfigDestroy(config);
}

bool FontCatalog::FindEntries(FcConfig* config)
{
    struct Family
    {
        const char* name;
        Host host;
        bool outline;
        std::vector<LONG> points;
        USHORT codePage;
    };
    const Family families[] = {
        {"System Proportional", Host::Sans, false, {10}, 850},
        {"System Monospaced", Host::Mono, false, {10}, 850},
        {"Helv", Host::Sans, false, {8, 10, 12, 14, 18, 24}, 850},
        {"Tms Rmn", Host::Serif, false, {8, 10, 12, 14, 18, 24}, 850},
        {"Helvetica", Host::Sans, true, {}, 850},
        {"Times New Roman", Host::Serif, true, {}, 850},
        {"Courier", Host::Mono, true, {}, 850},
        {"Symbol Set", Host::Sans, true, {}, CP_SYMBOL},
    };
    // PM's text-window face: the mono face fitted into fixed cells (width x height).
    const Family vio{"System VIO", Host::Mono, false, {}, 850};
    const std::pair<LONG, LONG> cells[] = {{8, 8}, {6, 10}, {8, 12}, {8, 14}, {8, 16}};

    // Entries share a handful of installed faces: each is matched once, the matches on threads
    // (each runs the whole of fontconfig's configuration).
    struct FileMatch
    {
        std::tuple<Host, bool, bool> style;
        char path[4096];
    };
    std::vector<FileMatch> matches;
    const auto need = [&matches](Host host, bool bold, bool italic)
    {
        const std::tuple<Host, bool, bool> style{host, bold, italic};
        if (std::none_of(matches.begin(), matches.end(),
                         [&](const FileMatch& m) { return m.style == style; }))
            matches.push_back({style, {}});
    };
    for (const Family& f : families)
        for (int style = 0; style < (f.outline ? 4 : 1); ++style)
            need(f.host, style & 1, style & 2);
    need(vio.host, false, false);
    struct Matching
    {
        FcConfig* config;
        std::vector<FileMatch>* matches;
    } matching{config, &matches};
    DoneLibraries(RunOnThreads(
        matches.size(),
        [](void* context, std::size_t i, FT_Library)
        {
            const Matching& work = *static_cast<const Matching*>(context);
            FileMatch& m = (*work.matches)[i];
            FindFile(work.config, std::get<0>(m.style), std::get<1>(m.style), std::get<2>(m.style), m.path);
        },
        &matching));

    LONG match = 1;
    bool complete = true;
    auto add = [&](const Family& f, bool bold, bool italic, LONG em)
    {
        CatalogEntry e;
        e.family = f.name;
        e.face = f.name;
        if (bold)
            e.face += " Bold";
        if (italic)
            e.face += " Italic";
        const std::tuple<Host, bool, bool> style{f.host, bold, italic};
        e.file =
            std::find_if(matches.begin(), matches.end(), [&](const FileMatch& m) { return m.style == style; })
                ->path;
        if (e.file.empty())
            complete = false;
        e.outline = f.outline;
        e.bold = bold;
        e.italic = italic;
        e.codePage = f.codePage;
        e.emPixels = em;
        e.lMatch = match++;
        m_entries.push_back(std::move(e));
    };
    for (const Family& f : families)
    {
        if (f.outline)
        {
            const LONG em = (OUTLINE_NOMINAL_DECIPOINTS * DEVICE_DPI + 360) / 720;
            add(f, false, false, em);
            add(f, true, false, em);
            add(f, false, true, em);
            add(f, true, true, em);
        }
        else
        {
            for (LONG pt : f.points)
                add(f, false, false, (pt * DEVICE_DPI + 36) / 72);
        }
    }
    const std::size_t firstCell = m_entries.size();
    for (const auto& [cellWidth, cellHeight] : cells)
    {
        add(vio, false, false, 0);
        m_entries.back().cellWidth = cellWidth;
        m_entries.back().cellHeight = cellHeight;
    }
    // Fitting a cell hints the same glyph at many sizes: the cells are fitted on threads too.
    struct CellFit
    {
        CatalogEntry* entry;
        bool fitted;
    };
    std::vector<CellFit> fits;
    for (std::size_t i = firstCell; i < m_entries.size(); ++i)
        fits.push_back({&m_entries[i], false});
    DoneLibraries(RunOnThreads(
        fits.size(),
        [](void* context, std::size_t i, FT_Library library)
        {
            CellFit& fit = (*static_cast<std::vector<CellFit>*>(context))[i];
            CatalogEntry& e = *fit.entry;
            fit.fitted =
                !e.file.empty() && FitCell(library, e.file, e.cellWidth, e.cellHeight, e.emWidth, e.emPixels);
        },
        &fits));
    return complete && std::all_of(fits.begin(), fits.end(), [](const CellFit& f) { return f.fitted; });
}

FontCatalog::~FontCatalog() = default;

int FontCatalog::FindFace(const std::string& face) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (strcasecmp(m_entries[i].face.c_str(), face.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

int FontCatalog::FindStyle(const std::string& family, bool bold, bool italic) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        const CatalogEntry& e = m_entries[i];
        if (strcasecmp(e.family.c_str(), family.c_str()) == 0 && e.bold == bold && e.italic == italic)
            return static_cast<int>(i);
    }
    return -1;
}

FontCatalog::StateKey FontCatalog::ListingKey(std::size_t entry) const
{
    const CatalogEntry& e = m_entries[entry];
    // The em Open gives the entry when it is listed.
    const LONG emHeight = std::clamp<LONG>(e.emPixels, 1, 2048);
    const LONG emWidth = std::clamp<LONG>(!e.outline && e.emWidth ? e.emWidth : e.emPixels, 1, 2048);
    return {entry, emWidth, emHeight, e.codePage, false, false};
}

// Listing every entry opens some thirty faces and hints some 7,000 glyphs: the first listing
// does it for all of them at once, the entries shared out among threads with FreeType
// libraries of their own, so a program's first font list waits for a few faces instead of all.
// The instances made of them are those opening would make (the same tables are filled). What
// it found is kept in the root's table for the programs after.
void FontCatalog::PrepareListing()
{
    if (m_state->fromTable)
        return; // every listed instance is made already
    // A root switched since the entries were found (tests do it) may have a table of them.
    const std::string tablePath = FontTablePath();
    if (FontTable table; tablePath != m_state->tablePath &&
                         ReadFontTable(tablePath, m_state->library, table) && table.entries == m_entries)
    {
        UseTable(table);
        m_state->keptGlyphs.Bind(tablePath, table.identity);
        return;
    }
    std::vector<ListingGroup> jobs;
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        for (std::size_t i = 0; i < m_entries.size(); ++i)
        {
            const CatalogEntry& e = m_entries[i];
            if (e.cellWidth > 0 || !CodePageTable(e.codePage))
                continue;
            const StateKey key = ListingKey(i);
            if (const auto it = m_state->instances.find(key);
                it != m_state->instances.end() && !it->second.expired())
                continue;
            const LONG emWidth = std::get<1>(key);
            const LONG emHeight = std::get<2>(key);
            PreparedFace prepared;
            prepared.entry = i;
            prepared.key = key;
            prepared.file = &e.file;
            auto group = std::find_if(jobs.begin(), jobs.end(),
                                      [&](const ListingGroup& g)
                                      {
                                          const PreparedFace& first = g.entries.front();
                                          return *first.file == e.file && std::get<1>(first.key) == emWidth &&
                                                 std::get<2>(first.key) == emHeight;
                                      });
            if (group == jobs.end())
                group = jobs.emplace(jobs.end());
            group->entries.push_back(std::move(prepared));
        }
    }
    const HostVector<FT_Library> libraries =
        jobs.empty() ? HostVector<FT_Library>()
                     : RunOnThreads(
                           jobs.size(),
                           [](void* context, std::size_t i, FT_Library library)
                           { (*static_cast<std::vector<ListingGroup>*>(context))[i].Run(library); },
                           &jobs);

    std::vector<std::shared_ptr<const FontInstance>> evicted;
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        std::lock_guard<std::mutex> ftGuard(FreeTypeLock());
        // The faces live in these libraries: kept, as the catalogue's own is.
        m_state->libraries.insert(m_state->libraries.end(), libraries.begin(), libraries.end());
        for (ListingGroup& group : jobs)
            for (PreparedFace& job : group.entries)
            {
                if (!job.face)
                    continue;
                if (const auto it = m_state->instances.find(job.key);
                    it != m_state->instances.end() && !it->second.expired())
                {
                    FT_Done_Face(job.face); // opened meanwhile on another thread
                    continue;
                }
                evicted.emplace_back();
                m_state->listed.push_back(MakeInstance(job.entry, job.key, job.face, &job, evicted.back()));
            }
        // The text-window cells, which need no advances hinted, here, so the table has them all.
        for (std::size_t i = 0; i < m_entries.size(); ++i)
        {
            const StateKey key = ListingKey(i);
            if (!CodePageTable(m_entries[i].codePage))
                continue;
            if (const auto it = m_state->instances.find(key);
                it != m_state->instances.end() && !it->second.expired())
                continue;
            FT_Face face = OpenFace(m_state->library, m_entries[i].file, std::get<1>(key), std::get<2>(key));
            if (!face)
                continue;
            evicted.emplace_back();
            m_state->listed.push_back(MakeInstance(i, key, face, nullptr, evicted.back()));
        }
    }
    KeepTable(tablePath);
}

void FontCatalog::KeepTable(const std::string& path)
{
    FontTable table;
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        table.entries = m_entries;
        table.watched = m_state->watched;
        for (std::size_t i = 0; i < m_entries.size(); ++i)
        {
            const StateKey key = ListingKey(i);
            const auto it = m_state->instances.find(key);
            const auto instance = it == m_state->instances.end() ? nullptr : it->second.lock();
            if (!instance)
                return; // a listing that could not open an entry is not kept
            TableInstance& t = table.instances.emplace_back();
            t.entry = static_cast<ULONG>(i);
            t.emWidth = std::get<1>(key);
            t.emHeight = std::get<2>(key);
            t.codePage = std::get<3>(key);
            t.metrics = instance->m_metrics;
            t.advances = instance->m_advances;
            std::copy(instance->m_impl->glyphIndex.begin(), instance->m_impl->glyphIndex.end(),
                      t.glyphs.begin());
            t.kerning = instance->m_impl->kerning;
        }
        for (const auto& [key, pairs] : m_state->kernedPairs)
            table.pairs.push_back({key.first, key.second, pairs});
    }
    // Glyphs are kept under the table only once it is written.
    if (CacheIdentity written; WriteFontTable(path, m_state->library, table, &written))
        m_state->keptGlyphs.Bind(path, written);
}

// With the catalogue's entries those of the table; instances opened meanwhile stay.
void FontCatalog::UseTable(FontTable& table)
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    for (TablePairs& p : table.pairs)
        m_state->kernedPairs.try_emplace({p.file, p.codePage}, std::move(p.pairs));
    for (TableInstance& t : table.instances)
    {
        const StateKey key{t.entry, t.emWidth, t.emHeight, t.codePage, false, false};
        if (const auto it = m_state->instances.find(key);
            it != m_state->instances.end() && !it->second.expired())
            continue;
        const CatalogEntry& e = m_entries[t.entry];
        auto impl = std::make_unique<FontInstance::Impl>();
        impl->library = m_state->library;
        impl->file = e.file;
        impl->emWidth = t.emWidth;
        impl->emHeight = t.emHeight;
        impl->table = CodePageTable(t.codePage);
        impl->keptGlyphs = &m_state->keptGlyphs;
        std::copy(t.glyphs.begin(), t.glyphs.end(), impl->glyphIndex.begin());
        impl->kerning = std::move(t.kerning);
        std::shared_ptr<FontInstance> instance(new FontInstance(std::move(impl)));
        instance->m_entry = e;
        instance->m_metrics = t.metrics;
        instance->m_advances = t.advances;
        m_state->instances[key] = instance;
        m_state->listed.push_back(std::move(instance));
    }
    m_state->fromTable = true;
}

bool FontCatalog::ListedMetrics(std::size_t entry, FONTMETRICS& metrics)
{
    if (entry >= m_entries.size())
        return false;
    std::call_once(m_state->listingPrepared, [this] { PrepareListing(); });
    const CatalogEntry& e = m_entries[entry];
    auto instance = Open(entry, e.emPixels, e.emPixels, e.codePage);
    if (!instance)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        if (std::find(m_state->listed.begin(), m_state->listed.end(), instance) == m_state->listed.end())
            m_state->listed.push_back(instance);
    }
    metrics = instance->Metrics();
    return true;
}

std::shared_ptr<const FontInstance> FontCatalog::Open(std::size_t entry, LONG emWidth, LONG emHeight,
                                                      USHORT codePage, bool emboldened, bool slanted)
{
    if (!m_available || entry >= m_entries.size())
        return nullptr;
    const CatalogEntry& e = m_entries[entry];
    const char32_t* table = CodePageTable(codePage);
    if (!table)
        return nullptr;
    if (!e.outline)
    {
        emHeight = e.emPixels;
        emWidth = e.emWidth ? e.emWidth : e.emPixels;
    }
    emWidth = std::clamp<LONG>(emWidth, 1, 2048);
    emHeight = std::clamp<LONG>(emHeight, 1, 2048);
    // A bold or italic face has the style already.
    emboldened = emboldened && !e.bold;
    slanted = slanted && !e.italic;

    // An instance dropped from the recent ones closes its face (under the FreeType lock) only
    // after both locks are given back.
    std::shared_ptr<const FontInstance> evicted;
    std::lock_guard<std::mutex> guard(m_state->lock);
    const State::Key key{entry, emWidth, emHeight, codePage, emboldened, slanted};
    if (auto it = m_state->instances.find(key); it != m_state->instances.end())
        if (auto alive = it->second.lock())
            return alive;

    std::lock_guard<std::mutex> ftGuard(FreeTypeLock());
    FT_Face face = OpenFace(m_state->library, e.file, emWidth, emHeight);
    if (!face)
        return nullptr;
    return MakeInstance(entry, key, face, nullptr, evicted);
}

// With both locks held. Takes the face over; `prepared`, when given, holds what a listing
// thread found for the entry at this em.
std::shared_ptr<const FontInstance> FontCatalog::MakeInstance(std::size_t entry, const StateKey& key,
                                                              FT_FaceRec_* face, const PreparedFace* prepared,
                                                              std::shared_ptr<const FontInstance>& evicted)
{
    const CatalogEntry& e = m_entries[entry];
    const LONG emWidth = std::get<1>(key);
    const LONG emHeight = std::get<2>(key);
    const USHORT codePage = std::get<3>(key);
    const bool emboldened = std::get<4>(key);
    const bool slanted = std::get<5>(key);
    const char32_t* table = CodePageTable(codePage);
    auto impl = std::make_unique<FontInstance::Impl>();
    impl->table = table;
    impl->emboldened = emboldened;
    impl->slanted = slanted;
    impl->face = face;
    impl->library = m_state->library;
    impl->file = e.file;
    impl->emWidth = emWidth;
    impl->emHeight = emHeight;
    impl->keptGlyphs = &m_state->keptGlyphs;
    // Nothing below fails: the instance (whose end takes the FreeType lock) outlives this scope.
    std::shared_ptr<FontInstance> instance(new FontInstance(std::move(impl)));
    FontInstance::Impl& im = *instance->m_impl;
    instance->m_entry = e;

    // Entries of one face at one size (a code page's glyphs shared with another) hint each
    // glyph's advance once; the synthesised styles start from the same hinted advances (a slant
    // changes none).
    const State::AdvanceKey advanceKey{e.file, emWidth, emHeight, false, false};
    // Bounded: a program zooming through sizes would otherwise keep every one.
    if (m_state->advances.size() >= State::ADVANCE_SIZES && !m_state->advances.contains(advanceKey))
        m_state->advances.clear();
    std::vector<LONG>& advances = m_state->advances[advanceKey];
    if (advances.empty())
    {
        advances.assign(static_cast<std::size_t>(std::max<FT_Long>(face->num_glyphs, 1)), -1);
        // A table's listed instances know the advances of their codes' glyphs.
        for (const auto& listed : m_state->listed)
            if (m_state->fromTable && listed->m_entry.file == e.file && listed->m_entry.cellWidth == 0 &&
                listed->m_impl->emWidth == emWidth && listed->m_impl->emHeight == emHeight)
                for (int c = 0; c < 256; ++c)
                    if (const FT_UInt glyph = listed->m_impl->glyphIndex[c]; glyph < advances.size())
                        advances[glyph] = listed->m_advances[c];
    }
    int firstChar = -1;
    int lastChar = -1;
    for (int c = 0; c < 256; ++c)
    {
        im.glyphIndex[c] = prepared ? prepared->glyphs[c] : table[c] ? FT_Get_Char_Index(face, table[c]) : 0;
        if (im.glyphIndex[c] != 0)
        {
            if (firstChar < 0)
                firstChar = c;
            lastChar = c;
        }
        // A cell face advances by its cell whatever the glyph.
        if (e.cellWidth > 0)
            continue;
        // A glyph index is below the face's count; anything else is not cached.
        const FT_UInt glyph = im.glyphIndex[c];
        LONG* known = glyph < advances.size() ? &advances[glyph] : nullptr;
        const LONG advance = known && *known >= 0 ? *known
                             : prepared           ? prepared->advances[c]
                                                  : HintedAdvance(face, glyph);
        if (known)
            *known = advance;
        instance->m_advances[c] = advance;
    }
    if (emboldened && e.cellWidth == 0)
    {
        const FT_Pos growth = im.BoldGrowth(instance->m_advances);
        for (int c = 0; c < 256; ++c)
        {
            LONG& advance = instance->m_advances[c];
            // A glyph that does not advance stays so; without a growth each outline is loaded.
            advance = growth >= 0 && advance > 0 ? Round26_6(static_cast<FT_Pos>(advance) * 64 + growth)
                                                 : im.LoadAdvance(static_cast<BYTE>(c));
        }
    }
    if (FT_HAS_KERNING(face))
    {
        // Which pairs kern at all depends on the face and code page only: found once, unscaled,
        // and only those are asked at each size.
        const State::PairKey pairKey{e.file, codePage};
        auto known = m_state->kernedPairs.find(pairKey);
        if (known == m_state->kernedPairs.end())
            known = m_state->kernedPairs
                        .emplace(pairKey, prepared ? prepared->pairs : KernedPairs(face, im.glyphIndex))
                        .first;
        const bool amountsKnown = prepared && prepared->pairs == known->second;
        // The amounts scale with the em alone: an instance the catalogue holds of the face at
        // this em and code page (another entry of it, another synthesised style) has them.
        const FontInstance* same = nullptr;
        const auto find = [&](const auto& held)
        {
            for (const auto& other : held)
                if (!same && other->m_impl->emWidth == emWidth && other->m_impl->emHeight == emHeight &&
                    other->m_metrics.usCodePage == codePage && other->m_entry.file == e.file)
                    same = other.get();
        };
        if (!amountsKnown)
        {
            find(m_state->listed);
            find(m_state->recent);
        }
        if (same)
            im.kerning = same->m_impl->kerning;
        for (std::size_t i = 0; i < known->second.size() && !same; ++i)
        {
            const auto [a, b] = known->second[i];
            FT_Vector k{};
            if (!amountsKnown &&
                FT_Get_Kerning(face, im.glyphIndex[a], im.glyphIndex[b], FT_KERNING_DEFAULT, &k) != 0)
                continue;
            const LONG amount = amountsKnown ? prepared->amounts[i] : Round26_6(k.x);
            if (amount != 0)
                im.kerning.push_back({a, b, amount});
        }
    }

    FONTMETRICS& m = instance->m_metrics;
    const FT_Size_Metrics& sm = face->size->metrics;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const double upem = face->units_per_EM ? face->units_per_EM : 2048.0;
    auto sx = [&](double v) { return static_cast<LONG>(std::lround(v * emWidth / upem)); };
    auto sy = [&](double v) { return static_cast<LONG>(std::lround(v * emHeight / upem)); };
    const LONG ascender = static_cast<LONG>(sm.ascender >> 6);
    const LONG descender = static_cast<LONG>(-(sm.descender >> 6));
    const bool fixedPitch = FT_IS_FIXED_WIDTH(face);
    CopyName(m.szFamilyname, e.family);
    CopyName(m.szFacename, e.face);
    m.usCodePage = codePage;
    m.lEmHeight = emHeight;
    m.lEmInc = emWidth;
    m.lMaxAscender = ascender;
    m.lMaxDescender = descender;
    m.lMaxBaselineExt = ascender + descender;
    m.lInternalLeading = std::max<LONG>(0, m.lMaxBaselineExt - emHeight);
    m.lExternalLeading = std::max<LONG>(0, static_cast<LONG>(sm.height >> 6) - m.lMaxBaselineExt);
    m.lMaxCharInc = *std::max_element(instance->m_advances.begin(), instance->m_advances.end());
    m.lAveCharWidth = fixedPitch ? instance->m_advances['x'] : (os2 ? sx(os2->xAvgCharWidth) : emWidth / 2);
    if (os2)
    {
        m.lXHeight = os2->version >= 2 ? sy(os2->sxHeight) : emHeight / 2;
        m.lLowerCaseAscent = sy(os2->sTypoAscender);
        m.lLowerCaseDescent = sy(-os2->sTypoDescender);
        m.usWeightClass = PmWeightClass(os2->usWeightClass);
        m.usWidthClass = static_cast<USHORT>(std::clamp<int>(os2->usWidthClass, 1, 9));
        m.lSubscriptXSize = sx(os2->ySubscriptXSize);
        m.lSubscriptYSize = sy(os2->ySubscriptYSize);
        m.lSubscriptXOffset = sx(os2->ySubscriptXOffset);
        m.lSubscriptYOffset = sy(os2->ySubscriptYOffset);
        m.lSuperscriptXSize = sx(os2->ySuperscriptXSize);
        m.lSuperscriptYSize = sy(os2->ySuperscriptYSize);
        m.lSuperscriptXOffset = sx(os2->ySuperscriptXOffset);
        m.lSuperscriptYOffset = sy(os2->ySuperscriptYOffset);
        m.lStrikeoutSize = std::max<LONG>(1, sy(os2->yStrikeoutSize));
        m.lStrikeoutPosition = sy(os2->yStrikeoutPosition);
        m.sFamilyClass = os2->sFamilyClass;
        static_assert(sizeof(os2->panose) == 10);
        std::memcpy(&m.panose, os2->panose, 10);
    }
    else
    {
        m.usWeightClass = e.bold ? 7 : 5;
        m.usWidthClass = 5;
    }
    if (emboldened && m.usWeightClass < 7)
        m.usWeightClass = 7;
    if (post)
    {
        m.lUnderscoreSize = std::max<LONG>(1, sy(post->underlineThickness));
        // At least one row under the baseline, clear of the glyphs standing on it.
        m.lUnderscorePosition = std::max<LONG>(1, -sy(post->underlinePosition));
        m.sCharSlope = SlopeOf(post->italicAngle);
    }
    if (slanted && m.sCharSlope == 0)
        m.sCharSlope = SlopeOf(-static_cast<FT_Fixed>(std::atan(0.2) * 180.0 / std::numbers::pi * 65536.0));
    m.sXDeviceRes = DEVICE_DPI;
    m.sYDeviceRes = DEVICE_DPI;
    m.sFirstChar = static_cast<SHORT>(std::max(firstChar, 0));
    m.sLastChar = static_cast<SHORT>(std::max(lastChar, 0));
    m.sDefaultChar = m.sFirstChar;
    m.sBreakChar = 32;
    m.sNominalPointSize = static_cast<SHORT>((emHeight * 720 + DEVICE_DPI / 2) / DEVICE_DPI);
    m.sMinimumPointSize = e.outline ? 10 : m.sNominalPointSize;
    m.sMaximumPointSize = e.outline ? 7200 : m.sNominalPointSize;
    m.fsType =
        static_cast<USHORT>((fixedPitch ? FM_TYPE_FIXED : 0) | (im.kerning.empty() ? 0 : FM_TYPE_KERNING));
    m.fsDefn = static_cast<USHORT>((e.outline ? FM_DEFN_OUTLINE : 0) | FM_DEFN_GENERIC);
    m.fsSelection = static_cast<USHORT>((e.italic || slanted ? FM_SEL_ITALIC : 0) |
                                        (e.bold || emboldened ? FM_SEL_BOLD : 0));
    m.sKerningPairs = static_cast<SHORT>(std::min<std::size_t>(im.kerning.size(), 32767));
    m.lMatch = e.lMatch;
    if (e.cellWidth > 0)
    {
        // Every code fills one cell; the rows the em leaves go above the ascender.
        instance->m_advances.fill(e.cellWidth);
        m.lEmInc = e.cellWidth;
        m.lMaxCharInc = e.cellWidth;
        m.lAveCharWidth = e.cellWidth;
        m.lMaxBaselineExt = e.cellHeight;
        m.lMaxAscender = e.cellHeight - m.lMaxDescender;
        m.lInternalLeading = e.cellHeight - emHeight;
        m.lExternalLeading = 0;
        m.fsType |= FM_TYPE_FIXED;
    }

    m_state->instances[key] = instance;
    m_state->recent.push_back(instance);
    if (m_state->recent.size() > State::RECENT)
    {
        evicted = std::move(m_state->recent.front());
        m_state->recent.pop_front();
    }
    return instance;
}
} // namespace os2::fonts
