/*
 * Keeps slot controllers in step with the dispatcher. A controller registers itself with the
 * bindings on construction and releases itself on destruction, so the bindings must outlive it.
 * Invalidation merely collects slot ids in a set; Update later asks the dispatcher once for each
 * collected slot and passes the result to the controllers listening to it.
 */
#include "dqa/host/fw/FwController.h"

#include "dqa/host/fw/FwDispatcher.h"

#include <algorithm>

FwController::FwController(USHORT slotId, USHORT id, FwBindings& bindings)
    : m_slotId(slotId), m_id(id), m_bindings(bindings)
{
    m_slots.push_back(slotId);
    bindings.Register(*this);
}

FwController::~FwController()
{
    m_bindings.Release(*this);
}

void FwController::AddSlot(USHORT slotId)
{
    if (std::find(m_slots.begin(), m_slots.end(), slotId) == m_slots.end())
        m_slots.push_back(slotId);
    m_bindings.Invalidate(slotId);
}

void FwController::StateChanged(USHORT, USHORT, const FwItem*) {}

Window* FwController::CreateItemWindow(Window*)
{
    return nullptr;
}

FwBindings::FwBindings(FwDispatcher& dispatcher) : m_dispatcher(dispatcher)
{
    dispatcher.SetBindings(this);
}

FwBindings::~FwBindings()
{
    // Another bindings object may have been set on the dispatcher since, and its registration must
    // survive this one's end.
    if (m_dispatcher.GetBindings() == this)
        m_dispatcher.SetBindings(nullptr);
}

void FwBindings::Register(FwController& controller)
{
    m_controllers.push_back(&controller);
    m_dirty.insert(controller.GetSlotId());
}

void FwBindings::Release(FwController& controller)
{
    std::erase(m_controllers, &controller);
}

void FwBindings::Invalidate(USHORT slotId)
{
    m_dirty.insert(slotId);
}

void FwBindings::InvalidateAll()
{
    for (FwController* controller : m_controllers)
        for (USHORT slot : controller->GetSlots())
            m_dirty.insert(slot);
}

void FwBindings::Update()
{
    const std::set<USHORT> dirty = std::move(m_dirty);
    // A moved-from set has no guaranteed content, so it is emptied explicitly; slots invalidated
    // from inside StateChanged then wait for the next Update.
    m_dirty.clear();
    for (USHORT slot : dirty)
    {
        FwSlotStateSet states;
        const BOOL known = m_dispatcher.QueryState(slot, states);
        const FwItem* item = states.GetItem(slot);
        const USHORT state = !known                    ? FW_STATE_DISABLED
                             : states.IsDisabled(slot) ? FW_STATE_DISABLED
                             : item                    ? FW_STATE_AVAILABLE
                                                       : FW_STATE_UNKNOWN;
        // Iterating over a copy keeps the loop's iterators valid when StateChanged registers a new
        // controller.
        const std::vector<FwController*> controllers = m_controllers;
        for (FwController* controller : controllers)
        {
            const auto& slots = controller->GetSlots();
            if (std::find(slots.begin(), slots.end(), slot) != slots.end())
                controller->StateChanged(slot, state, item);
        }
    }
}
