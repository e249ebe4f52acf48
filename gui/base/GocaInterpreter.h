// The drawing orders (GOCA) inside the graphics data of an OS/2 metafile, carried out on a
// record-only device whose recording metafile receives them as actions.
#pragma once

#include "gui/base/Bitmap.h"
#include "gui/base/Color.h"
#include "gui/base/Font.h"
#include "gui/base/Polygon.h"
#include "tools/text/String.h"

#include <list>
#include <utility>
#include <vector>

class OutputDevice;

// Keyed lists: the newest entry with a key wins.
template <class K, class V> class GocaList
{
public:
    void Add(const K& key, const V& value) { m_entries.emplace_front(key, value); }
    const V* Find(const K& key) const
    {
        for (const auto& e : m_entries)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }
    bool IsEmpty() const { return m_entries.empty(); }

private:
    std::list<std::pair<K, V>> m_entries;
};

struct GocaAttributes
{
    Color color = Color(0, 0, 0);
    Color backColor = Color(0, 0, 0);
    ULONG mix = 0;
    ULONG backMix = 0;
};

class GocaInterpreter
{
public:
    explicit GocaInterpreter(OutputDevice& device);

    // The mapping of the graphics data descriptor.
    void SetWindow(LONG left, LONG bottom, LONG height, int shift, BOOL coords32);

    // Carries out the complete orders at the start of the run and returns how many bytes they
    // took; an order whose header or data passes the end is left (it may continue elsewhere).
    ULONG ExecuteRun(const BYTE* run, ULONG size);
    // The header and data lengths of the order at the start of `run`; FALSE when it passes the
    // end.
    static BOOL OrderFrame(const BYTE* run, ULONG size, ULONG& header, ULONG& length);
    // One order: `header` bytes of header, then `length` bytes of data.
    BOOL ExecuteOrder(const BYTE* order, ULONG header, ULONG length);
    void DrawCharString(const Point& position, const String& text, BOOL move);

    // The colour table: index 0 up; an index outside gives black.
    void SetTableColor(ULONG index, const Color& color);
    Color TableColor(ULONG index) const;
    ULONG TableSize() const { return static_cast<ULONG>(m_table.size()); }

    GocaList<ULONG, Bitmap>& Images() { return m_images; }
    GocaList<BYTE, Font>& Fonts() { return m_fonts; }
    const Point& GetCurrentPosition() const { return m_position; }
    ULONG GetStackSize() const { return m_stack; }

private:
    BOOL Has(ULONG n) const { return m_at + n <= m_length; }
    BYTE Byte();
    ULONG U16();
    ULONG U32();
    BOOL Coord(LONG& v);
    BOOL ReadPoint(Point& p);
    BOOL ReadSize(Size& s);
    void SetAll(const Color& color);
    Color Special(BYTE value) const;
    void ApplyPen(BOOL visible);
    void ApplyBrush(BOOL filled);
    void Lines(BOOL given);
    void Box(BOOL given);
    void PathDraw(BOOL fill);
    void Text(BOOL given, BOOL move);
    void ExtendedText(BOOL given);
    void Image();
    void IndividualAttribute();

    OutputDevice& m_device;
    const BYTE* m_data = nullptr;
    ULONG m_length = 0;
    ULONG m_at = 0;
    BOOL m_coords32 = FALSE;
    LONG m_left = 0, m_bottom = 0, m_height = 0;
    int m_shift = 0;

    GocaAttributes m_line, m_char, m_marker, m_area, m_image;
    const GocaAttributes m_default;
    Point m_angle = Point(1, 0);
    Size m_cell = Size(0, 0);
    const Size m_defaultCell = Size(0, 0);
    Font m_font;
    Point m_position = Point(0, 0);
    std::vector<Color> m_table;
    ULONG m_stack = 0; // placeholder records pushed, never popped
    GocaList<ULONG, Bitmap> m_images;
    GocaList<BYTE, Font> m_fonts;
    GocaList<ULONG, PolyPolygon> m_paths;
    int m_areaDepth = 0;
    Polygon m_areaPolygon;
    BOOL m_areaBoundary = FALSE;
    BOOL m_areaFillMode = FALSE;
    int m_pathDepth = 0;
    PolyPolygon m_path;
    ULONG m_pathId = 0;
};
