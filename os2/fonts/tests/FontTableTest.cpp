#include "os2/fonts/FontTable.h"

#include "os2/Os2Root.h"
#include "os2/fonts/CodePages.h"
#include "os2/fonts/GlyphCache.h"
#include "os2/testing/Os2Testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace os2::fonts;
namespace fs = std::filesystem;

namespace
{
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets an environment variable for the life of a test.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

std::vector<BYTE> Sample()
{
    // Kerned capitals, descenders, accented and box-drawing codes, the text window's symbols.
    const char text[] = "AVWAY To fij Qg@ \x81\x82\x9B\xD5\xB0\xC5\xDB\x01\x0F 019";
    return {text, text + sizeof text - 1};
}

// The pixels of the sample drawn at a baseline that shows its descenders.
std::vector<ULONG> Drawn(const FontInstance& font)
{
    const auto text = Sample();
    const LONG cx = font.MeasureString(text.data(), text.size(), false) + 8;
    const LONG cy = font.Metrics().lMaxBaselineExt + 4;
    std::vector<ULONG> pixels(static_cast<std::size_t>(cx * cy), 0);
    TextSurface surface{pixels.data(), cx, cy, cx};
    font.DrawString(text.data(), text.size(), nullptr, 2, font.Metrics().lMaxDescender + 2, surface,
                    0xFFFFFF);
    return pixels;
}

void ExpectSameInstance(const FontInstance& a, const FontInstance& b, const std::string& what)
{
    EXPECT_EQ(a.Entry(), b.Entry()) << what;
    EXPECT_EQ(std::memcmp(&a.Metrics(), &b.Metrics(), sizeof(FONTMETRICS)), 0) << what;
    EXPECT_EQ(a.Advances(), b.Advances()) << what;
    EXPECT_EQ(a.KerningPairs(), b.KerningPairs()) << what;
    const auto text = Sample();
    EXPECT_EQ(a.MeasureString(text.data(), text.size(), true),
              b.MeasureString(text.data(), text.size(), true))
        << what;
    EXPECT_EQ(Drawn(a), Drawn(b)) << what;
}

// Everything a program sees of two catalogues' fonts, byte for byte: the entries; every listed
// entry's metrics, advances, kerning and drawn pixels, with a synthesised bold of each; and
// instances of the kinds programs open, at other sizes, code pages and styles.
void ExpectSameFonts(FontCatalog& a, FontCatalog& b)
{
    ASSERT_EQ(a.Entries(), b.Entries());
    for (std::size_t i = 0; i < a.Entries().size(); ++i)
    {
        const CatalogEntry& e = a.Entries()[i];
        FONTMETRICS ma{};
        FONTMETRICS mb{};
        ASSERT_TRUE(a.ListedMetrics(i, ma) && b.ListedMetrics(i, mb)) << e.face;
        EXPECT_EQ(std::memcmp(&ma, &mb, sizeof ma), 0) << e.face;
        for (bool emboldened : {false, true})
        {
            auto fa = a.Open(i, e.emPixels, e.emPixels, e.codePage, emboldened);
            auto fb = b.Open(i, e.emPixels, e.emPixels, e.codePage, emboldened);
            ASSERT_TRUE(fa && fb) << e.face;
            ExpectSameInstance(*fa, *fb, e.face + (emboldened ? " emboldened" : ""));
        }
    }
    struct Row
    {
        const char* face;
        LONG em;
        USHORT codePage;
        bool emboldened;
        bool slanted;
    };
    const Row rows[] = {
        {"Helvetica", 16, 437, false, false},        {"Helvetica", 11, 850, true, false},
        {"Times New Roman", 24, 850, false, false},  {"Times New Roman", 13, 850, false, true},
        {"Helvetica Bold", 13, 850, false, false},   {"Courier", 20, 865, true, true},
        {"Symbol Set", 27, CP_SYMBOL, false, false}, {"Tms Rmn", 11, 850, true, true},
    };
    for (const Row& r : rows)
    {
        const int entry = a.FindFace(r.face);
        ASSERT_GE(entry, 0) << r.face;
        auto fa = a.Open(static_cast<std::size_t>(entry), r.em, r.em, r.codePage, r.emboldened, r.slanted);
        auto fb = b.Open(static_cast<std::size_t>(entry), r.em, r.em, r.codePage, r.emboldened, r.slanted);
        ASSERT_TRUE(fa && fb) << r.face;
        ExpectSameInstance(*fa, *fb, std::string(r.face) + " " + std::to_string(r.em));
    }
}

// Lists every entry, as GpiQueryFonts does; the first listing keeps the table.
void ListAll(FontCatalog& catalog)
{
    for (std::size_t i = 0; i < catalog.Entries().size(); ++i)
    {
        FONTMETRICS m{};
        ASSERT_TRUE(catalog.ListedMetrics(i, m)) << catalog.Entries()[i].face;
    }
}

// The sample's pixels as drawn, then those of its outline effect, run by run.
std::vector<ULONG> Pels(const FontInstance& font)
{
    std::vector<ULONG> pels = Drawn(font);
    const auto text = Sample();
    font.DrawRuns(
        text.data(), text.size(), nullptr, 0, 0, {-10000, -10000, 10000, 10000},
        [](void* context, LONG y, LONG x0, LONG x1)
        {
            auto& out = *static_cast<std::vector<ULONG>*>(context);
            out.insert(out.end(), {static_cast<ULONG>(y), static_cast<ULONG>(x0), static_cast<ULONG>(x1)});
        },
        &pels, true);
    return pels;
}

std::string GlyphFilePath()
{
    return GlyphCache::PathBeside(FontTablePath());
}

#define REQUIRE_FONTS()                                                                                      \
    if (!FontCatalog::Instance().IsAvailable())                                                              \
    GTEST_SKIP() << "FreeType, fontconfig or the DejaVu faces are not installed"
} // namespace

