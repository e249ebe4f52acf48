// The visible window of a tree control: its two scroll bars and the layout of the output area,
// the first entry shown, scrolling, the painting loop over the visible lines, the cursor, the
// selection through the selection engine, mouse and keys, and the window's reactions to model
// changes. Every entry is one entry height high.
#pragma once

#include "gui/base/Image.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/SelectionEngine.h"
#include "setup/ui/treelist/LboxEntry.h"

class KeyEvent;
class LboxButtonItem;
class LboxModel;
class TreeLboxControl;
struct LboxTab;

// Flags of the window part.
inline constexpr USHORT LBOXIMPL_BUTTONDOWN = 0x0004;     // a button down seen by this object
inline constexpr USHORT LBOXIMPL_SCROLLNOTIFIED = 0x0008; // NotifyBeginScroll called, not yet ended
inline constexpr USHORT LBOXIMPL_SELECTPENDING = 0x0010;  // select the cursor when it is next shown
inline constexpr USHORT LBOXIMPL_INSELECTALL = 0x0040;
inline constexpr USHORT LBOXIMPL_INRESIZE = 0x0080;

class LboxImpl;

class LboxSelectionFunctions : public FunctionSet
{
public:
    explicit LboxSelectionFunctions(LboxImpl* impl) : m_impl(impl) {}
    void StartDrag() override;
    void SetAnchor() override;
    void ClearAnchor() override;
    BOOL MoveCursorTo(const Point& pos, BOOL dontSelect) override;
    BOOL IsSelectedAt(const Point& pos) override;
    void UnselectAt(const Point& pos) override;
    void UnselectAll() override;

private:
    LboxImpl* m_impl;
};

class LboxImpl
{
public:
    LboxImpl(TreeLboxControl* control, USHORT style);
    LboxImpl(const LboxImpl&) = delete;
    LboxImpl& operator=(const LboxImpl&) = delete;
    ~LboxImpl();

    void SetStyle(USHORT style);
    void SetSelectionMode(SelectionMode mode);
    void SetDragDropMode(USHORT mode);
    void SetNodeButtonImages(const Image& collapsed, const Image& expanded);
    // Forgets the button geometry: the next paint takes it again.
    void ResetButtonGeometry() { m_nodeBmpTabDistance = kGeometryUnknown; }
    void UpdateButtonGeometry();

    // Layout and painting.
    void Resize();
    void Paint(const Rectangle& rect);
    void UpdateAll(); // range, page, scroll bars and cursor after painting comes back on
    const Size& GetOutputSize() const { return m_outputSize; }
    LONG GetLinesPerPage() const { return m_visibleLines; }
    LboxEntry* GetFirstEntry() const { return m_startEntry; }
    LboxEntry* GetCursor() const { return m_cursor; }
    // The y of the entry's line, -1 when it is not visible or above the first entry.
    LONG GetEntryLine(LboxEntry* entry) const;
    // The entry on the line at y (null past the last), and the clamped variant.
    LboxEntry* GetEntry(const Point& pos) const;
    LboxEntry* GetClickedEntry(const Point& pos) const;
    BOOL IsEntryInView(LboxEntry* entry) const;
    void MakeVisible(LboxEntry* entry, BOOL moveToTop = FALSE);
    void InvalidateEntry(LboxEntry* entry);
    ScrollBar& GetVScroll() { return m_vScroll; }
    ScrollBar& GetHScroll() { return m_hScroll; }
    BOOL IsVScrollShown() const { return m_vScrollShown; }

    // Scrolling: positive n moves the view down the list.
    void ScrollLines(LONG n);
    void ScrollEntries(LONG n);
    void PageDown(USHORT delta);
    void PageUp(USHORT delta);
    void LineDown() { PageDown(1); }
    void LineUp() { PageUp(1); }
    void BeginScroll();
    void EndScroll();

