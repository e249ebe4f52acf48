// A thin bar the user drags to move the border between two panes of its parent. It resizes
// nothing itself: it tracks the drag with an inverted band on the screen, keeps the position
// inside the drag rectangle its owner sets and reports the result through StartSplit and Split.
#pragma once

#include "gui/app/Window.h"
#include "tools/containers/Link.h"

class Accelerator;

inline constexpr SHORT WINDOW_SPLITTER = 350;
// The splitter moves along x (the bar is vertical).
inline constexpr WinBits WB_HSPLITTER = 0x1000;

// The accelerator of a split drag: Return (item KEY_RETURN) ends it, Escape (KEY_ESCAPE) cancels
// it; select calls the handler with the accelerator.
Accelerator* CreateSplitDragAccel(const Link& select);

class Splitter : public Window
{
public:
    Splitter(Window* parent, WinBits bits = 0);
    Splitter(Window* parent, const ResId& id);
    ~Splitter() override;

    virtual long StartSplit();
    virtual long Split();
    // May move the tracked position (snap or limit it); the result is clamped again.
    virtual void Splitting(Point& pos);
    virtual void SetSplitPosPixel(long pos);

    void MouseMove(const MouseEvent& event) override;
    void MouseButtonDown(const MouseEvent& event) override;
    void MouseButtonUp(const MouseEvent& event) override;

    void StartDrag();
    BOOL IsDragging() const { return m_dragging != 0; }
    BOOL IsHorizontal() const { return m_horizontal != 0; }

    void SetDragRectPixel(const Rectangle& rect, Window* refWin = nullptr);
    const Rectangle& GetDragRectPixel() const { return m_dragRect; }
    long GetSplitPosPixel() const { return m_splitPos; }
    void SetLastSplitPosPixel(long pos) { m_lastSplitPos = pos; }
    long GetLastSplitPosPixel() const { return m_lastSplitPos; }
    const Point& GetDragPosPixel() const { return m_dragPos; }

    void SetStartSplitHdl(const Link& link) { m_startSplitHdl = link; }
    const Link& GetStartSplitHdl() const { return m_startSplitHdl; }
    void SetSplitHdl(const Link& link) { m_splitHdl = link; }
    const Link& GetSplitHdl() const { return m_splitHdl; }

private:
    void ImplInit(WinBits bits);
    void ImplClamp(Point& pos) const;
    // The tracked position through Splitting, clamped before and after.
    void ImplTrack(Point& pos);
    long ImplAxis(const Point& pos) const { return m_horizontal ? pos.X() : pos.Y(); }
    void ImplDrawBand();
    void ImplEndDrag(BOOL cancelled);
    LONG ImplAccelSelect(void* accel);

    Window* m_refWin = nullptr;
    long m_splitPos = 0;
    long m_lastSplitPos = 0;
    Point m_dragPos;
    Rectangle m_dragRect;
    Accelerator* m_accel = nullptr;
    HPS m_screenPS = 0;
    BYTE m_horizontal = 0;
    BYTE m_dragging = 0;
    Link m_startSplitHdl;
    Link m_splitHdl;
};
