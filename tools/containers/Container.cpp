/*
 * Keeps an ordered sequence of untyped pointers in a doubly linked chain of array blocks, with a
 * cursor made of a block and an index in it. Inserting and removing calls turn a position into
 * block and index through Locate, or take the cursor, then pass both to InsertAt or RemoveAt,
 * which keep arrays, chain, cursor and total in step. A full block is split rather than grown, and
 * a block losing its last entry leaves the chain unless it is the only one. The objects pointed to
 * are not owned: clearing, shrinking and destruction free blocks alone.
 */
#include "tools/containers/Container.h"

#include <algorithm>
#include <utility>

// One link of the chain. Blocks are never empty, except the single block of a container whose last
// entry was removed.
class ContainerBlock
{
public:
    explicit ContainerBlock(USHORT capacity)
        : m_capacity(capacity), m_entries(capacity ? new void*[capacity] : nullptr)
    {
    }
    ~ContainerBlock() { delete[] m_entries; }
    ContainerBlock(const ContainerBlock&) = delete;
    ContainerBlock& operator=(const ContainerBlock&) = delete;

    void Insert(void* object, USHORT index, USHORT reSize);
    void* Remove(USHORT index, USHORT reSize);
    // Moves the entries on one side of index, with the new object, into a new block linked on that
    // side; sets before when the new block precedes this one.
    ContainerBlock* Split(void* object, USHORT index, USHORT reSize, bool& before);
    void SetCapacity(USHORT capacity);

    ContainerBlock* m_prev = nullptr;
    ContainerBlock* m_next = nullptr;
    USHORT m_capacity;
    USHORT m_count = 0;
    void** m_entries;
};

namespace
{

// The smallest multiple of the step that is larger than n.
USHORT CapacityAbove(USHORT n, USHORT step)
{
    // Strictly larger, so that one more entry fits: 7 and 8 with step 4 give 8 and 12.
    return static_cast<USHORT>((n / step + 1) * step);
}

} // namespace

// m_count is left as it is, so a caller that shrinks the block lowers the count first, and one
// that grows it raises the count afterwards.
void ContainerBlock::SetCapacity(USHORT capacity)
{
    void** entries = capacity ? new void*[capacity] : nullptr;
    std::copy_n(m_entries, std::min(m_count, capacity), entries);
    delete[] m_entries;
    m_entries = entries;
    m_capacity = capacity;
}

void ContainerBlock::Insert(void* object, USHORT index, USHORT reSize)
{
    if (m_count == m_capacity)
    {
        USHORT capacity = static_cast<USHORT>(m_capacity + reSize);
        void** entries = new void*[capacity];
        std::copy_n(m_entries, index, entries);
        std::copy(m_entries + index, m_entries + m_count, entries + index + 1);
        delete[] m_entries;
        m_entries = entries;
        m_capacity = capacity;
    }
    else
    {
        // The ranges overlap and move up, so the copy runs from the end; a forward copy would
        // overwrite entries not yet moved.
        std::copy_backward(m_entries + index, m_entries + m_count, m_entries + m_count + 1);
    }
    m_entries[index] = object;
    ++m_count;
}

void* ContainerBlock::Remove(USHORT index, USHORT reSize)
{
    void* object = m_entries[index];
    // The count drops first, so the old end of the entries is m_count + 1 in the copies below.
    --m_count;
    // Shrinking lags growth by four entries so that alternating inserts and removals at a step
    // boundary do not reallocate each time.
    if (int(m_capacity) - int(reSize) - 4 == int(m_count))
    {
        // With capacity 16 and step 4 this point is reached at 8 remaining entries, and the new
        // array of 12 keeps four slots free.
        USHORT capacity = static_cast<USHORT>(m_capacity - reSize);
        void** entries = new void*[capacity];
        std::copy_n(m_entries, index, entries);
        std::copy(m_entries + index + 1, m_entries + m_count + 1, entries + index);
        delete[] m_entries;
        m_entries = entries;
        m_capacity = capacity;
    }
    else
    {
        std::copy(m_entries + index + 1, m_entries + m_count + 1, m_entries + index);
    }
    return object;
}