    // Cursor and selection.
    void SetCursor(LboxEntry* entry, BOOL keepSelection = FALSE);
    void SetCurEntry(LboxEntry* entry);
    void ShowCursor(BOOL show);
    void SelectAll(BOOL on, BOOL resetEngine = TRUE, BOOL force = FALSE);
    // The range from the anchor as the cursor moves from old to cursor.
    void SelectRange(LboxEntry* old, LboxEntry* cursor);
    // Shift+F8 or the style's add mode: every click and move adds to the selection.
    BOOL IsAddModeOn();
    void SetAddMode(BOOL on) { m_selEng.AddAlways(on ? KEY_MOD1 : 0); }
    LboxEntry* GetAnchor() const { return m_anchor; }
    void SetAnchor(LboxEntry* entry) { m_anchor = entry; }
    SelectionEngine& GetEngine() { return m_selEng; }
    USHORT GetFlags() const { return m_flags; }
    void SetFlag(USHORT flag, BOOL on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    BOOL IsSingleSelection() const { return m_singleSelection; }
    void ResetEngine();

    // Input.
    void MouseButtonDown(const MouseEvent& event);
    void MouseButtonUp(const MouseEvent& event);
    void MouseMove(const MouseEvent& event);
    void Command(const CommandEvent& event);
    BOOL KeyInput(const KeyEvent& event);
    BOOL IsButtonPressed() const { return m_activeButton != nullptr; }
    BOOL IsDragEnabled() const { return m_dragEnabled; }

    // Reactions to model changes.
    void EntryInserted(LboxEntry* entry);
    void RemovingEntry(LboxEntry* entry);
    void EntryRemoved();
    void MovingEntry(LboxEntry* entry);
    void EntryMoved(LboxEntry* entry);
    void Clear();
    void EntryExpanded(LboxEntry* entry);
    void CollapsingEntry(LboxEntry* entry);
    void EntryCollapsed(LboxEntry* entry);
    void EntrySelected(LboxEntry* entry, BOOL on);

    static constexpr LONG kGeometryUnknown = -2000000;
    const Image& GetExpandedButton() const { return m_expandedNodeBmp; }
    const Image& GetCollapsedButton() const { return m_collapsedNodeBmp; }
    LONG GetButtonOffset() const { return m_nodeBmpTabDistance; }
    LONG GetButtonWidth() const { return m_nodeBmpWidth; }

private:
    friend class LboxSelectionFunctions;

    LONG EntryHeight() const;
    // The entry a selection at the position means: above or below the area the one before or
    // after the cursor (scrolling one line), else the entry on that line or the last one.
    LboxEntry* EntryForSelection(const Point& pos);
    Point ToLogic(const Point& pixel) const;
    BOOL PaintsNow() const;
    void UpdateVScroll(); // range and thumb
    void SyncVerThumb();
    void ShowVerSBar();
    // Moves the first entry back until the page is full; TRUE when it moved.
    BOOL FillView();
    void SetStartFromThumb();
    void InvalidateFrom(LONG line);
    void InvalidateOutput();
    BOOL IsNodeButton(const Point& pos, LboxEntry* entry) const;
    BOOL ButtonDownCheckCtrl(const MouseEvent& event, LboxEntry* entry, LONG line);
    BOOL MouseMoveCheckCtrl(const MouseEvent& event, LboxEntry* entry);
    BOOL ButtonUpCheckCtrl(const MouseEvent& event);
    void RepaintEntry(LboxEntry* entry);
    void DrawNet();
    LONG VScrollHdl(ScrollBar* bar);
    LONG EndScrollHdl(ScrollBar* bar);
    LONG HScrollHdl(ScrollBar* bar);
    void KeyDown(BOOL page);
    void KeyUp(BOOL page);
    void SelectEntries(LboxEntry* from, LboxEntry* to, BOOL on);
    LboxEntry* LastVisible() const;

    // The control's model of the moment: attaching another one must not leave this one behind.
    LboxModel* Model() const;

    TreeLboxControl* m_view;
    LboxEntry* m_cursor = nullptr;
    LboxEntry* m_startEntry = nullptr;
    LboxButtonItem* m_activeButton = nullptr;
    LboxEntry* m_activeEntry = nullptr;
    USHORT m_activeTab = 0;
    Image m_expandedNodeBmp;
    Image m_collapsedNodeBmp;
    LONG m_nodeBmpYOffs = 0;
    LONG m_nodeBmpTabDistance = kGeometryUnknown;
    LONG m_nodeBmpWidth = 0;
    SHORT m_horSBarHeight = 0;
    SHORT m_verSBarWidth = 0;
    ScrollBar m_vScroll;
    ScrollBar m_hScroll;
    BOOL m_vScrollShown = FALSE;
    BOOL m_hScrollShown = FALSE;
    USHORT m_flags = 0;
    Size m_outputSize;
    LONG m_visibleLines = 0;
    LboxSelectionFunctions m_fctSet;
    SelectionEngine m_selEng;
    LboxEntry* m_anchor = nullptr;
    Point m_lastMousePos;
    USHORT m_style;
    BOOL m_singleSelection = TRUE;
    BOOL m_dragEnabled = FALSE;
};
