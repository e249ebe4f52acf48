/*
 * Lays out the modal SQL dialog with fixed positions and fills it from the constructor's
 * arguments. It changes nothing outside itself: the getters read the controls directly, so the
 * caller has to fetch the text and the native flag while the dialog still exists, and has to check
 * for itself that it was closed with OK.
 */
#include "dqa/DqaQueryNameDlg.h"

#include "dqa/DqaResMgr.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"

DqaQueryNameDlg::DqaQueryNameDlg(Window* parent, const String& sql, BOOL native, BOOL designView)
    : ModalDialog(parent, WB_MOVEABLE | WB_CLOSEABLE)
{
    SetText(DqaResString(15515));
    SetPosSizePixel(Point(150, 150), Size(420, 260));
    m_label = std::make_unique<FixedText>(this);
    m_label->SetPosSizePixel(Point(10, 225), Size(400, 20));
    m_label->SetText(String("SQL statement:"));
    m_label->Show();
    m_edit = std::make_unique<MultiLineEdit>(this);
    m_edit->SetPosSizePixel(Point(10, 80), Size(400, 140));
    m_edit->SetText(sql);
    m_edit->Show();
    m_native = std::make_unique<CheckBox>(this);
    m_native->SetPosSizePixel(Point(10, 50), Size(200, 22));
    m_native->SetText(String("Native SQL"));
    m_native->Check(native);
    // Disabling the box keeps its check mark, so from the design view IsNative returns the value
    // that was passed in.
    m_native->Enable(!designView);
    m_native->Show();
    m_ok = std::make_unique<OKButton>(this);
    m_ok->SetPosSizePixel(Point(10, 10), Size(90, 26));
    m_ok->Show();
    m_cancel = std::make_unique<CancelButton>(this);
    m_cancel->SetPosSizePixel(Point(110, 10), Size(90, 26));
    m_cancel->Show();
    m_help = std::make_unique<HelpButton>(this);
    m_help->SetPosSizePixel(Point(210, 10), Size(90, 26));
    m_help->Show();
}

DqaQueryNameDlg::~DqaQueryNameDlg() = default;

String DqaQueryNameDlg::GetSql() const
{
    return m_edit->GetText();
}

BOOL DqaQueryNameDlg::IsNative() const
{
    return m_native->IsChecked();
}
