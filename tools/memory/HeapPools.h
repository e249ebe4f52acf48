// The pools of the tools heap: 32 KB pieces of system memory in which blocks lie back to back,
// each behind a boundary tag, and the list of the free blocks of all pools.
//
// On this 64-bit host the caller's bytes are 16-byte aligned and the list links are pointers,
// so the figures are those of the 32-bit layout scaled up:
//   tag 8 bytes: u32 (free blocks: the order number below; blocks in use: 1 when the block
//   before is free, else 0, so that a release reads that block only to merge with it), u16 size
//   (bit 15 = in use), u16 size of the block before (0 for the first block); the caller's bytes
//   follow at offset 8. Blocks start at pool offset 8 (so
//   that offset 8 of every block is 16-byte aligned) and end at the end marker at offset 32760
//   (an 8-byte tag whose size word is 0xFFFF and whose preceding-size word follows the last
//   block's size). A wholly free pool is one block of 32752 bytes. The smallest block is 32
//   bytes (tag and the free-list fields, rounded to 16); sizes are multiples of 16.
//
// The free list: a block pushed on a free pool goes to its head, a block split off or merged
// takes the place of the block it replaces, and allocation takes the first fit in list order
// (best fit for the smallest blocks). So that this costs no walk over the list, each free block
// carries its list position as an order number (smaller = nearer the head; kept in the tag's
// otherwise unused first word) and the free blocks of each size form a pairing heap on it, since
// only the earliest block of a size is ever asked for. The earliest head among all sizes from a
// given one up comes from a scan of the small sizes that have a block and a tree over the larger
// ones; a two-level bitmap gives the smallest size that has a block.
// The head of the list, while it is the block last pushed there, waits outside the heaps until
// the next push. When the order numbers run out they are renumbered, keeping their order.
//
// Not locked: the heap takes lock 0 around every call.
#pragma once

#include "tools/Types.h"

#include <climits>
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
    // symbol table.
    [[gnu::visibility("hidden")]] void* AllocDirect(ULONG blockSize);
    [[gnu::visibility("hidden")]] void FreeDirect(void* p);

    ULONG PoolCount() const { return m_pools; }

    // For tests: size (tag included) and in-use bit of the block whose caller's bytes are p, and
    // its offset in its pool.
    static ULONG BlockSizeOf(const void* p);
    static bool IsInUse(const void* p);
    static ULONG PoolOffsetOf(const void* p);
    // For tests: whether the free list and the tags of every pool with a free block are sound
    // (links, order, sizes, preceding sizes, no two free neighbours, the size tree); the free
    // blocks and their bytes.
    struct Census
    {
        bool sound;
        ULONG freeBlocks;
        ULONG freeBytes;
    };
    Census Check() const;
    // For tests: uses up count order numbers, so that renumbering comes sooner.
    void SkipOrdersForTests(ULONG count);

private:
    static constexpr ULONG kSizes = kPoolSize / kAlignment; // size classes: size / 16

    static constexpr ULONG kGroups = kSizes / 64;
    static constexpr std::int32_t kOrderFloor = INT32_MIN + 1;

    std::int64_t KeyOf(USHORT size) const;
    void LowerKey(USHORT size);
    void RaiseKey(USHORT size);
    USHORT FirstFrom(USHORT size) const;
    USHORT SmallestFrom(USHORT size) const;
    std::int32_t NextFrontOrder();
    void Renumber();
    void Insert(Block* b, std::int32_t order);
    void PushFront(Block* b);
    void Remove(Block* b);
    void RemoveRoot(USHORT size);
    bool CheckPool(const Block* anyBlock) const;
    bool CheckHeap(USHORT size, ULONG limit, Census& census) const;

    // The root of each size's heap: its earliest block.
    Block* m_roots[kSizes] = {};
    // The key of a class: the order of its root shifted left, the class in the low bits; 0 for an
    // empty class, as order numbers are negative. The small classes, where most of the traffic
    // is, keep theirs in a row that a search scans; the tree over the others (leaf kSizes +
    // class, every other node the least key below it) has leaves of 0 for the small ones.
    static constexpr ULONG kSmallClasses = 64;
    std::int64_t m_smallKeys[kSmallClasses] = {};
    std::int64_t m_tree[2 * kSizes] = {};
    std::uint64_t m_nonEmpty[kGroups] = {};
    std::uint32_t m_nonEmptyWords = 0; // bit w: m_nonEmpty[w] is not 0
    std::int32_t m_frontOrder = 0;
    // The head of the list while it is a block pushed there (or what is left of it after splits
    // and merges): kept out of the heaps, as the next request often takes it.
    Block* m_front = nullptr;
    ULONG m_pools = 0;
    ULONG m_freeBlocks = 0;
};
