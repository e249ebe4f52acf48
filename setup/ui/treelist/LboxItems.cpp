/*
 * Paints, measures and copies the four item kinds, and switches check buttons on a click. Each
 * Measure works out a size and hands it to Store, which asks SizeRecord where it goes. Button
 * items can share their images and click handler through one data object, while flags and image
 * base belong to the single item.
 */
#include "setup/ui/treelist/LboxItems.h"

#include "gui/base/OutputDevice.h"
#include "setup/ui/treelist/LboxButtonData.h"
#include "setup/ui/treelist/LboxEntry.h"
#include "setup/ui/treelist/LboxView.h"

LboxItemSize* LboxItem::SizeRecord(const LboxView* view, LboxEntry* entry, LboxItemSize* size) const
{
    // A caller's record wins, so view and entry may both be null then.
    if (size)
        return size;
    if (!view || !entry)
        return nullptr;
    // With no state for the entry, or one of another class, the cast gives null and Store writes
    // nothing.
    auto* state = dynamic_cast<LboxEntryState*>(view->GetState(entry));
    return state ? state->GetSize(entry->GetItemPos(this)) : nullptr;
}

void LboxItem::Store(const LboxView* view, LboxEntry* entry, LboxItemSize* size, const Size& measured) const
{
    if (LboxItemSize* record = SizeRecord(view, entry, size))
    {
        record->m_width = measured.Width();
        record->m_height = measured.Height();
    }
}

void LboxStringItem::Paint(const Point& pos, OutputDevice& device, USHORT, LboxEntry*)
{
    device.DrawText(pos, m_text);
}

void LboxStringItem::Measure(OutputDevice& device, const LboxView* view, LboxEntry* entry, LboxItemSize* size)
{
    Store(view, entry, size, device.GetTextSize(m_text));
}

void LboxStringItem::CopyFrom(const LboxItem& item)
{
    if (const auto* other = dynamic_cast<const LboxStringItem*>(&item))
        m_text = other->m_text;
}

void LboxBitmapItem::Paint(const Point& pos, OutputDevice& device, USHORT, LboxEntry*)
{
    LuDrawImage(&device, pos, m_image, 0);
}

void LboxBitmapItem::Measure(OutputDevice&, const LboxView* view, LboxEntry* entry, LboxItemSize* size)
{
    Store(view, entry, size, m_image.GetSizePixel());
}

void LboxBitmapItem::CopyFrom(const LboxItem& item)
{
    if (const auto* other = dynamic_cast<const LboxBitmapItem*>(&item))
        m_image = other->m_image;
}

void LboxButtonItem::Paint(const Point& pos, OutputDevice& device, USHORT, LboxEntry*)
{
    // State index 2 with image base 6 picks image 8; without data nothing is painted.
    if (m_data)
        LuDrawImage(&device, pos,
                    m_data->GetImage(static_cast<USHORT>(LboxButtonStateIndex(m_flags) + m_imageBase)), 0);
}

void LboxButtonItem::Measure(OutputDevice&, const LboxView* view, LboxEntry* entry, LboxItemSize* size)
{
    Store(view, entry, size, m_data ? m_data->GetImageSize() : Size());
}

void LboxButtonItem::CopyFrom(const LboxItem& item)
{
    if (const auto* other = dynamic_cast<const LboxButtonItem*>(&item))
        m_data = other->m_data;
    m_flags = LBOXBUTTON_UNCHECKED;
    m_imageBase = 0;
}

void LboxButtonItem::Click(LboxEntry* entry)
{
    // The state flips even without data; only the recording and the handler need it.
    m_flags = LboxButtonClicked(m_flags);
    if (!m_data)
        return;
    // Recorded before the call, so the data already holds the entry and its new state when the
    // handler runs.
    m_data->SetLast(entry, m_flags);
    m_data->CallClickHdl();
}

void LboxNodeImageItem::Paint(const Point& pos, OutputDevice& device, USHORT stateFlags, LboxEntry*)
{
    // One shared bit is enough: flags 5 with mask 4 show the expanded image, while mask 0 leaves
    // the collapsed one for any flags.
    LuDrawImage(&device, pos, (stateFlags & m_mask) ? m_expanded : m_collapsed, 0);
}

void LboxNodeImageItem::Measure(OutputDevice&, const LboxView* view, LboxEntry* entry, LboxItemSize* size)
{
    Store(view, entry, size, m_collapsed.GetSizePixel());
}

void LboxNodeImageItem::CopyFrom(const LboxItem& item)
{
    if (const auto* other = dynamic_cast<const LboxNodeImageItem*>(&item))
    {
        m_collapsed = other->m_collapsed;
        m_expanded = other->m_expanded;
        m_mask = other->m_mask;
    }
}