TEST(FontTable, TheNextProgramListsFromItWhatTheFirstFound)
{
    REQUIRE_FONTS();
    os2::testing::FreshRoot root;
    auto first = FontCatalog::MakeAnother();
    EXPECT_FALSE(first->FromTable());
    EXPECT_FALSE(fs::exists(FontTablePath())) << "kept by the first listing, not before";
    ListAll(*first);
    ASSERT_TRUE(fs::exists(FontTablePath()));
    // Nothing else is left beside it, and nothing on a drive.
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(root.Path()))
        names.insert(item.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"fonts.cache"});

    auto next = FontCatalog::MakeAnother();
    ASSERT_TRUE(next->FromTable());
    EXPECT_TRUE(next->IsAvailable());
    ExpectSameFonts(*first, *next);
    // A table listing keeps nothing new.
    const std::string kept = ReadBytes(FontTablePath());
    ListAll(*next);
    EXPECT_EQ(ReadBytes(FontTablePath()), kept);
}

TEST(FontTable, EachRootKeepsItsOwn)
{
    REQUIRE_FONTS();
    // Catalogues made in one root and first listed in another read and write that one's table.
    os2::testing::FreshRoot made;
    auto writing = FontCatalog::MakeAnother();
    auto reading = FontCatalog::MakeAnother();
    const std::string madeIn = FontTablePath();
    {
        os2::testing::FreshRoot listed;
        ListAll(*writing);
        EXPECT_FALSE(writing->FromTable());
        ASSERT_TRUE(fs::exists(FontTablePath()));
        ListAll(*reading);
        EXPECT_TRUE(reading->FromTable());
        ExpectSameFonts(*writing, *reading);
    }
    EXPECT_FALSE(fs::exists(madeIn));
}

// A writer killed before its rename leaves its temporary; the next table written removes it, and
// a living writer's stays.
TEST(FontTable, TheNextWriteRemovesWhatAKilledWriterLeft)
{
    REQUIRE_FONTS();
    os2::testing::FreshRoot root;
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string left = FontTablePath() + ".tmp" + std::to_string(ended) + "-0";
    const std::string living = FontTablePath() + ".tmp" + std::to_string(::getpid()) + "-99";
    WriteBytes(left, "half");
    WriteBytes(living, "half");
    ListAll(*FontCatalog::MakeAnother());
    EXPECT_TRUE(fs::exists(FontTablePath()));
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(living));
}

