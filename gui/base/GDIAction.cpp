/*
 * Plays recorded actions back: each Execute turns its untyped argument into an OutputDevice and
 * repeats one device call with the stored values. Drawing actions depend on the pen, font,
 * brushes, map mode and clipping that earlier attribute actions set on the same device, so a
 * metafile has to run them in recorded order. Two classes also own heap data, a distance array and
 * a nested metafile, which their constructors copy and their destructors free. Both copies may be
 * absent.
 */
#include "gui/base/GDIAction.h"

#include "gui/base/GDIMetaFile.h"
#include "gui/base/OutputDevice.h"

#include <algorithm>
#include <new>

GDITextArrayAct::GDITextArrayAct(const Point& point, const String& text, const LONG* distances, USHORT index,
                                 USHORT length)
    : MetaAction(GDI_TEXTARRAY_ACTION), m_point(point), m_text(text), m_index(index), m_length(length)
{
    // A text of 5 characters has 4 distances. Lengths 0 and 1 need none, and the test also keeps
    // length - 1 from reaching new[] as -1.
    if (length > 1 && distances)
    {
        // If memory runs out the pointer stays null and the action is still usable:
        // GetDistanceCount gives 0 and Execute passes null on.
        m_distances = new (std::nothrow) LONG[length - 1];
        if (m_distances)
            std::copy(distances, distances + (length - 1), m_distances);
    }
}

GDITextArrayAct::~GDITextArrayAct()
{
    delete[] m_distances;
}

// Copies the metafile, so later changes to the caller's object do not have to be tracked. m_size
// keeps its default of 0 x 0, which makes Execute choose the unscaled Play.
GDIPlayAct::GDIPlayAct(const GDIMetaFile& metaFile)
    : MetaAction(GDI_PLAY_ACTION), m_metaFile(new (std::nothrow) GDIMetaFile(metaFile))
{
}

GDIPlayAct::GDIPlayAct(const GDIMetaFile& metaFile, const Point& position, const Size& size)
    : MetaAction(GDI_PLAY_ACTION), m_metaFile(new (std::nothrow) GDIMetaFile(metaFile)), m_position(position),
      m_size(size)
{
}

GDIPlayAct::~GDIPlayAct()
{
    // Needs the complete GDIMetaFile type, which the header only declares, so the destructor has
    // to be defined here. A null pointer is fine for delete.
    delete m_metaFile;
}

// The cast is unchecked, here and in the other Execute methods. The caller must turn an
// OutputDevice* into the void*; a pointer to a derived class converted directly would skip any
// base adjustment.
void GDIPixelAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawPixel(GetPoint(), GetColor());
}

void GDIPointAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawPoint(GetPoint());
}

void GDILineAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawLine(GetStart(), GetEnd());
}

void GDIRectAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawRect(GetRect(), GetRoundX(), GetRoundY());
}

void GDIEllipseAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawEllipse(GetRect());
}

void GDIInvertRectAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->InvertRect(GetRect());
}

void GDIHighlightRectAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->HighlightRect(GetRect());
}

// Changes the device's clipping, not its picture, so it affects the actions played after it.
void GDIIntersectClipRegionAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->IntersectClipRegion(GetRect());
}

void GDIArcAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawArc(GetRect(), GetStart(), GetEnd());
}

void GDIPieAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawPie(GetRect(), GetStart(), GetEnd());
}

void GDIPolyLineAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawPolyLine(GetPolygon());
}

void GDIPolygonAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawPolygon(GetPolygon());
}

void GDIPolyPolygonAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawPolyPolygon(GetPolyPolygon());
}

void GDITextAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawText(m_point, m_text, m_index, m_length);
}

void GDITextArrayAct::Execute(void* output)
{
    // m_distances may be null here, either because none were given or because the copy could not
    // be allocated.
    static_cast<OutputDevice*>(output)->DrawTextArray(m_point, m_text, m_distances, m_index, m_length);
}

void GDIStretchTextAct::Execute(void* output)
{
    // The device takes the width before the text, whereas this action's constructor takes it last.
    static_cast<OutputDevice*>(output)->DrawStretchText(m_point, m_width, m_text, m_index, m_length);
}

void GDIIconAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawIcon(GetPoint(), GetIcon());
}

void GDIBitmapAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawBitmap(GetPoint(), GetBitmap());
}

void GDIBitmapScaleAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawBitmap(GetPoint(), GetSize(), GetBitmap());
}

void GDIBitmapScalePartAct::Execute(void* output)
{
    // Destination comes before source, in the same order as the constructor's arguments.
    static_cast<OutputDevice*>(output)->DrawBitmap(GetDestPoint(), GetDestSize(), GetSrcPoint(), GetSrcSize(),
                                                   GetBitmap());
}

void GDIPenAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->SetPen(GetPen());
}

void GDIFontAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->SetFont(GetFont());
}

void GDIBackBrushAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->SetBackgroundBrush(GetBrush());
}

void GDIFillBrAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->SetFillInBrush(GetBrush());
}

void GDIMapModeAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->SetMapMode(GetMapMode());
}

void GDIRasterOpAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->SetRasterOp(GetRasterOp());
}

void GDIPushAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->Push();
}

void GDIPopAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->Pop();
}

void GDIMoveClipRegionAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->MoveClipRegion(GetDx(), GetDy());
}

void GDIGradientAct::Execute(void* output)
{
    static_cast<OutputDevice*>(output)->DrawGradient(GetRect(), GetGradient());
}

void GDIClipRegionAct::Execute(void* output)
{
    auto* device = static_cast<OutputDevice*>(output);
    // The flag decides, not the region's content: an action built from an empty Region still sets
    // it, while a default-built action calls the overload without arguments.
    if (m_hasRegion)
        device->SetClipRegion(m_region);
    else
        device->SetClipRegion();
}

void GDIPlayAct::Execute(void* output)
{
    // Null after the default constructor or a failed allocation; the action then does nothing.
    if (!m_metaFile)
        return;
    auto* device = static_cast<OutputDevice*>(output);
    // Both extents must be nonzero to place and scale the metafile. With 100 x 0 the other
    // overload runs, and m_position is ignored too.
    if (m_size.Width() != 0 && m_size.Height() != 0)
        m_metaFile->Play(device, m_position, m_size, CONTAINER_ENTRY_NOTFOUND);
    else
        m_metaFile->Play(device, CONTAINER_ENTRY_NOTFOUND);
}
