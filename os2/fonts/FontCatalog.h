// The installed fonts under Presentation Manager's names, over FreeType and fontconfig.
//
// The catalogue lists PM's public fonts ("System Proportional", "Helv", "Helvetica Bold" ...),
// each backed by an installed face, and synthesises their FONTMETRICS. A FontInstance is one
// face at one size and code page: it keeps the advances of the 256 codes, so measuring never
// renders, and it draws glyphs without anti-aliasing with exactly those advances, so what is
// measured is what is drawn.
#pragma once

#include "os2/gpi/GpiDefs.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

struct FT_FaceRec_;
struct _FcConfig;

namespace os2::fonts
{
// Selection and type bits of FONTMETRICS and FATTRS.
inline constexpr USHORT FM_SEL_ITALIC = 0x0001;
inline constexpr USHORT FM_SEL_UNDERSCORE = 0x0002;
inline constexpr USHORT FM_SEL_OUTLINE = 0x0008;
inline constexpr USHORT FM_SEL_STRIKEOUT = 0x0010;
inline constexpr USHORT FM_SEL_BOLD = 0x0020;
inline constexpr USHORT FM_TYPE_KERNING = 0x0004;

inline constexpr LONG DEVICE_DPI = 96;
// The em outline fonts are listed at: 12 points.
inline constexpr LONG OUTLINE_NOMINAL_DECIPOINTS = 120;

struct CatalogEntry
{
    std::string family; // "Helvetica"
    std::string face;   // "Helvetica Bold Italic"
    std::string file;   // the installed face behind it
    bool outline = false;
    bool bold = false;
    bool italic = false;
    USHORT codePage = 850;
    LONG emPixels = 0; // a bitmap font's one size; the nominal size of an outline font
    LONG emWidth = 0;  // a bitmap font's em width when it differs from its height, else 0
    // A character-cell face ("System VIO"): every code advances by the cell width and the line
    // is the cell height. 0 for the others.
    LONG cellWidth = 0;
    LONG cellHeight = 0;
    LONG lMatch = 0; // unique per entry
    bool operator==(const CatalogEntry&) const = default;
};

struct KerningPair
{
    BYTE first;
    BYTE second;
    LONG amount; // pixels
    bool operator==(const KerningPair&) const = default;
};

// What the glyph renderer writes into: 0x00RRGGBB pixels, rows counted from the bottom as in
// PM (row y at pixels + y * stride).
struct TextSurface
{
    ULONG* pixels = nullptr;
    LONG cx = 0;
    LONG cy = 0;
    LONG stride = 0; // in pixels
};

// One glyph pixel to paint: called with PM coordinates inside the clip box only.
using PixelSink = void (*)(void* context, LONG x, LONG y);
// Glyph pixels [x0, x1) of row y to paint, in PM coordinates inside the clip box only.
using RunSink = void (*)(void* context, LONG y, LONG x0, LONG x1);

// How far from the origin (either way, in x and in y) a glyph's pen may lie and still be drawn;
// beyond it the glyph is off every surface and its pels' sums would leave LONG.
inline constexpr long long PEN_NEAR = 1LL << 28;

struct ClipBox
{
    LONG x0, y0, x1, y1; // x1, y1 exclusive
};

class FontInstance
{
public:
    ~FontInstance();
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;

    const CatalogEntry& Entry() const { return m_entry; }
    const FONTMETRICS& Metrics() const { return m_metrics; }
    // Whole-pixel advance of each code (hinted, as drawn).
    const std::array<LONG, 256>& Advances() const { return m_advances; }
    LONG Advance(BYTE code) const { return m_advances[code]; }
    // Sum of the advances plus the kerning of adjacent pairs when asked.
    LONG MeasureString(const BYTE* chars, std::size_t count, bool kerning) const;
    // Kerning amount between two codes in pixels.
    LONG KerningAmount(BYTE first, BYTE second) const;
    // Every non-zero pair, ordered by first and second code.
    const std::vector<KerningPair>& KerningPairs() const;

