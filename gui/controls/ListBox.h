// List boxes and combo boxes: entries by 16-bit position. Select reports a selection the user
// made (by mouse or by keys), DoubleClick an entry chosen with a double click or Enter; what the
// program does itself calls neither.
#pragma once

#include "gui/controls/Control.h"
#include "tools/text/String.h"

class ListBox : public Control
{
public:
    ListBox(Window* parent, WinBits winBits = WB_BORDER) : ListBox(WINDOW_LISTBOX, parent, winBits) {}
    ListBox(Window* parent, const ResId& id);
    ListBox(SHORT type, Window* parent, WinBits winBits) : Control(type, parent, winBits) {}
    ~ListBox() override;

    virtual void Select();
    virtual void DoubleClick();
    void SetSelectHdl(const Link& link) { m_selectHdl = link; }
    const Link& GetSelectHdl() const { return m_selectHdl; }
    void SetDoubleClickHdl(const Link& link) { m_doubleClickHdl = link; }
    const Link& GetDoubleClickHdl() const { return m_doubleClickHdl; }

    // The position of the new entry (LISTBOX_ENTRY_NOTFOUND when it could not be inserted).
    USHORT InsertEntry(const String& text, USHORT pos = LISTBOX_APPEND);
    void RemoveEntry(USHORT pos);
    void Clear();
    USHORT GetEntryCount() const;
    String GetEntry(USHORT pos) const;
    USHORT GetEntryPos(const String& text) const;
    void SelectEntryPos(USHORT pos, BOOL select = TRUE);
    USHORT GetSelectEntryPos() const;
    String GetSelectEntry() const;
    void SetNoSelection();

protected:
    HWND ImplListHandle() const;

private:
    Link m_selectHdl;
    Link m_doubleClickHdl;
};

class ComboBox : public Control
{
public:
    ComboBox(Window* parent, WinBits winBits = WB_BORDER) : Control(WINDOW_COMBOBOX, parent, winBits) {}
    ComboBox(Window* parent, const ResId& id);
    ~ComboBox() override;

    virtual void Select();
    virtual void DoubleClick();
    virtual void Modify();
    void SetSelectHdl(const Link& link) { m_selectHdl = link; }
    void SetDoubleClickHdl(const Link& link) { m_doubleClickHdl = link; }
    void SetModifyHdl(const Link& link) { m_modifyHdl = link; }
    BOOL IsModified() const { return (m_ctlMarks & CTLMARK_MODIFIED) != 0; }

    USHORT InsertEntry(const String& text, USHORT pos = LISTBOX_APPEND);
    USHORT GetEntryCount() const;
    String GetEntry(USHORT pos) const;
    void SelectEntryPos(USHORT pos, BOOL select = TRUE);
    USHORT GetSelectEntryPos() const;

private:
    Link m_selectHdl;
    Link m_doubleClickHdl;
    Link m_modifyHdl;
};
