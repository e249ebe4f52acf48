#include "os2/fonts/FontCatalog.h"

#include "os2/fonts/CodePages.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TAGS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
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

struct Glyph
{
    bool loaded = false;
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG rows = 0;
    LONG pitch = 0;
    std::vector<BYTE> bits; // one bit per pixel, most significant first, rows from the top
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

std::string FindFile(Host host, bool bold, bool italic)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(HostFamily(host)));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (match)
    {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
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

using CodePairs = std::vector<std::pair<BYTE, BYTE>>;

// Every pair of codes whose glyphs kern (unscaled), by asking each of the 65,536.
CodePairs ProbeKernedPairs(FT_Face face, const std::array<FT_UInt, 256>& glyphIndex)
{
    CodePairs found;
    for (int a = 0; a < 256; ++a)
    {
        if (!glyphIndex[a])
            continue;
        for (int b = 0; b < 256; ++b)
        {
            FT_Vector k{};
            if (glyphIndex[b] &&
                FT_Get_Kerning(face, glyphIndex[a], glyphIndex[b], FT_KERNING_UNSCALED, &k) == 0 && k.x != 0)
                found.emplace_back(static_cast<BYTE>(a), static_cast<BYTE>(b));
        }
    }
    return found;
}

std::uint16_t Be16(const FT_Byte* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// The same pairs from the face's own kerning table: its format 0 subtables list every glyph
// pair FreeType can kern, walked with FreeType's bounds (each subtable clamped to the table),
// so only those need asking. False when the table is not one that walk reads.
bool TableKernedPairs(FT_Face face, const std::array<FT_UInt, 256>& glyphIndex, CodePairs& found)
{
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) != 0 || length < 4)
        return false;
    std::vector<FT_Byte> table(length);
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length) != 0 || Be16(table.data()) != 0)
        return false;
    // The codes of each glyph of the code page (several codes may share one).
    std::vector<std::pair<FT_UInt, BYTE>> codes;
    for (int c = 0; c < 256; ++c)
        if (glyphIndex[c])
            codes.emplace_back(glyphIndex[c], static_cast<BYTE>(c));
    std::sort(codes.begin(), codes.end());
    const auto codesOf = [&codes](FT_UInt glyph)
    {
        return std::equal_range(codes.begin(), codes.end(), std::pair<FT_UInt, BYTE>(glyph, 0),
                                [](const auto& x, const auto& y) { return x.first < y.first; });
    };
    std::vector<std::uint16_t> candidates; // first * 256 + second
    const FT_Byte* const end = table.data() + length;
    const FT_Byte* p = table.data() + 4;
    for (std::uint16_t n = Be16(table.data() + 2); n > 0 && p + 6 <= end; --n)
    {
        const std::size_t size = Be16(p + 2);
        if (size <= 14)
            break;
        const FT_Byte* next = static_cast<std::size_t>(end - p) < size ? end : p + size;
        if (Be16(p + 4) >> 8 == 0 && p + 14 <= next)
        {
            const std::size_t pairs =
                std::min<std::size_t>(Be16(p + 6), static_cast<std::size_t>(end - p - 14) / 6);
            for (const FT_Byte* q = p + 14; q < p + 14 + pairs * 6; q += 6)
            {
                const auto [left, leftEnd] = codesOf(Be16(q));
                const auto [right, rightEnd] = codesOf(Be16(q + 2));
                for (auto a = left; a != leftEnd; ++a)
                    for (auto b = right; b != rightEnd; ++b)
                        candidates.push_back(static_cast<std::uint16_t>(a->second << 8 | b->second));
            }
        }
        p = next;
    }
    // In code order, each once (subtables may repeat a pair).
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const std::uint16_t pair : candidates)
    {
        FT_Vector k{};
        const auto a = static_cast<BYTE>(pair >> 8);
        const auto b = static_cast<BYTE>(pair & 0xFF);
        if (FT_Get_Kerning(face, glyphIndex[a], glyphIndex[b], FT_KERNING_UNSCALED, &k) == 0 && k.x != 0)
            found.emplace_back(a, b);
    }
    return true;
}

