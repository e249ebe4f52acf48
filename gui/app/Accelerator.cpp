/*
 * Keeps tables of key-bound items and turns a typed key into Activate, Deactivate and Select
 * events. An item sits in the id table and in one of two key tables, by function or by full key
 * code. AppAccelList holds registered accelerators without owning them; HandleKey fires the first
 * match at once or follows linked items into a sequence, whose end sends Deactivate to the members
 * and then Select to the newest. Handlers may destroy accelerators while events run, so the lists
 * double as proof of life: the destructor strikes itself out, and the dispatcher looks there
 * before touching a member again.
 */
#include "gui/app/Accelerator.h"

#include "gui/app/Application.h"
#include "gui/app/Credits.h"
#include "gui/base/LuData.h"
#include "gui/base/LuOwned.h"
#include "gui/base/ResourceData.h"

#include <algorithm>

namespace
{
constexpr ULONG kNotFound = CONTAINER_ENTRY_NOTFOUND;

Container* NewList()
{
    return new Container(1024, 16, 16);
}

Accelerator* At(const Container* list, ULONG pos)
{
    return static_cast<Accelerator*>(list->GetObject(pos));
}

// Only addresses are compared, so this may be asked about an accelerator that is already
// destroyed; a null list holds nothing.
bool Contains(const Container* list, const void* object)
{
    return list && list->GetPos(object) != kNotFound;
}

void RemoveAll(Container* list, const void* object)
{
    if (!list)
        return;
    // The position is looked up afresh after each removal, as one accelerator can stand in a
    // sequence more than once when its links lead back to it.
    for (ULONG pos = list->GetPos(object); pos != kNotFound; pos = list->GetPos(object))
        list->Remove(pos);
}
} // namespace

// --- Accelerator --------------------------------------------------------------------------------

Accelerator::Accelerator() = default;

Accelerator::Accelerator(const ResId& id)
{
    ResRecordScope record(id, RSC_ACCEL, this);
    if (record.IsOpen())
        ReadRecord(record.Own(), record.OwnSize());
}

Accelerator::Accelerator(const Accelerator& other) : Resource()
{
    CopyFrom(other);
}

Accelerator& Accelerator::operator=(const Accelerator& other)
{
    if (this == &other)
        return *this;
    DestroyItems();
    m_activateHdl.Destroy();
    m_deactivateHdl.Destroy();
    m_selectHdl.Destroy();
    CopyFrom(other);
    return *this;
}

Accelerator::~Accelerator()
{
    // A running dispatch sees the emptied call list and leaves this accelerator alone; the
    // dispatcher's own lists lose only this member, and a sequence it belonged to ends.
    LUDATA* d = GetLUData();
    // The stored pointer is read instead of calling Get(), which would make a list just for this.
    auto* list = d ? d->menus.appAccelerators.get() : nullptr;
    if (m_callList && !(list && list->Manages(m_callList)))
        m_callList->Clear();
    if (list)
        list->Forget(this);
    DestroyItems();
}

// Each linked accelerator is duplicated and owned by the copy, even one that SetAccel attached
// from outside, so the two objects share none. Registration and the state of a running event are
// not copied.
void Accelerator::CopyFrom(const Accelerator& other)
{
    Table& ids = const_cast<Table&>(other.m_ids);
    for (auto* it = static_cast<AccelItem*>(ids.First()); it; it = static_cast<AccelItem*>(ids.Next()))
    {
        auto* copy = new AccelItem(*it);
        // The member-wise copy still points at the source's owned accelerator, which would be
        // deleted twice if an item without a link kept it.
        copy->owned = nullptr;
        if (it->linked)
            copy->linked = copy->owned = new Accelerator(*it->linked);
        if (!Insert(copy))
        {
            delete copy->owned;
            delete copy;
        }
    }
    m_activateHdl = other.m_activateHdl;
    m_deactivateHdl = other.m_deactivateHdl;
    m_selectHdl = other.m_selectHdl;
    m_text = other.m_text;
}

