// The parameters of a colour gradient fill. Gradients have no static default: every record is
// counted and freed with its last holder.
#pragma once

#include "gui/base/Color.h"

using GradientStyle = ULONG;
inline constexpr GradientStyle GRADIENT_LINEAR = 0;
inline constexpr GradientStyle GRADIENT_AXIAL = 1;
inline constexpr GradientStyle GRADIENT_RADIAL = 2;
inline constexpr GradientStyle GRADIENT_ELLIPTICAL = 3;
inline constexpr GradientStyle GRADIENT_SQUARE = 4;
inline constexpr GradientStyle GRADIENT_RECT = 5;

// The record that Gradient objects share. Its initialisers describe a linear gradient from black
// to white, centred, at full intensity and without a border.
struct GradientData
{
    // A new record already counts its creator, so the constructors do not raise this.
    USHORT refCount = 1;
    GradientStyle style = GRADIENT_LINEAR;
    Color startColor = Color(COL_BLACK);
    Color endColor = Color(COL_WHITE);
    USHORT angle = 0; // tenths of a degree
    // Percent of the extent that stays outside the ramp: 20 of 200 pixels leaves 40.
    USHORT border = 0;
    // Centre of the ring styles in percent of the width, and below of the height; the linear and
    // axial styles do not use them.
    USHORT ofsX = 50;
    USHORT ofsY = 50;
    // Percent applied to the start colour's components: 50 halves them.
    USHORT startIntensity = 100;
    USHORT endIntensity = 100;
    // 0 lets GradientStepCount choose a count from the size in pixels.
    USHORT steps = 0;
};

class Gradient
{
public:
    Gradient();
    Gradient(const Gradient& other);
    explicit Gradient(GradientStyle style);
    Gradient(GradientStyle style, const Color& startColor, const Color& endColor);
    ~Gradient();
    Gradient& operator=(const Gradient& other);

    void SetStyle(GradientStyle style);
    void SetStartColor(const Color& color);
    void SetEndColor(const Color& color);
    void SetAngle(USHORT angle);
    void SetBorder(USHORT border);
    void SetOfsX(USHORT ofs);
    void SetOfsY(USHORT ofs);
    void SetStartIntensity(USHORT intensity);
    void SetEndIntensity(USHORT intensity);
    void SetSteps(USHORT steps);

    GradientStyle GetStyle() const { return m_data->style; }
    // The reference points into the record, so it must not be kept past a change to the gradient
    // or its end.
    const Color& GetStartColor() const { return m_data->startColor; }
    const Color& GetEndColor() const { return m_data->endColor; }
    USHORT GetAngle() const { return m_data->angle; }
    USHORT GetBorder() const { return m_data->border; }
    USHORT GetOfsX() const { return m_data->ofsX; }
    USHORT GetOfsY() const { return m_data->ofsY; }
    USHORT GetStartIntensity() const { return m_data->startIntensity; }
    USHORT GetEndIntensity() const { return m_data->endIntensity; }
    USHORT GetSteps() const { return m_data->steps; }

    bool operator==(const Gradient& other) const;
    bool operator!=(const Gradient& other) const { return !(*this == other); }

    const GradientData* ImplGetData() const { return m_data; }

private:
    GradientData* m_data;
};
