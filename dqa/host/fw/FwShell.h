// Shells: what a dispatcher stacks and asks for slots. An object shell is a document (title,
// broadcaster of its hints, closing); a view shell shows a document in a frame.
#pragma once

#include "dqa/host/fw/FwBroadcaster.h"
#include "dqa/host/fw/FwInterface.h"
#include "dqa/host/fw/FwItemPool.h"

#include <map>

class FwDocFactory;
class FwViewFrame;

class FwShell
{
public:
    FwShell() = default;
    FwShell(const FwShell&) = delete;
    FwShell& operator=(const FwShell&) = delete;
    virtual ~FwShell();

    static void* CreateType();
    virtual TypeId Type() const { return &FwShell::CreateType; }
    virtual BOOL IsOf(TypeId type) const { return type == &FwShell::CreateType; }
    virtual FwInterface* GetInterface() const { return nullptr; }

    FwItemPool* GetPool() const { return m_pool; }
    void SetPool(FwItemPool* pool) { m_pool = pool; }
    // Items the shell publishes to its views, one per which-id, each a copy.
    void PutItem(const FwItem& item);
    const FwItem* GetItem(USHORT which) const;

    // The framework's handling of slots that have no function of their own.
    static void DefaultExec(FwShell* shell, FwRequest& request);
    static void DefaultState(FwShell* shell, FwSlotStateSet& states);

private:
    FwItemPool* m_pool = nullptr;
    std::map<USHORT, FwItem*> m_items;
};

class FwObjectShell : public FwShell, public FwBroadcaster
{
public:
    FwObjectShell() = default;
    static void* CreateType();
    TypeId Type() const override { return &FwObjectShell::CreateType; }
    BOOL IsOf(TypeId type) const override
    {
        return type == &FwObjectShell::CreateType || FwShell::IsOf(type);
    }
    virtual FwDocFactory* GetFactory() const { return nullptr; }

    void SetTitle(const String& title) { m_title = title; }
    const String& GetTitle() const { return m_title; }
    // The framework's close of a document: the document may refuse (FALSE).
    virtual BOOL DoClose() { return TRUE; }

private:
    String m_title;
};

class FwViewShell : public FwShell
{
public:
    explicit FwViewShell(FwViewFrame* frame) : m_frame(frame) {}
    static void* CreateType();
    TypeId Type() const override { return &FwViewShell::CreateType; }
    BOOL IsOf(TypeId type) const override { return type == &FwViewShell::CreateType || FwShell::IsOf(type); }
    FwViewFrame* GetFrame() const { return m_frame; }

private:
    FwViewFrame* m_frame;
};
