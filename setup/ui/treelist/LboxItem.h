// An item of a tree list entry: one column's contents (text, image, check button, node image),
// measured per view into a size record kept in the entry's state there.
#pragma once

#include "tools/Types.h"
#include "tools/containers/Pair.h"

class LboxEntry;
class LboxView;
class OutputDevice;

inline constexpr USHORT LBOXITEM_STRING = 1;
inline constexpr USHORT LBOXITEM_BITMAP = 2;
inline constexpr USHORT LBOXITEM_BUTTON = 3;
inline constexpr USHORT LBOXITEM_NODEIMAGE = 4;

// Pixels.
struct LboxItemSize
{
    LONG m_width = 0;
    LONG m_height = 0;
};

class LboxItem
{
public:
    LboxItem() = default;
    LboxItem(const LboxItem&) = delete;
    LboxItem& operator=(const LboxItem&) = delete;
    virtual ~LboxItem() = default;

    // LBOXITEM_*.
    virtual USHORT GetType() const = 0;
    // At the top left position in the device's coordinates; the flags are the entry's state
    // flags in the view that paints.
    virtual void Paint(const Point& pos, OutputDevice& device, USHORT stateFlags, LboxEntry* entry) = 0;
    // Stores the item's size; a null record means this item's record in the entry's state in the
    // view (nothing when there is none).
    virtual void Measure(OutputDevice& device, const LboxView* view, LboxEntry* entry,
                         LboxItemSize* size) = 0;
    // A new empty item of the same kind.
    virtual LboxItem* Create() const = 0;
    // From an item of the same kind.
    virtual void CopyFrom(const LboxItem& item) = 0;

protected:
    // The record Measure fills: the given one, else this item's in the entry's state in the view.
    LboxItemSize* SizeRecord(const LboxView* view, LboxEntry* entry, LboxItemSize* size) const;
    void Store(const LboxView* view, LboxEntry* entry, LboxItemSize* size, const Size& measured) const;
};