TEST(FontTable, AWriteThatFailsLeavesTheListingWhole)
{
    REQUIRE_FONTS();
    // Something else where the table goes: the listing is as ever, nothing half-written stays.
    os2::testing::FreshRoot root;
    fs::create_directories(FontTablePath());
    auto first = FontCatalog::MakeAnother();
    ListAll(*first);
    EXPECT_TRUE(fs::is_directory(FontTablePath()));
    EXPECT_EQ(std::distance(fs::directory_iterator(root.Path()), fs::directory_iterator()), 1);
    auto next = FontCatalog::MakeAnother();
    EXPECT_FALSE(next->FromTable());
    ExpectSameFonts(*first, *next);
}

// A fontconfig configuration of the test's own, over copies of the installed faces, so that a
// face and the configuration can change.
class FontTableChanges : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!FontCatalog::Instance().IsAvailable())
            GTEST_SKIP() << "FreeType, fontconfig or the DejaVu faces are not installed";
        fs::create_directories(m_dir / "fonts");
        std::set<std::string> files;
        for (const CatalogEntry& e : FontCatalog::Instance().Entries())
            files.insert(e.file);
        for (const std::string& file : files)
            fs::copy_file(file, m_dir / "fonts" / fs::path(file).filename());
        WriteBytes(Config(),
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                   "<fontconfig>\n<dir>" +
                       (m_dir / "fonts").string() + "</dir>\n<cachedir>" + (m_dir / "cache").string() +
                       "</cachedir>\n</fontconfig>\n");
        m_file.emplace("FONTCONFIG_FILE", Config());
        m_configHome.emplace("XDG_CONFIG_HOME", (m_dir / "config").string());
    }

    std::string Config() const { return (m_dir / "fonts.conf").string(); }
    fs::path Dir() const { return m_dir; }

    // A catalogue made and listed as the first program is, which keeps the table.
    static void ListFirst()
    {
        auto first = FontCatalog::MakeAnother();
        ASSERT_TRUE(first->IsAvailable());
        ListAll(*first);
    }

private:
    os2::testing::FreshRoot m_root;
    fs::path m_dir = fs::path(m_root.Path()) / "fontconfig";
    std::optional<ScopedEnv> m_file;
    std::optional<ScopedEnv> m_configHome;
};

TEST_F(FontTableChanges, AStaleTableIsNotUsedAndIsKeptAnew)
{
    const auto touch = [](const fs::path& path)
    {
        const timespec times[2] = {{1000000, 0}, {1000000, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    struct Row
    {
        const char* change;
        std::function<void()> make;
    };
    const Row rows[] = {
        {"a face behind an entry touched",
         [&] { touch(Dir() / "fonts" / fs::path(FontCatalog::Instance().Entries()[0].file).filename()); }},
        {"the configuration file grown", [&] { std::ofstream(Config(), std::ios::app) << "<!-- -->\n"; }},
        {"a face added to a font directory",
         [&]
         {
             fs::copy_file(Dir() / "fonts" / fs::path(FontCatalog::Instance().Entries()[0].file).filename(),
                           Dir() / "fonts" / "Added.ttf");
         }},
        {"a user configuration appearing",
         [&]
         {
             fs::create_directories(Dir() / "config" / "fontconfig");
             WriteBytes((Dir() / "config" / "fontconfig" / "fonts.conf").string(), "<fontconfig/>\n");
         }},
        {"another format version",
         []
         {
             // The version follows the eight bytes of the file's mark.
             std::string bytes = ReadBytes(FontTablePath());
             bytes[8] = static_cast<char>(bytes[8] + 1);
             WriteBytes(FontTablePath(), bytes);
         }},
    };
    ListFirst();
    ASSERT_TRUE(FontCatalog::MakeAnother()->FromTable());
    for (const Row& row : rows)
    {
        row.make();
        auto after = FontCatalog::MakeAnother();
        EXPECT_FALSE(after->FromTable()) << row.change;
        ASSERT_TRUE(after->IsAvailable()) << row.change;
        ListAll(*after);
        after.reset();
        EXPECT_TRUE(FontCatalog::MakeAnother()->FromTable()) << row.change << ": kept anew";
    }
    // Another fontconfig file named in the environment is another setting, and so are FreeType's
    // properties (its hinting) and the locale (fontconfig's default language).
    {
        const ScopedEnv other("FONTCONFIG_FILE", (Dir() / "other.conf").string());
        fs::copy_file(Config(), Dir() / "other.conf");
        EXPECT_FALSE(FontCatalog::MakeAnother()->FromTable());
    }
    const std::pair<const char*, const char*> settings[] = {
        {"FREETYPE_PROPERTIES", "truetype:interpreter-version=35"},
        {"LANG", "de_DE.UTF-8"},
        {"LC_ALL", "fr_FR.UTF-8"},
        {"FC_LANG", "ja"},
    };
    ListFirst(); // anew: the copy above changed the configuration's directory
    for (const auto& [name, value] : settings)
    {
        ASSERT_TRUE(FontCatalog::MakeAnother()->FromTable()) << name;
        const ScopedEnv other(name, value);
        EXPECT_FALSE(FontCatalog::MakeAnother()->FromTable()) << name;
    }
}

// A change after fontconfig read its configuration but before the first listing keeps its table
// makes that table stale: the table keeps the states the entries were found in.
TEST_F(FontTableChanges, AChangeBeforeTheFirstListingIsKeptIsNotTakenIn)
{
    auto first = FontCatalog::MakeAnother();
    ASSERT_TRUE(first->IsAvailable());
    fs::copy_file(Dir() / "fonts" / fs::path(FontCatalog::Instance().Entries()[0].file).filename(),
                  Dir() / "fonts" / "Added.ttf");
    ListAll(*first);
    first.reset();
    ASSERT_TRUE(fs::exists(FontTablePath()));
    EXPECT_FALSE(FontCatalog::MakeAnother()->FromTable());
}

// The table names the library whose code made it, so a build that lists otherwise lists afresh.
TEST_F(FontTableChanges, TheTableWatchesTheCatalogueItself)
{
    ListFirst();
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FontTable table;
    ASSERT_TRUE(ReadFontTable(FontTablePath(), library, table));
    FT_Done_FreeType(library);
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&PmWeightClass), &info), 0);
    EXPECT_TRUE(std::any_of(table.watched.begin(), table.watched.end(),
                            [&](const WatchedPath& w)
                            { return w.path == info.dli_fname && w.state.exists; }));
}