    // Draws the codes with their baseline origin at (x, y) (PM coordinates). Each glyph's origin
    // moves by `increments[i]` when given, else by its advance. Returns the pen position after
    // the last glyph. Glyph pixels are set fully; nothing else is touched. `hollow` (the outline
    // effect) sets only the glyph pixels next to one outside the glyph, left, right, up or down.
    // Pixel by pixel, each glyph's rows from the top and each row from the left.
    LONG DrawString(const BYTE* chars, std::size_t count, const LONG* increments, LONG x, LONG y,
                    const ClipBox& clip, PixelSink sink, void* context, bool hollow = false) const;
    // The same pixels in the same order as runs along their rows, each glyph's runs kept from
    // when it was first drawn.
    LONG DrawRuns(const BYTE* chars, std::size_t count, const LONG* increments, LONG x, LONG y,
                  const ClipBox& clip, RunSink sink, void* context, bool hollow = false) const;
    // The runs over a surface with a colour, overpainting, inside `clip` when given.
    LONG DrawString(const BYTE* chars, std::size_t count, const LONG* increments, LONG x, LONG y,
                    TextSurface& surface, ULONG colour, const ClipBox* clip = nullptr) const;

private:
    friend class FontCatalog;
    struct Impl;
    explicit FontInstance(std::unique_ptr<Impl> impl);
    // Calls f(y, x0, x1) for each run of DrawRuns.
    template <class F>
    LONG EachRun(const BYTE* chars, std::size_t count, const LONG* increments, LONG x, LONG y,
                 const ClipBox& clip, bool hollow, F&& f) const;

    std::unique_ptr<Impl> m_impl;
    CatalogEntry m_entry;
    FONTMETRICS m_metrics{};
    std::array<LONG, 256> m_advances{};
};

struct FontTable;

class FontCatalog
{
public:
    static FontCatalog& Instance();

    // False when FreeType or the installed faces are missing; the list is then empty.
    bool IsAvailable() const { return m_available; }
    const std::vector<CatalogEntry>& Entries() const { return m_entries; }
    // Index of the entry with this face name (case-insensitive), -1 when none.
    int FindFace(const std::string& face) const;
    // The face of a family with these attributes, -1 when the family has none.
    int FindStyle(const std::string& family, bool bold, bool italic) const;
    // The FONTMETRICS PM lists for an entry (GpiQueryFonts).
    bool ListedMetrics(std::size_t entry, FONTMETRICS& metrics);

    // A face at an em of `emWidth` x `emHeight` pixels in a code page (437, 850, 860, 861, 863,
    // 865; 65400 for the symbol set). A bitmap entry ignores the size asked and gives its own.
    // `emboldened` and `slanted` synthesise bold and italic on a face that lacks them. Instances
    // are cached and shared; nullptr for an unknown entry or code page.
    std::shared_ptr<const FontInstance> Open(std::size_t entry, LONG emWidth, LONG emHeight, USHORT codePage,
                                             bool emboldened = false, bool slanted = false);

    // Whether the listing came from the font table a program before kept in the root
    // (FontTable.h) rather than from FreeType.
    bool FromTable() const;

    // For tests: a catalogue of its own, made as a program's first is (from the root's font table
    // when it is valid, else with fontconfig's configuration loaded afresh from the environment
    // as it is now). Its instances must end before it.
    static std::unique_ptr<FontCatalog> MakeAnother();
    ~FontCatalog();

    FontCatalog(const FontCatalog&) = delete;
    FontCatalog& operator=(const FontCatalog&) = delete;

private:
    // `ownConfig`: a fontconfig configuration of its own instead of the process's current one.
    explicit FontCatalog(bool ownConfig);
    struct State;
    // An instance's entry, em width and height, code page, emboldened, slanted.
    using StateKey = std::tuple<std::size_t, LONG, LONG, USHORT, bool, bool>;
    struct PreparedFace;
    struct ListingGroup;
    // The entries fontconfig matches and the cells fitted to them; false when incomplete.
    bool FindEntries(_FcConfig* config);
    // Takes the listed instances of a table read from the root.
    void UseTable(FontTable& table);
    // The instance key an entry is listed at.
    StateKey ListingKey(std::size_t entry) const;
    // Opens every listed entry at once.
    void PrepareListing();
    // Writes what the first listing found to the root's table at `path`.
    void KeepTable(const std::string& path);
    std::shared_ptr<const FontInstance> MakeInstance(std::size_t entry, const StateKey& key,
                                                     FT_FaceRec_* face, const PreparedFace* prepared,
                                                     std::shared_ptr<const FontInstance>& evicted);
    std::unique_ptr<State> m_state;
    bool m_available = false;
    bool m_fontconfig = false;
    std::vector<CatalogEntry> m_entries;
};

// PM's weight class (1-9, 5 normal, 7 bold) of a TrueType weight (100-900).
USHORT PmWeightClass(USHORT trueTypeWeight);
} // namespace os2::fonts
