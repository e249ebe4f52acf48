// An item set: the items of one pool for a which-id range, each owned; a parent set is searched
// on request. Its stream form is a count and, per item, which-id, version, byte length and the
// item's own bytes, so a reader can check each item against its length.
#pragma once

#include "dqa/host/fw/FwItemPool.h"

#include <map>

class FwItemSet
{
public:
    // The whole range of the pool, or first..last inside it.
    explicit FwItemSet(FwItemPool& pool);
    FwItemSet(FwItemPool& pool, USHORT first, USHORT last);
    FwItemSet(const FwItemSet& other);
    FwItemSet& operator=(const FwItemSet&) = delete;
    ~FwItemSet();

    FwItemPool& GetPool() const { return *m_pool; }
    USHORT GetFirstWhich() const { return m_first; }
    USHORT GetLastWhich() const { return m_last; }
    void SetParent(const FwItemSet* parent)
    {
        m_parent = parent;
        Touch();
    }
    // A mark that grows with any change of the set's or its parents' items: the larger of the
    // set's own mark and its parent's, so two sets may share one. A reader keys what it derived
    // from the items on the set and its mark, and may keep it while the mark stays.
    uint64_t GetStamp() const
    {
        const uint64_t parent = m_parent ? m_parent->GetStamp() : 0;
        return parent > m_stamp ? parent : m_stamp;
    }

    // The set's own item (or a parent's with searchParent); none when there is none.
    const FwItem* GetItem(USHORT which, BOOL searchParent = TRUE) const;
    // GetItem, else the pool's default.
    const FwItem* Get(USHORT which, BOOL searchParent = TRUE) const;
    // Puts a copy under the item's which-id; FALSE outside the set's range.
    BOOL Put(const FwItem& item);
    BOOL Put(const FwItem& item, USHORT which);
    // Every item of the other set that lies in this set's range.
    void Put(const FwItemSet& other);
    void ClearItem(USHORT which);
    void ClearAll();
    USHORT Count() const { return static_cast<USHORT>(m_items.size()); }

    void Store(LuStream& stream) const;
    // Replaces the items by the stream's; on a bad item the stream carries an error and the
    // items read so far stay.
    void Load(LuStream& stream);

private:
    FwItemPool* m_pool;
    USHORT m_first;
    USHORT m_last;
    const FwItemSet* m_parent = nullptr;
    std::map<USHORT, FwItem*> m_items;
    uint64_t m_stamp = 0;

    void Touch();
};
