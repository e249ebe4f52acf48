/*
 * Keeps what a database document stores: an item pool and a list of column attribute sets built on
 * that pool. SaveData writes the pool, the number of sets and then the sets, and LoadData reads
 * them back in the same order.
 */
#include "dqa/DqaDocShell.h"

#include "dqa/DqaResMgr.h"
#include "tools/stream/LuStream.h"

DqaDocShell::DqaDocShell(DqdbDatabase* database, FwDispatcher* targetDispatcher, const String& targetName,
                         BYTE flag)
    : m_children(1024, 16, 16), m_database(database), m_targetDispatcher(targetDispatcher),
      m_docTargetName(targetName), m_flag(flag)
{
}

DqaDocShell::~DqaDocShell()
{
    // The stored sets belong to the derived document, which deletes them before the pool.
    delete m_pool;
}

void* DqaDocShell::CreateType()
{
    // The function's address serves as the type id in Type and IsOf; its result carries nothing.
    return nullptr;
}

String DqaDocShell::GetViewName(LONG viewKind) const
{
    if (viewKind == DQA_VIEW_DESIGN)
        return DqaResString(15531);
    if (viewKind == DQA_VIEW_BROWSE)
        return DqaResString(15532);
    return String();
}

void DqaDocShell::ClearChildObjects()
{
    // The container holds untyped pointers, so each one is cast back for its destructor to run.
    for (ULONG i = 0; i < m_children.Count(); ++i)
        delete static_cast<FwItemSet*>(m_children.GetObject(i));
    m_children.Clear();
}

void DqaDocShell::SaveData(LuStream& stream)
{
    if (m_pool)
        m_pool->Store(stream);
    if (stream.GetError())
        return;
    stream << ULONG(m_children.Count());
    for (ULONG i = 0; i < m_children.Count() && !stream.GetError(); ++i)
        static_cast<FwItemSet*>(m_children.GetObject(i))->Store(stream);
}

void DqaDocShell::LoadData(LuStream& stream)
{
    if (stream.GetError() || stream.IsEof())
        return;
    // The old sets go before CreateAttributePool is called, since they were built on the existing
    // pool.
    ClearChildObjects();
    CreateAttributePool();
    SetPool(m_pool);
    if (m_pool)
        m_pool->Load(stream);
    if (stream.GetError() || stream.IsEof() || !m_pool)
        return;
    ULONG count = 0;
    stream >> count;
    for (ULONG i = 0; i < count && !stream.GetError() && !stream.IsEof(); ++i)
    {
        // The set belongs to this function until Insert succeeds in handing it to the list.
        auto* set = new FwItemSet(*m_pool);
        set->Load(stream);
        if (stream.GetError() || stream.IsEof())
            delete set;
        else
            m_children.Insert(set, ULONG(0xFFFFFFFF));
    }
}
