/*
 * Serves block requests from pools taken with DosAllocMem, by walking a single free list that runs
 * through all pools. Each block's tag holds its own size and that of the block before it, which
 * lets Free find both neighbours and merge with them. Whenever a size changes, the prevSize of the
 * following block must change too. List order is part of the behaviour, because Alloc's choice
 * depends on it.
 */
#include "tools/memory/tests/ReferencePools.h"

#include "tools/memory/HeapPools.h"

#include "os2/DosMemory.h"

#include <cstdint>

struct ReferencePools::Block
{
    ULONG unused;
    USHORT size; // bit 15: in use
    // 0 marks the first block of a pool, which has nothing before it to merge with.
    USHORT prevSize;
    // Free blocks only.
    Block* next;
    Block* prev;
};

namespace
{
constexpr USHORT kInUse = 0x8000;
constexpr USHORT kSizeMask = 0x7FFF;
// Bit 15 is set here too, so the end of a pool never looks like a free block.
constexpr USHORT kMarker = 0xFFFF;

using Block = ReferencePools::Block;

Block* At(void* base, std::size_t offset)
{
    return reinterpret_cast<Block*>(static_cast<char*>(base) + offset);
}

Block* After(Block* b)
{
    return At(b, b->size & kSizeMask);
}

// Valid only while prevSize is not 0; otherwise it would return b itself.
Block* Before(Block* b)
{
    return reinterpret_cast<Block*>(reinterpret_cast<char*>(b) - b->prevSize);
}

bool IsFree(const Block* b)
{
    return (b->size & kInUse) == 0;
}

Block* FromUser(const void* p)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(p)) -
                                    ReferencePools::kTagSize);
}
} // namespace

// Leaves b's own links as they were, so b must be relinked or given up afterwards.
void ReferencePools::Unlink(Block* b)
{
    if (b->prev)
        b->prev->next = b->next;
    else
        m_freeList = b->next;
    if (b->next)
        b->next->prev = b->prev;
}

// b takes old's place in the free list.
void ReferencePools::Replace(Block* old, Block* b)
{
    b->prev = old->prev;
    b->next = old->next;
    if (b->prev)
        b->prev->next = b;
    else
        m_freeList = b;
    if (b->next)
        b->next->prev = b;
}

// Blocks that merge with no neighbour come in here, so the latest freed is met first.
void ReferencePools::PushFront(Block* b)
{
    b->prev = nullptr;
    b->next = m_freeList;
    if (m_freeList)
        m_freeList->prev = b;
    m_freeList = b;
}

// blockSize counts the tag and must leave room for a free rest in a new pool.
void* ReferencePools::Alloc(ULONG blockSize)
{
    Block* found = nullptr;
    // The smallest size takes the first block with slack below kMinBlock, or else the one with
    // least slack; other sizes take the first that fits. With free blocks of 400, 200 and 200, the
    // first 200 wins, as an equal slack does not replace it.
    if (blockSize == kMinBlock)
    {
        ULONG bestSlack = 0;
        for (Block* b = m_freeList; b; b = b->next)
        {
            // Listed blocks have bit 15 clear, so size can be compared without the mask.
            if (b->size < blockSize)
                continue;
            const ULONG slack = b->size - blockSize;
            if (slack < kMinBlock)
            {
                found = b;
                break;
            }
            if (!found || slack < bestSlack)
            {
                found = b;
                bestSlack = slack;
            }
        }
    }
    else
    {
        for (Block* b = m_freeList; b && !found; b = b->next)
            if (b->size >= blockSize)
                found = b;
    }

    if (found)
    {
        const ULONG slack = found->size - blockSize;
        if (slack >= kMinBlock)
        {
            // The front is handed out and the tail inherits its place in the list: 1008 bytes
            // asked for 400 leave a free tail of 608.
            Block* tail = At(found, blockSize);
            tail->size = static_cast<USHORT>(slack);
            tail->prevSize = static_cast<USHORT>(blockSize);
            After(tail)->prevSize = static_cast<USHORT>(slack);
            Replace(found, tail);
            found->size = static_cast<USHORT>(blockSize | kInUse);
        }
        else
        {
            Unlink(found);
            // The size stays the full one, so Free later gets the slack back as well.
            found->size |= kInUse;
        }
        return reinterpret_cast<char*>(found) + kTagSize;
    }

    void* pool = nullptr;
    if (DosAllocMem(&pool, kPoolSize, PAG_COMMIT | PAG_READ | PAG_WRITE) != 0)
        return nullptr;
    ++m_pools;
    Block* first = At(pool, kFirstBlock);
    first->size = static_cast<USHORT>(blockSize | kInUse);
    first->prevSize = 0;
    Block* rest = At(first, blockSize);
    rest->size = static_cast<USHORT>(kPoolSpan - blockSize);
    rest->prevSize = static_cast<USHORT>(blockSize);
    Block* end = At(pool, kEndMarker);
    end->size = kMarker;
    end->prevSize = rest->size;
    PushFront(rest);
    return reinterpret_cast<char*>(first) + kTagSize;
}

void ReferencePools::Free(void* p)
{
    Block* b = FromUser(p);
    b->size &= kSizeMask;
    bool merged = false;
    if (b->prevSize != 0)
    {
        // A free block in front keeps its place in the list and absorbs b.
        Block* before = Before(b);
        if (IsFree(before))
        {
            before->size = static_cast<USHORT>(before->size + b->size);
            b = before;
            merged = true;
        }
    }
    Block* next = After(b);
    if (next->size != kMarker && IsFree(next))
    {
        // When b directly precedes next in the list, dropping next is enough: X, b, next, Y
        // becomes X, b, Y.
        if (merged && b->next == next)
        {
            b->size = static_cast<USHORT>(b->size + next->size);
            b->next = next->next;
            if (b->next)
                b->next->prev = b;
        }
        else
        {
            // b is about to take next's place, so its old entry must go first or it would be
            // linked twice.
            if (merged)
                Unlink(b);
            b->size = static_cast<USHORT>(b->size + next->size);
            Replace(next, b);
        }
        merged = true;
    }

    if (b->size >= kPoolSpan)
    {
        // Without a merge b was never put back in the list, so there is nothing to unlink.
        if (merged)
            Unlink(b);
        --m_pools;
        DosFreeMem(reinterpret_cast<char*>(b) - kFirstBlock);
    }
    else if (merged)
        After(b)->prevSize = b->size;
    else
        PushFront(b);
}
