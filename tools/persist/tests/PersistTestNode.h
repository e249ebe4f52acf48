// A persistent test object: a number and an optional counted child, with a live count to show
// that reading creates, shares and frees objects exactly.
#pragma once

#include "tools/persist/LuPersistStream.h"

class TestNode : public LuPersistBase
{
public:
    static constexpr USHORT kClassId = 7;
    static inline int s_live = 0;

    explicit TestNode(LONG value = 0) : m_value(value) { ++s_live; }
    ~TestNode() override
    {
        SetChild(nullptr);
        --s_live;
    }

    static void* Create(LuPersistBase** object)
    {
        *object = new TestNode;
        return *object;
    }

    USHORT GetClassId() const override { return kClassId; }
    void Save(LuPersistStream& stream) override
    {
        stream << m_value;
        stream << m_child;
    }
    void Load(LuPersistStream& stream) override
    {
        stream >> m_value;
        LuPersistBase* child = nullptr;
        stream >> child;
        // Counted references cannot free a cycle, so damaged data that makes one is not followed.
        for (LuPersistBase* p = child; p; p = static_cast<TestNode*>(p)->m_child)
        {
            if (p == this || p->GetClassId() != kClassId)
                return;
        }
        SetChild(static_cast<TestNode*>(child));
    }

    void SetChild(TestNode* child)
    {
        if (child)
            child->AddRef();
        if (m_child)
            m_child->ReleaseRef();
        m_child = child;
    }
    TestNode* GetChild() const { return m_child; }
    LONG GetValue() const { return m_value; }

private:
    LONG m_value;
    TestNode* m_child = nullptr;
};
