/*
 * Keeps one colour in step with three rows of controls. Moving a row's bar, scroll bar or field
 * runs that row's handler, which sets the row's value, updates the sibling controls and calls the
 * row's link; the page then merges the component into its colour, recolours the other rows and
 * calls its own link. A colour set from outside travels the other way, from page to rows. Values
 * are 16-bit components, scaled to 1000 for the fields and 10000 for the scroll bars.
 */
#include "gui/dialogs/ColorModel.h"

#include "gui/app/WindowImpl.h"
#include "gui/base/MapMode.h"
#include "gui/base/System.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/format/NumericField.h"
#include "gui/dialogs/ColorBar.h"
#include "gui/dialogs/ColorConversion.h"
#include "os2/pm/WinSysValues.h"

namespace
{
constexpr WinBits kScrollStyle = 0x1000;
constexpr USHORT kRowText[3] = {41, 42, 43};
constexpr LONG kRowTop[3] = {37, 80, 125};
} // namespace

void ColorPlace(Window& dialog, Window& control, LONG x, LONG y, LONG width, LONG height)
{
    const MapMode appFont(MAP_APPFONT);
    const Point pos = dialog.LogicToPixel(Point(x, y), appFont);
    Size size = dialog.LogicToPixel(Size(width, height), appFont);
    // The rows pass -1 for their scroll bars: the width still comes from font units, but the
    // height is the system's horizontal scroll bar height in pixels.
    if (height < 0) // the control's own height
        size = Size(size.Width(), WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL));
    control.SetPosSizePixel(pos, size);
}

// With one decimal the raw numbers are tenths: a last of 1000 reads 100.0, 3600 reads 360.0, and a
// spin step of 10 moves by 1.0.
void ColorSetupField(MetricField& field, LONG last, const char* unit)
{
    field.SetDecimalDigits(1);
    field.SetUnit(FUNIT_CUSTOM);
    field.SetCustomUnitText(String(unit));
    field.SetMin(0);
    field.SetMax(last);
    field.SetFirst(0);
    field.SetLast(last);
    field.SetSpinStep(10);
}

void ColorSetupScrollBar(ScrollBar& bar)
{
    bar.SetRange(Range(0, 10000));
    bar.SetPageSize(500);
    bar.SetLineSize(100);
}

ColorNoChildList::ColorNoChildList(Window& dialog)
    : m_dialog(dialog), m_wasSet((dialog.Impl().GetState() & WINSTATE_NOCHILDLIST) != 0)
{
    m_dialog.Impl().SetState(WINSTATE_NOCHILDLIST, TRUE);
}

ColorNoChildList::~ColorNoChildList()
{
    // A state that was set before this guard stays set, so guards can be nested without the inner
    // one ending the outer one's effect.
    if (!m_wasSet)
        m_dialog.Impl().SetState(WINSTATE_NOCHILDLIST, FALSE);
}

ColorModel::~ColorModel() = default;

void ColorModel::SetColor(const Color& color)
{
    m_color = color;
}

Color ColorModel::GetColor() const
{
    return m_color;
}

ColorComponentRow::ColorComponentRow(Window& dialog, USHORT component, LONG top, const char* label, bool fine)
    : m_component(component)
{
    m_upper = new ColorBar(&dialog, component, ColorSteps(fine));
    m_lower = new ColorBar(&dialog, component, ColorSteps(fine));
    m_scroll = new ScrollBar(&dialog, kScrollStyle);
    m_label = new FixedText(&dialog, COLOR_LABEL_STYLE);
    m_field = new MetricField(&dialog, COLOR_FIELD_STYLE);
    // Everything hangs off top: for 37 the upper bar covers 25 to 37, the lower 36 to 45,
    // overlapping by one unit, and the scroll bar starts at 45.
    ColorPlace(dialog, *m_label, 9, top, 21, 8);
    ColorPlace(dialog, *m_upper, 33, top - 12, 129, 12);
    ColorPlace(dialog, *m_lower, 33, top - 1, 129, 9);
    ColorPlace(dialog, *m_scroll, 33, top + 8, 129, -1);
    ColorPlace(dialog, *m_field, 168, top - 4, 36, 12);
    m_label->SetText(String(label));
    ColorSetupScrollBar(*m_scroll);
    ColorSetupField(*m_field, 1000, "%");
    m_upper->SetClickHdl(Link::Create<&ColorComponentRow::BarHdl>(this));
    m_lower->SetClickHdl(Link::Create<&ColorComponentRow::BarHdl>(this));
    m_scroll->SetScrollHdl(Link::Create<&ColorComponentRow::ScrollHdl>(this));
    m_field->SetModifyHdl(Link::Create<&ColorComponentRow::FieldHdl>(this));
}

