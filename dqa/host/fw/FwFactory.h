// Document and view factories. A plug-in constructs a document factory, gives it its id, create
// function, filter name and init function, and attaches view factories to it one by one.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

#include <vector>

class FwObjectShell;
class FwViewFactory;
class FwViewFrame;
class FwViewShell;
class FwDocFactory;

using FwDocCreate = FwObjectShell* (*)(LONG argument);
using FwFactoryInit = void (*)(FwDocFactory& factory);
using FwViewCreate = FwViewShell* (*)(FwViewFrame* frame, FwViewShell* previous);
using FwViewInit = void (*)();

class FwDocFactory
{
public:
    FwDocFactory(const String& classId, const String& name, ULONG reserved);
    FwDocFactory(const FwDocFactory&) = delete;
    FwDocFactory& operator=(const FwDocFactory&) = delete;

    void Construct(USHORT id, FwDocCreate create, const String& filterName);
    void SetInitFunc(FwFactoryInit init) { m_init = init; }
    // The init function, as the framework calls it when it sets the factory up.
    void Init();
    USHORT GetId() const { return m_id; }
    const String& GetFilterName() const { return m_filterName; }
    FwObjectShell* Create(LONG argument) const { return m_create ? m_create(argument) : nullptr; }

    // Two values of the application that an init function copies in.
    void SetAppValues(ULONG first, ULONG second)
    {
        m_appValue1 = first;
        m_appValue2 = second;
    }
    ULONG GetAppValue1() const { return m_appValue1; }
    ULONG GetAppValue2() const { return m_appValue2; }

    // Attaching a view twice keeps one entry.
    void AttachView(FwViewFactory& view);
    const std::vector<FwViewFactory*>& GetViews() const { return m_views; }
    FwViewFactory* FindView(USHORT viewId) const;

private:
    String m_classId;
    String m_name;
    USHORT m_id = 0;
    FwDocCreate m_create = nullptr;
    FwFactoryInit m_init = nullptr;
    String m_filterName;
    ULONG m_appValue1 = 0;
    ULONG m_appValue2 = 0;
    std::vector<FwViewFactory*> m_views;
};

class FwViewFactory
{
public:
    FwViewFactory(FwViewCreate create, FwViewInit init, USHORT viewId, USHORT nameResId)
        : m_create(create), m_init(init), m_viewId(viewId), m_nameResId(nameResId)
    {
    }
    FwViewFactory(const FwViewFactory&) = delete;
    FwViewFactory& operator=(const FwViewFactory&) = delete;

    USHORT GetViewId() const { return m_viewId; }
    USHORT GetNameResId() const { return m_nameResId; }
    void Init() const
    {
        if (m_init)
            m_init();
    }
    FwViewShell* Create(FwViewFrame* frame, FwViewShell* previous) const
    {
        return m_create ? m_create(frame, previous) : nullptr;
    }

private:
    FwViewCreate m_create;
    FwViewInit m_init;
    USHORT m_viewId;
    USHORT m_nameResId;
};