void Accelerator::DestroyItems()
{
    // Each item also stands in a key table, so only the id table is walked and each item is
    // deleted once. Linked accelerators set from outside are left alone.
    for (auto* it = static_cast<AccelItem*>(m_ids.First()); it; it = static_cast<AccelItem*>(m_ids.Next()))
    {
        delete it->owned;
        delete it;
    }
    m_ids.Clear();
    m_keys.Clear();
    m_functions.Clear();
}

// The text comes first, then the count, then that many embedded records. A read that fails keeps
// the items gathered so far, and records of other types are passed over.
void Accelerator::ReadRecord(const BYTE* own, ULONG size)
{
    gfx::ResourceReader reader(own, size);
    USHORT count = 0;
    if (!reader.Text(m_text) || !reader.Word(count))
        return;
    for (USHORT i = 0; i < count; ++i)
    {
        gfx::ResourceHeader header;
        const BYTE* item = nullptr;
        ULONG itemSize = 0;
        if (!reader.Embedded(header, item, itemSize))
            return;
        if (header.type == RSC_ACCELITEM)
            ReadItem(item, itemSize);
    }
}

void Accelerator::ReadItem(const BYTE* own, ULONG size)
{
    gfx::ResourceReader reader(own, size);
    USHORT flags = 0, id = 0, disabled = 0;
    if (!reader.Word(flags) || !reader.Word(id) || !reader.Word(disabled))
        return;
    KeyCode key;
    gfx::ResourceHeader header;
    const BYTE* sub = nullptr;
    ULONG subSize = 0;
    if (flags & 0x0002)
    {
        if (!reader.Embedded(header, sub, subSize))
            return;
        if (header.type == RSC_KEYCODE)
            key = KeyCode::FromRecord(sub, subSize);
    }
    // A record whose id is already in the table changes nothing of that item.
    if (m_ids.IsKeyValid(id))
        return;
    InsertItem(id, key);
    auto* item = static_cast<AccelItem*>(m_ids.Get(id));
    if (!item)
        return;
    if (disabled)
        item->enabled = 0;
    if ((flags & 0x0001) && reader.Embedded(header, sub, subSize) && header.type == RSC_ACCEL)
    {
        auto* nested = new Accelerator;
        nested->ReadRecord(sub, subSize);
        // Setting both pointers makes the nested accelerator go away with the item.
        item->linked = item->owned = nested;
    }
}

// An item enters the id table and one key table, or neither: when the id insert fails, the key
// entry is taken back. On false the item still belongs to the caller.
bool Accelerator::Insert(AccelItem* item)
{
    Table& keys = item->key.IsFunction() ? m_functions : m_keys;
    const ULONG key = item->key.IsFunction() ? item->key.GetFunction() : item->key.GetFullCode();
    if (m_ids.IsKeyValid(item->id) || !keys.Insert(key, item))
        return false;
    if (!m_ids.Insert(item->id, item))
    {
        keys.Remove(key);
        return false;
    }
    return true;
}

void Accelerator::InsertItem(USHORT id, const KeyCode& key)
{
    auto* item = new AccelItem;
    item->id = id;
    item->key = key;
    if (!Insert(item))
        delete item;
}

void Accelerator::InsertItem(const ResId& id)
{
    ResRecordScope record(id, RSC_ACCELITEM, this);
    if (record.IsOpen())
        ReadItem(record.Own(), record.OwnSize());
}

void Accelerator::RemoveItem(USHORT id)
{
    auto* item = static_cast<AccelItem*>(m_ids.Remove(id));
    if (!item)
        return;
    // The key field names the table and slot the item was entered under, which is why key changes
    // must go through SetKeyCode.
    if (item->key.IsFunction())
        m_functions.Remove(item->key.GetFunction());
    else
        m_keys.Remove(item->key.GetFullCode());
    delete item->owned;
    delete item;
}

void Accelerator::Clear()
{
    DestroyItems();
}

USHORT Accelerator::GetItemId(USHORT pos) const
{
    if (pos >= m_ids.Count())
        return 0;
    // The walk uses the table's own cursor, hence the cast; positions follow the id table's order.
    Table& ids = const_cast<Table&>(m_ids);
    auto* it = static_cast<AccelItem*>(ids.First());
    for (USHORT i = 0; it && i < pos; ++i)
        it = static_cast<AccelItem*>(ids.Next());
    return it ? it->id : 0;
}

