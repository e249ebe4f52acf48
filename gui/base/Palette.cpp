/*
 * Keeps colour tables in counted records that several palettes can share. A palette created
 * without entries points to one static record, whose count of 0 sets it apart from heap records,
 * which start at 1. SetEntryCount deals with sharing itself because it replaces the whole array,
 * while changes to an entry go through gfx::MakeRecordPrivate.
 */
#include "gui/base/Palette.h"

#include "gui/base/SharedRecord.h"

#include <algorithm>
#include <cassert>

namespace
{
PaletteData* EmptyPalette()
{
    static PaletteData data = []
    {
        PaletteData d;
        // The copy constructor carries refCount over, so the 0 survives the return of d.
        d.refCount = 0;
        return d;
    }();
    return &data;
}

Color* BlackEntries(USHORT n)
{
    // A zeroed entry is explicit black.
    auto* colors = new Color[n];
    for (USHORT i = 0; i < n; ++i)
        colors[i] = Color(0, 0, 0);
    return colors;
}
} // namespace

PaletteData::PaletteData(const PaletteData& other) : refCount(other.refCount), count(other.count)
{
    if (count)
    {
        colors = new Color[count];
        std::copy(other.colors, other.colors + count, colors);
    }
}

Palette::Palette(USHORT n) : m_data(EmptyPalette())
{
    if (n)
    {
        m_data = new PaletteData;
        m_data->count = n;
        m_data->colors = BlackEntries(n);
    }
}

Palette::Palette(USHORT n, const Color* colors) : m_data(EmptyPalette())
{
    if (n && colors)
    {
        m_data = new PaletteData;
        m_data->count = n;
        m_data->colors = new Color[n];
        std::copy(colors, colors + n, m_data->colors);
    }
}

Palette::Palette(const Palette& other) : m_data(gfx::ShareRecord(other.m_data)) {}

Palette::~Palette()
{
    gfx::ReleaseRecord(m_data);
}

Palette& Palette::operator=(const Palette& other)
{
    gfx::AssignRecord(m_data, other.m_data);
    return *this;
}

void Palette::SetEntryCount(USHORT n)
{
    // A sole owner keeps its record and swaps the array. Going from 4 entries to 6 copies entries
    // 0 to 3 and leaves 4 and 5 black; n = 0 leaves a null array and a count of 0.
    if (m_data->refCount == 1)
    {
        Color* colors = n ? BlackEntries(n) : nullptr;
        std::copy(m_data->colors, m_data->colors + std::min(n, m_data->count), colors);
        delete[] m_data->colors;
        m_data->colors = colors;
        m_data->count = n;
        return;
    }
    // The old record stays readable after the decrement: it is either the static one or still held
    // by another palette.
    PaletteData* old = m_data;
    if (old->refCount)
        --old->refCount;
    if (!n)
    {
        m_data = EmptyPalette();
        return;
    }
    m_data = new PaletteData;
    m_data->count = n;
    m_data->colors = BlackEntries(n);
    std::copy(old->colors, old->colors + std::min(n, old->count), m_data->colors);
}

void Palette::SetColor(USHORT index, const Color& color)
{
    if (index >= m_data->count)
        return;
    gfx::MakeRecordPrivate(m_data)->colors[index] = color;
}

Color Palette::GetColor(USHORT index) const
{
    if (index >= m_data->count)
        return Color(0, 0, 0);
    return m_data->colors[index];
}

Color& Palette::operator[](USHORT index)
{
    assert(index < m_data->count);
    if (index >= m_data->count)
    {
        static Color scratch;
        scratch = Color(0, 0, 0);
        return scratch;
    }
    return gfx::MakeRecordPrivate(m_data)->colors[index];
}
