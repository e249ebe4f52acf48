#include "tools/memory/HeapPools.h"

#include "os2/DosMemory.h"

#include <algorithm>
#include <bit>

struct HeapPools::Block
{
    ULONG unused;
    USHORT size; // bit 15: in use
    USHORT prevSize;
    // Free blocks only: the neighbours of the same size, and the place in the free list.
    Block* next;
    Block* prev;
    std::int64_t order;
};

namespace
{
constexpr USHORT kInUse = 0x8000;
constexpr USHORT kSizeMask = 0x7FFF;
constexpr USHORT kMarker = 0xFFFF;

using Block = HeapPools::Block;

static_assert(sizeof(Block) <= HeapPools::kMinBlock);
static_assert(HeapPools::kFirstBlock % HeapPools::kAlignment == HeapPools::kAlignment - HeapPools::kTagSize);
static_assert(HeapPools::kPoolSpan % HeapPools::kAlignment == 0);
static_assert(HeapPools::BlockSize(HeapPools::kLargeRequest - 1) + HeapPools::kMinBlock <=
              HeapPools::kPoolSpan);

Block* At(void* base, std::size_t offset)
{
    return reinterpret_cast<Block*>(static_cast<char*>(base) + offset);
}

Block* After(Block* b)
{
    return At(b, b->size & kSizeMask);
}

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
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(p)) - HeapPools::kTagSize);
}

// Tree keys: the order number shifted left by kClassBits, the class in the low bits.
constexpr int kClassBits = 11;
static_assert(HeapPools::kPoolSize / HeapPools::kAlignment <= 1 << kClassBits);

USHORT ClassOf(ULONG size)
{
    return static_cast<USHORT>(size / HeapPools::kAlignment);
}
} // namespace

// The helpers below are inline so that they are not called through the library's symbol table.
inline std::int64_t HeapPools::HeadOrder(USHORT size) const
{
    return m_heads[size] ? m_heads[size]->order : 0;
}

inline void HeapPools::UpdateTree(USHORT size)
{
    ULONG i = kSizes + size;
    m_tree[i] = HeadOrder(size) * (1 << kClassBits) + size;
    for (i >>= 1; i != 0; i >>= 1)
    {
        const std::int64_t key = std::min(m_tree[2 * i], m_tree[2 * i + 1]);
        if (m_tree[i] == key)
            break; // nothing above changes either
        m_tree[i] = key;
    }
}

// The class whose head comes first in list order among the classes from size up; 0 for none.
inline USHORT HeapPools::FirstFrom(USHORT size) const
{
    constexpr std::int64_t kClassMask = (1 << kClassBits) - 1;
    // Mostly the earliest head of all is large enough.
    if (m_tree[1] < 0 && (m_tree[1] & kClassMask) >= size)
        return static_cast<USHORT>(m_tree[1] & kClassMask);
    std::int64_t best = 0;
    for (ULONG l = kSizes + size, r = 2 * kSizes; l < r; l >>= 1, r >>= 1)
    {
        if (l & 1)
            best = std::min(best, m_tree[l++]);
        if (r & 1)
            best = std::min(best, m_tree[--r]);
    }
    return best < 0 ? static_cast<USHORT>(best & kClassMask) : 0;
}

// The smallest class from size up that has a free block; 0 for none.
inline USHORT HeapPools::SmallestFrom(USHORT size) const
{
    for (ULONG word = size / 64; word < kSizes / 64; ++word)
    {
        std::uint64_t bits = m_nonEmpty[word];
        if (word == size / 64u)
            bits &= ~std::uint64_t(0) << (size % 64);
        if (bits)
            return static_cast<USHORT>(word * 64 + static_cast<ULONG>(std::countr_zero(bits)));
    }
    return 0;
}

// Puts a free block into the list of its size at its place in list order.
inline void HeapPools::Insert(Block* b, std::int64_t order)
{
    const USHORT size = ClassOf(b->size);
    b->order = order;
    Block* head = m_heads[size];
    if (!head || order < head->order)
    {
        b->prev = nullptr;
        b->next = head;
        if (head)
            head->prev = b;
        else
            m_tails[size] = b;
        m_heads[size] = b;
        m_nonEmpty[size / 64] |= std::uint64_t(1) << (size % 64);
        UpdateTree(size);
        return;
    }
    // The place lies between head and tail: search from both ends at once.
    Block* after = m_tails[size];
    if (after->order > order)
    {
        Block* front = head;
        for (;;)
        {
            if (front->next->order > order)
            {
                after = front;
                break;
            }
            front = front->next;
            after = after->prev;
            if (after->order < order)
                break;
        }
    }
    b->prev = after;
    b->next = after->next;
    if (b->next)
        b->next->prev = b;
    else
        m_tails[size] = b;
    after->next = b;
}

// Takes a free block out of the list of its size (its size word must still be the one it was
// inserted with).
inline void HeapPools::Remove(Block* b)
{
    const USHORT size = ClassOf(b->size);
    if (b->next)
        b->next->prev = b->prev;
    else
        m_tails[size] = b->prev;
    if (b->prev)
    {
        b->prev->next = b->next;
        return;
    }
    m_heads[size] = b->next;
    if (!b->next)
        m_nonEmpty[size / 64] &= ~(std::uint64_t(1) << (size % 64));
    UpdateTree(size);
}

