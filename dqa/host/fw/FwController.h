// Controllers of tool-box items and the bindings that keep them up to date: a controller
// stands for one slot (and may listen to more); on an update each dirty slot's state is asked
// of the dispatcher and handed to every controller of that slot.
#pragma once

#include "dqa/host/fw/FwItem.h"

#include <set>
#include <vector>

class FwBindings;
class FwDispatcher;
class Window;

// Slot states handed to controllers.
inline constexpr USHORT FW_STATE_DISABLED = 0;
inline constexpr USHORT FW_STATE_UNKNOWN = 1;
inline constexpr USHORT FW_STATE_AVAILABLE = 3;

class FwController
{
public:
    FwController(USHORT slotId, USHORT id, FwBindings& bindings);
    FwController(const FwController&) = delete;
    FwController& operator=(const FwController&) = delete;
    virtual ~FwController();

    USHORT GetSlotId() const { return m_slotId; }
    USHORT GetId() const { return m_id; }
    FwBindings& GetBindings() const { return m_bindings; }
    // A further slot whose state reaches StateChanged too.
    void AddSlot(USHORT slotId);
    const std::vector<USHORT>& GetSlots() const { return m_slots; }

    virtual void StateChanged(USHORT slotId, USHORT state, const FwItem* item);
    virtual Window* CreateItemWindow(Window* parent);

private:
    USHORT m_slotId;
    USHORT m_id;
    FwBindings& m_bindings;
    std::vector<USHORT> m_slots;
};

// A controller factory as a plug-in announces it.
using FwControllerCreate = FwController* (*)(USHORT slotId, USHORT id, FwBindings& bindings);
struct FwControllerFactory
{
    FwControllerCreate m_create;
    TypeId m_argType;
    USHORT m_slotId;
};

class FwBindings
{
public:
    explicit FwBindings(FwDispatcher& dispatcher);
    FwBindings(const FwBindings&) = delete;
    FwBindings& operator=(const FwBindings&) = delete;
    ~FwBindings();

    FwDispatcher& GetDispatcher() const { return m_dispatcher; }
    void Register(FwController& controller);
    void Release(FwController& controller);
    void Invalidate(USHORT slotId);
    void InvalidateAll();
    // Hands the states of the dirty slots to their controllers.
    void Update();

private:
    FwDispatcher& m_dispatcher;
    std::vector<FwController*> m_controllers;
    std::set<USHORT> m_dirty;
};