USHORT Accelerator::GetItemId(const KeyCode& key) const
{
    const AccelItem* it = FindItemByKey(key);
    return it ? it->id : 0;
}

// The caller keeps ownership of `accel` and must unlink it before destroying it, since its
// destructor does not search other accelerators' items. An accelerator the item owned before stays
// alive until the item goes.
void Accelerator::SetAccel(USHORT id, Accelerator* accel)
{
    if (auto* it = static_cast<AccelItem*>(m_ids.Get(id)))
        it->linked = accel;
}

Accelerator* Accelerator::GetAccel(USHORT id) const
{
    const auto* it = static_cast<const AccelItem*>(m_ids.Get(id));
    return it ? it->linked : nullptr;
}

void Accelerator::EnableItem(USHORT id, BYTE enable)
{
    if (auto* it = static_cast<AccelItem*>(m_ids.Get(id)))
        it->enabled = enable;
}

BOOL Accelerator::IsItemEnabled(USHORT id) const
{
    const auto* it = static_cast<const AccelItem*>(m_ids.Get(id));
    return it && it->enabled;
}

void Accelerator::SetKeyCode(USHORT id, const KeyCode& key)
{
    auto* it = static_cast<AccelItem*>(m_ids.Get(id));
    if (!it)
        return;
    const KeyCode old = it->key;
    Table& oldTable = old.IsFunction() ? m_functions : m_keys;
    const ULONG oldKey = old.IsFunction() ? old.GetFunction() : old.GetFullCode();
    // The old entry leaves first, so setting the same key again finds its slot free. If the new
    // key is refused, the item returns to its old slot and its key field was never changed.
    oldTable.Remove(oldKey);
    Table& newTable = key.IsFunction() ? m_functions : m_keys;
    if (newTable.Insert(key.IsFunction() ? key.GetFunction() : key.GetFullCode(), it))
    {
        it->key = key;
        return;
    }
    oldTable.Insert(oldKey, it);
}

KeyCode Accelerator::GetKeyCode(USHORT id) const
{
    const auto* it = static_cast<const AccelItem*>(m_ids.Get(id));
    return it ? it->key : KeyCode();
}

AccelItem* Accelerator::FindItemByKey(const KeyCode& key) const
{
    if (key.IsFunction())
    {
        const KeyFuncType function = key.GetFunction();
        if (auto* it = static_cast<AccelItem*>(m_functions.Get(function)))
            return it;
        Table& keys = const_cast<Table&>(m_keys);
        for (auto* it = static_cast<AccelItem*>(keys.First()); it; it = static_cast<AccelItem*>(keys.Next()))
            if (it->key.GetFunction() == function)
                return it;
        return nullptr;
    }
    if (auto* it = static_cast<AccelItem*>(m_keys.Get(key.GetFullCode())))
        return it;
    // The key's function is worked out only when there are function items to meet.
    if (!m_functions.Count())
        return nullptr;
    const KeyFuncType function = key.GetFunction();
    return function ? static_cast<AccelItem*>(m_functions.Get(function)) : nullptr;
}

BOOL Accelerator::Call(const KeyCode& key, USHORT repeat)
{
    const AccelItem* it = FindItemByKey(key);
    if (!it || !it->enabled)
        return FALSE;
    m_curId = it->id;
    m_curKey = key;
    m_curRepeat = repeat;
    // Select may destroy this accelerator: a call list tells.
    Container alive(1024, 16, 16);
    Container* const before = m_callList;
    const bool ownList = before == nullptr;
    // The local list holds just this object. When Select destroys it, the destructor empties the
    // list, and the count of 0 below forbids touching any member.
    if (ownList)
    {
        alive.Insert(this, 0);
        m_callList = &alive;
    }
    Select();
    if (ownList && alive.Count() == 0)
        return TRUE;
    m_curId = 0;
    m_curKey = KeyCode();
    m_curRepeat = 0;
    if (ownList)
        m_callList = nullptr;
    return TRUE;
}

