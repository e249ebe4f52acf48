/*
 * Loads resource bundles as modules and checks where a name is looked for, how loads are counted,
 * how long resource blocks live and which bundles are refused. Each test first builds a
 * ModuleRoot, which sets the program's path and the LIBPATH that the search depends on. Bundles
 * are then written as host files, or registered from memory, and read back through the Resource
 * helper. Loaded modules and open resource blocks are counted for the whole process, so the tests
 * release what they load.
 */
#include "os2/DosModules.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Extensions.h"
#include "os2/testing/ModuleTesting.h"
#include "os2/testing/Os2Testing.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

using namespace os2::testing;

namespace
{
// A fresh root whose program lives in its own folder "prog" (host path), with a LIBPATH folder
// C:\LIBS and the drive's C:\OS2\DLL.
struct ModuleRoot
{
    ModuleRoot()
    {
        std::filesystem::create_directories(Host("prog"));
        std::filesystem::create_directories(Host("c/LIBS"));
        std::filesystem::create_directories(Host("c/OS2/DLL"));
        // The LIBPATH ends in a semicolon, leaving an empty last entry, and a second statement
        // follows it, as in a real CONFIG.SYS.
        WriteHostFile(Host("c/CONFIG.SYS"),
                      Bytes("LIBPATH=.;C:\\LIBS;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2;\r\n"));
        // Only the path matters: no file "app" is ever created. Its folder is searched for
        // modules, and its name gives the bundle behind handle 0.
        SetProgramPath(Host("prog/app"));
    }
    // A destructor's body runs before its members are destroyed, so the program path is cleared
    // while the root still exists.
    ~ModuleRoot() { SetProgramPath(std::string()); }
    std::string Host(const std::string& rel) const { return root.Path() + "/" + rel; }
    static std::vector<BYTE> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
    FreshRoot root;
};

std::vector<BYTE> OneRecord(USHORT type, USHORT name, const std::string& text)
{
    return MakeBundle({{type, name, ModuleRoot::Bytes(text)}});
}

std::string Resource(HMODULE module, ULONG type, ULONG name)
{
    PVOID block = nullptr;
    ULONG size = 0;
    if (DosQueryResourceSize(module, type, name, &size) || DosGetResource(module, type, name, &block))
        return "<none>";
    std::string text(static_cast<const char*>(block), size);
    EXPECT_EQ(DosFreeResource(block), NO_ERROR);
    return text;
}
} // namespace

TEST(DosModules, FoundBesideTheProgramBeforeTheLibPathAndCounted)
{
    ModuleRoot r;
    WriteHostFile(r.Host("c/LIBS/SET34201.DLL"), OneRecord(273, 1, "libpath"));
    HMODULE module = 0;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "set34201", &module), NO_ERROR);
    EXPECT_EQ(Resource(module, 273, 1), "libpath");
    ASSERT_EQ(DosFreeModule(module), NO_ERROR);
    // With the count at zero the next load has to search again; a module still loaded would be
    // found by its name, and the new file never seen.
    EXPECT_EQ(LoadedModuleCount(), 0u);

    WriteHostFile(r.Host("prog/set34201.dll"), OneRecord(273, 1, "beside"));
    HMODULE again = 0, third = 0;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "SET34201", &again), NO_ERROR);
    EXPECT_EQ(Resource(again, 273, 1), "beside");
    // A second load of the same name (any case, with its extension) counts, it does not reread.
    ASSERT_EQ(DosLoadModule(nullptr, 0, "Set34201.DLL", &third), NO_ERROR);
    EXPECT_EQ(third, again);
    EXPECT_EQ(ModuleLoadCount(again), 2u);
    HMODULE queried = 0;
    ASSERT_EQ(DosQueryModuleHandle("SET34201", &queried), NO_ERROR);
    EXPECT_EQ(queried, again);
    EXPECT_EQ(DosFreeModule(again), NO_ERROR);
    EXPECT_EQ(ModuleLoadCount(again), 1u);
    EXPECT_EQ(DosFreeModule(again), NO_ERROR);
    // Two loads allow two releases; the third finds the handle gone.
    EXPECT_EQ(DosFreeModule(again), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosQueryModuleHandle("SET34201", &queried), ERROR_MOD_NOT_FOUND);

    // A name with a path is that file.
    ASSERT_EQ(DosLoadModule(nullptr, 0, "C:\\LIBS\\SET34201.DLL", &module), NO_ERROR);
    EXPECT_EQ(Resource(module, 273, 1), "libpath");
    EXPECT_EQ(DosFreeModule(module), NO_ERROR);

    // Six bytes take five letters and the terminator, so the reported name is cut to "MISSI"
    // instead of running past the buffer.
    char failed[6] = "xxxxx";
    EXPECT_EQ(DosLoadModule(failed, sizeof failed, "MISSING", &module), ERROR_MOD_NOT_FOUND);
    EXPECT_STREQ(failed, "MISSI");
}

