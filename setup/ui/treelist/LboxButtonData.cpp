/*
 * Holds the images that check buttons share, by slot, and records the last clicked entry with its
 * button flags reduced to a small index.
 */
#include "setup/ui/treelist/LboxButtonData.h"

#include "setup/ui/treelist/LboxButtonState.h"

void LboxButtonData::SetImage(USHORT slot, const Image& image)
{
    if (slot < kImageCount)
        m_images[slot] = image;
}

const Image& LboxButtonData::GetImage(USHORT slot) const
{
    static const Image none;
    return slot < kImageCount ? m_images[slot] : none;
}

Size LboxButtonData::GetImageSize()
{
    // The first answer is kept, so setting another image 0 later does not change the size.
    if (!m_sizeKnown)
    {
        m_imageSize = m_images[0].GetSizePixel();
        m_sizeKnown = TRUE;
    }
    return m_imageSize;
}

void LboxButtonData::SetLast(LboxEntry* entry, USHORT buttonFlags)
{
    m_lastEntry = entry;
    m_lastState = (buttonFlags & LBOXBUTTON_CHECKED) ? 1 : (buttonFlags & LBOXBUTTON_TRISTATE) ? 2 : 0;
}
