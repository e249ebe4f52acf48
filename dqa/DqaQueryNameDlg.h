// The SQL dialog of the query document: the statement in a multi-line edit and the native-SQL
// check box (disabled in the graphic design).
#pragma once

#include "gui/app/Dialog.h"

#include <memory>

class CancelButton;
class CheckBox;
class FixedText;
class HelpButton;
class MultiLineEdit;
class OKButton;

class DqaQueryNameDlg : public ModalDialog
{
public:
    DqaQueryNameDlg(Window* parent, const String& sql, BOOL native, BOOL designView);
    ~DqaQueryNameDlg() override;

    String GetSql() const;
    BOOL IsNative() const;

private:
    std::unique_ptr<FixedText> m_label;
    std::unique_ptr<MultiLineEdit> m_edit;
    std::unique_ptr<CheckBox> m_native;
    std::unique_ptr<OKButton> m_ok;
    std::unique_ptr<CancelButton> m_cancel;
    std::unique_ptr<HelpButton> m_help;
};