TEST(DosModules, ResourceBlocksLiveUntilFreedAndMissingOnesAreRefused)
{
    ModuleRoot r;
    WriteHostFile(r.Host("prog/A.DLL"), MakeBundle({{273, 1, ModuleRoot::Bytes("one")}, {274, 1, {}}}));
    HMODULE module = 0;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "A", &module), NO_ERROR);
    PVOID block = nullptr;
    ASSERT_EQ(DosGetResource(module, 273, 1, &block), NO_ERROR);
    EXPECT_EQ(OpenResourceCount(), 1u);
    // Drops the last load while a block is still open; the block must not depend on the module.
    ASSERT_EQ(DosFreeModule(module), NO_ERROR);
    EXPECT_EQ(std::memcmp(block, "one", 3), 0); // still readable after the module went
    EXPECT_EQ(DosFreeResource(block), NO_ERROR);
    EXPECT_EQ(DosFreeResource(block), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(OpenResourceCount(), 0u);

    ASSERT_EQ(DosLoadModule(nullptr, 0, "A", &module), NO_ERROR);
    EXPECT_EQ(Resource(module, 274, 1), "");
    // An unknown name, an unknown type, and a type whose low 16 bits are 273: cut to a USHORT it
    // would wrongly match the first record.
    for (auto [type, name] : {std::pair<ULONG, ULONG>{273, 2}, {275, 1}, {273 + 0x10000, 1}})
        EXPECT_EQ(DosGetResource(module, type, name, &block), ERROR_INVALID_PARAMETER) << type << " " << name;
    // block still held the address freed above, so the failed calls must have cleared it.
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(DosGetResource(0x7777, 273, 1, &block), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosFreeModule(module), NO_ERROR);
}

// The file is read whole whatever its length against the read's blocks.
TEST(DosModules, BundlesOfAnyLengthReadWhole)
{
    ModuleRoot r;
    for (std::size_t length : {0u, 1u, 4095u, 4096u, 4097u, 65536u, 200003u})
    {
        std::string text(length, '\0');
        // The i / 251 term shifts the run of letters, so that a block read from the wrong place
        // shows up: byte 0 is "a", while byte 4096 is (28672 + 16) % 26 = 10, "k".
        for (std::size_t i = 0; i < length; ++i)
            text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
        WriteHostFile(r.Host("prog/BIG.DLL"), OneRecord(273, 1, text));
        HMODULE module = 0;
        ASSERT_EQ(DosLoadModule(nullptr, 0, "BIG", &module), NO_ERROR) << length;
        EXPECT_EQ(Resource(module, 273, 1), text) << length;
        // Each round reuses the name, so the module must be released before the next length can be
        // read from the file.
        EXPECT_EQ(DosFreeModule(module), NO_ERROR);
    }
}

TEST(DosModules, HandleZeroIsTheBundleNamedAfterTheProgram)
{
    ModuleRoot r;
    EXPECT_EQ(Resource(0, 273, 1), "<none>");
    WriteHostFile(r.Host("prog/APP.RES"), OneRecord(273, 1, "own"));
    // Handle 0 was already asked for above without success; setting the path again makes the new
    // file count.
    SetProgramPath(r.Host("prog/app")); // read again on the next use
    EXPECT_EQ(Resource(0, 273, 1), "own");
}