ColorComponentRow::~ColorComponentRow()
{
    delete m_field;
    delete m_label;
    delete m_scroll;
    delete m_lower;
    delete m_upper;
}

void ColorComponentRow::SetValue(USHORT value, const Color& color)
{
    m_value = value;
    // The lower bar keeps black: the pure component rising from black.
    m_upper->SetColor(color);
    m_field->SetValue(ColorValueToScale(value, 1000));
    m_scroll->SetThumbPos(ColorValueToScale(value, 10000));
}

void ColorComponentRow::Show(bool show)
{
    for (Window* w :
         {static_cast<Window*>(m_upper), static_cast<Window*>(m_lower), static_cast<Window*>(m_scroll),
          static_cast<Window*>(m_label), static_cast<Window*>(m_field)})
        show ? w->Show() : w->Hide();
}

void ColorComponentRow::SetSteps(USHORT steps)
{
    m_upper->SetSteps(steps);
    m_lower->SetSteps(steps);
}

// The control that was moved is the source and is not written back; only the field follows.
// m_value must be set before the link is called, because the page reads it from the row.
LONG ColorComponentRow::ScrollHdl(ScrollBar*)
{
    m_value = ColorScaleToValue(m_scroll->GetThumbPos(), 10000);
    m_field->SetValue(ColorValueToScale(m_value, 1000));
    return m_changeHdl.Call(this);
}

LONG ColorComponentRow::FieldHdl(MetricField*)
{
    m_value = ColorScaleToValue(m_field->GetValue(), 1000);
    m_scroll->SetThumbPos(ColorValueToScale(m_value, 10000));
    return m_changeHdl.Call(this);
}

LONG ColorComponentRow::BarHdl(ColorBar* bar)
{
    m_value = bar->GetValue();
    m_scroll->SetThumbPos(ColorValueToScale(m_value, 10000));
    m_field->SetValue(ColorValueToScale(m_value, 1000));
    return m_changeHdl.Call(this);
}

RgbColorModel::RgbColorModel(Window& dialog, bool fine, USHORT language)
{
    // The guard lives to the end of the constructor, so it covers the group box and the controls
    // of all three rows.
    const ColorNoChildList guard(dialog);
    m_group = new GroupBox(&dialog);
    ColorPlace(dialog, *m_group, 6, 3, 204, 165);
    m_group->SetText(String("RGB"));
    const char* const* texts = GetLanguageTexts(language);
    for (USHORT c = 0; c < 3; ++c)
    {
        m_rows[c] = new ColorComponentRow(dialog, c, kRowTop[c], texts[kRowText[c]], fine);
        m_rows[c]->m_changeHdl = Link::Create<&RgbColorModel::RowHdl>(this);
    }
}

RgbColorModel::~RgbColorModel()
{
    for (ColorComponentRow* row : m_rows)
        delete row;
    delete m_group;
}

void RgbColorModel::SetColor(const Color& color)
{
    // Rebuilding from the three components drops whatever else the passed colour carries. m_color
    // is complete before the loop because each row's upper bar takes the whole colour, not only
    // its own component.
    m_color = Color(color.GetRed(), color.GetGreen(), color.GetBlue());
    for (ColorComponentRow* row : m_rows)
        row->SetValue(ColorComponent(m_color, row->m_component), m_color);
}

LONG RgbColorModel::RowHdl(ColorComponentRow* row)
{
    m_color = WithColorComponent(m_color, row->m_component, row->m_value);
    // The changed row is skipped: the components of the other two rows are as they were. m_color
    // is already updated, so a listener that calls GetColor gets the new colour.
    for (ColorComponentRow* other : m_rows)
        if (other != row)
            other->m_upper->SetColor(m_color);
    return m_changeHdl.Call(this);
}

void RgbColorModel::Show()
{
    m_group->Show();
    for (ColorComponentRow* row : m_rows)
        row->Show(true);
}

void RgbColorModel::Hide()
{
    m_group->Hide();
    for (ColorComponentRow* row : m_rows)
        row->Show(false);
}

void RgbColorModel::SetFine(bool fine)
{
    for (ColorComponentRow* row : m_rows)
        row->SetSteps(ColorSteps(fine));
}
