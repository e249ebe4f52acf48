/*
 * Checks that the global operator new and delete run on the tools heap in builds without the
 * sanitizer. Small requests must come from pool blocks and large ones from system blocks, and the
 * standard library, LuMemAlloc and the aligned, nothrow, array and empty forms must fit in with
 * that.
 */
#include "tools/memory/Heap.h"
#include "tools/memory/HeapPools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef LU_SANITIZED
TEST(OperatorNew, IsTheToolsHeap)
{
    auto* small = new char[100];
    EXPECT_FALSE(ImplIsSystemBlock(small));
    EXPECT_TRUE(HeapPools::IsInUse(small));
    // A free block with less slack than the smallest block is handed out whole.
    EXPECT_GE(HeapPools::BlockSizeOf(small), HeapPools::BlockSize(100));
    // Slack of kMinBlock or more would have been split off, which gives the upper bound.
    EXPECT_LT(HeapPools::BlockSizeOf(small), HeapPools::BlockSize(100) + HeapPools::kMinBlock);
    delete[] small;

    auto* large = new char[20000];
    EXPECT_TRUE(ImplIsSystemBlock(large));
    delete[] large;

    // The standard library's allocations come from it too.
    std::vector<int> v(10);
    EXPECT_TRUE(HeapPools::IsInUse(v.data()));
    // Ten ints of 4 bytes make the 40.
    EXPECT_GE(HeapPools::BlockSizeOf(v.data()), HeapPools::BlockSize(40));
    EXPECT_LT(HeapPools::BlockSizeOf(v.data()), HeapPools::BlockSize(40) + HeapPools::kMinBlock);
    auto s = std::make_unique<std::string>(200, 'x');
    // This looks at the string object itself, not at its 200 characters.
    EXPECT_TRUE(HeapPools::IsInUse(s.get()));

    // Memory from LuMemAlloc and from new is interchangeable.
    void* p = LuMemAlloc(30, 0);
    ::operator delete(p);
    char* q = new char[30];
    LuMemFree(q);
}

TEST(OperatorNew, AlignedAndNothrowForms)
{
    // 64 exceeds the default alignment of new, so the compiler picks the align_val_t overloads for
    // Wide.
    struct alignas(64) Wide
    {
        char bytes[100];
    };
    std::vector<Wide*> wides;
    for (int i = 0; i < 20; ++i)
    {
        // All twenty stay allocated together, so one block that happens to be aligned cannot pass
        // for the rule.
        wides.push_back(new Wide);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wides.back()) % 64, 0u);
    }
    for (Wide* w : wides)
        delete w;
    Wide* array = new Wide[3];
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array) % 64, 0u);
    delete[] array;
    void* a = ::operator new(5000, std::align_val_t(4096), std::nothrow);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 4096, 0u);
    ::operator delete(a, std::align_val_t(4096), std::nothrow);

    int* n = new (std::nothrow) int(7);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(n) % 16, 0u);
    delete n;
    // An empty array must still get a non-null address that delete[] accepts.
    char* zero = new char[0];
    EXPECT_NE(zero, nullptr);
    delete[] zero;
}
#endif