TEST_F(FontTableChanges, ADamagedTableIsNotUsed)
{
    ListFirst();
    const std::string whole = ReadBytes(FontTablePath());
    ASSERT_GT(whole.size(), 1000u);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    const std::string damaged = FontTablePath() + ".damaged";
    const auto readable = [&](const std::string& bytes)
    {
        WriteBytes(damaged, bytes);
        FontTable table;
        return ReadFontTable(damaged, library, table);
    };
    ASSERT_TRUE(readable(whole));
    // Cut short anywhere, grown, or one byte changed anywhere (a spread of places).
    for (std::size_t size = 0; size < whole.size(); size += 1 + size / 3)
        EXPECT_FALSE(readable(whole.substr(0, size))) << "cut at " << size;
    EXPECT_FALSE(readable(whole.substr(0, whole.size() - 1)));
    EXPECT_FALSE(readable(whole + '\0'));
    for (std::size_t at = 0; at < whole.size(); at += 1 + at / 7)
        for (const char flip : {'\x01', '\x80'})
        {
            std::string bytes = whole;
            bytes[at] = static_cast<char>(bytes[at] ^ flip);
            ASSERT_FALSE(readable(bytes)) << "byte " << at;
        }
    FT_Done_FreeType(library);

    // The catalogue then finds its entries afresh.
    WriteBytes(FontTablePath(), whole.substr(0, whole.size() / 2));
    auto after = FontCatalog::MakeAnother();
    EXPECT_FALSE(after->FromTable());
    EXPECT_TRUE(after->IsAvailable());
    EXPECT_FALSE(after->Entries().empty());
}

