#include "os2/DosMemory.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Extensions.h"
#include "os2/testing/Os2Testing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/mman.h>

#include <gtest/gtest.h>

TEST(DosMemory, PrivateObjectsArePageAlignedAndFreedOnce)
{
    std::vector<void*> blocks;
    for (ULONG size : {1u, 4096u, 32768u, 100000u})
    {
        void* p = nullptr;
        ASSERT_EQ(DosAllocMem(&p, size, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 4096, 0u);
        std::memset(p, 0xA5, size);
        blocks.push_back(p);
    }
    for (void* p : blocks)
        EXPECT_EQ(DosFreeMem(p), NO_ERROR);
    EXPECT_EQ(DosFreeMem(blocks[0]), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosFreeMem(nullptr), ERROR_INVALID_ADDRESS);
    int local = 0;
    EXPECT_EQ(DosFreeMem(&local), ERROR_INVALID_ADDRESS);
}

TEST(DosMemory, ReleasedObjectsAreInaccessibleAndComeBackCleared)
{
    // A few small objects are kept for reuse; whether kept or unmapped, a released object
    // faults and a new one reads as zero. The death checks run in a fresh process: threads left
    // by earlier tests could map a released address again before the check touches it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr int kCount = 40;
    for (ULONG size : {32768u, 69632u})
    {
        std::vector<char*> blocks(kCount);
        for (char*& p : blocks)
        {
            ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&p), size, PAG_COMMIT | PAG_READ | PAG_WRITE),
                      NO_ERROR);
            std::memset(p, 0x5A, size);
        }
        for (char* p : blocks)
            EXPECT_EQ(DosFreeMem(p), NO_ERROR);
        for (char* p : {blocks.front(), blocks.back()})
            EXPECT_DEATH(*static_cast<volatile char*>(p + 100) = 1, "");
        for (int i = 0; i < kCount; ++i)
        {
            ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&blocks[i]), size,
                                  i % 2 ? PAG_COMMIT | PAG_READ : PAG_COMMIT | PAG_READ | PAG_WRITE),
                      NO_ERROR);
            const char* p = blocks[i];
            EXPECT_TRUE(std::all_of(p, p + size, [](char c) { return c == 0; })) << size << " " << i;
        }
        EXPECT_DEATH(*static_cast<volatile char*>(blocks[1]) = 1, ""); // read-only
        for (char* p : blocks)
            EXPECT_EQ(DosFreeMem(p), NO_ERROR);
        for (char* p : blocks)
            EXPECT_EQ(DosFreeMem(p), ERROR_INVALID_ADDRESS);
    }
}

TEST(DosMemory, UnclearedObjectsStillFaultWhenReleased)
{
    // Uncleared objects share the spares with the others: an object asked for without the flag
    // reads as zero even where an uncleared one was kept.
    const ULONG flags = PAG_COMMIT | PAG_READ | PAG_WRITE;
    char* p = nullptr;
    ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&p), 32768, flags | PAG_EXT_UNCLEARED), NO_ERROR);
    std::memset(p, 0x5A, 32768);
    ASSERT_EQ(DosFreeMem(p), NO_ERROR);
    EXPECT_DEATH(*static_cast<volatile char*>(p + 100) = 1, "");
    ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&p), 32768, flags), NO_ERROR);
    EXPECT_TRUE(std::all_of(p, p + 32768, [](char c) { return c == 0; }));
    std::memset(p, 0x5A, 32768);
    ASSERT_EQ(DosFreeMem(p), NO_ERROR);
    ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&p), 32768, flags | PAG_EXT_UNCLEARED), NO_ERROR);
    p[0] = 1; // writable
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
    EXPECT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&p), 4096, flags | 0x00020000), ERROR_INVALID_PARAMETER);
}

TEST(DosMemory, UnguardedSparesServeLaterObjectsAsTheyAskedFor)
{
    // A spare kept accessible comes back cleared to a caller without the flags, and that object
    // faults once released; a read-only object is guarded even with the flag.
    const ULONG flags = PAG_COMMIT | PAG_READ | PAG_WRITE;
    char* p = nullptr;
    ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&p), 32768, flags | PAG_EXT_UNGUARDED | PAG_EXT_UNCLEARED),
              NO_ERROR);
    std::memset(p, 0x5A, 32768);
    ASSERT_EQ(DosFreeMem(p), NO_ERROR);
    ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&p), 32768, flags | PAG_EXT_UNGUARDED | PAG_EXT_UNCLEARED),
              NO_ERROR);
    p[32767] = 1;
    ASSERT_EQ(DosFreeMem(p), NO_ERROR);
    ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&p), 32768, flags), NO_ERROR);
    EXPECT_TRUE(std::all_of(p, p + 32768, [](char c) { return c == 0; }));
    ASSERT_EQ(DosFreeMem(p), NO_ERROR);
    EXPECT_DEATH(*static_cast<volatile char*>(p + 100) = 1, "");
    ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&p), 32768, PAG_COMMIT | PAG_READ | PAG_EXT_UNGUARDED),
              NO_ERROR);
    EXPECT_EQ(p[5], 0);
    ASSERT_EQ(DosFreeMem(p), NO_ERROR);
    EXPECT_DEATH((void)*static_cast<volatile char*>(p + 5), "");
}

