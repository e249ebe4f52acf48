// The pools of the tools heap: 32 KB pieces of system memory in which blocks lie back to back,
// each behind a boundary tag, and the list of the free blocks of all pools.
//
// On this 64-bit host the caller's bytes are 16-byte aligned and pointers are 8 bytes, so the
// figures are those of the 32-bit layout scaled up:
//   tag 8 bytes: u32 (free blocks: the place number below; blocks in use: 1 when the block
//   before is free, else 0, so that a release reads that block only to merge with it), u16 size
//   (bit 15 = in use), u16 size of the block before (0 for the first block); the caller's bytes
//   follow at offset 8. Blocks start at pool offset 8 (so
//   that offset 8 of every block is 16-byte aligned) and end at the end marker at offset 32760
//   (an 8-byte tag whose size word is 0xFFFF and whose preceding-size word follows the last
//   block's size). A wholly free pool is one block of 32752 bytes. The smallest block is 32
//   bytes (tag and two list links, rounded to 16, though the links now live in the table
//   below); sizes are multiples of 16.
//
// The free list: a block pushed on a free pool goes to its head, a block split off or merged
// takes the place of the block it replaces, and allocation takes the first fit in list order
// (best fit for the smallest blocks). So that this costs no walk over the list, the list is held
// as places in a table outside the blocks: a push takes the place before the first, a block that
// replaces another takes its place, a block leaving the list leaves its place empty. Each place
// holds the block and its size; a 16-way tree over the places keeps, for each row of 16 places,
// its largest and smallest size, and above that the largest sizes exactly (so that first fit
// never turns back) and bounds of the smallest (lowered as sizes come, set right when a best-fit
// search finds one out of date), so that the first place with a block of at least (or at most) a
// given size is found by a descent that compares 16 sizes at a time. A free block notes
// its place in the tag's otherwise unused first word. When the places before the first run out,
// the list is laid out again at the end of the table, keeping its order. The table is sized at
// every new pool for the most free blocks the pools can hold, so that a release never needs
// memory.
// The head of the list, while it is the block last pushed there, waits outside the tree until
// the next push.
//
// Not locked: the heap takes lock 0 around every call.
#pragma once

#include "tools/Types.h"

#include <cstdint>

class HeapPools
{
public:
    static constexpr ULONG kAlignment = 16;
    static constexpr ULONG kTagSize = 8;
    static constexpr ULONG kMinBlock = 32;
    static constexpr ULONG kPoolSize = 32768;
    static constexpr ULONG kFirstBlock = 8;
    static constexpr ULONG kEndMarker = 32760;
    static constexpr ULONG kPoolSpan = kEndMarker - kFirstBlock;
    // Requests of this many bytes and more get a system block of their own.
    static constexpr ULONG kLargeRequest = 12224;

    // Block size for a request of n bytes (n below kLargeRequest).
    static constexpr ULONG BlockSize(ULONG n)
    {
        return n <= kMinBlock - kTagSize ? kMinBlock : (n + kTagSize + kAlignment - 1) & ~(kAlignment - 1);
    }

    struct Block; // a boundary tag and, while free, the free-list fields

    constexpr HeapPools() = default;
    HeapPools(const HeapPools&) = delete;
    HeapPools& operator=(const HeapPools&) = delete;

    // The caller's bytes of a block of blockSize bytes; null when a new pool was needed and the
    // system refused it. Best fit for the smallest block, first fit above it.
    void* Alloc(ULONG blockSize);
    // Releases a block given by Alloc, merging it with free neighbours; a pool that becomes
    // wholly free goes back to the system.
    void Free(void* p);
    // The same two for the heap itself: called directly inside the library, not through its
    // symbol table. (A release never throws: the heap's noexcept release hands over to it as its
    // last step.)
    [[gnu::visibility("hidden")]] void* AllocDirect(ULONG blockSize);
    [[gnu::visibility("hidden")]] void FreeDirect(void* p) noexcept;

    ULONG PoolCount() const { return m_pools; }

    // For tests: size (tag included) and in-use bit of the block whose caller's bytes are p, and
    // its offset in its pool.
    static ULONG BlockSizeOf(const void* p);
    static bool IsInUse(const void* p);
    static ULONG PoolOffsetOf(const void* p);
    // For tests: whether the free list and the tags of every pool with a free block are sound
    // (places, sizes, preceding sizes, no two free neighbours, the size tree); the free blocks
    // and their bytes.
    struct Census
    {
        bool sound;
        ULONG freeBlocks;
        ULONG freeBytes;
    };
    Census Check() const;
    // For tests: uses up count places before the first, so that the list is laid out again
    // sooner.
    void SkipOrdersForTests(ULONG count);

private:
    struct Node; // of the tree over the places: the largest and smallest size below each of 16
    static constexpr ULONG kFanOut = 16;
    static constexpr ULONG kMaxLevels = 8;

    void ShrinkPlace(ULONG place, USHORT size);
    void GrowPlace(ULONG place, USHORT size);
    void FillPlace(ULONG place, USHORT size);
    void Tighten(ULONG level, ULONG node);
    ULONG FirstAtLeast(USHORT size);
    ULONG FirstAtMost(USHORT size);
    void FlushFront();
    void PushFrontBefore(Block* b);
    void PushFront(Block* b);
    void Leave(Block* b);
    void Replace(Block* old, Block* b, ULONG place);
    Block* Split(Block* found, ULONG blockSize, ULONG place, ULONG& rest);
    void* TakeFront(ULONG blockSize);
    void* TakePlace(ULONG place, ULONG blockSize);
    void* AllocSmallest();
    void* AllocInNewPool(ULONG blockSize);
    void FreeAfterFree(Block* b, Block* next, bool nextFree) noexcept;
    void FreeBeforeFree(Block* b, Block* next) noexcept;
    void FreeIntoLaidOutList(Block* b, Block* next) noexcept;
    void LayOut(ULONG capacity, void* storage);
    bool ReserveForPools(ULONG pools);
    void ReleaseTable();
    void ReleasePool(Block* whole);
    bool CheckPool(const Block* anyBlock) const;

    // The table: for each place, its block and the block's size (0: empty); the tree's levels
    // above the sizes (level 1 summarises 16 places per entry); all in one system object.
    void* m_storage = nullptr;
    ULONG m_capacity = 0; // places the storage holds
    ULONG m_active = 0;   // places in use by the tree (a multiple of 16, at most m_capacity)
    ULONG m_levels = 0;   // tree levels over the active places, the sizes included
    Block** m_blocks = nullptr;
    USHORT* m_sizes = nullptr;
    Node* m_nodes[kMaxLevels] = {}; // [1] to [m_levels - 1]
    ULONG m_first = 0;              // places before it are empty; a push takes the one before
    // The head of the list while it is a block pushed there (or what is left of it after splits
    // and merges): at place m_first but kept out of the tree, as the next request often takes it.
    Block* m_front = nullptr;
    ULONG m_pools = 0;
    ULONG m_freeBlocks = 0;
    alignas(8) unsigned char m_scratch[8] = {}; // a tag the heap writes instead of no tail
};