CodePairs KernedPairs(FT_Face face, const std::array<FT_UInt, 256>& glyphIndex)
{
    CodePairs found;
    if (TableKernedPairs(face, glyphIndex, found))
        return found;
    return ProbeKernedPairs(face, glyphIndex);
}
} // namespace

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
    FT_Face face = nullptr;
    const char32_t* table = nullptr;
    bool emboldened = false;
    bool slanted = false;
    std::array<FT_UInt, 256> glyphIndex{};
    mutable std::array<Glyph, 256> glyphs;
    std::vector<KerningPair> kerning;
    std::vector<std::int16_t> kernTable; // 256 x 256, built only when pairs exist

    // Loads the outline of a code hinted for monochrome output, with synthesised styles.
    bool Load(BYTE code) const
    {
        if (FT_Load_Glyph(face, glyphIndex[code], FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0)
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
        if (FT_Load_Glyph(face, glyphIndex[code],
                          FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO | FT_LOAD_ADVANCE_ONLY) != 0)
            return 0;
        return Round26_6(face->glyph->advance.x);
    }

    const Glyph& Rendered(BYTE code) const
    {
        Glyph& g = glyphs[code];
        if (g.loaded)
            return g;
        g.loaded = true;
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
    if (kerning && !m_impl->kernTable.empty())
        for (std::size_t i = 0; i + 1 < count; ++i)
            total += KerningAmount(chars[i], chars[i + 1]);
    return total;
}

LONG FontInstance::KerningAmount(BYTE first, BYTE second) const
{
    if (m_impl->kernTable.empty())
        return 0;
    return m_impl->kernTable[static_cast<std::size_t>(first) * 256 + second];
}

const std::vector<KerningPair>& FontInstance::KerningPairs() const
{
    return m_impl->kerning;
}

LONG FontInstance::DrawString(const BYTE* chars, std::size_t count, const LONG* increments, LONG x, LONG y,
                              const ClipBox& clip, PixelSink sink, void* context, bool hollow) const
{
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    LONG penX = x;
    for (std::size_t i = 0; i < count; ++i)
    {
        const Glyph& g = m_impl->Rendered(chars[i]);
        ClipBox box = clip;
        if (m_entry.cellWidth > 0)
        {
            // A cell face inks inside its cell only, as a text window's character cells do.
            const LONG bottom = y - m_metrics.lMaxDescender;
            box = {std::max(clip.x0, penX), std::max(clip.y0, bottom),
                   std::min(clip.x1, penX + m_entry.cellWidth),
                   std::min(clip.y1, bottom + m_entry.cellHeight)};
        }
        const auto set = [&g](LONG r, LONG c)
        {
            return r >= 0 && r < g.rows && c >= 0 && c < g.width &&
                   (g.bits[static_cast<std::size_t>(r) * static_cast<std::size_t>(g.pitch) +
                           static_cast<std::size_t>(c >> 3)] &
                    (0x80 >> (c & 7)));
        };
        for (LONG r = 0; r < g.rows; ++r)
        {
            const LONG py = y + g.top - 1 - r;
            if (py < box.y0 || py >= box.y1)
                continue;
            const BYTE* row = g.bits.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(g.pitch);
            for (LONG c = 0; c < g.width; ++c)
            {
                if (!(row[c >> 3] & (0x80 >> (c & 7))))
                    continue;
                if (hollow && set(r - 1, c) && set(r + 1, c) && set(r, c - 1) && set(r, c + 1))
                    continue;
                const LONG px = penX + g.left + c;
                if (px >= box.x0 && px < box.x1)
                    sink(context, px, py);
            }
        }
        penX += increments ? increments[i] : m_advances[chars[i]];
    }
    return penX;
}

LONG FontInstance::DrawString(const BYTE* chars, std::size_t count, const LONG* increments, LONG x, LONG y,
                              TextSurface& surface, ULONG colour) const
{
    struct Paint
    {
        TextSurface* s;
        ULONG colour;
    } paint{&surface, colour & 0x00FFFFFF};
    const ClipBox clip{0, 0, surface.cx, surface.cy};
    return DrawString(
        chars, count, increments, x, y, clip,
        [](void* c, LONG px, LONG py)
        {
            auto* p = static_cast<Paint*>(c);
            p->s->pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(p->s->stride) +
                         static_cast<std::size_t>(px)] = p->colour;
        },
        &paint);
}

struct FontCatalog::State
{
    FT_Library library = nullptr;
    std::mutex lock;
    using Key = std::tuple<std::size_t, LONG, LONG, USHORT, bool, bool>;
    std::map<Key, std::weak_ptr<const FontInstance>> instances;
    using AdvanceKey = std::tuple<std::string, LONG, LONG, bool, bool>;
    std::map<AdvanceKey, std::map<FT_UInt, LONG>> advances;
    static constexpr std::size_t ADVANCE_SIZES = 64; // more than the listed fonts have
    using PairKey = std::pair<std::string, USHORT>;
    std::map<PairKey, std::vector<std::pair<BYTE, BYTE>>> kernedPairs;
    // Listed fonts stay open: GpiQueryFonts asks for them again and again.
    std::vector<std::shared_ptr<const FontInstance>> listed;
    // The last instances opened stay open too: a PS holds none between its text calls.
    std::deque<std::shared_ptr<const FontInstance>> recent;
    static constexpr std::size_t RECENT = 16;
};

FontCatalog& FontCatalog::Instance()
{
    // Kept to the end of the process, which frees its faces at once: closing each took
    // milliseconds of every program's exit. Only fontconfig, which holds no face, is ended.
    static FontCatalog* catalog = []
    {
        auto* made = new FontCatalog;
        if (made->m_fontconfig)
            std::atexit(FcFini);
        return made;
    }();
    return *catalog;
}

