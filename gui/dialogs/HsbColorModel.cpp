/*
 * Runs the HSB part of a colour dialog, where a colour wheel, a brightness scroll bar, a number
 * field and a grey bar all edit one value, m_hsb. A change made in one control is stored there,
 * copied to the others, turned into the RGB colour m_own and reported through m_changeHdl. Colours
 * set from outside take the same route to the controls but are not reported back. While the code
 * itself writes to the field, m_inUpdate is set so that the field's handler ignores it.
 */
#include "gui/dialogs/HsbColorModel.h"

#include "gui/base/System.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/format/NumericField.h"
#include "gui/dialogs/ColorBar.h"
#include "gui/dialogs/ColorWheel.h"

#include <cstdlib>

namespace
{
constexpr WinBits kScrollStyle = 0x5000;
// Brightness steps this small only move the marker; larger ones repaint the disc.
constexpr LONG kRedrawThreshold = 10;

Color ToColor(const HsbValue& hsb)
{
    const RgbValue rgb = HsbToRgb(hsb);
    return Color(rgb.red, rgb.green, rgb.blue);
}
} // namespace

HsbColorModel::HsbColorModel(Window& dialog, bool fine, USHORT language)
{
    const ColorNoChildList guard(dialog);
    const char* const* texts = GetLanguageTexts(language);
    m_group = new GroupBox(&dialog);
    ColorPlace(dialog, *m_group, 6, 3, 204, 165);
    m_group->SetText(String("HSB"));
    m_wheel = new ColorWheel(dialog, fine, language);
    m_scroll = new ScrollBar(&dialog, kScrollStyle);
    m_bar = new ColorBar(&dialog, COLORBAR_GREY, ColorSteps(fine));
    m_label = new FixedText(&dialog, COLOR_LABEL_STYLE);
    m_field = new MetricField(&dialog, COLOR_FIELD_STYLE);
    ColorPlace(dialog, *m_bar, 12, 139, 114, 12);
    ColorPlace(dialog, *m_scroll, 12, 150, 114, -1);
    ColorPlace(dialog, *m_field, 168, 141, 36, 12);
    ColorPlace(dialog, *m_label, 132, 143, 34, 8);
    m_label->SetText(String(texts[46]));
    ColorSetupScrollBar(*m_scroll);
    ColorSetupField(*m_field, 1000, "%");
    // The handlers are connected last, so filling in the controls above cannot call them on a
    // half-built object.
    m_wheel->SetChangeHdl(Link::Create<&HsbColorModel::WheelHdl>(this));
    m_scroll->SetScrollHdl(Link::Create<&HsbColorModel::ScrollHdl>(this));
    m_field->SetModifyHdl(Link::Create<&HsbColorModel::FieldHdl>(this));
    m_bar->SetClickHdl(Link::Create<&HsbColorModel::BarHdl>(this));
}

HsbColorModel::~HsbColorModel()
{
    delete m_field;
    delete m_label;
    delete m_bar;
    delete m_scroll;
    delete m_wheel;
    delete m_group;
}

// Field and scroll bar show the same brightness on different scales, up to 1000 and up to 10000.
// m_hsb.brightness must be stored before the call.
void HsbColorModel::ShowBrightness()
{
    m_inUpdate = 1;
    m_field->SetValue(ColorValueToScale(m_hsb.brightness, 1000));
    m_scroll->SetThumbPos(ColorValueToScale(m_hsb.brightness, 10000));
    m_inUpdate = 0;
}

// Only red, green and blue are taken over from the colour. Both m_color and m_own are set here,
// while the handlers change m_own alone, so m_color keeps the colour that was last set from
// outside.
void HsbColorModel::SetColor(const Color& color)
{
    m_color = Color(color.GetRed(), color.GetGreen(), color.GetBlue());
    m_own = m_color;
    const USHORT before = m_hsb.brightness;
    m_hsb = RgbToHsb({color.GetRed(), color.GetGreen(), color.GetBlue()});
    m_wheel->SetHsb(m_hsb);
    ShowBrightness();
    // Going from 200 to 205 only moves the marker, while 200 to 220 repaints the disc. A
    // difference of exactly 10 still counts as small.
    if (std::abs(static_cast<LONG>(m_hsb.brightness) - before) > kRedrawThreshold)
        m_wheel->RequestRedraw();
    else
        m_wheel->RequestMarkerMove();
}

LONG HsbColorModel::WheelHdl(ColorWheel*)
{
    m_hsb = m_wheel->GetHsb();
    m_own = ToColor(m_hsb);
    return m_changeHdl.Call(this);
}

// Common end of the scroll bar, field and bar handlers. It repaints the disc whatever the size of
// the step, and the caller must already have updated the other controls.
void HsbColorModel::BrightnessChanged(USHORT brightness)
{
    m_hsb.brightness = brightness;
    m_own = ToColor(m_hsb);
    m_wheel->SetHsb(m_hsb);
    m_wheel->RequestRedraw();
    m_changeHdl.Call(this);
}

LONG HsbColorModel::ScrollHdl(ScrollBar*)
{
    const USHORT v = ColorScaleToValue(m_scroll->GetThumbPos(), 10000);
    // The flag keeps FieldHdl from converting the field's coarser value back and replacing the
    // finer scroll position.
    m_inUpdate = 1;
    m_field->SetValue(ColorValueToScale(v, 1000));
    m_inUpdate = 0;
    BrightnessChanged(v);
    return 0;
}

LONG HsbColorModel::FieldHdl(MetricField*)
{
    if (m_inUpdate)
        return 0;
    const USHORT v = ColorScaleToValue(m_field->GetValue(), 1000);
    // Only the scroll bar is updated; rewriting the field here would interfere with the user's
    // typing.
    m_scroll->SetThumbPos(ColorValueToScale(v, 10000));
    BrightnessChanged(v);
    return 0;
}

LONG HsbColorModel::BarHdl(ColorBar* bar)
{
    // Stored before ShowBrightness(), which reads it from m_hsb to set the field and the scroll
    // bar.
    m_hsb.brightness = bar->GetValue();
    ShowBrightness();
    BrightnessChanged(bar->GetValue());
    return 0;
}

void HsbColorModel::Show()
{
    m_group->Show();
    m_wheel->ShowAll();
    m_scroll->Show();
    m_bar->Show();
    m_label->Show();
    m_field->Show();
}

void HsbColorModel::Hide()
{
    m_group->Hide();
    m_wheel->HideAll();
    m_scroll->Hide();
    m_bar->Hide();
    m_label->Hide();
    m_field->Hide();
}

// Wheel and bar must change together, as the constructor gives both the same setting. The chosen
// colour is not touched.
void HsbColorModel::SetFine(bool fine)
{
    m_wheel->SetGeometry(fine);
    m_bar->SetSteps(ColorSteps(fine));
}
