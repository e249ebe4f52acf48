// The pools of the tools heap: 32 KB pieces of system memory in which blocks lie back to back,
// each behind a boundary tag, and one doubly linked list of the free blocks of all pools.
//
// On this 64-bit host the caller's bytes are 16-byte aligned and the list links are pointers,
// so the figures are those of the 32-bit layout scaled up:
//   tag 8 bytes: u32 unused, u16 size (bit 15 = in use), u16 size of the block before (0 for
//   the first block); the caller's bytes follow at offset 8 and, in a free block, hold the next
//   and previous links. Blocks start at pool offset 8 (so that offset 8 of every block is
//   16-byte aligned) and end at the end marker at offset 32760 (an 8-byte tag whose size word
//   is 0xFFFF and whose preceding-size word follows the last block's size). A wholly free pool
//   is one block of 32752 bytes. The smallest block is 32 bytes (tag and two links, rounded to
//   16); sizes are multiples of 16.
// Not locked: the heap takes lock 0 around every call.
#pragma once

#include "tools/Types.h"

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

    struct Block; // a boundary tag and, while free, the list links

    constexpr HeapPools() = default;
    HeapPools(const HeapPools&) = delete;
    HeapPools& operator=(const HeapPools&) = delete;

    // The caller's bytes of a block of blockSize bytes; null when a new pool was needed and the
    // system refused it. Best fit for the smallest block, first fit above it.
    void* Alloc(ULONG blockSize);
    // Releases a block given by Alloc, merging it with free neighbours; a pool that becomes
    // wholly free goes back to the system.
    void Free(void* p);

    ULONG PoolCount() const { return m_pools; }

    // For tests: size (tag included) and in-use bit of the block whose caller's bytes are p.
    static ULONG BlockSizeOf(const void* p);
    static bool IsInUse(const void* p);
    // For tests: whether the free list and the tags of every pool with a free block are sound
    // (links, sizes, preceding sizes, no two free neighbours); the free blocks and their bytes.
    struct Census
    {
        bool sound;
        ULONG freeBlocks;
        ULONG freeBytes;
    };
    Census Check() const;

private:
    void Unlink(Block* b);
    void Replace(Block* old, Block* b);
    void PushFront(Block* b);
    bool CheckPool(const Block* anyBlock) const;

    Block* m_freeList = nullptr;
    ULONG m_pools = 0;
};
