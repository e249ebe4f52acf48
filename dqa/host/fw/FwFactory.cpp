/*
 * Holds what a plug-in sets on a document factory and looks up its attached view factories by id;
 * the views are kept as plain pointers, so they must outlive the factory's use of them.
 */
#include "dqa/host/fw/FwFactory.h"

#include <algorithm>

FwDocFactory::FwDocFactory(const String& classId, const String& name, ULONG)
    : m_classId(classId), m_name(name)
{
}

void FwDocFactory::Construct(USHORT id, FwDocCreate create, const String& filterName)
{
    m_id = id;
    m_create = create;
    m_filterName = filterName;
}

void FwDocFactory::Init()
{
    if (m_init)
        m_init(*this);
}

void FwDocFactory::AttachView(FwViewFactory& view)
{
    if (std::find(m_views.begin(), m_views.end(), &view) == m_views.end())
        m_views.push_back(&view);
}

FwViewFactory* FwDocFactory::FindView(USHORT viewId) const
{
    for (FwViewFactory* view : m_views)
        if (view->GetViewId() == viewId)
            return view;
    return nullptr;
}