namespace
{
// The kinds of text programs draw: outline faces at several ems, a bitmap face, the text
// window's cell face, synthesised bold and italic, codes above 127 in two code pages.
struct GlyphCase
{
    const char* face;
    LONG em;
    USHORT codePage;
    bool emboldened;
    bool slanted;
    LONG cellHeight; // the cell face's entry of this cell height
};
constexpr GlyphCase GLYPH_CASES[] = {
    {"Helvetica", 16, 850, false, false, 0},
    {"Helvetica", 11, 437, true, false, 0},
    {"Times New Roman", 21, 850, false, true, 0},
    {"Courier", 14, 865, true, true, 0},
    {"Helv", 0, 850, false, false, 0},
    {"Helv", 0, 437, true, true, 0},
    {"System Proportional", 0, 850, false, false, 0},
    {"System VIO", 0, 437, false, false, 14},
    {"System VIO", 0, 850, false, false, 8},
    {"Symbol Set", 20, CP_SYMBOL, false, false, 0},
};

std::shared_ptr<const FontInstance> OpenCase(FontCatalog& catalog, const GlyphCase& c)
{
    for (std::size_t i = 0; i < catalog.Entries().size(); ++i)
    {
        const CatalogEntry& e = catalog.Entries()[i];
        if (e.face == c.face && e.cellHeight == c.cellHeight)
            return catalog.Open(i, c.em ? c.em : e.emPixels, c.em ? c.em : e.emPixels, c.codePage,
                                c.emboldened, c.slanted);
    }
    return nullptr;
}

// An entry's listed instance in a table and the key of one of its codes' glyphs.
GlyphKey KeyIn(const FontTable& table, const char* face, BYTE code)
{
    for (const TableInstance& t : table.instances)
        if (table.entries[t.entry].face == face)
            return {&table.entries[t.entry].file, t.emWidth, t.emHeight, t.glyphs[code], false, false};
    return {};
}

FontTable TableNow()
{
    FT_Library library = nullptr;
    FontTable table;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_TRUE(ReadFontTable(FontTablePath(), library, table));
    FT_Done_FreeType(library);
    return table;
}

std::vector<ULONG> DrawnA(FontCatalog& catalog)
{
    auto font = catalog.Open(static_cast<std::size_t>(catalog.FindFace("Helv")), 0, 0, 850);
    const BYTE a = 'A';
    std::vector<ULONG> pixels(32 * 32, 0);
    TextSurface surface{pixels.data(), 32, 32, 32};
    font->DrawString(&a, 1, nullptr, 4, 8, surface, 0xFFFFFF);
    return pixels;
}

// A glyph file under the table as it is now whose 'A' of Helv is a block.
void KeepBlockForA()
{
    const FontTable table = TableNow();
    GlyphCache file;
    // Added before it is bound: it takes the place of the file's own.
    const std::vector<BYTE> bits(10, 0xFF);
    file.Add(KeyIn(table, "Helv", 'A'), {0, 10, 8, 10, 1}, bits.data());
    file.Bind(FontTablePath(), table.identity);
    file.Keep();
    ASSERT_TRUE(fs::exists(GlyphFilePath()));
}
} // namespace

TEST(GlyphFile, TextDrawnFromItIsTheTextRenderedFresh)
{
    REQUIRE_FONTS();
    os2::testing::FreshRoot root;
    std::vector<std::vector<ULONG>> fresh;
    {
        auto first = FontCatalog::MakeAnother();
        ListAll(*first);
        for (const GlyphCase& c : GLYPH_CASES)
        {
            auto font = OpenCase(*first, c);
            ASSERT_TRUE(font) << c.face;
            fresh.push_back(Pels(*font));
        }
        EXPECT_FALSE(fs::exists(GlyphFilePath())) << "kept when the catalogue ends";
    }
    ASSERT_TRUE(fs::exists(GlyphFilePath()));
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(root.Path()))
        names.insert(item.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"fonts.cache", "glyphs.cache"}));

    const PathState kept = StateOf(GlyphFilePath());
    {
        auto next = FontCatalog::MakeAnother();
        ASSERT_TRUE(next->FromTable());
        for (std::size_t i = 0; i < std::size(GLYPH_CASES); ++i)
        {
            const GlyphCase& c = GLYPH_CASES[i];
            auto font = OpenCase(*next, c);
            ASSERT_TRUE(font) << c.face;
            EXPECT_EQ(Pels(*font), fresh[i]) << c.face << " " << c.em << " cp " << c.codePage
                                             << (c.emboldened ? " bold" : "") << (c.slanted ? " italic" : "");
        }
    }
    // Every glyph was found in the file: none was rendered, so nothing is written.
    EXPECT_EQ(StateOf(GlyphFilePath()), kept);
}

