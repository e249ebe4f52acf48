// The window side of the formatted fields: a SpinField whose text a formatter core reads and
// writes. The focus and modification protocol is the same for every kind: typing marks the text
// modified, losing the focus after a change reformats it and tells the owner, and the core's
// key filter runs before the entry sees a key.
#pragma once

#include "gui/app/WindowImpl.h"
#include "gui/controls/SpinField.h"
#include "gui/controls/format/FormatterEdit.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinQueue.h"

inline constexpr SHORT WINDOW_PATTERNFIELD = 353;
inline constexpr SHORT WINDOW_NUMERICFIELD = 354;
inline constexpr SHORT WINDOW_METRICFIELD = 355;
inline constexpr SHORT WINDOW_CURRENCYFIELD = 356;
inline constexpr SHORT WINDOW_DATEFIELD = 357;
inline constexpr SHORT WINDOW_TIMEFIELD = 358;
inline constexpr SHORT WINDOW_LONGCURRENCYFIELD = 375;

// An Edit as a formatter's entry; a spin field with arrows keeps its text and focus inside.
class FieldEdit : public FormatterEdit
{
public:
    explicit FieldEdit(Edit& edit) : m_edit(edit) {}
    String GetFormatText() const override { return m_edit.GetText(); }
    void SetFormatText(const String& text) override { m_edit.SetText(text); }
    FormatSelection GetFormatSelection() const override
    {
        const Selection s = m_edit.GetSelection();
        return {s.Min(), s.Max()};
    }
    void SetFormatSelection(const FormatSelection& s) override
    {
        m_edit.SetSelection(Selection(s.min, s.max));
    }
    BOOL HasFormatFocus() const override { return TextWindow().HasFocus(); }
    void SetFormatModifyFlag() override { m_edit.SetModifyFlag(); }
    void PasteFormatText() override { WinSendMsg(TextWindow().Impl().GetClientHandle(), EM_PASTE, 0, 0); }

private:
    const Window& TextWindow() const
    {
        const Window* inner = m_edit.Impl().GetInnerChild();
        return inner ? *inner : static_cast<const Window&>(m_edit);
    }
    Edit& m_edit;
};

template <class Formatter> class FormattedField : public SpinField, public Formatter
{
public:
    FormattedField(SHORT type, Window* parent, WinBits winBits)
        : SpinField(type, parent, winBits), m_entry(*this)
    {
        Formatter::SetField(&m_entry);
    }
    // The SpinField part reads its own record; the field reads the formatter's.
    FormattedField(Window* parent, const ResId& id) : SpinField(parent, id), m_entry(*this)
    {
        Formatter::SetField(&m_entry);
    }
    ~FormattedField() override { Formatter::SetField(nullptr); }

    void KeyInput(const KeyEvent& event) override
    {
        if (!Formatter::TakeKey(event))
            SpinField::KeyInput(event);
    }
    void GetFocus() override
    {
        Formatter::SetTextModified(FALSE);
        SpinField::GetFocus();
    }
    void LoseFocus() override
    {
        if (Formatter::IsTextModified())
        {
            Formatter::Reformat();
            SpinField::Modify();
        }
        SpinField::LoseFocus();
    }
    void Modify() override
    {
        Formatter::SetTextModified(TRUE);
        SpinField::Modify();
    }

private:
    FieldEdit m_entry;
};
