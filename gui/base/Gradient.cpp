/*
 * Holds each gradient's values in a counted record that copies share. A setter goes through
 * gfx::MakeRecordPrivate before it writes, because other copies may hold the same record. The
 * constructors that take values fill their record directly, since it is new and nobody else can
 * hold it yet.
 */
#include "gui/base/Gradient.h"

#include "gui/base/SharedRecord.h"

Gradient::Gradient() : m_data(new GradientData) {}

Gradient::Gradient(const Gradient& other) : m_data(gfx::ShareRecord(other.m_data)) {}

Gradient::Gradient(GradientStyle style) : m_data(new GradientData)
{
    m_data->style = style;
}

Gradient::Gradient(GradientStyle style, const Color& startColor, const Color& endColor)
    : m_data(new GradientData)
{
    m_data->style = style;
    m_data->startColor = startColor;
    m_data->endColor = endColor;
}

Gradient::~Gradient()
{
    gfx::ReleaseRecord(m_data);
}

Gradient& Gradient::operator=(const Gradient& other)
{
    gfx::AssignRecord(m_data, other.m_data);
    return *this;
}

// The write goes through the pointer that MakeRecordPrivate returns; a setter that wrote to m_data
// directly would change the other holders of the record too.
#define LU_GRADIENT_SETTER(Name, Type, field)                                                                \
    void Gradient::Name(Type value)                                                                          \
    {                                                                                                        \
        gfx::MakeRecordPrivate(m_data)->field = value;                                                       \
    }
LU_GRADIENT_SETTER(SetStyle, GradientStyle, style)
LU_GRADIENT_SETTER(SetStartColor, const Color&, startColor)
LU_GRADIENT_SETTER(SetEndColor, const Color&, endColor)
LU_GRADIENT_SETTER(SetAngle, USHORT, angle)
LU_GRADIENT_SETTER(SetBorder, USHORT, border)
LU_GRADIENT_SETTER(SetOfsX, USHORT, ofsX)
LU_GRADIENT_SETTER(SetOfsY, USHORT, ofsY)
LU_GRADIENT_SETTER(SetStartIntensity, USHORT, startIntensity)
LU_GRADIENT_SETTER(SetEndIntensity, USHORT, endIntensity)
LU_GRADIENT_SETTER(SetSteps, USHORT, steps)
#undef LU_GRADIENT_SETTER

bool Gradient::operator==(const Gradient& other) const
{
    // Copies that still share a record are equal without a look at the fields.
    if (m_data == other.m_data)
        return true;
    const GradientData& a = *m_data;
    const GradientData& b = *other.m_data;
    // refCount is left out: it tells how many hold the record, not how the gradient looks.
    return a.style == b.style && a.angle == b.angle && a.border == b.border && a.ofsX == b.ofsX &&
           a.ofsY == b.ofsY && a.steps == b.steps && a.startIntensity == b.startIntensity &&
           a.endIntensity == b.endIntensity && a.startColor == b.startColor && a.endColor == b.endColor;
}
