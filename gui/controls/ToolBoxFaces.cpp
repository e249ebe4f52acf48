/*
 * Keeps button faces drawn in advance in virtual devices and shares them between tool boxes that
 * ask for the same size and flags. A request either finds a matching entry and adds a reference,
 * or draws the faces into a new device and appends it. The caller gets the entry as an opaque
 * handle, passes it back to reach the device or to have it redrawn, and owes one release for each
 * request. The list is made by the first request and deleted with its last entry, which leaves its
 * slot null again.
 */
#include "gui/controls/ToolBoxFaces.h"

#include "gui/app/Window.h"
#include "gui/base/ResMgr.h"
#include "gui/base/VirtualDevice.h"
#include "gui/controls/LookDraw.h"
#include "gui/controls/ToolBox.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
struct FaceEntry
{
    std::unique_ptr<VirtualDevice> device;
    LONG width = 0;
    LONG height = 0;
    USHORT flags = 0;
    USHORT refs = 0;
};
using FaceList = std::vector<std::unique_ptr<FaceEntry>>;

// The list lives in the resource manager's record, in the first of the tool box's slots.
void*& ListSlot()
{
    // Serves while there is no resource manager record. Returning a reference lets the callers
    // fill and clear the slot itself.
    static void* fallback = nullptr;
    ResMgrData* data = GetResMgrData();
    return data ? data->toolBox[0] : fallback;
}

FaceList* List(bool create)
{
    void*& slot = ListSlot();
    if (!slot && create)
        slot = new FaceList;
    return static_cast<FaceList*>(slot);
}

void DrawFaces(FaceEntry& entry, USHORT outStyle)
{
    VirtualDevice& dev = *entry.device;
    const LONG w = entry.width, h = entry.height;
    for (USHORT k = 0; k < TOOLBOX_FACE_COUNT; ++k)
    {
        // The corners are inclusive: with a height of 22, face 2 covers rows 44 to 65.
        const Rectangle r(0, k * h, w - 1, (k + 1) * h - 1);
        if (outStyle & TOOLBOX_STYLE_FLAT)
            DrawFlatToolButton(&dev, r, (k & 1) != 0, dev.GetBackgroundBrush());
        else
            LuDrawButton(&dev, r, static_cast<USHORT>(entry.flags + 8 * k));
    }
}
} // namespace

void* ToolBoxFaces::Get(const Window& box, LONG width, LONG height, USHORT flags, USHORT outStyle)
{
    FaceList& list = *List(true);
    for (auto& entry : list)
        if (entry->width == width && entry->height == height && entry->flags == flags)
        {
            ++entry->refs;
            return entry.get();
        }
    auto entry = std::make_unique<FaceEntry>();
    entry->device = std::make_unique<VirtualDevice>(box);
    const Brush& boxBrush = box.GetBackgroundBrush();
    if (boxBrush.GetStyle() != BRUSH_NULL)
        entry->device->SetBackgroundBrush(boxBrush);
    else
        entry->device->SetBackgroundBrush(
            Brush(Color(box.IsLULook() ? COL_SYS_BUTTONFACE : ColorName(21)), BRUSH_SOLID));
    entry->device->SetOutputSizePixel(Size(width, TOOLBOX_FACE_COUNT * height));
    entry->width = width;
    entry->height = height;
    entry->flags = flags;
    entry->refs = 1;
    DrawFaces(*entry, outStyle);
    list.push_back(std::move(entry));
    // The handle points at the entry on the heap, so it stays valid when the vector grows or other
    // entries go.
    return list.back().get();
}

void ToolBoxFaces::Release(void* handle)
{
    FaceList* list = List(false);
    if (!list || !handle)
        return;
    // The handle is looked up by address before it is dereferenced, so one that is not in the list
    // changes nothing.
    const auto it =
        std::find_if(list->begin(), list->end(), [handle](const auto& e) { return e.get() == handle; });
    if (it == list->end())
        return;
    if (--(*it)->refs == 0)
        list->erase(it);
    if (list->empty())
    {
        delete list;
        ListSlot() = nullptr;
    }
}

void ToolBoxFaces::Redraw(void* handle, USHORT outStyle)
{
    if (handle)
    {
        auto& entry = *static_cast<FaceEntry*>(handle);
        entry.device->Erase();
        DrawFaces(entry, outStyle);
    }
}

VirtualDevice* ToolBoxFaces::Device(void* handle)
{
    return handle ? static_cast<FaceEntry*>(handle)->device.get() : nullptr;
}

USHORT ToolBoxFaces::Count()
{
    const FaceList* list = List(false);
    return list ? static_cast<USHORT>(list->size()) : 0;
}

void DrawFlatToolButton(OutputDevice* device, const Rectangle& rect, BOOL pressed, const Brush& background)
{
    const Pen oldPen = device->GetPen();
    const Brush oldBrush = device->GetFillInBrush();
    const Pen light(Color(COL_SYS_BUTTONLIGHT), 0, PEN_SOLID);
    // A shadow in the colour of the background would not show, so black takes its place.
    const bool shadowIsBack = background.GetColor() == Color(COL_SYS_BUTTONDARK);
    const Pen shadow(Color(shadowIsBack ? COL_BLACK : COL_SYS_BUTTONDARK), 0, PEN_SOLID);
    const LONG w = rect.GetWidth(), h = rect.GetHeight();
    LONG x0 = rect.Left(), y0 = rect.Top();
    // Without a pen the filled rectangle gets no outline.
    device->SetPen(Pen(PEN_NULL));
    device->SetFillInBrush(background);
    device->DrawRect(rect);
    if (pressed)
    {
        ++x0;
        ++y0;
    }
    device->SetPen(light);
    device->DrawLine(Point(x0, y0), Point(x0 + w - 4, y0));
    device->DrawLine(Point(x0, y0), Point(x0, y0 + h - 4));
    device->SetPen(shadow);
    device->DrawLine(Point(x0 + w - 4, y0), Point(x0 + w - 4, y0 + h - 4));
    device->DrawLine(Point(x0, y0 + h - 4), Point(x0 + w - 4, y0 + h - 4));
    // The pressed face starts one pixel further right and down, so with one line less the last
    // column stays the same: 19 for a rectangle from 0 with a width of 20.
    const LONG lines = pressed ? 2 : 3;
    for (LONG i = 0; i < lines; ++i)
    {
        device->DrawLine(Point(x0 + w + i - 3, y0 + 4), Point(x0 + w + i - 3, y0 + h - 1));
        device->DrawLine(Point(x0 + 4, y0 + h + i - 3), Point(x0 + w - 1, y0 + h + i - 3));
    }
    device->SetPen(oldPen);
    device->SetFillInBrush(oldBrush);
}
