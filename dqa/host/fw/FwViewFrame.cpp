/*
 * Ties a document, its views and a window together. The dispatcher holds the document at the
 * bottom and the current view above it; SetViewShell swaps the view, and SwitchToView makes a new
 * one through the document's factory. A replaced view stays alive, hidden, until a later switch,
 * because the request that replaced it may still be running in it.
 */
#include "dqa/host/fw/FwViewFrame.h"

#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwFactory.h"
#include "dqa/host/fw/FwSlot.h"
#include "gui/app/SysWin.h"

#include <algorithm>

FwViewFrame::FwViewFrame(FwObjectShell& document, USHORT kind, ULONG flags)
    : m_app(&FwApp::Get()), m_document(&document), m_kind(kind), m_flags(flags),
      m_window(std::make_unique<WorkWindow>(nullptr, WB_MOVEABLE | WB_SIZEABLE | WB_CLOSEABLE))
{
    m_window->SetText(document.GetTitle());
    // Placed before anyone shows it: a frame shown at the system's default place and moved after
    // leaves that place uncovered.
    m_window->SetPosSizePixel(Point(0, 0), FwViewFrame::DefaultSize());
    m_dispatcher.Push(document);
    m_app->AddFrame(*this);
}

FwViewFrame::~FwViewFrame()
{
    if (m_app)
        m_app->RemoveFrame(*this);
    // The view leaves the dispatcher before it is destroyed; the list moved out below dies at the
    // end of this body, while the window and dispatcher still exist.
    SetViewShell(nullptr);
    // A view's end may ask the frame for its view: the list is emptied before.
    std::vector<OwnedView> owned = std::move(m_ownedViews);
    m_ownedViews.clear();
}

USHORT FwViewFrame::GetViewId() const
{
    const FwInterface* iface = m_view ? m_view->GetInterface() : nullptr;
    return iface ? iface->GetId() : 0;
}

BOOL FwViewFrame::SwitchToView(USHORT viewId)
{
    FwDocFactory* factory = m_document ? m_document->GetFactory() : nullptr;
    FwViewFactory* views = factory ? factory->FindView(viewId) : nullptr;
    if (!views)
        return FALSE;
    if (GetViewId() == viewId)
        return TRUE;
    // Views replaced before are out of every call by now.
    std::vector<OwnedView> retired;
    for (OwnedView& owned : m_ownedViews)
        if (owned.view.get() != m_view)
            retired.push_back(std::move(owned));
    // Moved-out entries have a null view and are dropped here, so the list is consistent before
    // the old views are destroyed. Going from A to B to C, the switch to C destroys A and keeps B.
    std::erase_if(m_ownedViews, [](const OwnedView& owned) { return !owned.view; });
    retired.clear();

    // The children are listed before and after Create to learn which windows the new view made: A,
    // B before and A, B, C after give it C. Retired views are gone by now, so their windows are
    // not in the list.
    std::vector<Window*> shown;
    for (USHORT i = 0; i < m_window->GetChildCount(); ++i)
        shown.push_back(m_window->GetChild(i));
    FwViewShell* view = views->Create(this, m_view);
    // On failure the present view stays current and visible.
    if (!view)
        return FALSE;
    OwnedView owned{std::unique_ptr<FwViewShell>(view), {}};
    for (USHORT i = 0; i < m_window->GetChildCount(); ++i)
        if (Window* window = m_window->GetChild(i);
            std::find(shown.begin(), shown.end(), window) == shown.end())
            owned.windows.push_back(window);
    m_ownedViews.push_back(std::move(owned));
    SetViewShell(view);
    for (Window* window : shown)
        window->Hide();
    if (!m_ownedViews.back().windows.empty())
    {
        m_ownedViews.back().windows.front()->Show();
        m_ownedViews.back().windows.front()->GrabFocus();
    }
    return TRUE;
}

// SwitchToView leaves this shell alive, so control can return through it safely after the switch.
void FwViewFrame::ExecSwitchView(FwShell* shell, FwRequest& request)
{
    auto* view = dynamic_cast<FwViewShell*>(shell);
    const auto* item = dynamic_cast<const FwUInt16Item*>(request.GetArg(5623));
    if (view && item && view->GetFrame() && view->GetFrame()->SwitchToView(item->GetValue()))
        request.SetDone();
}

void FwViewFrame::SetViewShell(FwViewShell* view)
{
    if (m_view && m_view != view)
        for (const OwnedView& owned : m_ownedViews)
            if (owned.view.get() == m_view)
                for (Window* window : owned.windows)
                    window->Hide();
    // The old view is popped before the new one is pushed, which keeps the document directly
    // beneath the view.
    if (m_view)
        m_dispatcher.Pop(*m_view);
    m_view = view;
    if (view)
        m_dispatcher.Push(*view);
}

// Takes the stack down from the top: view, then document. With the document null, SwitchToView
// finds no factory and returns FALSE.
void FwViewFrame::ReleaseDocument()
{
    SetViewShell(nullptr);
    // The views the frame made show the document: they go with it.
    std::vector<OwnedView> owned = std::move(m_ownedViews);
    m_ownedViews.clear();
    owned.clear();
    if (m_document)
        m_dispatcher.Pop(*m_document);
    m_document = nullptr;
}