FontCatalog::FontCatalog() : m_state(std::make_unique<State>())
{
    // Made first so that it outlives the catalogue's instances, whose ends close faces.
    FreeTypeLock();
    if (FT_Init_FreeType(&m_state->library) != 0)
    {
        m_state->library = nullptr;
        return;
    }
    if (!FcInit())
        return;
    m_fontconfig = true;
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
    LONG match = 1;
    bool complete = true;
    // Entries share a handful of installed faces: each is matched once.
    std::map<std::tuple<Host, bool, bool>, std::string> files;
    auto add = [&](const Family& f, bool bold, bool italic, LONG em)
    {
        CatalogEntry e;
        e.family = f.name;
        e.face = f.name;
        if (bold)
            e.face += " Bold";
        if (italic)
            e.face += " Italic";
        auto file = files.find({f.host, bold, italic});
        if (file == files.end())
            file = files.emplace(std::tuple{f.host, bold, italic}, FindFile(f.host, bold, italic)).first;
        e.file = file->second;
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
    // PM's text-window face: the mono face fitted into fixed cells (width x height).
    const Family vio{"System VIO", Host::Mono, false, {}, 850};
    const std::pair<LONG, LONG> cells[] = {{8, 8}, {6, 10}, {8, 12}, {8, 14}, {8, 16}};
    for (const auto& [cellWidth, cellHeight] : cells)
    {
        add(vio, false, false, 0);
        CatalogEntry& e = m_entries.back();
        e.cellWidth = cellWidth;
        e.cellHeight = cellHeight;
        std::lock_guard<std::mutex> ftGuard(FreeTypeLock());
        if (e.file.empty() ||
            !FitCell(m_state->library, e.file, cellWidth, cellHeight, e.emWidth, e.emPixels))
            complete = false;
    }
    if (!complete)
    {
        m_entries.clear();
        return;
    }
    m_available = true;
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

bool FontCatalog::ListedMetrics(std::size_t entry, FONTMETRICS& metrics)
{
    if (entry >= m_entries.size())
        return false;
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

    auto impl = std::make_unique<FontInstance::Impl>();
    impl->table = table;
    impl->emboldened = emboldened;
    impl->slanted = slanted;
    std::lock_guard<std::mutex> ftGuard(FreeTypeLock());
    FT_Face face = nullptr;
    if (FT_New_Face(m_state->library, e.file.c_str(), 0, &face) != 0)
        return nullptr;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(emWidth), static_cast<FT_UInt>(emHeight)) != 0)
    {
        FT_Done_Face(face);
        return nullptr;
    }
    impl->face = face;
    // Nothing below fails: the instance (whose end takes the FreeType lock) outlives this scope.
    std::shared_ptr<FontInstance> instance(new FontInstance(std::move(impl)));
    FontInstance::Impl& im = *instance->m_impl;
    instance->m_entry = e;

    // Entries of one face at one size (a code page's glyphs shared with another) hint each
    // glyph's advance once.
    const State::AdvanceKey advanceKey{e.file, emWidth, emHeight, emboldened, slanted};
    // Bounded: a program zooming through sizes would otherwise keep every one.
    if (m_state->advances.size() >= State::ADVANCE_SIZES && !m_state->advances.contains(advanceKey))
        m_state->advances.clear();
    std::map<FT_UInt, LONG>& advances = m_state->advances[advanceKey];
    int firstChar = -1;
    int lastChar = -1;
    for (int c = 0; c < 256; ++c)
    {
        im.glyphIndex[c] = table[c] ? FT_Get_Char_Index(face, table[c]) : 0;
        if (im.glyphIndex[c] != 0)
        {
            if (firstChar < 0)
                firstChar = c;
            lastChar = c;
        }
        // A cell face advances by its cell whatever the glyph.
        if (e.cellWidth > 0)
            continue;
        const auto [known, fresh] = advances.try_emplace(im.glyphIndex[c], 0);
        if (fresh)
            known->second = im.LoadAdvance(static_cast<BYTE>(c));
        instance->m_advances[c] = known->second;
    }
    if (FT_HAS_KERNING(face))
    {
        // Which pairs kern at all depends on the face and code page only: found once, unscaled,
        // and only those are asked at each size.
        const State::PairKey pairKey{e.file, codePage};
        auto known = m_state->kernedPairs.find(pairKey);
        if (known == m_state->kernedPairs.end())
            known = m_state->kernedPairs.emplace(pairKey, KernedPairs(face, im.glyphIndex)).first;
        for (const auto& [a, b] : known->second)
        {
            FT_Vector k{};
            if (FT_Get_Kerning(face, im.glyphIndex[a], im.glyphIndex[b], FT_KERNING_DEFAULT, &k) != 0)
                continue;
            const LONG amount = Round26_6(k.x);
            if (amount == 0)
                continue;
            if (im.kernTable.empty())
                im.kernTable.assign(256 * 256, 0);
            im.kernTable[static_cast<std::size_t>(a) * 256 + b] = static_cast<std::int16_t>(amount);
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