TEST(GlyphFile, OnlyAProgramThatRendersKeepsOne)
{
    REQUIRE_FONTS();
    os2::testing::FreshRoot root;
    {
        // Listed, measured, drawn where nothing shows: nothing rendered.
        auto catalog = FontCatalog::MakeAnother();
        ListAll(*catalog);
        auto font = OpenCase(*catalog, GLYPH_CASES[0]);
        const auto text = Sample();
        EXPECT_GT(font->MeasureString(text.data(), text.size(), true), 0);
        font->DrawRuns(
            text.data(), text.size(), nullptr, 0, 10, {0, 0, 0, 0}, [](void*, LONG, LONG, LONG) {}, nullptr);
    }
    EXPECT_FALSE(fs::exists(GlyphFilePath()));

    // Where the root is not made, drawing makes neither it nor a file.
    const std::string unmade = root.Path() + "/unmade";
    const ScopedEnv env("OS2_ROOT", unmade);
    os2::SetRootDir("");
    {
        auto catalog = FontCatalog::MakeAnother();
        for (const GlyphCase& c : GLYPH_CASES)
            Pels(*OpenCase(*catalog, c));
    }
    EXPECT_FALSE(fs::exists(unmade));
    os2::SetRootDir(root.Path());
}

TEST(GlyphFile, EachRootKeepsItsOwn)
{
    REQUIRE_FONTS();
    os2::testing::FreshRoot one;
    {
        auto catalog = FontCatalog::MakeAnother();
        ListAll(*catalog);
        DrawnA(*catalog);
    }
    const std::string first = GlyphFilePath();
    const PathState kept = StateOf(first);
    ASSERT_TRUE(kept.exists);
    {
        os2::testing::FreshRoot two;
        {
            auto catalog = FontCatalog::MakeAnother();
            ListAll(*catalog);
            Pels(*OpenCase(*catalog, GLYPH_CASES[0]));
        }
        EXPECT_TRUE(fs::exists(GlyphFilePath()));
    }
    EXPECT_EQ(StateOf(first), kept);
}

TEST(GlyphFile, ADamagedFileIsNotUsedAndTheNextWriteReplacesIt)
{
    REQUIRE_FONTS();
    os2::testing::FreshRoot root;
    std::vector<ULONG> fresh;
    {
        auto first = FontCatalog::MakeAnother();
        ListAll(*first);
        fresh = DrawnA(*first);
    }
    const std::string whole = ReadBytes(GlyphFilePath());
    const FontTable table = TableNow();
    const GlyphKey a = KeyIn(table, "Helv", 'A');
    const auto found = [&](const std::string& bytes, const CacheIdentity& identity)
    {
        WriteBytes(GlyphFilePath(), bytes);
        GlyphCache file;
        file.Bind(FontTablePath(), identity);
        KeptGlyph glyph;
        std::vector<BYTE> bits;
        return file.Find(a, glyph, bits);
    };
    ASSERT_TRUE(found(whole, table.identity));
    CacheIdentity other = table.identity;
    other.checksum ^= 1;
    EXPECT_FALSE(found(whole, other)) << "made under another table";
    EXPECT_FALSE(found(ReadBytes(FontTablePath()), table.identity)) << "a foreign file";
    for (std::size_t size = 0; size < whole.size(); size += 1 + size / 3)
        EXPECT_FALSE(found(whole.substr(0, size), table.identity)) << "cut at " << size;
    EXPECT_FALSE(found(whole + '\0', table.identity));
    for (std::size_t at = 0; at < whole.size(); at += 1 + at / 7)
        for (const char flip : {'\x01', '\x80'})
        {
            std::string bytes = whole;
            bytes[at] = static_cast<char>(bytes[at] ^ flip);
            ASSERT_FALSE(found(bytes, table.identity)) << "byte " << at;
        }

    // A program then renders afresh and keeps the file whole again.
    WriteBytes(GlyphFilePath(), whole.substr(0, whole.size() / 2));
    {
        auto next = FontCatalog::MakeAnother();
        ASSERT_TRUE(next->FromTable());
        EXPECT_EQ(DrawnA(*next), fresh);
    }
    EXPECT_EQ(ReadBytes(GlyphFilePath()), whole);
}