TEST(DosMemory, PoolSizedUnguardedObjectsComeAndGoAsOthersDo)
{
    // Enough objects for several of the blocks they are carved from.
    constexpr int kCount = 64 * 3 + 5;
    const ULONG flags = PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_EXT_UNGUARDED;
    std::vector<char*> objects(kCount);
    for (int round = 0; round < 2; ++round)
    {
        for (char*& p : objects)
        {
            ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&p), 32768, flags), NO_ERROR);
            // Fresh or used before: asked for without PAG_EXT_UNCLEARED, it reads as zero.
            EXPECT_TRUE(std::all_of(p, p + 32768, [](char c) { return c == 0; })) << round;
            std::memset(p, 0x5A, 32768);
        }
        std::vector<char*> sorted(objects);
        std::sort(sorted.begin(), sorted.end());
        for (int i = 1; i < kCount; ++i)
            EXPECT_GE(sorted[i] - sorted[i - 1], 32768) << "objects overlap";
        EXPECT_EQ(DosFreeMem(objects[7] + 4096), ERROR_INVALID_ADDRESS);
        for (char* p : objects)
            EXPECT_EQ(DosFreeMem(p), NO_ERROR);
        EXPECT_EQ(DosFreeMem(objects[0]), ERROR_INVALID_ADDRESS);
    }
    // Released, the memory goes back to the host but for one block of objects kept for the next.
    int mapped = 0;
    unsigned char resident;
    for (char* p : objects)
        mapped += ::mincore(p, 4096, &resident) == 0;
    EXPECT_LE(mapped, 64);
}

TEST(DosMemory, UnguardedObjectsMayTakeALongerSpare)
{
    // Odd lengths in pages, so that no spare left by another test fits better. An unguarded
    // object may take a kept accessible spare of up to twice its length; any other takes only
    // its own length. Either way it reads as zero where it asked to and may be written whole.
    constexpr ULONG kPage = 4096;
    const ULONG unguarded = PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_EXT_UNGUARDED;
    const ULONG guarded = PAG_COMMIT | PAG_READ | PAG_WRITE;
    struct Case
    {
        ULONG sparePages, spareFlags, pages, flags;
        bool reused;
    } const cases[] = {
        {37, unguarded, 37, unguarded | PAG_EXT_UNCLEARED, true},
        {37, unguarded, 23, unguarded, true},
        {37, unguarded, 19, unguarded | PAG_EXT_UNCLEARED, true},
        {37, unguarded, 18, unguarded, false}, // more than twice its length
        {37, unguarded, 38, unguarded, false},
        {37, unguarded, 23, guarded, false},
        {37, guarded, 23, unguarded, false}, // a guarded spare is inaccessible beyond the object
        {37, guarded, 37, unguarded, true},
    };
    for (const Case& c : cases)
    {
        char* spare = nullptr;
        ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&spare), c.sparePages * kPage, c.spareFlags),
                  NO_ERROR);
        std::memset(spare, 0x5A, c.sparePages * kPage);
        ASSERT_EQ(DosFreeMem(spare), NO_ERROR);
        char* p = nullptr;
        ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&p), c.pages * kPage - 100, c.flags), NO_ERROR);
        EXPECT_EQ(p == spare, c.reused) << c.sparePages << " " << c.pages;
        if (!(c.flags & PAG_EXT_UNCLEARED))
        {
            EXPECT_TRUE(std::all_of(p, p + c.pages * kPage, [](char b) { return b == 0; })) << c.pages;
        }
        std::memset(p, 0x33, c.pages * kPage);
        EXPECT_EQ(DosFreeMem(p), NO_ERROR);
        if (p != spare)
        {
            // The spare is still kept: take it back, so that the next case starts from none.
            ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&spare), c.sparePages * kPage, c.spareFlags),
                      NO_ERROR);
            EXPECT_EQ(DosFreeMem(spare), NO_ERROR);
        }
    }
}