void* HeapPools::Alloc(ULONG blockSize)
{
    USHORT size;
    if (blockSize == kMinBlock)
    {
        // A block whose slack is below the smallest block (32 or 48 bytes) is taken at once when
        // the walk meets it; otherwise the least slack, the first on ties.
        const USHORT tight = ClassOf(kMinBlock);
        const std::int64_t orderA = HeadOrder(tight);
        const std::int64_t orderB = HeadOrder(tight + 1);
        size = orderA == 0 && orderB == 0 ? 0 : orderB < orderA ? tight + 1 : tight;
        if (!size)
            size = SmallestFrom(ClassOf(kMinBlock + 2 * kAlignment));
    }
    else
        size = FirstFrom(ClassOf(blockSize));

    if (size)
    {
        Block* found = m_heads[size];
        const ULONG slack = found->size - blockSize;
        const std::int64_t order = found->order;
        Remove(found);
        if (slack >= kMinBlock)
        {
            Block* tail = At(found, blockSize);
            tail->size = static_cast<USHORT>(slack);
            tail->prevSize = static_cast<USHORT>(blockSize);
            After(tail)->prevSize = static_cast<USHORT>(slack);
            Insert(tail, order);
            found->size = static_cast<USHORT>(blockSize | kInUse);
        }
        else
            found->size |= kInUse;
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
    Insert(rest, --m_frontOrder);
    return reinterpret_cast<char*>(first) + kTagSize;
}

void HeapPools::Free(void* p)
{
    Block* b = FromUser(p);
    b->size &= kSizeMask;
    bool merged = false;
    std::int64_t order = 0;
    // A block merged into the one before it keeps that block's place in the list.
    if (b->prevSize != 0)
    {
        Block* before = Before(b);
        if (IsFree(before))
        {
            order = before->order;
            Remove(before);
            before->size = static_cast<USHORT>(before->size + b->size);
            b = before;
            merged = true;
        }
    }
    // Merged with the block after it, the result takes that block's place. (When that block
    // was the merged block's next in the list, both places are the same.)
    Block* next = After(b);
    if (next->size != kMarker && IsFree(next))
    {
        order = next->order;
        Remove(next);
        b->size = static_cast<USHORT>(b->size + next->size);
        merged = true;
    }

    if (!merged)
    {
        Insert(b, --m_frontOrder);
        return;
    }
    if (b->size >= kPoolSpan)
    {
        --m_pools;
        DosFreeMem(reinterpret_cast<char*>(b) - kFirstBlock);
        return;
    }
    Insert(b, order);
    After(b)->prevSize = b->size;
}

ULONG HeapPools::BlockSizeOf(const void* p)
{
    return FromUser(p)->size & kSizeMask;
}

bool HeapPools::IsInUse(const void* p)
{
    const Block* b = FromUser(p);
    return b->size != kMarker && (b->size & kInUse) != 0;
}

ULONG HeapPools::PoolOffsetOf(const void* p)
{
    ULONG offset = kFirstBlock;
    for (Block* b = FromUser(p); b->prevSize != 0; b = Before(b))
        offset += b->prevSize;
    return offset;
}

// Walks the whole pool of a block: back to the first block, then forward to the end marker.
bool HeapPools::CheckPool(const Block* anyBlock) const
{
    Block* b = const_cast<Block*>(anyBlock);
    for (ULONG steps = 0; b->prevSize != 0; ++steps)
    {
        if (steps > kPoolSpan / kMinBlock || b->prevSize % kAlignment != 0)
            return false;
        b = Before(b);
    }
    const auto base = reinterpret_cast<std::uintptr_t>(b) - kFirstBlock;
    if (base % 4096 != 0)
        return false;
    ULONG offset = kFirstBlock;
    USHORT prevSize = 0;
    bool prevFree = false;
    while (offset < kEndMarker)
    {
        const Block* cur = At(reinterpret_cast<void*>(base), offset);
        const ULONG size = cur->size & kSizeMask;
        if (cur->prevSize != prevSize || size < kMinBlock || size % kAlignment != 0 ||
            (prevFree && IsFree(cur)))
            return false;
        prevFree = IsFree(cur);
        prevSize = static_cast<USHORT>(size);
        offset += size;
    }
    const Block* end = At(reinterpret_cast<void*>(base), kEndMarker);
    return offset == kEndMarker && end->size == kMarker && end->prevSize == prevSize;
}

HeapPools::Census HeapPools::Check() const
{
    Census census{true, 0, 0};
    const ULONG limit = m_pools * (kPoolSpan / kMinBlock);
    for (USHORT size = 0; size < kSizes && census.sound; ++size)
    {
        const bool nonEmpty = (m_nonEmpty[size / 64] >> (size % 64)) & 1;
        if (nonEmpty != (m_heads[size] != nullptr) ||
            (m_tree[kSizes + size] != 0 &&
             m_tree[kSizes + size] != HeadOrder(size) * (1 << kClassBits) + size))
            census.sound = false;
        const Block* prev = nullptr;
        for (const Block* b = m_heads[size]; b && census.sound; prev = b, b = b->next)
        {
            if (census.freeBlocks > limit || b->prev != prev || !IsFree(b) || ClassOf(b->size) != size ||
                (prev && prev->order >= b->order) || b->order < m_frontOrder || b->order >= 0 ||
                !CheckPool(b))
                census.sound = false;
            ++census.freeBlocks;
            census.freeBytes += b->size;
        }
        if (prev != m_tails[size])
            census.sound = false;
    }
    for (ULONG i = 1; i < kSizes && census.sound; ++i)
        if (m_tree[i] != std::min(m_tree[2 * i], m_tree[2 * i + 1]))
            census.sound = false;
    return census;
}
