// A native scroll bar over a 32-bit range, mapped onto the native 16-bit positions by a scale
// factor. Scroll reports each step of a user action, EndScroll its end with the summed delta.
#pragma once

#include "gui/controls/Control.h"
#include "tools/containers/Pair.h"

inline constexpr USHORT SCROLL_DONTKNOW = 0;
inline constexpr USHORT SCROLL_LINEUP = 1;
inline constexpr USHORT SCROLL_LINEDOWN = 2;
inline constexpr USHORT SCROLL_PAGEUP = 3;
inline constexpr USHORT SCROLL_PAGEDOWN = 4;
inline constexpr USHORT SCROLL_DRAG = 5;

class ScrollBar : public Control
{
public:
    ScrollBar(Window* parent, WinBits winBits = 0);
    ScrollBar(Window* parent, const ResId& id);
    ~ScrollBar() override;

    virtual void Scroll();
    virtual void EndScroll();
    void SetScrollHdl(const Link& link) { m_scrollHdl = link; }
    void SetEndScrollHdl(const Link& link) { m_endScrollHdl = link; }

    void SetRange(const Range& range);
    Range GetRange() const { return Range(m_min, m_max); }
    void SetThumbPos(LONG pos);
    LONG GetThumbPos() const { return m_thumb; }
    void SetLineSize(LONG size) { m_lineSize = size; }
    LONG GetLineSize() const { return m_lineSize; }
    void SetPageSize(LONG size) { m_pageSize = size; }
    LONG GetPageSize() const { return m_pageSize; }
    void SetVisibleSize(ULONG size);
    ULONG GetVisibleSize() const { return static_cast<ULONG>(m_visible); }
    void EnableDrag(BOOL enable = TRUE) { m_drag = enable ? 1 : 0; }
    BOOL IsDragEnabled() const { return m_drag != 0; }
    LONG GetDelta() const { return m_delta; }
    USHORT GetType() const { return m_scrollType; }

    // Pixels by which adjacent scroll bars overlap.
    static LONG GetWindowOverlapPixel() { return 1; }

    // WM_VSCROLL / WM_HSCROLL with the native command and slider position.
    void ImplUserAction(USHORT command, SHORT sliderPos);

private:
    void ImplUpdate();
    LONG ImplUpper() const;
    int64_t ImplSpan() const;
    LONG ImplFromPlatform(SHORT pos) const;
    USHORT ImplToPlatform(LONG pos) const;
    USHORT ImplPlatformTop() const;
    void ImplEndAction();

    LONG m_min = 0;
    LONG m_max = 100;
    LONG m_pageSize = 1;
    LONG m_lineSize = 1;
    LONG m_visible = 0;
    LONG m_thumb = 0;
    LONG m_delta = 0;
    LONG m_total = 0;
    USHORT m_scrollType = SCROLL_DONTKNOW;
    ULONG m_scale = 1;
    BYTE m_drag = 0;
    Link m_scrollHdl;
    Link m_endScrollHdl;
};

// The square between a horizontal and a vertical scroll bar, in the background of the nearest
// frame or dialog window around it (the scroll-bar colour without one).
class ScrollBarBox : public Window
{
public:
    ScrollBarBox(Window* parent, WinBits winBits = 0);
    ScrollBarBox(Window* parent, const ResId& id);
    ~ScrollBarBox() override;

private:
    void ImplInitBackground();
};