void Accelerator::CallChain(HandlerChain Accelerator::*chain)
{
    if ((this->*chain).Call(this))
        return;
    // Not taken: the root of the running sequence hears of it, with this accelerator.
    if (m_callList && m_callList->Count())
    {
        // New members go in at position 0, so the root is last: with two entries it is at position
        // 1. Blanked entries are null.
        Accelerator* root = At(m_callList, m_callList->Count() - 1);
        if (root && root != this)
            (root->*chain).Call(this);
    }
}

void Accelerator::Activate()
{
    CallChain(&Accelerator::m_activateHdl);
}

void Accelerator::Deactivate()
{
    CallChain(&Accelerator::m_deactivateHdl);
}

void Accelerator::Select()
{
    CallChain(&Accelerator::m_selectHdl);
}

// --- AppAccelList -------------------------------------------------------------------------------

AppAccelList::~AppAccelList()
{
    // Only the lists are deleted, not the accelerators in them, and a running sequence ends
    // without Deactivate.
    delete m_registered;
    delete m_sequence;
}

AppAccelList* AppAccelList::Get()
{
    LUDATA* d = GetLUData();
    if (!d)
        return nullptr;
    if (!d->menus.appAccelerators)
        d->menus.appAccelerators.reset(new AppAccelList);
    return d->menus.appAccelerators.get();
}

void AppAccelList::Delete()
{
    if (LUDATA* d = GetLUData())
    {
        d->menus.appAccelerators.reset();
    }
}

// Entering at the front makes the newest registration the first one asked. A null or already
// registered accelerator is refused, and its earlier type stays.
BOOL AppAccelList::Insert(Accelerator* accel, AccelType type)
{
    if (!accel || IsRegistered(accel))
        return FALSE;
    if (!m_registered)
        m_registered = NewList();
    m_registered->Insert(accel, 0);
    accel->m_type = type;
    return TRUE;
}

void AppAccelList::Remove(Accelerator* accel)
{
    RemoveAll(m_registered, accel);
}

BOOL AppAccelList::IsRegistered(const Accelerator* accel) const
{
    return Contains(m_registered, accel);
}

BOOL AppAccelList::IsInSequence(const Accelerator* accel) const
{
    return Contains(m_sequence, accel);
}

BOOL AppAccelList::Manages(const Container* list) const
{
    return list == m_sequence || list == m_ending ||
           std::find(m_live.begin(), m_live.end(), list) != m_live.end();
}

void AppAccelList::Forget(Accelerator* accel)
{
    Remove(accel);
    for (Container* live : m_live)
        RemoveAll(live, accel);
    // Entries are blanked rather than removed, because EndSequence walks this list by index and a
    // removal would make it skip the next member.
    if (m_ending)
        for (ULONG pos = m_ending->GetPos(accel); pos != kNotFound; pos = m_ending->GetPos(accel))
            m_ending->Replace(nullptr, pos);
    if (Contains(m_sequence, accel))
    {
        RemoveAll(m_sequence, accel);
        EndSequence(true);
    }
}

void AppAccelList::EndSubChain()
{
    EndSequence(true);
}

void AppAccelList::EndSequence(bool cancelled)
{
    if (!m_sequence)
        return;
    // The list is taken away first, so that a handler that ends it again or destroys a member
    // finds nothing running; members destroyed meanwhile are blanked in `m_ending`.
    Container* members = m_sequence;
    m_sequence = nullptr;
    Container* const outer = m_ending;
    m_ending = members;
    for (ULONG pos = 0; pos < members->Count(); ++pos)
    {
        Accelerator* a = At(members, pos);
        if (!a)
            continue;
        a->m_cancelled = cancelled ? 1 : 0;
        a->m_callList = members;
        a->Deactivate();
        // Still there when its entry was not blanked.
        if (At(members, pos) == a)
        {
            a->m_cancelled = 0;
            a->m_callList = nullptr;
        }
    }
    m_ending = outer;
    delete members;
}

