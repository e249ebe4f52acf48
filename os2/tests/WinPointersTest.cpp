/*
 * Builds a colour pointer byte by byte and checks both how it loads as a module resource and how
 * its parser treats damage. The first test goes the whole way: bundle written to disk, module
 * loaded, pointer loaded, queried and destroyed. The second hands the same bytes straight to the
 * parser, cut short or with one byte changed.
 */
#include "os2/WinPointers.h"
#include "os2/DosModules.h"
#include "os2/Os2Errors.h"
#include "os2/testing/ModuleTesting.h"
#include "os2/testing/Os2Testing.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace os2::testing;

namespace
{
void Put16(std::vector<BYTE>& b, unsigned v)
{
    // Low byte first: 0x1234 is stored as 34 12.
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}
void Put32(std::vector<BYTE>& b, unsigned v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A 32 x 32 colour pointer of 4 bits per pel in a bitmap array.
std::vector<BYTE> ColorPointer(unsigned hotX, unsigned hotY)
{
    std::vector<BYTE> b;
    // Headers and palettes fill the first 120 bytes: 14 for the array header, 26 + 6 for the mask
    // image, 26 + 48 for the colour image. Mask rows take 4 bytes and colour rows 16, so colour
    // bits start at 376 and the total is 888. A changed header field moves these offsets and those
    // in the damage table.
    const unsigned maskBits = 120, colorBits = maskBits + 4 * 64, total = colorBits + 16 * 32;
    b.push_back('B'), b.push_back('A');
    Put32(b, 40), Put32(b, 0), Put16(b, 1024), Put16(b, 768);
    auto image = [&](unsigned cy, unsigned bitCount, unsigned bits)
    {
        b.push_back('C'), b.push_back('P');
        Put32(b, 26), Put16(b, hotX), Put16(b, hotY), Put32(b, bits);
        Put32(b, 12), Put16(b, 32), Put16(b, cy), Put16(b, 1), Put16(b, bitCount);
        b.insert(b.end(), (std::size_t{1} << bitCount) * 3, 0x80);
    };
    image(64, 1, maskBits);
    image(32, 4, colorBits);
    b.resize(total, 0x55);
    return b;
}
} // namespace

TEST(WinPointers, LoadGivesHotSpotAndSizeAndDestroyEnds)
{
    FreshRoot root;
    std::filesystem::create_directories(root.Path() + "/prog");
    SetProgramPath(root.Path() + "/prog/app");
    WriteHostFile(root.Path() + "/prog/PTR.DLL",
                  MakeBundle({{RT_POINTER, 10, ColorPointer(1, 29)}, {RT_POINTER, 11, ColorPointer(40, 2)}}));
    HMODULE module = 0;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "PTR", &module), NO_ERROR);
    const HPOINTER pointer = WinLoadPointer(1, module, 10);
    ASSERT_NE(pointer, 0u);
    PointerShape shape;
    ASSERT_TRUE(QueryPointer(pointer, shape));
    EXPECT_EQ(shape.hotX, 1);
    EXPECT_EQ(shape.hotY, 29);
    EXPECT_EQ(shape.width, 32);
    EXPECT_EQ(shape.height, 32);
    EXPECT_EQ(shape.bitCount, 4);
    // Resource 11 has hotX 40, but columns run only from 0 to 31.
    EXPECT_EQ(WinLoadPointer(1, module, 11), 0u) << "hot spot outside the image";
    EXPECT_EQ(WinLoadPointer(1, module, 12), 0u);
    EXPECT_TRUE(WinDestroyPointer(pointer));
    EXPECT_FALSE(WinDestroyPointer(pointer));
    EXPECT_FALSE(QueryPointer(pointer, shape));
    DosFreeModule(module);
    SetProgramPath(std::string());
}

TEST(WinPointers, DamagedPointersAreRefusedWithoutOverread)
{
    const std::vector<BYTE> good = ColorPointer(16, 16);
    PointerShape shape;
    // The undamaged bytes must parse, or the refusals below would prove nothing.
    ASSERT_TRUE(os2::ParseColorPointer(good.data(), static_cast<ULONG>(good.size()), shape));
    // Every cut, read from a block of exactly that size.
    for (std::size_t n = 0; n < good.size(); ++n)
    {
        std::vector<BYTE> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(os2::ParseColorPointer(cut.data(), static_cast<ULONG>(n), shape)) << n;
    }
    // Offsets count from the array header; the colour image's fields lie 32 bytes after the
    // mask's.
    struct Case
    {
        const char* what;
        std::size_t at;
        BYTE value;
    } cases[] = {
        {"array tag", 0, 'X'},           {"image tag", 14, 'X'},         {"header size", 28, 40},
        {"mask bit count", 38, 4},       {"mask planes", 36, 2},         {"colour bit count", 38 + 32, 3},
        {"mask bits far out", 26, 0xFF}, {"colour height", 34 + 32, 31}, {"colour width", 32 + 32, 31},
    };
    for (const Case& c : cases)
    {
        std::vector<BYTE> bad = good;
        bad[c.at] = c.value;
        EXPECT_FALSE(os2::ParseColorPointer(bad.data(), static_cast<ULONG>(bad.size()), shape)) << c.what;
    }
}