ContainerBlock* ContainerBlock::Split(void* object, USHORT index, USHORT reSize, bool& before)
{
    // The side with fewer entries moves. With 8 entries, index 3 sends entries 0 to 2 and then the
    // object to a block in front, while index 6 puts the object, then entries 6 and 7, in a block
    // behind. An index equal to the count moves nothing, so appending leaves the old block full
    // and starts a new one.
    before = m_count / 2 >= index;
    ContainerBlock* block;
    if (before)
    {
        block = new ContainerBlock(CapacityAbove(index, reSize));
        std::copy_n(m_entries, index, block->m_entries);
        block->m_entries[index] = object;
        block->m_count = static_cast<USHORT>(index + 1);
        std::copy(m_entries + index, m_entries + m_count, m_entries);
        m_count = static_cast<USHORT>(m_count - index);
        block->m_prev = m_prev;
        block->m_next = this;
        if (m_prev)
            m_prev->m_next = block;
        m_prev = block;
    }
    else
    {
        USHORT moved = static_cast<USHORT>(m_count - index);
        block = new ContainerBlock(CapacityAbove(moved, reSize));
        block->m_entries[0] = object;
        std::copy(m_entries + index, m_entries + m_count, block->m_entries + 1);
        block->m_count = static_cast<USHORT>(moved + 1);
        m_count = index;
        block->m_next = m_next;
        block->m_prev = this;
        if (m_next)
            m_next->m_prev = block;
        m_next = block;
    }
    // The neighbours are linked by now, but the container's first, last and cursor are left to
    // InsertAt.
    return block;
}

// Block size 10, initial size 6 and step 4 become 8, 4 and 4. The step ends between 2 and the
// clamped block size, and the initial size is at least one step.
Container::Container(USHORT blockSize, USHORT initSize, USHORT reSize)
{
    blockSize = std::clamp<USHORT>(blockSize, 4, CONTAINER_MAXBLOCKSIZE);
    reSize = reSize < blockSize ? std::max<USHORT>(reSize, 2) : blockSize;
    if (initSize <= reSize)
        initSize = reSize;
    else if (initSize >= blockSize)
        initSize = blockSize;
    // Both sizes are rounded down to whole steps; a block size that falls below 4 takes one step more.
    blockSize = static_cast<USHORT>(blockSize / reSize * reSize);
    // Block size 5 with step 3 rounds down to 3 and is raised to 6.
    if (blockSize < 4)
        blockSize = static_cast<USHORT>(blockSize + reSize);
    initSize = static_cast<USHORT>(initSize / reSize * reSize);
    m_blockSize = blockSize;
    m_initSize = initSize;
    m_reSize = reSize;
}

// With a step of 1, a later insert into a full array below the block limit grows it by a single
// slot.
Container::Container(ULONG n) : m_blockSize(CONTAINER_MAXBLOCKSIZE), m_initSize(1), m_reSize(1)
{
    if (n)
        AppendNulls(n);
}

Container::Container(const Container& other)
    : m_blockSize(other.m_blockSize), m_initSize(other.m_initSize), m_reSize(other.m_reSize)
{
    CopyFrom(other);
}

Container& Container::operator=(const Container& other)
{
    if (this != &other)
    {
        // The old blocks go first, since CopyFrom overwrites m_first without freeing what it
        // pointed to.
        Clear();
        m_blockSize = other.m_blockSize;
        m_initSize = other.m_initSize;
        m_reSize = other.m_reSize;
        CopyFrom(other);
    }
    return *this;
}

Container::~Container()
{
    FreeBlocks();
}

// Copies block by block with equal capacities, so the cursor carries over as the matching block
// and the same index. Both containers then point to the same objects.
void Container::CopyFrom(const Container& other)
{
    ContainerBlock* prev = nullptr;
    for (ContainerBlock* src = other.m_first; src; src = src->m_next)
    {
        ContainerBlock* block = new ContainerBlock(src->m_capacity);
        std::copy_n(src->m_entries, src->m_count, block->m_entries);
        block->m_count = src->m_count;
        block->m_prev = prev;
        if (prev)
            prev->m_next = block;
        else
            m_first = block;
        if (src == other.m_cur)
            m_cur = block;
        prev = block;
    }
    m_last = prev;
    m_curIndex = other.m_curIndex;
    m_count = other.m_count;
}

void Container::FreeBlocks()
{
    ContainerBlock* block = m_first;
    while (block)
    {
        ContainerBlock* next = block->m_next;
        delete block;
        block = next;
    }
}

void Container::Clear()
{
    FreeBlocks();
    m_first = m_cur = m_last = nullptr;
    m_curIndex = 0;
    m_count = 0;
}