// A glyph file is used only under the table it was made under: one listed afresh, for whatever
// reason, renders with FreeType until its own table is kept.
TEST_F(FontTableChanges, AGlyphFileMadeUnderAnotherTableIsNotUsed)
{
    std::vector<ULONG> plain;
    {
        auto first = FontCatalog::MakeAnother();
        ListAll(*first);
        plain = DrawnA(*first);
    }
    KeepBlockForA();
    EXPECT_NE(DrawnA(*FontCatalog::MakeAnother()), plain) << "the file's glyph is what is drawn";

    struct Row
    {
        const char* change;
        std::function<void()> make;
    };
    const Row rows[] = {
        {"a face behind an entry touched",
         [&]
         {
             const timespec times[2] = {{2000000, 0}, {2000000, 0}};
             const fs::path face =
                 Dir() / "fonts" / fs::path(FontCatalog::Instance().Entries()[0].file).filename();
             ::utimensat(AT_FDCWD, face.c_str(), times, 0);
         }},
        {"the table cut short",
         [] { WriteBytes(FontTablePath(), ReadBytes(FontTablePath()).substr(0, 100)); }},
        {"the table removed", [] { fs::remove(FontTablePath()); }},
    };
    for (const Row& row : rows)
    {
        KeepBlockForA();
        row.make();
        {
            auto after = FontCatalog::MakeAnother();
            EXPECT_FALSE(after->FromTable()) << row.change;
            EXPECT_EQ(DrawnA(*after), plain) << row.change;
            ListAll(*after);
        }
        auto next = FontCatalog::MakeAnother();
        EXPECT_TRUE(next->FromTable()) << row.change;
        EXPECT_EQ(DrawnA(*next), plain) << row.change << ": the file kept anew";
    }
}

TEST(GlyphFile, PastItsBoundItKeepsOnlyWhatTheProgramDrew)
{
    os2::testing::FreshRoot root;
    const std::string table = root.Path() + "/fonts.cache";
    const CacheIdentity identity{1, 2};
    const std::string face = "face";
    const BYTE bit = 0x80;
    const auto key = [&face](std::size_t glyph)
    { return GlyphKey{&face, 10, 10, static_cast<std::uint32_t>(glyph), false, false}; };
    const auto holds = [&](std::size_t glyph)
    {
        GlyphCache file;
        file.Bind(table, identity);
        KeptGlyph kept;
        std::vector<BYTE> bits;
        return file.Find(key(glyph), kept, bits) && bits == std::vector<BYTE>{bit};
    };
    constexpr std::size_t MOST = GlyphCache::MOST_GLYPHS;
    {
        GlyphCache file;
        file.Bind(table, identity);
        for (std::size_t i = 0; i < MOST; ++i)
            file.Add(key(i), {0, 1, 1, 1, 1}, &bit);
        file.Keep();
    }
    EXPECT_TRUE(holds(0) && holds(MOST - 1)) << "up to the bound all are kept";
    {
        GlyphCache file;
        file.Bind(table, identity);
        KeptGlyph kept;
        std::vector<BYTE> bits;
        ASSERT_TRUE(file.Find(key(7), kept, bits));
        file.Add(key(MOST), {0, 1, 1, 1, 1}, &bit);
        file.Keep();
    }
    EXPECT_TRUE(holds(7));
    EXPECT_TRUE(holds(MOST));
    EXPECT_FALSE(holds(0));
    EXPECT_FALSE(holds(MOST - 1));
}

// A glyph's place against the pen is added to pen positions when it is drawn: a file whose
// glyph lies far off (damaged or made by hand, checksum and all) is not used.
TEST(GlyphFile, AGlyphPlacedFarOffIsNotUsed)
{
    os2::testing::FreshRoot root;
    const std::string table = root.Path() + "/fonts.cache";
    const CacheIdentity identity{1, 2};
    const std::string face = "face";
    const BYTE bit = 0x80;
    const GlyphKey key{&face, 10, 10, 36, false, false};
    struct Row
    {
        LONG left, top;
        bool used;
    };
    const Row rows[] = {
        {-2, 9, true},          {0, -40, true},        {0x7FFFFFF0, 9, false},
        {0, 0x7FFFFFFF, false}, {INT32_MIN, 9, false}, {0, INT32_MIN + 1, false},
    };
    for (const Row& row : rows)
    {
        {
            GlyphCache file;
            file.Bind(table, identity);
            file.Add(key, {row.left, row.top, 1, 1, 1}, &bit);
            file.Keep();
        }
        GlyphCache file;
        file.Bind(table, identity);
        KeptGlyph kept;
        std::vector<BYTE> bits;
        EXPECT_EQ(file.Find(key, kept, bits), row.used) << row.left << " " << row.top;
        fs::remove(GlyphCache::PathBeside(table));
    }
}