BOOL AppAccelList::HandleKey(USHORT mode, const KeyCode& key, USHORT repeat)
{
    CreditsKeyWatch(key);
    if (!m_registered || m_registered->Count() == 0)
        return FALSE;
    if (m_sequence)
    {
        Accelerator* newest = m_sequence->Count() ? At(m_sequence, 0) : nullptr;
        AccelItem* item = newest ? newest->FindItemByKey(key) : nullptr;
        // Only the newest member is asked. A key it does not know cancels the sequence and is not
        // tried on the registered accelerators, but goes back to the caller unused.
        if (!item)
        {
            EndSequence(true);
            return FALSE;
        }
        if (Accelerator* sub = item->linked)
        {
            m_sequence->Insert(sub, 0);
            // Set for the time of the event, so that an Activate the member does not take reaches
            // the root.
            sub->m_callList = m_sequence;
            sub->Activate();
            if (m_sequence && Contains(m_sequence, sub))
                sub->m_callList = nullptr;
            return TRUE;
        }
        if (!item->enabled)
        {
            EndSequence(true);
            return FALSE;
        }
        // The id is copied because a handler may destroy the item before Select.
        const USHORT id = item->id;
        // EndSequence deletes the sequence's list, so a copy carries the members on to Select;
        // entering it in `m_live` lets Forget strike out any that a Deactivate handler destroys.
        Container calls(*m_sequence);
        m_live.push_back(&calls);
        EndSequence(false);
        if (Contains(&calls, newest))
        {
            newest->m_curKey = key;
            newest->m_curId = id;
            newest->m_curRepeat = repeat;
            newest->m_callList = &calls;
            newest->Select();
            if (Contains(&calls, newest))
            {
                newest->m_curKey = KeyCode();
                newest->m_curId = 0;
                newest->m_curRepeat = 0;
                newest->m_callList = nullptr;
            }
        }
        m_live.pop_back();
        return TRUE;
    }
    // The walk only looks; the events come after it has ended.
    Accelerator* a = nullptr;
    AccelItem* item = nullptr;
    for (void* p = m_registered->First(); p && !item; p = m_registered->Next())
    {
        a = static_cast<Accelerator*>(p);
        // Mode 0 asks accelerators of type 0 and 1, mode 1 only those of type 1.
        if (a->m_type == mode || a->m_type == ACCEL_ALWAYS)
            item = a->FindItemByKey(key);
    }
    if (item)
    {
        if (Accelerator* sub = item->linked)
        {
            m_sequence = NewList();
            // Inserted in this order, the linked accelerator ends at position 0 as the newest and
            // the registered one at the end as the root.
            m_sequence->Insert(a, 0);
            m_sequence->Insert(sub, 0);
            sub->Activate();
            return TRUE;
        }
        if (!item->enabled)
            return FALSE;
        const USHORT id = item->id;
        // Any of the three events may destroy it: the call list tells.
        Container calls(1024, 16, 16);
        calls.Insert(a, 0);
        m_live.push_back(&calls);
        // A key without a sequence still delivers Activate, Deactivate and Select in turn, with
        // `calls` checked before each step after the first.
        a->Activate();
        if (Contains(&calls, a))
            a->Deactivate();
        if (Contains(&calls, a))
        {
            a->m_curKey = key;
            a->m_curId = id;
            a->m_curRepeat = repeat;
            a->m_callList = &calls;
            a->Select();
        }
        if (Contains(&calls, a))
        {
            a->m_curKey = KeyCode();
            a->m_curId = 0;
            a->m_curRepeat = 0;
            a->m_callList = nullptr;
        }
        // `m_live` works as a stack, since a handler can dispatch another key; each list must
        // leave before it goes out of scope.
        m_live.pop_back();
        return TRUE;
    }
    return FALSE;
}

// --- Application ----------------------------------------------------------------------------

BOOL Application::InsertAccel(Accelerator* accel, ULONG type)
{
    AppAccelList* list = AppAccelList::Get();
    return list ? list->Insert(accel, type) : FALSE;
}

void Application::RemoveAccel(Accelerator* accel)
{
    if (AppAccelList* list = AppAccelList::Get())
        list->Remove(accel);
}

void Application::FlushAccel()
{
    if (AppAccelList* list = AppAccelList::Get())
        list->EndSubChain();
}

void LuDeleter::operator()(AppAccelList* p) const
{
    delete p;
}