TEST(DosModules, RegisteredBundleAnswersByNameAndStays)
{
    ModuleRoot r;
    const std::vector<BYTE> bundle = OneRecord(1, 7, "registered");
    static const std::string name = "TESTREG" + std::to_string(::getpid());
    ASSERT_EQ(ExtRegisterModule(name.c_str(), bundle.data(), static_cast<ULONG>(bundle.size())), NO_ERROR);
    EXPECT_EQ(ExtRegisterModule(name.c_str(), bundle.data(), static_cast<ULONG>(bundle.size())),
              ERROR_DUPLICATE_NAME);
    HMODULE module = 0, loaded = 0;
    ASSERT_EQ(DosQueryModuleHandle(name.c_str(), &module), NO_ERROR);
    EXPECT_EQ(Resource(module, 1, 7), "registered");
    ASSERT_EQ(DosLoadModule(nullptr, 0, name.c_str(), &loaded), NO_ERROR);
    EXPECT_EQ(loaded, module);
    // Two releases against one load: both succeed, and the registered module still answers
    // afterwards.
    EXPECT_EQ(DosFreeModule(loaded), NO_ERROR);
    EXPECT_EQ(DosFreeModule(loaded), NO_ERROR);
    EXPECT_EQ(Resource(module, 1, 7), "registered");
    // Shorter than the 8 bytes that come before a bundle's record table.
    const BYTE junk[3] = {'L', 'U', 'R'};
    EXPECT_EQ(ExtRegisterModule("JUNKREG", junk, sizeof junk), ERROR_BAD_FORMAT);
}

TEST(DosModules, DamagedBundlesAreRefused)
{
    ModuleRoot r;
    const std::vector<BYTE> good =
        MakeBundle({{273, 1, ModuleRoot::Bytes("abcdef")}, {273, 2, ModuleRoot::Bytes("gh")}});
    // Changes one byte in a copy of the good bundle, so each case has a single defect. The table
    // starts at byte 8 with 12 bytes a record: type at 0, name at 2, offset at 4, size at 8.
    auto with = [&](std::size_t at, BYTE value)
    {
        std::vector<BYTE> b = good;
        b[at] = value;
        return b;
    };
    struct Case
    {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // With two records the table covers bytes 8 to 31. A count of 40 would need 8 + 40 * 12 = 488
    // bytes; an offset of 8 points back into the table; 0x80 in an offset's top byte puts it
    // beyond 2 GB; name 1 in the second record repeats the first.
    std::vector<Case> cases = {
        {"magic", with(0, 'X')},
        {"version", with(4, 2)},
        {"table past the end", with(6, 40)},
        {"record offset in the table", with(8 + 4, 8)},
        {"record offset far out", with(8 + 7, 0x80)},
        {"one name twice", with(8 + 12 + 2, 1)},
    };
    // The last record's size raised by one reaches past the end.
    cases.push_back({"last record past the end", with(8 + 12 + 8, 3)});
    // Cuts at every length within the header and table, 0 to 31, and once just before the last
    // byte, where only the last record's data is short.
    for (std::size_t n = 0; n < good.size(); ++n)
        if (n < 8 + 24 || n == good.size() - 1)
            cases.push_back(
                {"cut", std::vector<BYTE>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))});
    HMODULE module = 0;
    WriteHostFile(r.Host("prog/GOOD.DLL"), good);
    // The undamaged bundle must load first; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_EQ(DosLoadModule(nullptr, 0, "GOOD", &module), NO_ERROR);
    EXPECT_EQ(DosFreeModule(module), NO_ERROR);
    for (const Case& c : cases)
    {
        WriteHostFile(r.Host("prog/BAD.DLL"), c.bytes);
        const APIRET rc = DosLoadModule(nullptr, 0, "BAD", &module);
        EXPECT_EQ(rc, ERROR_BAD_FORMAT) << c.what << " " << c.bytes.size();
    }
}
