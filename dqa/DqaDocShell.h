// The base of every document of the plug-in: the framework's document joined with the counted
// base, and what all database documents share: the database they are bound to, the target
// (dispatcher and name), the item pool with the stored column attribute sets, and the view kind.
#pragma once

#include "dqa/host/fw/FwItemSet.h"
#include "dqa/host/fw/FwShell.h"
#include "tools/containers/Container.h"
#include "tools/persist/LuRefBase.h"

class DqdbDatabase;
class FwDispatcher;
class LuStream;

inline constexpr LONG DQA_VIEW_DESIGN = 10;
inline constexpr LONG DQA_VIEW_BROWSE = 11;

class DqaDocShell : public LuRefBase, public FwObjectShell
{
public:
    DqaDocShell(DqdbDatabase* database, FwDispatcher* targetDispatcher, const String& targetName, BYTE flag);
    ~DqaDocShell() override;

    static void* CreateType();
    TypeId Type() const override { return &DqaDocShell::CreateType; }
    BOOL IsOf(TypeId type) const override
    {
        return type == &DqaDocShell::CreateType || FwObjectShell::IsOf(type);
    }

    // The document's portion of the query file: the pool's data, a 32-bit count and the stored
    // column attribute sets. Both stop at the first stream error and leave it in the stream.
    virtual void LoadData(LuStream& stream);
    virtual void SaveData(LuStream& stream);
    virtual void CreateAttributePool() = 0;
    String GetViewName(LONG viewKind) const;

    FwItemPool* GetItemPool() const { return m_pool; }
    Container& GetChildObjects() { return m_children; }
    DqdbDatabase* GetBoundDatabase() const { return m_database; }
    FwDispatcher* GetTargetDispatcher() const { return m_targetDispatcher; }
    const String& GetDocTargetName() const { return m_docTargetName; }
    LONG GetViewKind() const { return m_viewKind; }

protected:
    // Deletes every stored set and empties the list.
    void ClearChildObjects();

    FwItemPool* m_pool = nullptr;
    Container m_children;
    DqdbDatabase* m_database;
    FwDispatcher* m_targetDispatcher;
    String m_docTargetName;
    BYTE m_flag;
    LONG m_viewKind = 0;
};