TEST(DosMemory, SparesAreFewAndTheLongerOnesServeLaterObjectsWhole)
{
    // Released objects of many lengths: only a few stay mapped. A spare that served a shorter
    // object comes back whole to an object of its own length, zeroed to its end.
    constexpr ULONG kPage = 4096;
    const ULONG flags = PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_EXT_UNGUARDED;
    std::vector<char*> objects;
    for (ULONG pages = 20; pages < 60; ++pages)
    {
        char* p = nullptr;
        ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&p), pages * kPage, flags), NO_ERROR);
        std::memset(p, 0x5A, pages * kPage);
        objects.push_back(p);
    }
    for (char* p : objects)
        EXPECT_EQ(DosFreeMem(p), NO_ERROR);
    int mapped = 0;
    unsigned char resident;
    for (char* p : objects)
        mapped += ::mincore(p, kPage, &resident) == 0;
    EXPECT_LE(mapped, 16);
    EXPECT_GE(mapped, 1);

    char* spare = nullptr;
    ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&spare), 62 * kPage, flags), NO_ERROR);
    std::memset(spare, 0x5A, 62 * kPage);
    ASSERT_EQ(DosFreeMem(spare), NO_ERROR);
    char* shorter = nullptr;
    ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&shorter), 61 * kPage, flags | PAG_EXT_UNCLEARED),
              NO_ERROR);
    ASSERT_EQ(shorter, spare);
    std::memset(shorter, 0x33, 61 * kPage);
    ASSERT_EQ(DosFreeMem(shorter), NO_ERROR);
    char* whole = nullptr;
    ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&whole), 62 * kPage, flags), NO_ERROR);
    EXPECT_EQ(whole, spare);
    EXPECT_TRUE(std::all_of(whole, whole + 62 * kPage, [](char b) { return b == 0; }));
    EXPECT_EQ(DosFreeMem(whole), NO_ERROR);
}

TEST(DosMemory, ManyObjectsOutgrowTheTable)
{
    std::vector<void*> blocks(5000);
    for (void*& p : blocks)
    {
        ASSERT_EQ(DosAllocMem(&p, 16, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
        *static_cast<int*>(p) = 1;
    }
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        EXPECT_EQ(DosFreeMem(blocks[i]), NO_ERROR);
    for (std::size_t i = 1; i < blocks.size(); i += 2)
        EXPECT_EQ(DosFreeMem(blocks[i]), NO_ERROR);
    for (void* p : blocks)
        EXPECT_EQ(DosFreeMem(p), ERROR_INVALID_ADDRESS);
}

TEST(DosMemory, BadRequestsAndShortage)
{
    os2::testing::ResetGuard reset;
    void* p = nullptr;
    EXPECT_EQ(DosAllocMem(&p, 0, PAG_COMMIT | PAG_READ), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosAllocMem(&p, 10, PAG_COMMIT), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosAllocMem(&p, 10, PAG_COMMIT | PAG_READ | 0x10000), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosAllocMem(nullptr, 10, PAG_COMMIT | PAG_READ), ERROR_INVALID_PARAMETER);
    os2::testing::FailNextAllocations(2);
    EXPECT_EQ(DosAllocMem(&p, 10, PAG_COMMIT | PAG_READ), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(DosAllocSharedMem(&p, nullptr, 10, PAG_COMMIT | PAG_READ | OBJ_GIVEABLE),
              ERROR_NOT_ENOUGH_MEMORY);
    ASSERT_EQ(DosAllocMem(&p, 10, PAG_COMMIT | PAG_READ), NO_ERROR);
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
}

TEST(DosMemory, NamedSharedMemoryCountsItsUses)
{
    void* a = nullptr;
    void* b = nullptr;
    const ULONG flags = PAG_COMMIT | PAG_READ | PAG_WRITE;
    ASSERT_EQ(DosAllocSharedMem(&a, "\\SHAREMEM\\Test\\Block", 8192, flags), NO_ERROR);
    static_cast<char*>(a)[8191] = 'x';
    EXPECT_EQ(DosAllocSharedMem(&b, "\\sharemem\\test\\block", 10, flags), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(DosAllocSharedMem(&b, "\\SEM32\\x", 10, flags), ERROR_INVALID_NAME);
    ASSERT_EQ(DosGetNamedSharedMem(&b, "\\SHAREMEM\\TEST\\BLOCK", PAG_READ), NO_ERROR);
    EXPECT_EQ(b, a);
    EXPECT_EQ(DosFreeMem(a), NO_ERROR);
    EXPECT_EQ(static_cast<char*>(b)[8191], 'x');
    EXPECT_EQ(DosFreeMem(b), NO_ERROR);
    EXPECT_EQ(DosGetNamedSharedMem(&b, "\\SHAREMEM\\TEST\\BLOCK", PAG_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosFreeMem(a), ERROR_INVALID_ADDRESS);
}

TEST(DosMemory, UnnamedSharedMemoryByAddress)
{
    void* p = nullptr;
    EXPECT_EQ(DosAllocSharedMem(&p, nullptr, 100, PAG_COMMIT | PAG_READ), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(DosAllocSharedMem(&p, nullptr, 100, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GETTABLE),
              NO_ERROR);
    EXPECT_EQ(DosGetSharedMem(p, PAG_READ), NO_ERROR);
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
    EXPECT_EQ(DosGetSharedMem(p, PAG_READ), ERROR_INVALID_ADDRESS);

    ASSERT_EQ(DosAllocSharedMem(&p, nullptr, 100, PAG_COMMIT | PAG_READ | OBJ_GIVEABLE), NO_ERROR);
    EXPECT_EQ(DosGetSharedMem(p, PAG_READ), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
}
