// A docking window that divides its area among docking windows: a tree of sets, each dividing
// its rectangle along one axis among its items with split bars between them; an item is a
// window or a sub-set. Sizeable, it has an outer split at its inner edge that resizes it.
#pragma once

#include "gui/app/DockingWindow.h"
#include "gui/app/ToolBoxAlign.h"
#include "gui/base/Bitmap.h"
#include "gui/base/Brush.h"
#include "gui/base/Pen.h"
#include "tools/containers/Link.h"

#include <memory>
#include <vector>

class Accelerator;

inline constexpr SHORT WINDOW_SPLITWINDOW = 351;
// Splits of size 4 without 3D lines.
inline constexpr WinBits WB_FLATSPLITDRAW = 0x1000;

inline constexpr USHORT SPLITITEM_FIXED = 0x0001;
// Wins over SPLITITEM_PERCENT when both bits are set: SplitItem tests it first and leaves such an
// item out of the percent sum.
inline constexpr USHORT SPLITITEM_RELATIVE = 0x0002;
inline constexpr USHORT SPLITITEM_PERCENT = 0x0004;
// Applies to the sub-set an item holds, which then runs along x; without it the sub-set stacks its
// items along y.
inline constexpr USHORT SPLITITEM_COLUMNS = 0x0008;

inline constexpr USHORT SPLITWINDOW_APPEND = 0xFFFF;
inline constexpr USHORT SPLITWINDOW_ITEM_NOTFOUND = 0xFFFF;

// Split test results.
inline constexpr USHORT SPLIT_HORZ = 1;
// The flags name the direction in which a split moves, so SPLIT_VERT stands for a split between
// rows, dragged along y.
inline constexpr USHORT SPLIT_VERT = 2;
inline constexpr USHORT SPLIT_WINDOW = 4;
// Nonzero, so a split beside a fixed item ends the search, yet it starts no drag.
inline constexpr USHORT SPLIT_NOSPLIT = 0x8000;

struct SplitSet;

// A node of the tree, with its rectangle in the split window's pixels. The unique_ptr makes it
// move-only, so it has to be moved into a set.
struct SplitSetItem
{
    // Counts in the unit the bits choose: a weight when relative, a share when percent, pixels
    // otherwise. pixel is the size in force along the set's axis.
    long requested = 0;
    long pixel = 0;
    long left = 0, top = 0, width = 0, height = 0;
    // splitSize is 0 when the item has no split to draw or hit, and less than the set's splitSize
    // when the split is partly cut off.
    long splitPos = 0, splitSize = 0;
    long prevSplitPos = 0, prevSplitSize = 0, prevWidth = 0, prevHeight = 0;
    std::unique_ptr<SplitSet> set;
    DockingWindow* window = nullptr;
    Window* prevParent = nullptr;
    USHORT id = 0;
    USHORT bits = 0;
    // Blocks dragging of the splits on both sides and bounds the run of items SplitItem may
    // change.
    BYTE fixed = 0;
    BYTE mark = 0;
};

// One level of the tree. Its items run along a single axis; the axis is not stored here but comes
// from the holding item's bits, or from m_horizontal for the main set.
struct SplitSet
{
    std::vector<SplitSetItem> items;
    std::unique_ptr<Brush> brush;
    std::unique_ptr<Bitmap> bitmap;
    // The total with which SplitItem compares the items' new pixel sum; a difference sets
    // recompute.
    long lastAvail = 0;
    long splitSize = 0;
    USHORT id = 0;
    BYTE recompute = 1;
};

// Drives the tree from m_mainSet. TestSplit finds a split and records it, the mouse handlers turn
// a drag into a new size for the item before it, and SplitItem shares the change among the
// neighbours.
class SplitWindow : public DockingWindow
{
public:
    SplitWindow(Window* parent, WinBits bits = 0);
    SplitWindow(Window* parent, const ResId& id);
    ~SplitWindow() override;

    virtual long StartSplit();
    virtual long Split();
    virtual long SplitResize();

    void MouseMove(const MouseEvent& event) override;
    void MouseButtonDown(const MouseEvent& event) override;
    void MouseButtonUp(const MouseEvent& event) override;
    void Paint(const Rectangle& rect) override;
    void Resize() override;

    // FALSE when the set does not exist or the id is in use.
    BOOL InsertItem(USHORT id, DockingWindow* win, long size, USHORT pos = SPLITWINDOW_APPEND,
                    USHORT setId = 0, USHORT bits = SPLITITEM_RELATIVE);
    BOOL InsertItem(USHORT id, long size, USHORT pos = SPLITWINDOW_APPEND, USHORT setId = 0,
                    USHORT bits = SPLITITEM_RELATIVE);
    BOOL MoveItem(USHORT id, USHORT pos, USHORT setId);
    void RemoveItem(USHORT id, BYTE hide = TRUE);
    void Clear();

    void SplitItem(USHORT id, long newSize, BYTE spreadShrink = FALSE, BYTE spreadGrow = FALSE);
    void SetSplitSize(USHORT setId, long size, BYTE withChildren = FALSE);
    long GetSplitSize(USHORT setId) const;
    void SetItemSize(USHORT id, long size);
    long GetItemSize(USHORT id) const;
    void SetItemBits(USHORT id, USHORT bits);
    USHORT GetItemBits(USHORT id) const;
    void SetItemBrush(USHORT setId, const Brush& brush);
    Brush GetItemBrush(USHORT setId) const;
    void SetItemBitmap(USHORT setId, const Bitmap& bitmap);
    Bitmap GetItemBitmap(USHORT setId) const;

