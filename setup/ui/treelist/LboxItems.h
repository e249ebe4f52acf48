// The four kinds of tree list items: a text, an image, a check button over a shared image set,
// and a node image that shows its second image while the entry's state matches a mask.
#pragma once

#include "gui/base/Image.h"
#include "setup/ui/treelist/LboxButtonState.h"
#include "setup/ui/treelist/LboxItem.h"
#include "tools/text/String.h"

class LboxButtonData;

class LboxStringItem : public LboxItem
{
public:
    LboxStringItem() = default;
    explicit LboxStringItem(const String& text) : m_text(text) {}

    USHORT GetType() const override { return LBOXITEM_STRING; }
    void Paint(const Point& pos, OutputDevice& device, USHORT stateFlags, LboxEntry* entry) override;
    void Measure(OutputDevice& device, const LboxView* view, LboxEntry* entry, LboxItemSize* size) override;
    LboxItem* Create() const override { return new LboxStringItem; }
    void CopyFrom(const LboxItem& item) override;

    const String& GetText() const { return m_text; }
    void SetText(const String& text) { m_text = text; }

private:
    String m_text;
};

class LboxBitmapItem : public LboxItem
{
public:
    LboxBitmapItem() = default;
    explicit LboxBitmapItem(const Image& image) : m_image(image) {}

    USHORT GetType() const override { return LBOXITEM_BITMAP; }
    void Paint(const Point& pos, OutputDevice& device, USHORT stateFlags, LboxEntry* entry) override;
    void Measure(OutputDevice& device, const LboxView* view, LboxEntry* entry, LboxItemSize* size) override;
    LboxItem* Create() const override { return new LboxBitmapItem; }
    void CopyFrom(const LboxItem& item) override;

    const Image& GetImage() const { return m_image; }
    void SetImage(const Image& image) { m_image = image; }

private:
    Image m_image;
};

class LboxButtonItem : public LboxItem
{
public:
    // Unchecked, image base 0.
    explicit LboxButtonItem(LboxButtonData* data = nullptr) : m_data(data) {}

    USHORT GetType() const override { return LBOXITEM_BUTTON; }
    // Image number state index + image base of the shared data.
    void Paint(const Point& pos, OutputDevice& device, USHORT stateFlags, LboxEntry* entry) override;
    void Measure(OutputDevice& device, const LboxView* view, LboxEntry* entry, LboxItemSize* size) override;
    LboxItem* Create() const override { return new LboxButtonItem; }
    // The shared data only: the copy is unchecked with image base 0.
    void CopyFrom(const LboxItem& item) override;
    // Checked becomes unchecked, anything else checked; the data records the entry and the new
    // state and calls its click handler.
    void Click(LboxEntry* entry);

    LboxButtonData* GetButtonData() const { return m_data; }
    void SetButtonData(LboxButtonData* data) { m_data = data; }
    // LBOXBUTTON_* flags.
    USHORT GetButtonFlags() const { return m_flags; }
    void SetButtonFlags(USHORT flags) { m_flags = flags; }
    USHORT GetImageBase() const { return m_imageBase; }
    void SetImageBase(USHORT base) { m_imageBase = base; }

private:
    LboxButtonData* m_data;
    USHORT m_flags = LBOXBUTTON_UNCHECKED;
    USHORT m_imageBase = 0;
};

class LboxNodeImageItem : public LboxItem
{
public:
    LboxNodeImageItem() = default;
    LboxNodeImageItem(const Image& collapsed, const Image& expanded, USHORT mask)
        : m_collapsed(collapsed), m_expanded(expanded), m_mask(mask)
    {
    }

    USHORT GetType() const override { return LBOXITEM_NODEIMAGE; }
    // The expanded image while the state flags meet the mask, else the collapsed one.
    void Paint(const Point& pos, OutputDevice& device, USHORT stateFlags, LboxEntry* entry) override;
    // The collapsed image's size.
    void Measure(OutputDevice& device, const LboxView* view, LboxEntry* entry, LboxItemSize* size) override;
    LboxItem* Create() const override { return new LboxNodeImageItem; }
    void CopyFrom(const LboxItem& item) override;

    const Image& GetCollapsedImage() const { return m_collapsed; }
    const Image& GetExpandedImage() const { return m_expanded; }
    void SetCollapsedImage(const Image& image) { m_collapsed = image; }
    void SetExpandedImage(const Image& image) { m_expanded = image; }
    USHORT GetMask() const { return m_mask; }
    void SetMask(USHORT mask) { m_mask = mask; }

private:
    Image m_collapsed;
    Image m_expanded;
    USHORT m_mask = 0;
};
