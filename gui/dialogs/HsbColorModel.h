// The colour dialog's HSB page: hue and saturation on the colour wheel, brightness on a grey
// bar, a scroll bar and a field. It keeps the HSB the user set and computes its colour from it.
#pragma once

#include "gui/dialogs/ColorConversion.h"
#include "gui/dialogs/ColorModel.h"

class ColorWheel;

class HsbColorModel : public ColorModel
{
public:
    HsbColorModel(Window& dialog, bool fine, USHORT language);
    ~HsbColorModel() override;

    void SetColor(const Color& color) override;
    Color GetColor() const override { return m_own; }
    void Show() override;
    void Hide() override;
    void SetFine(bool fine) override;

    const HsbValue& GetHsb() const { return m_hsb; }
    ColorWheel& Wheel() { return *m_wheel; }
    ScrollBar& BrightnessScroll() { return *m_scroll; }
    MetricField& BrightnessField() { return *m_field; }
    ColorBar& BrightnessBar() { return *m_bar; }

private:
    LONG WheelHdl(ColorWheel*);
    LONG ScrollHdl(ScrollBar*);
    LONG FieldHdl(MetricField*);
    LONG BarHdl(ColorBar*);
    void BrightnessChanged(USHORT brightness);
    void ShowBrightness();

    HsbValue m_hsb;
    Color m_own = Color(0, 0, 0);
    ColorWheel* m_wheel;
    ScrollBar* m_scroll;
    ColorBar* m_bar;
    FixedText* m_label;
    MetricField* m_field;
    BYTE m_inUpdate = 0;
};
