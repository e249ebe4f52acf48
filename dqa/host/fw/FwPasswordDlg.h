// The framework's password dialog: one entry field that shows no characters, OK and Cancel.
#pragma once

#include "gui/app/Dialog.h"

#include <memory>

class CancelButton;
class Edit;
class FixedText;
class OKButton;

class FwPasswordDlg : public ModalDialog
{
public:
    explicit FwPasswordDlg(Window* parent);
    ~FwPasswordDlg() override;

    String GetPassword() const;

private:
    std::unique_ptr<FixedText> m_label;
    std::unique_ptr<Edit> m_edit;
    std::unique_ptr<OKButton> m_ok;
    std::unique_ptr<CancelButton> m_cancel;
};