    DockingWindow* GetItemWindow(USHORT id) const;
    USHORT GetSet(USHORT id) const;
    BOOL GetSet(USHORT id, USHORT& setId, USHORT& pos) const;
    BOOL IsItemValid(USHORT id) const;
    USHORT GetItemId(DockingWindow* win) const;
    USHORT GetItemId(const Point& pos) const;
    USHORT GetItemPos(USHORT id, USHORT setId = 0) const;
    USHORT GetItemId(USHORT pos, USHORT setId = 0) const;
    USHORT GetItemCount(USHORT setId = 0) const;
    // The item's rectangle from the last layout (empty when it has none).
    Rectangle GetItemRectPixel(USHORT id) const;
    long GetItemPixelSize(USHORT id) const;

    void SetAlign(ToolBoxAlign align);
    ToolBoxAlign GetAlign() const { return m_align; }
    static Size CalcWindowSizePixel(const Size& inner, ToolBoxAlign align, USHORT bits);

    void Show();
    void SetUpdateMode(BYTE update);
    BYTE IsUpdateMode() const { return m_updateMode; }
    void SetMaxSizePixel(long size) { m_maxSize = size; }
    long GetMaxSizePixel() const { return m_maxSize; }
    BOOL IsLayoutPending() const { return m_layoutPending; }
    BOOL IsDragging() const { return m_dragging; }
    const Rectangle& GetDragRectPixel() const { return m_dragRect; }
    // The split test result at a point (0 when no split lies under it).
    USHORT TestSplit(const Point& pos);

    void SetStartSplitHdl(const Link& link) { m_startSplitHdl = link; }
    void SetSplitHdl(const Link& link) { m_splitHdl = link; }
    void SetSplitResizeHdl(const Link& link) { m_splitResizeHdl = link; }

private:
    void ImplInit(WinBits bits);
    void ImplNewMainSet();
    void ImplReleaseWindows(SplitSet& set);
    void ImplReleaseDockingParents(SplitSet& set);
    void ImplResetBorders();
    SplitSet* ImplFindSet(USHORT setId) const;
    SplitSetItem* ImplFindItem(USHORT id, SplitSet** owner = nullptr, USHORT* pos = nullptr) const;
    BOOL ImplIsUsed(USHORT id) const;
    BOOL ImplInsert(SplitSetItem item, USHORT pos, USHORT setId);
    void ImplUpdate();
    BOOL ImplCanLayout() const;
    void ImplLayout();
    void ImplComputeSet(SplitSet& set, long x, long y, long w, long h, bool rows, bool forwards);
    void ImplDivide(SplitSet& set, long avail);
    void ImplUpdateWindows(SplitSet& set, bool rows, bool hiding);
    void ImplShowWindows(SplitSet& set, bool hiding);
    void ImplResizeBy(long delta);
    Rectangle ImplInnerRect() const;
    void ImplInvalidateSet(SplitSet& set, const SplitSetItem* item);
    void ImplPaintSplits(const SplitSet& set, bool rows, bool forwards);
    void ImplPaintBackgrounds(const SplitSet& set);
    void ImplPaintBackground(const SplitSet& set, const Rectangle& rect);
    USHORT ImplHitSet(SplitSet& set, const Point& pos, bool rows);
    long ImplSplitPosFromMouse(const Point& pos) const;
    Rectangle ImplTrackRect() const;
    void ImplEndDrag(BOOL cancelled);
    LONG ImplAccelSelect(void* accel);
    bool ImplForwards(const SplitSet* set) const { return set != &m_mainSet || !m_bottomRight; }
    bool ImplIsRows(const SplitSet* set) const;

    SplitSet m_mainSet;
    // Points into the tree at the set whose split was hit; reset to null when the drag ends.
    SplitSet* m_splitSet = nullptr;
    Accelerator* m_accel = nullptr;
    Pen m_lightPen;
    Pen m_darkPen;
    Pen m_blackPen;
    Brush m_defaultBrush;
    Rectangle m_dragRect;
    long m_outWidth = 0, m_outHeight = 0;
    long m_leftBorder = 0, m_topBorder = 0, m_rightBorder = 0, m_bottomBorder = 0;
    // 0 sets no limit of its own: a drag is then bounded by the docking parent's size, or by this
    // window's when it has no docking parent.
    long m_maxSize = 0;
    // m_mouseOffset is the distance from the split's start to the grabbed point; the two positions
    // that follow are split starts, and their difference is the drag's result.
    long m_mouseOffset = 0, m_dragStart = 0, m_dragSplitPos = 0;
    USHORT m_winBits = 0;
    ToolBoxAlign m_align = BOXALIGN_TOP;
    // m_splitIndex is the item before the split, in the order of m_splitSet.
    USHORT m_splitTest = 0, m_splitIndex = 0, m_mouseModifiers = 0;
    BYTE m_dragging = 0;
    // Nonzero when the main set stacks rows and the outer split moves along y.
    BYTE m_horizontal = 1;
    BYTE m_bottomRight = 0;
    BYTE m_layoutPending = 1;
    BYTE m_updateMode = 1;
    BYTE m_layoutEnabled = 1;
    BYTE m_repaintSplits = 1;
    Link m_startSplitHdl;
    Link m_splitHdl;
    Link m_splitResizeHdl;
};
