/*
 * Lets the user enter a row height, converting between the pixels the callers use and the metric
 * value the field shows. ShowHeight and GetHeight are the two directions of that conversion, and
 * the standard box switches the field between the standard height and the last one entered. The
 * height is held in the field itself; m_remembered only keeps the value to go back to.
 */
#include "dqa/DqaRowHeightDlg.h"

#include "gui/base/MapMode.h"
#include "gui/controls/Button.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/format/NumericField.h"

#include <algorithm>

// The field shows the height in millimetres with two decimals: hundredths of a millimetre, the
// dialog's map unit 0, as its value.
DqaRowHeightDlg::DqaRowHeightDlg(Window* parent, USHORT height)
    : ModalDialog(parent, WB_MOVEABLE | WB_CLOSEABLE), m_remembered(height)
{
    SetText(String("Row Height"));
    SetPosSizePixel(Point(120, 120), Size(300, 130));
    m_text = std::make_unique<FixedText>(this);
    m_text->SetPosSizePixel(Point(10, 80), Size(80, 20));
    m_text->SetText(String("Height"));
    m_field = std::make_unique<NumericField>(this);
    m_field->SetPosSizePixel(Point(90, 80), Size(90, 22));
    // A value of 1250 therefore reads 12.50.
    m_field->SetDecimalDigits(2);
    m_field->SetMin(0);
    // Corresponds to 1000.00 mm.
    m_field->SetMax(100000);
    m_standard = std::make_unique<CheckBox>(this);
    m_standard->SetPosSizePixel(Point(10, 50), Size(180, 20));
    m_standard->SetText(String("Standard height"));
    m_standard->SetClickHdl(Link::Create<&DqaRowHeightDlg::StandardHdl>(this));
    m_buttons.Create(this, true);
    // Comes after the digits and limits are set, so the value meets a field that is ready for it.
    ShowHeight(height);
    m_text->Show();
    m_field->Show();
    m_standard->Show();
    m_buttons.Show();
}

DqaRowHeightDlg::~DqaRowHeightDlg() = default;

// At 96 pixels per inch, for example, 16 pixels are about 4.23 mm, which gives the value 423.
void DqaRowHeightDlg::ShowHeight(USHORT height)
{
    const Size logic = PixelToLogic(Size(0, height), MapMode(MAP_100TH_MM));
    m_field->SetValue(logic.Height());
}

USHORT DqaRowHeightDlg::GetHeight() const
{
    const Size pixels = LogicToPixel(Size(0, m_field->GetValue()), MapMode(MAP_100TH_MM));
    // Clamped before the cast, because a result of 70000 pixels would otherwise wrap to 4464; now
    // it becomes 65535.
    return static_cast<USHORT>(std::clamp<LONG>(pixels.Height(), 0, 0xFFFF));
}

// Calls the click handler itself, so that the field follows a change made by the program as it
// does a click.
void DqaRowHeightDlg::SetStandard(BOOL standard)
{
    m_standard->Check(standard);
    StandardHdl(m_standard.get());
}

LONG DqaRowHeightDlg::StandardHdl(CheckBox* box)
{
    if (box->IsChecked())
    {
        // Has to be read before the next line overwrites the field. Until the box is first set,
        // m_remembered is the height given to the constructor.
        m_remembered = GetHeight();
        ShowHeight(DQA_STANDARD_ROW_HEIGHT);
    }
    else
        ShowHeight(m_remembered);
    return 0;
}
