// A colour table for bitmaps and windows, shared copy on write. Equal only when shared.
#pragma once

#include "gui/base/Color.h"

struct PaletteData
{
    USHORT refCount = 1;
    USHORT count = 0;
    Color* colors = nullptr;

    PaletteData() = default;
    PaletteData(const PaletteData& other);
    PaletteData& operator=(const PaletteData&) = delete;
    ~PaletteData() { delete[] colors; }
};

class Palette
{
public:
    // n = 0: the static empty palette; otherwise n explicit blacks.
    explicit Palette(USHORT n = 0);
    Palette(USHORT n, const Color* colors);
    Palette(const Palette& other);
    ~Palette();
    Palette& operator=(const Palette& other);

    // Keeps the first min(n, old) entries and adds explicit blacks.
    void SetEntryCount(USHORT n);
    USHORT GetEntryCount() const { return m_data->count; }
    // An index at or beyond the count does nothing.
    void SetColor(USHORT index, const Color& color);
    // Explicit black for an index at or beyond the count.
    Color GetColor(USHORT index) const;
    // The entry, made private first; beyond the count a scratch colour (asserts in debug builds).
    Color& operator[](USHORT index);

    bool operator==(const Palette& other) const { return m_data == other.m_data; }
    bool operator!=(const Palette& other) const { return !(*this == other); }

private:
    PaletteData* m_data;
};
