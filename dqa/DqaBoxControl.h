// The tool-bar boxes' controllers: each feeds its box with its slot's state (available with a
// string item: the box takes it; anything else disables it) and makes the box in the tool box.
// The controllers own their boxes.
#pragma once

#include "dqa/host/fw/FwController.h"
#include "tools/text/String.h"

#include <memory>

class DqaQueryDocSh;
class DqaSourceListBox;
class DqaTableBox;
class Window;

// The query document that is the framework's current object shell, or none.
DqaQueryDocSh* DqaCurrentQueryDocument();
// A box's choice: the slot with a string item on the current frame's dispatcher (call mode 1),
// then the focus back to the current frame's window.
void DqaSendBoxChoice(USHORT slotId, const String& value, USHORT flags);
void DqaFocusCurrentFrame();

class DqaTableBoxControl : public FwController
{
public:
    DqaTableBoxControl(USHORT slotId, USHORT id, FwBindings& bindings);
    ~DqaTableBoxControl() override;
    void StateChanged(USHORT slotId, USHORT state, const FwItem* item) override;
    Window* CreateItemWindow(Window* parent) override;
    DqaTableBox* GetBox() const { return m_box.get(); }

private:
    std::unique_ptr<DqaTableBox> m_box;
};

// The target and data-source boxes' controllers: a string item is the box's state.
class DqaSourceBoxControl : public FwController
{
public:
    DqaSourceBoxControl(USHORT slotId, USHORT id, FwBindings& bindings);
    ~DqaSourceBoxControl() override;
    void StateChanged(USHORT slotId, USHORT state, const FwItem* item) override;
    DqaSourceListBox* GetBox() const { return m_box.get(); }

protected:
    std::unique_ptr<DqaSourceListBox> m_box;
};

class DqaTargetBoxControl : public DqaSourceBoxControl
{
public:
    using DqaSourceBoxControl::DqaSourceBoxControl;
    Window* CreateItemWindow(Window* parent) override;
};

class DqaDatabaseBoxControl : public DqaSourceBoxControl
{
public:
    using DqaSourceBoxControl::DqaSourceBoxControl;
    Window* CreateItemWindow(Window* parent) override;
};

// The factory the module object registers for the slots 12139, 12138 and 12149.
FwController* CreateDqaBoxControl(USHORT slotId, USHORT id, FwBindings& bindings);
