/*
 * Links the tool-bar list boxes to framework slots in both directions. A slot's state reaches a
 * controller's StateChanged, which updates, enables or disables its box; a choice goes back
 * through DqaSendBoxChoice to the dispatcher. A box exists only once CreateItemWindow has run, and
 * states that arrive earlier are dropped.
 */
#include "dqa/DqaBoxControl.h"

#include "dqa/DqaQueryDocSh.h"
#include "dqa/DqaSourceListBox.h"
#include "dqa/DqaTableBox.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwDispatcher.h"
#include "dqa/host/fw/FwViewFrame.h"
#include "gui/app/SysWin.h"

DqaQueryDocSh* DqaCurrentQueryDocument()
{
    FwObjectShell* shell = FwApp::Get().GetCurrentShell();
    return shell && shell->IsOf(&DqaQueryDocSh::CreateType) ? dynamic_cast<DqaQueryDocSh*>(shell) : nullptr;
}

void DqaFocusCurrentFrame()
{
    if (FwViewFrame* frame = FwApp::Get().GetCurrentFrame())
        frame->GetWindow().GrabFocus();
}

void DqaSendBoxChoice(USHORT slotId, const String& value, USHORT flags)
{
    if (FwDispatcher* dispatcher = FwApp::Get().GetDispatcher())
    {
        // The item is a local, so the argument list, ended by a null pointer, is valid only during
        // Execute.
        const FwStringItem item(slotId, value);
        const FwItem* args[] = {&item, nullptr};
        dispatcher->Execute(slotId, 1, flags, args);
    }
    // The focus moves even when there was no dispatcher to take the choice.
    DqaFocusCurrentFrame();
}

namespace
{
bool Available(USHORT state, const FwItem* item)
{
    return state == FW_STATE_AVAILABLE && item;
}
} // namespace

DqaTableBoxControl::DqaTableBoxControl(USHORT slotId, USHORT id, FwBindings& bindings)
    : FwController(slotId, id, bindings)
{
    // Besides its own slot the controller listens to 12149, so that a change there refills the
    // table box.
    AddSlot(12149);
}

DqaTableBoxControl::~DqaTableBoxControl() = default;

void DqaTableBoxControl::StateChanged(USHORT slotId, USHORT state, const FwItem* item)
{
    if (!m_box)
        return;
    // This holds for both slots: if 12149 becomes unavailable, the table box is disabled too.
    if (!Available(state, item))
    {
        m_box->Disable();
        return;
    }
    if (slotId == 12139)
        m_box->State(item);
    else if (slotId == 12149)
        m_box->Fill();
    m_box->Enable();
}

Window* DqaTableBoxControl::CreateItemWindow(Window* parent)
{
    m_box = std::make_unique<DqaTableBox>(parent, 0);
    return m_box.get();
}

DqaSourceBoxControl::DqaSourceBoxControl(USHORT slotId, USHORT id, FwBindings& bindings)
    : FwController(slotId, id, bindings)
{
}

DqaSourceBoxControl::~DqaSourceBoxControl() = default;

void DqaSourceBoxControl::StateChanged(USHORT, USHORT state, const FwItem* item)
{
    if (!m_box)
        return;
    if (!Available(state, item))
    {
        m_box->Disable();
        return;
    }
    // An available item of another type leaves the box's state alone but still enables it.
    if (item->IsOf(&FwStringItem::CreateType))
        m_box->State(item);
    m_box->Enable();
}

Window* DqaTargetBoxControl::CreateItemWindow(Window* parent)
{
    // The member keeps ownership and the caller gets a plain pointer; a second call would destroy
    // the first box.
    m_box = std::make_unique<DqaTargetBox>(parent, 12138, 256);
    return m_box.get();
}

Window* DqaDatabaseBoxControl::CreateItemWindow(Window* parent)
{
    m_box = std::make_unique<DqaDatabaseBox>(parent, 12149, 256);
    return m_box.get();
}

FwController* CreateDqaBoxControl(USHORT slotId, USHORT id, FwBindings& bindings)
{
    switch (slotId)
    {
    case 12139:
        return new DqaTableBoxControl(slotId, id, bindings);
    case 12138:
        return new DqaTargetBoxControl(slotId, id, bindings);
    case 12149:
        return new DqaDatabaseBoxControl(slotId, id, bindings);
    default:
        return nullptr;
    }
}
