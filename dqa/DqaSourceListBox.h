// The drop-down boxes of the mail-merge or insert target (slot 12138, ".SelectTarget") and of
// the data source (slot 12149, ".SelectDatabase"): bound to the current query document, whose
// hints refill them (bit 0x2 the targets, bit 0x10 the data sources). Return sends the selected
// entry, Escape brings back the entry of the moment the box got the focus.
#pragma once

#include "dqa/host/fw/FwBroadcaster.h"
#include "gui/controls/ListBox.h"

class DqaQueryDocSh;
class FwItem;

class DqaSourceListBox : public ListBox, public FwListener
{
public:
    DqaSourceListBox(Window* parent, USHORT slotId, WinBits winBits, ULONG refillHint);
    ~DqaSourceListBox() override;

    virtual void Fill() = 0;
    virtual void State(const FwItem* item) = 0;
    void Select() override;
    void KeyInput(const KeyEvent& event) override;
    void Notify(FwBroadcaster& broadcaster, const FwHint& hint) override;
    DqaQueryDocSh* GetDocument() const;
    USHORT GetSlotId() const { return m_slotId; }

protected:
    // The construction's end: bound, sized and filled (from the derived constructor, whose Fill
    // is then in place).
    void Start();
    virtual void Restore() = 0;

private:
    USHORT m_slotId;
    ULONG m_refillHint;
    DqaQueryDocSh* m_document;
};

class DqaTargetBox : public DqaSourceListBox
{
public:
    DqaTargetBox(Window* parent, USHORT slotId, WinBits winBits);
    void Fill() override;
    void State(const FwItem* item) override;
    void GetFocus() override;
    void LoseFocus() override;
    // The position remembered at the focus, LISTBOX_ENTRY_NOTFOUND before the first.
    USHORT GetRemembered() const { return m_remembered; }

protected:
    void Restore() override;

private:
    USHORT m_remembered = LISTBOX_ENTRY_NOTFOUND;
};

class DqaDatabaseBox : public DqaSourceListBox
{
public:
    DqaDatabaseBox(Window* parent, USHORT slotId, WinBits winBits);
    void Fill() override;
    void State(const FwItem* item) override;
    void GetFocus() override;
    void LoseFocus() override;
    const String& GetCurrentName() const { return m_current; }

protected:
    void Restore() override;

private:
    String m_current;
    String m_restore;
};
