// What the check buttons of one control share: their images by state, the click handler, and
// the entry and state of the last click. Owned by whoever created it.
#pragma once

#include "gui/base/Image.h"
#include "tools/Types.h"
#include "tools/containers/Link.h"

class LboxEntry;

class LboxButtonData
{
public:
    static constexpr USHORT kImageCount = 24;

    // Called with this object.
    void SetClickHdl(const Link& link) { m_clickHdl = link; }
    const Link& GetClickHdl() const { return m_clickHdl; }
    void CallClickHdl() { m_clickHdl.Call(this); }

    // Slot = state index + the item's image base; an empty image beyond the slots.
    void SetImage(USHORT slot, const Image& image);
    const Image& GetImage(USHORT slot) const;
    // Taken from image 0 the first time it is asked for.
    Size GetImageSize();

    LboxEntry* GetLastEntry() const { return m_lastEntry; }
    // 1 checked, 2 partly checked, 0 otherwise.
    USHORT GetLastStateIndex() const { return m_lastState; }
    void SetLast(LboxEntry* entry, USHORT buttonFlags);

private:
    Link m_clickHdl;
    LboxEntry* m_lastEntry = nullptr;
    BOOL m_sizeKnown = FALSE;
    Size m_imageSize;
    USHORT m_lastState = 0;
    Image m_images[kImageCount];
};