// On failure block and index stay unset. With blocks of 4, 4 and 2 entries, position 7 is searched
// from the end: start goes from 8 to 4 and the index is 3.
bool Container::Locate(ULONG pos, ContainerBlock*& block, USHORT& index) const
{
    if (pos >= m_count)
        return false;
    // Walk from whichever end of the chain is nearer.
    if (pos < m_count / 2)
    {
        block = m_first;
        while (pos >= block->m_count)
        {
            pos -= block->m_count;
            block = block->m_next;
        }
    }
    else
    {
        block = m_last;
        ULONG start = m_count - block->m_count;
        while (pos < start)
        {
            block = block->m_prev;
            start -= block->m_count;
        }
        pos -= start;
    }
    index = static_cast<USHORT>(pos);
    return true;
}

// Keeps the cursor on the object it was on, whatever moves around it. The block argument is read
// only when the container has entries; index may equal the block's count, which appends to that
// block.
void Container::InsertAt(void* object, ContainerBlock* block, USHORT index)
{
    if (m_count == 0)
    {
        if (!m_first)
            m_first = m_last = new ContainerBlock(m_initSize);
        m_first->Insert(object, 0, m_reSize);
        m_cur = m_first;
        m_curIndex = 0;
    }
    else if (block->m_count == m_blockSize)
    {
        bool before;
        ContainerBlock* created = block->Split(object, index, m_reSize, before);
        if (before)
        {
            if (block == m_first)
                m_first = created;
            if (block == m_cur)
            {
                // Entries below index went to the new block under their old numbers; the rest slid
                // down by index, so a cursor at 5 with a split at 3 becomes 2.
                if (m_curIndex < index)
                    m_cur = created;
                else
                    m_curIndex = static_cast<USHORT>(m_curIndex - index);
            }
        }
        else
        {
            if (block == m_last)
                m_last = created;
            if (block == m_cur && m_curIndex >= index)
            {
                m_cur = created;
                // The new object takes slot 0, hence the extra 1: a split at 6 moves a cursor from
                // 7 to 2.
                m_curIndex = static_cast<USHORT>(m_curIndex - index + 1);
            }
        }
    }
    else
    {
        block->Insert(object, index, m_reSize);
        if (block == m_cur && index <= m_curIndex)
            ++m_curIndex;
    }
    ++m_count;
}

void* Container::RemoveAt(ContainerBlock* block, USHORT index)
{
    void* object;
    if (m_count == 1)
    {
        // The emptied block stays in the chain, and the next insert uses it again.
        object = block->Remove(index, m_reSize);
        m_cur = block;
        m_curIndex = 0;
    }
    else if (block->m_count == 1)
    {
        object = block->m_entries[0];
        if (block->m_prev)
            block->m_prev->m_next = block->m_next;
        else
            m_first = block->m_next;
        if (block->m_next)
            block->m_next->m_prev = block->m_prev;
        else
            m_last = block->m_prev;
        if (block == m_cur)
        {
            // Blocks left in the chain hold entries, so the next block's index 0, or else the
            // previous block's last index, is valid.
            if (block->m_next)
            {
                m_cur = block->m_next;
                m_curIndex = 0;
            }
            else
            {
                m_cur = block->m_prev;
                m_curIndex = static_cast<USHORT>(m_cur->m_count - 1);
            }
        }
        delete block;
    }
    else
    {
        object = block->Remove(index, m_reSize);
        // Remove has already lowered the count, so an equal index means the block's last entry was
        // current and is gone; the cursor then steps back within the block, even when another
        // block follows. Removing entry 1 with the cursor at 3 just shifts it to 2.
        if (block == m_cur && (index < m_curIndex || (m_curIndex == block->m_count && m_curIndex != 0)))
            --m_curIndex;
    }
    --m_count;
    return object;
}

// The object goes before the current entry and the cursor stays on that entry: inserting A, B and
// C into an empty container gives B, C, A.
void Container::Insert(void* object)
{
    if (m_count == 0)
        InsertAt(object, nullptr, 0);
    else
        InsertAt(object, m_cur, m_curIndex);
}

// A position at or past the end appends.
void Container::Insert(void* object, ULONG pos)
{
    ContainerBlock* block;
    USHORT index;
    if (m_count == 0)
        InsertAt(object, nullptr, 0);
    else if (Locate(pos, block, index))
        InsertAt(object, block, index);
    else
        InsertAt(object, m_last, m_last->m_count);
}

// Does nothing if before is not found; with duplicates the first one counts.
void Container::InsertBefore(void* object, const void* before)
{
    ULONG pos = GetPos(before);
    if (pos != CONTAINER_ENTRY_NOTFOUND)
        Insert(object, pos);
}

