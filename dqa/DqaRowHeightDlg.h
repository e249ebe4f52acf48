// The row height dialog of the browse view: a height field and a box for the standard height
// (16); clearing the box shows the height remembered before it was set.
#pragma once

#include "dqa/DqaDialogRows.h"
#include "gui/app/Dialog.h"

#include <memory>

class CheckBox;
class FixedText;
class NumericField;

inline constexpr USHORT DQA_STANDARD_ROW_HEIGHT = 16;

class DqaRowHeightDlg : public ModalDialog
{
public:
    DqaRowHeightDlg(Window* parent, USHORT height);
    ~DqaRowHeightDlg() override;
    USHORT GetHeight() const;
    void SetStandard(BOOL standard);
    NumericField& GetHeightField() const { return *m_field; }
    CheckBox& GetStandardBox() const { return *m_standard; }

private:
    void ShowHeight(USHORT height);
    LONG StandardHdl(CheckBox* box);

    std::unique_ptr<FixedText> m_text;
    std::unique_ptr<NumericField> m_field;
    std::unique_ptr<CheckBox> m_standard;
    DqaDialogButtons m_buttons;
    USHORT m_remembered;
};
