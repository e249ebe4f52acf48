// Entry fields: the single-line Edit and the MultiLineEdit. A change the user makes sets the
// modified mark and calls Modify.
#pragma once

#include "gui/app/Timer.h"
#include "gui/app/WindowImpl.h"
#include "gui/controls/Control.h"

// A text selection: the positions of its first character and of the one after its last.
class Selection
{
public:
    Selection() = default;
    Selection(LONG min, LONG max) : m_min(min), m_max(max) {}
    LONG Min() const { return m_min; }
    LONG Max() const { return m_max; }
    LONG Len() const { return m_max - m_min; }

private:
    LONG m_min = 0;
    LONG m_max = 0;
};

// 0xFFFF as the maximum text length: the entry field's default limit.
inline constexpr USHORT EDIT_NOLIMIT = 0xFFFF;
inline constexpr USHORT EDIT_DEFAULTLIMIT = 1024;

class Edit : public Control
{
public:
    Edit(Window* parent, WinBits winBits = WB_BORDER) : Edit(WINDOW_EDIT, parent, winBits) {}
    Edit(Window* parent, const ResId& id);
    Edit(SHORT type, Window* parent, WinBits winBits) : Control(type, parent, winBits) {}
    ~Edit() override;

    virtual void Modify();
    virtual void UpdateData();
    void SetModifyHdl(const Link& link) { m_modifyHdl = link; }
    const Link& GetModifyHdl() const { return m_modifyHdl; }
    void SetUpdateDataHdl(const Link& link) { m_updateDataHdl = link; }
    const Link& GetUpdateDataHdl() const { return m_updateDataHdl; }
    // UpdateData runs once, timeout ms after the last modification; 0 switches it off.
    void EnableUpdateData(ULONG timeout);
    BOOL IsUpdateDataEnabled() const { return m_updateTimer != nullptr; }

    void SetModifyFlag() { m_ctlMarks |= CTLMARK_MODIFIED; }
    void ClearModifyFlag() { m_ctlMarks &= static_cast<BYTE>(~CTLMARK_MODIFIED); }
    BOOL IsModified() const { return (m_ctlMarks & CTLMARK_MODIFIED) != 0; }
    void SetMaxTextLen(USHORT len);
    USHORT GetMaxTextLen() const { return m_maxTextLen; }
    void SetReadOnly(BOOL readOnly = TRUE);
    BOOL IsReadOnly() const;
    // The positions are ordered and clamped to the text.
    void SetSelection(const Selection& selection);
    void SetSelection(USHORT from, USHORT to) { SetSelection(Selection(from, to)); }
    Selection GetSelection() const;
    void ReplaceSelected(const String& text);
    void DeleteSelected();
    String GetSelected() const;
    void Cut();
    void Copy();
    void Paste();

private:
    // A spin field's text lives in its inner entry field.
    const Window& ImplTextWindow() const
    {
        const Window* inner = Impl().GetInnerChild();
        return inner ? *inner : static_cast<const Window&>(*this);
    }
    BOOL ImplIsMultiLine() const { return (ImplTextWindow().Impl().GetKind() & WINKIND_MLE) != 0; }
    HWND ImplTextHandle() const { return ImplTextWindow().Impl().GetClientHandle(); }
    // Positions of a multi-line field between the library's count and the field's.
    LONG ImplToFieldPos(LONG pos) const;
    LONG ImplFromFieldPos(LONG pos) const;
    LONG UpdateDataTimeout(void*);

    USHORT m_maxTextLen = EDIT_NOLIMIT;
    Timer* m_updateTimer = nullptr;
    Link m_modifyHdl;
    Link m_updateDataHdl;
};

class MultiLineEdit : public Edit
{
public:
    MultiLineEdit(Window* parent, WinBits winBits = WB_BORDER) : Edit(WINDOW_MULTILINEEDIT, parent, winBits)
    {
    }
    MultiLineEdit(Window* parent, const ResId& id);
    ~MultiLineEdit() override;
};
