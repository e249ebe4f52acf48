// Entry fields: the single-line Edit and the MultiLineEdit. A change the user makes sets the
// modified mark and calls Modify.
#pragma once

#include "gui/controls/Control.h"

class Edit : public Control
{
public:
    Edit(Window* parent, WinBits winBits = WB_BORDER) : Edit(WINDOW_EDIT, parent, winBits) {}
    Edit(Window* parent, const ResId& id);
    Edit(SHORT type, Window* parent, WinBits winBits) : Control(type, parent, winBits) {}
    ~Edit() override;

    virtual void Modify();
    void SetModifyHdl(const Link& link) { m_modifyHdl = link; }
    const Link& GetModifyHdl() const { return m_modifyHdl; }

    void SetModifyFlag() { m_ctlMarks |= CTLMARK_MODIFIED; }
    void ClearModifyFlag() { m_ctlMarks &= static_cast<BYTE>(~CTLMARK_MODIFIED); }
    BOOL IsModified() const { return (m_ctlMarks & CTLMARK_MODIFIED) != 0; }
    void SetMaxTextLen(USHORT len);
    void SetReadOnly(BOOL readOnly = TRUE);
    // Selection as first and last+1 character.
    void SetSelection(USHORT from, USHORT to);

private:
    Link m_modifyHdl;
};

class MultiLineEdit : public Edit
{
public:
    MultiLineEdit(Window* parent, WinBits winBits = WB_BORDER) : Edit(WINDOW_MULTILINEEDIT, parent, winBits) {}
    MultiLineEdit(Window* parent, const ResId& id);
    ~MultiLineEdit() override;
};
