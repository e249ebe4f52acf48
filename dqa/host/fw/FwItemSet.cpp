/*
 * Keeps cloned items in a map ordered by which-id and looks them up in the set, then its parents,
 * then the pool's defaults. Changes to the items go through Touch, which draws a new mark from one
 * counter shared by all sets; readers that cache derived data depend on it. Store and Load frame
 * each item with its length and leave the item's own bytes to its kind.
 */
#include "dqa/host/fw/FwItemSet.h"

#include "tools/error/ErrCode.h"
#include "tools/stream/LuMemoryStream.h"
#include "tools/stream/LuStream.h"

#include <atomic>
#include <vector>

namespace
{
// One counter for all sets, so a set's own marks never repeat, even in a new set built at a
// destroyed one's address. Relaxed order is enough because only the number matters.
std::atomic<uint64_t> g_lastStamp{0};
}

void FwItemSet::Touch()
{
    m_stamp = g_lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

FwItemSet::FwItemSet(FwItemPool& pool) : FwItemSet(pool, pool.GetFirstWhich(), pool.GetLastWhich()) {}

FwItemSet::FwItemSet(FwItemPool& pool, USHORT first, USHORT last)
    : m_pool(&pool), m_first(first < pool.GetFirstWhich() ? pool.GetFirstWhich() : first),
      m_last(last > pool.GetLastWhich() ? pool.GetLastWhich() : last)
{
    Touch();
}

// The items are cloned, but the parent is only pointed to and must outlive the copy too.
FwItemSet::FwItemSet(const FwItemSet& other)
    : m_pool(other.m_pool), m_first(other.m_first), m_last(other.m_last), m_parent(other.m_parent)
{
    for (const auto& [which, item] : other.m_items)
        m_items[which] = item->Clone();
    Touch();
}

FwItemSet::~FwItemSet()
{
    ClearAll();
}

const FwItem* FwItemSet::GetItem(USHORT which, BOOL searchParent) const
{
    if (auto found = m_items.find(which); found != m_items.end())
        return found->second;
    return searchParent && m_parent ? m_parent->GetItem(which, TRUE) : nullptr;
}

const FwItem* FwItemSet::Get(USHORT which, BOOL searchParent) const
{
    const FwItem* item = GetItem(which, searchParent);
    return item ? item : m_pool->GetDefault(which);
}

BOOL FwItemSet::Put(const FwItem& item)
{
    return Put(item, item.Which());
}

BOOL FwItemSet::Put(const FwItem& item, USHORT which)
{
    if (which < m_first || which > m_last)
        return FALSE;
    // Cloned before the old item is deleted, since the argument may be the very item stored in
    // this slot.
    FwItem* copy = item.Clone();
    copy->SetWhich(which);
    FwItem*& slot = m_items[which];
    delete slot;
    slot = copy;
    Touch();
    return TRUE;
}

void FwItemSet::Put(const FwItemSet& other)
{
    for (const auto& [which, item] : other.m_items)
        Put(*item, which);
}

void FwItemSet::ClearItem(USHORT which)
{
    if (auto found = m_items.find(which); found != m_items.end())
    {
        delete found->second;
        m_items.erase(found);
        Touch();
    }
}

// Pointers handed out earlier by GetItem or Get for the set's own items dangle after this.
void FwItemSet::ClearAll()
{
    for (auto& entry : m_items)
        delete entry.second;
    m_items.clear();
    Touch();
}

void FwItemSet::Store(LuStream& stream) const
{
    stream << static_cast<USHORT>(m_items.size());
    for (const auto& [which, item] : m_items)
    {
        // The item goes to a buffer first because its length precedes its bytes; a two-number item
        // gives length 4. The buffer takes over the stream's number format so that header and item
        // agree.
        LuMemoryStream bytes(64, 64);
        bytes.SetNumberFormatInt(stream.GetNumberFormatInt());
        item->Store(bytes);
        const ULONG length = bytes.Tell();
        stream << which << item->GetVersion() << length;
        stream.Write(bytes.GetData(), length);
    }
}

void FwItemSet::Load(LuStream& stream)
{
    ClearAll();
    USHORT count = 0;
    stream >> count;
    if (stream.GetError() || stream.IsEof())
        return;
    // A range of 100..109 allows at most 10 records, as duplicates are refused below.
    if (count > m_last - m_first + 1)
    {
        stream.SetError(ERRCODE_BAD_FORMAT);
        return;
    }
    for (USHORT i = 0; i < count; ++i)
    {
        USHORT which = 0;
        USHORT version = 0;
        ULONG length = 0;
        stream >> which >> version >> length;
        if (stream.GetError() || stream.IsEof())
            return;
        // The pool's default decides which kind is read, so an id without a default cannot be
        // loaded. A duplicate must be refused as well, or the assignment below would leak the
        // earlier item.
        const FwItem* model = m_pool->GetDefault(which);
        // An item is never longer than the text it may hold (a 16-bit length and its bytes).
        if (which < m_first || which > m_last || !model || length > 0x10002 || m_items.count(which))
        {
            stream.SetError(ERRCODE_BAD_FORMAT);
            return;
        }
        std::vector<char> data(length ? length : 1);
        if (stream.Read(data.data(), length) != length)
            return;
        LuMemoryStream itemStream(data.data(), length, StreamRead);
        itemStream.SetNumberFormatInt(stream.GetNumberFormatInt());
        FwItem* item = model->Create(itemStream, version);
        // Create has to consume the record exactly: a two-number item in a 6-byte record leaves 2
        // bytes unread and is refused.
        if (!item || itemStream.Tell() != length)
        {
            delete item;
            stream.SetError(ERRCODE_BAD_FORMAT);
            return;
        }
        // Create gave the item the model's which-id, which need not be the one in the record.
        item->SetWhich(which);
        m_items[which] = item;
        Touch();
    }
}