void* Container::Remove()
{
    return m_count ? RemoveAt(m_cur, m_curIndex) : nullptr;
}

// Null can mean a position out of range or a stored null pointer.
void* Container::Remove(ULONG pos)
{
    ContainerBlock* block;
    USHORT index;
    return Locate(pos, block, index) ? RemoveAt(block, index) : nullptr;
}

void* Container::Replace(void* object)
{
    if (!m_count)
        return nullptr;
    return std::exchange(m_cur->m_entries[m_curIndex], object);
}

void* Container::Replace(void* object, ULONG pos)
{
    ContainerBlock* block;
    USHORT index;
    if (!Locate(pos, block, index))
        return nullptr;
    return std::exchange(block->m_entries[index], object);
}

// Fills the last block up to the block size, then adds blocks of exactly the needed capacity. With
// a block size of 8 and 6 entries in the last block, 20 nulls are split into 2, 8, 8 and 2.
void Container::AppendNulls(ULONG n)
{
    ULONG rest = n;
    if (m_first)
    {
        ContainerBlock* last = m_last;
        ULONG room = m_blockSize - last->m_count;
        ULONG take = std::min(rest, room);
        USHORT count = static_cast<USHORT>(last->m_count + take);
        if (last->m_capacity < count)
            last->SetCapacity(count);
        std::fill(last->m_entries + last->m_count, last->m_entries + count, nullptr);
        last->m_count = count;
        rest -= take;
    }
    while (rest)
    {
        USHORT take = static_cast<USHORT>(std::min<ULONG>(rest, m_blockSize));
        ContainerBlock* block = new ContainerBlock(take);
        std::fill_n(block->m_entries, take, nullptr);
        block->m_count = take;
        block->m_prev = m_last;
        if (m_last)
            m_last->m_next = block;
        else
            m_first = m_cur = block;
        m_last = block;
        rest -= take;
    }
    // m_count still holds the old total, so this sets the cursor only when the container had no
    // entries; the total must be raised afterwards.
    if (m_count == 0)
    {
        m_cur = m_first;
        m_curIndex = 0;
    }
    m_count += n;
}

// Growing adds null entries. A size of 0 releases the last block too, unlike removing entries one
// at a time.
void Container::SetSize(ULONG n)
{
    if (n == 0)
    {
        Clear();
        return;
    }
    if (n > m_count)
    {
        AppendNulls(n - m_count);
        return;
    }
    if (n == m_count)
        return;
    // Has to be read before the tail is freed, as the walk ends at m_cur, which may be one of the
    // deleted blocks.
    ULONG curPos = GetCurPos();
    ContainerBlock* block;
    USHORT index;
    Locate(n - 1, block, index);
    block->m_count = static_cast<USHORT>(index + 1);
    block->SetCapacity(block->m_count);
    for (ContainerBlock* next = block->m_next; next;)
    {
        ContainerBlock* after = next->m_next;
        delete next;
        next = after;
    }
    block->m_next = nullptr;
    m_last = block;
    m_count = n;
    if (curPos >= n)
    {
        m_cur = block;
        m_curIndex = static_cast<USHORT>(block->m_count - 1);
    }
}

void* Container::GetCurObject() const
{
    return m_count ? m_cur->m_entries[m_curIndex] : nullptr;
}

ULONG Container::GetCurPos() const
{
    if (!m_count)
        return CONTAINER_ENTRY_NOTFOUND;
    ULONG pos = 0;
    for (ContainerBlock* block = m_first; block != m_cur; block = block->m_next)
        pos += block->m_count;
    return pos + m_curIndex;
}

void* Container::GetObject(ULONG pos) const
{
    ContainerBlock* block;
    USHORT index;
    return Locate(pos, block, index) ? block->m_entries[index] : nullptr;
}

// The slot address goes stale once an insert, removal or resize shifts or reallocates the block's
// entries.
void** Container::GetObjectPtr(ULONG pos) const
{
    ContainerBlock* block;
    USHORT index;
    return Locate(pos, block, index) ? &block->m_entries[index] : nullptr;
}

// Tests start, start + step and so on; step must be at least 1 for pos to advance. base is the
// position of the block's first entry, and a step that jumps past a whole block just skips its
// inner loop.
ULONG Container::FindEntry(const void* object, ULONG start, ULONG step) const
{
    ULONG base = 0;
    ULONG pos = start;
    for (ContainerBlock* block = m_first; block && pos < m_count; block = block->m_next)
    {
        for (; pos < base + block->m_count; pos += step)
        {
            if (block->m_entries[pos - base] == object)
                return pos;
        }
        base += block->m_count;
    }
    return CONTAINER_ENTRY_NOTFOUND;
}

