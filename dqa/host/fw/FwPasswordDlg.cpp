/*
 * Builds the password dialog by hand, in pixels, since its layout comes from code: the constructor
 * makes a label, an entry field and two buttons as children and shows each of them, and
 * GetPassword reads the field's text.
 */
#include "dqa/host/fw/FwPasswordDlg.h"

#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"

namespace
{
// The entry field's style bit that hides what is typed.
constexpr WinBits kUnreadable = 0x0040;
} // namespace

FwPasswordDlg::FwPasswordDlg(Window* parent) : ModalDialog(parent, WB_MOVEABLE | WB_CLOSEABLE)
{
    SetText(String("Password"));
    SetPosSizePixel(Point(200, 200), Size(300, 110));
    m_label = std::make_unique<FixedText>(this);
    m_label->SetPosSizePixel(Point(10, 70), Size(80, 20));
    m_label->SetText(String("Password:"));
    m_label->Show();
    m_edit = std::make_unique<Edit>(this, WB_BORDER | kUnreadable);
    m_edit->SetPosSizePixel(Point(95, 70), Size(190, 22));
    m_edit->Show();
    m_ok = std::make_unique<OKButton>(this);
    m_ok->SetPosSizePixel(Point(95, 15), Size(90, 26));
    m_ok->Show();
    m_cancel = std::make_unique<CancelButton>(this);
    m_cancel->SetPosSizePixel(Point(195, 15), Size(90, 26));
    m_cancel->Show();
}

// Defined here because the header only forward-declares the control classes, which unique_ptr must
// see complete to delete.
FwPasswordDlg::~FwPasswordDlg() = default;

String FwPasswordDlg::GetPassword() const
{
    return m_edit->GetText();
}