ULONG Container::GetPos(const void* object) const
{
    return FindEntry(object, 0, 1);
}

// Both directions test startPos itself first and report not found when it is out of range.
ULONG Container::GetPos(const void* object, ULONG startPos, BOOL forward) const
{
    if (forward)
        return startPos < m_count ? FindEntry(object, startPos, 1) : CONTAINER_ENTRY_NOTFOUND;
    ContainerBlock* block;
    USHORT index;
    if (!Locate(startPos, block, index))
        return CONTAINER_ENTRY_NOTFOUND;
    ULONG base = startPos - index;
    for (int i = index;;)
    {
        for (; i >= 0; --i)
        {
            if (block->m_entries[i] == object)
                return base + ULONG(i);
        }
        block = block->m_prev;
        if (!block)
            return CONTAINER_ENTRY_NOTFOUND;
        base -= block->m_count;
        i = block->m_count - 1;
    }
}

void* Container::Seek(ULONG pos)
{
    ContainerBlock* block;
    USHORT index;
    if (!Locate(pos, block, index))
        return nullptr;
    m_cur = block;
    m_curIndex = index;
    return block->m_entries[index];
}

void* Container::First()
{
    if (!m_count)
        return nullptr;
    m_cur = m_first;
    m_curIndex = 0;
    return m_cur->m_entries[0];
}

void* Container::Last()
{
    if (!m_count)
        return nullptr;
    m_cur = m_last;
    m_curIndex = static_cast<USHORT>(m_cur->m_count - 1);
    return m_cur->m_entries[m_curIndex];
}

// At the last entry this returns null and the cursor stays there; a stored null pointer looks the
// same to the caller.
void* Container::Next()
{
    if (!m_count)
        return nullptr;
    if (m_curIndex + 1 < m_cur->m_count)
        ++m_curIndex;
    else if (m_cur->m_next)
    {
        m_cur = m_cur->m_next;
        m_curIndex = 0;
    }
    else
        return nullptr;
    return m_cur->m_entries[m_curIndex];
}

void* Container::Prev()
{
    if (!m_count)
        return nullptr;
    if (m_curIndex > 0)
        --m_curIndex;
    else if (m_cur->m_prev)
    {
        m_cur = m_cur->m_prev;
        m_curIndex = static_cast<USHORT>(m_cur->m_count - 1);
    }
    else
        return nullptr;
    return m_cur->m_entries[m_curIndex];
}

void* Container::PeekNext() const
{
    if (!m_count)
        return nullptr;
    if (m_curIndex + 1 < m_cur->m_count)
        return m_cur->m_entries[m_curIndex + 1];
    return m_cur->m_next ? m_cur->m_next->m_entries[0] : nullptr;
}

// A run exposes one block's array directly, so changing the container while a run is in use can
// leave its m_entries dangling.
bool Container::FirstRun(Run& run) const
{
    if (!m_count)
        return false;
    run.m_block = m_first;
    run.m_entries = m_first->m_entries;
    run.m_start = 0;
    run.m_count = m_first->m_count;
    return true;
}

bool Container::NextRun(Run& run) const
{
    const ContainerBlock* next = run.m_block ? run.m_block->m_next : nullptr;
    if (!next)
        return false;
    // Needs the old run's count, so it comes before m_count is replaced: blocks of 8 and 5 entries
    // give starts 0 and 8.
    run.m_start += run.m_count;
    run.m_block = next;
    run.m_entries = next->m_entries;
    run.m_count = next->m_count;
    return true;
}

// Compares pointers, not the objects behind them, and ignores cursor and block layout: blocks of 4
// and 2 entries can equal blocks of 3 and 3.
bool Container::operator==(const Container& other) const
{
    if (m_count != other.m_count)
        return false;
    const ContainerBlock* a = m_first;
    const ContainerBlock* b = other.m_first;
    USHORT i = 0, j = 0;
    for (ULONG n = 0; n < m_count; ++n)
    {
        // Moving on only when another entry is still due keeps a and b from running off the chain.
        while (i == a->m_count)
        {
            a = a->m_next;
            i = 0;
        }
        while (j == b->m_count)
        {
            b = b->m_next;
            j = 0;
        }
        if (a->m_entries[i++] != b->m_entries[j++])
            return false;
    }
    return true;
}
