// The tool bar: a docking window showing one or more lines of items (buttons with an image
// and/or a text, spaces, separators, line breaks and embedded windows). It docks at a side of its
// parent or floats in its own frame, lays out and paints its items itself, can scroll its lines,
// and takes part in customizing, where the user drags items between tool boxes.
#pragma once

#include "gui/app/DockingWindow.h"
#include "gui/app/Timer.h"
#include "gui/app/ToolBoxAlign.h"
#include "gui/base/Image.h"
#include "gui/base/Pen.h"
#include "gui/controls/Button.h"
#include "tools/containers/Link.h"

#include <memory>
#include <vector>

class HelpEvent;
class VirtualDevice;
class ToolBox;

inline constexpr SHORT WINDOW_TOOLBOX = 366;
inline constexpr USHORT RSC_TOOLBOXITEM = 365;

// Style bits beyond the common ones (WB_BORDER, WB_SIZEABLE, WB_DOCKABLE, WB_HIDE).
inline constexpr WinBits WB_TOOLBOX_SQUARE = 0x0400;
inline constexpr WinBits WB_TOOLBOX_SCROLL = 0x1000;
inline constexpr WinBits WB_TOOLBOX_LINESPACING = 0x2000;

using ButtonType = USHORT;
inline constexpr ButtonType BUTTON_SYMBOL = 0;
inline constexpr ButtonType BUTTON_TEXT = 1;
inline constexpr ButtonType BUTTON_SYMBOLTEXT = 2;

inline constexpr USHORT TOOLBOXITEM_BUTTON = 1;
inline constexpr USHORT TOOLBOXITEM_SPACE = 2;
inline constexpr USHORT TOOLBOXITEM_SEPARATOR = 3;
inline constexpr USHORT TOOLBOXITEM_BREAK = 4;

// Item bits.
inline constexpr USHORT TIB_RADIOCHECK = 0x02;
inline constexpr USHORT TIB_AUTOCHECK = 0x04;
inline constexpr USHORT TIB_LEFT = 0x08;
inline constexpr USHORT TIB_AUTOSIZE = 0x10;
inline constexpr USHORT TIB_DROPDOWN = 0x20;

// Out style bits.
inline constexpr USHORT TOOLBOX_STYLE_FLAT = 0x1;
inline constexpr USHORT TOOLBOX_STYLE_HANDPOINTER = 0x2;
inline constexpr USHORT TOOLBOX_STYLE_HIGHLIGHT = 0x4;

// Both constants are 0xFFFF, so a failed position lookup passed on as an insert position reads as
// an append. Positions also have to stay below TOOLBOX_CUSTOMIZE_RESIZE (65534), or a customize
// event could not tell a drop from a resize.
inline constexpr USHORT TOOLBOX_APPEND = 0xFFFF;
inline constexpr USHORT TOOLBOX_ITEM_NOTFOUND = 0xFFFF;
// The position a customize event reports for a resized embedded window.
inline constexpr USHORT TOOLBOX_CUSTOMIZE_RESIZE = 65534;

// State bits of the box.
inline constexpr ULONG TBSTATE_PRESSED = 0x0001;
inline constexpr ULONG TBSTATE_SELECTION = 0x0002;
inline constexpr ULONG TBSTATE_DRAGCOMMAND = 0x0004;
inline constexpr ULONG TBSTATE_UPPERSCROLL = 0x0008;
inline constexpr ULONG TBSTATE_LOWERSCROLL = 0x0010;
inline constexpr ULONG TBSTATE_SCROLLDOWN = 0x0020;
inline constexpr ULONG TBSTATE_CALCSIZES = 0x0040;
inline constexpr ULONG TBSTATE_FORMAT = 0x0080;
inline constexpr ULONG TBSTATE_FULLPAINT = 0x0100;
inline constexpr ULONG TBSTATE_HORZ = 0x0200;
inline constexpr ULONG TBSTATE_WRAP = 0x0400;
inline constexpr ULONG TBSTATE_LASTFLOAT = 0x0800;
// Set and cleared by EnableCustomize together with the box's entry in the manager's list. It says
// that the box takes part, not that a drag or the customize mode is running.
inline constexpr ULONG TBSTATE_CUSTOMIZE = 0x1000;
inline constexpr ULONG TBSTATE_CUSTOMIZEMODE = 0x2000;
// Stands from StartDrag to EndDrag in the box where the drag began, for edge drags as well as item
// drags.
inline constexpr ULONG TBSTATE_CUSTOMIZEDRAG = 0x4000;
inline constexpr ULONG TBSTATE_STATUSTEXT = 0x8000;

// One entry of m_items. Its position is its index there, while the id is a separate number;
// customizing reads id 0 as no item, so 0 does not suit an item that is to be dragged.
struct ToolItem
{
    Window* window = nullptr; // not owned
    Image image;
    Image highImage;
    String text;
    String helpText;
    ULONG helpId = 0;
    // In output pixels of the box. An empty rectangle means the item has no place in the lines:
    // customizing does not invalidate it, and GetInsertPos skips it or takes it as the end of a
    // line.
    Rectangle rect;
    Rectangle newRect;
    LONG extent = 0;
    LONG separatorSize = 8;
    USHORT type = TOOLBOXITEM_BUTTON;
    USHORT bits = 0;
    TriState state = STATE_NOCHECK;
    USHORT id = 0;
    bool enabled = true;
    // Hidden items keep their position: GetInsertPos passes over them but still counts them in the
    // index it returns.
    bool visible = true;
    bool empty = true;
    // May be true only while window is set, since StartCustomizeMode and EndCustomizeMode hide and
    // show the window on this flag alone, with no null test.
    bool windowPlaced = false;
    bool lineStart = false;
};

// What a finished item drag reports to Customize(). For a move, target is the box under the
// dropped rectangle and pos the place to insert at; for a resized window, target is the box itself
// and pos is TOOLBOX_CUSTOMIZE_RESIZE. Item 5 dropped outside every box gives a null target, id 5
// and pos 0.
struct ToolBoxCustomizeEvent
{
    ToolBox* target = nullptr; // null when dropped outside every box
    void* data = nullptr;
    // 0 when StartCustomize began the drag with no item of the box named; the handler then has to
    // go by data.
    USHORT itemId = 0;
    USHORT pos = 0;
};

// One entry of the floating sizes: falling line counts, the last for one line.
struct ToolBoxFloatSize
{
    LONG width = 0;
    LONG height = 0;
    USHORT lines = 0;
};

class ToolBox : public DockingWindow
{
public:
    ToolBox(Window* parent, WinBits style = WB_BORDER);
    ToolBox(Window* parent, const ResId& id);
    // The customize manager keeps plain pointers to the registered boxes, so a box with
    // TBSTATE_CUSTOMIZE set has to leave the manager's list before it is gone. A drag that began
    // in this box must have ended too, because the manager still calls it from EndDrag.
    ~ToolBox() override;

    virtual void Click();
    virtual void DoubleClick();
    virtual void Activate();
    // Closes what Activate opened. An item drag ends with this call whether it was accepted or
    // cancelled, after any call of Customize; an edge drag ends in EndDocking instead.
    virtual void Deactivate();
    // In a customize drag GetCurItemId() names the dragged item just for the length of this call;
    // the manager puts it back to 0 right after.
    virtual void Highlight();
    virtual void Select();
    // Called on the box where the drag began, even if the item was dropped on another one. The
    // drag itself moves no item, so the handler has to do that, for instance with CopyItem on
    // another target and RemoveItem here. It must leave this box alive, because Deactivate is
    // called on it next.
    virtual void Customize(const ToolBoxCustomizeEvent& event);

    void MouseMove(const MouseEvent& event) override;
    void MouseButtonDown(const MouseEvent& event) override;
    void MouseButtonUp(const MouseEvent& event) override;
    void Paint(const Rectangle& rect) override;
    void Resize() override;
    void RequestHelp(const HelpEvent& event) override;
    void Command(const CommandEvent& event) override;
    void SysChange(USHORT flags) override;
    void StartDocking() override;
    // rect is in screen pixels and works both ways: an edge drag passes the size for the line
    // count it tries and goes on with whatever the call leaves in it.
    BYTE Docking(const Point& pos, Rectangle& rect) override;
    // An edge drag ends here with floating FALSE, also when cancelled; it then passes the starting
    // rectangle, and the docking line count has been put back before.
    void EndDocking(const Rectangle& rect, BYTE floating) override;
    BYTE PrepareToggleFloatingMode() override;
    void ToggleFloatingMode() override;
    void Resizing(Size& size) override;

    // Items; positions are 0-based, TOOLBOX_APPEND appends.
    void InsertItem(const ResId& id, USHORT pos = TOOLBOX_APPEND);
    void InsertItem(USHORT id, const Image& image, USHORT bits = 0, USHORT pos = TOOLBOX_APPEND);
    void InsertItem(USHORT id, const Image& image, const String& text, USHORT bits = 0,
                    USHORT pos = TOOLBOX_APPEND);
    void InsertItem(USHORT id, const String& text, USHORT bits = 0, USHORT pos = TOOLBOX_APPEND);
    // The box does not own the window. It has to live as long as an item names it, since
    // customizing hides, shows and resizes it through the stored pointer.
    void InsertWindow(USHORT id, Window* window, USHORT bits = 0, USHORT pos = TOOLBOX_APPEND);
    void InsertSpace(USHORT pos = TOOLBOX_APPEND);
    void InsertSeparator(USHORT pos = TOOLBOX_APPEND, USHORT size = 0);
    void InsertBreak(USHORT pos = TOOLBOX_APPEND);
    void RemoveItem(USHORT pos);
    void MoveItem(USHORT id, USHORT pos = TOOLBOX_APPEND);
    void CopyItem(const ToolBox& other, USHORT id, USHORT pos = TOOLBOX_APPEND);
    void CopyItems(const ToolBox& other);
    void Clear();

    USHORT GetItemCount() const { return static_cast<USHORT>(m_items.size()); }
    USHORT GetItemType(USHORT pos) const;
    USHORT GetItemPos(USHORT id) const;
    USHORT GetItemId(USHORT pos) const;
    USHORT GetItemId(const Point& pos) const;
    Rectangle GetItemRect(USHORT id);
    USHORT GetItemBits(USHORT id) const;
    Image GetItemImage(USHORT id) const;
    Image GetItemHighImage(USHORT id) const;
    String GetItemText(USHORT id) const;
    Window* GetItemWindow(USHORT id) const;
    TriState GetItemState(USHORT id) const;
    BOOL IsItemEnabled(USHORT id) const;
    BOOL IsItemVisible(USHORT id) const;
    ULONG GetHelpId(USHORT id) const;
    String GetHelpText(USHORT id);

    void SetItemImage(USHORT id, const Image& image);
    void SetItemHighImage(USHORT id, const Image& image);
    void SetItemText(USHORT id, const String& text);
    void SetItemWindow(USHORT id, Window* window);
    void SetItemState(USHORT id, TriState state);
    void CheckItem(USHORT id, BOOL check = TRUE) { SetItemState(id, check ? STATE_CHECK : STATE_NOCHECK); }
    void EnableItem(USHORT id, BYTE enable = TRUE);
    void ShowItem(USHORT id);
    void HideItem(USHORT id);
    void SetHelpText(USHORT id, const String& text);
    void SetHelpId(USHORT id, ULONG helpId);

    void SetButtonType(ButtonType type);
    ButtonType GetButtonType() const { return m_buttonType; }
    void SetOutStyle(USHORT style);
    USHORT GetOutStyle() const { return m_outStyle; }
    void SetLineCount(USHORT lines);
    USHORT GetLineCount() const { return m_lineCount; }
    void SetFloatingLines(USHORT lines) { m_floatLines = lines; }
    USHORT GetFloatingLines() const { return m_floatLines; }
    void SetBorder(LONG x, LONG y);
    void SetAlign(ToolBoxAlign align);
    ToolBoxAlign GetAlign() const { return m_align; }
    BOOL IsHorizontal() const { return (m_state & TBSTATE_HORZ) != 0; }
    void SetImageList(const ImageList& list) { m_imageList = list; }
    const ImageList& GetImageList() const { return m_imageList; }
    void EnableStripTexts(BOOL on) { m_stripTexts = on ? 1 : 0; }
    // The screen areas docking drags test (empty by default: every drag then floats).
    void SetDockingAreas(const Rectangle& outer, const Rectangle& inner);
    const Rectangle& GetOuterDockingArea() const { return m_outerDockingArea; }
    const Rectangle& GetInnerDockingArea() const { return m_innerDockingArea; }

    BOOL Show();
    void Enable(BYTE enable = TRUE);

    Size CalcWindowSizePixel(USHORT lines);
    Size CalcWindowSizePixel() { return CalcWindowSizePixel(m_lineCount); }

    // Pressing and selecting.
    USHORT GetCurItemId() const { return m_currentId; }
    USHORT GetDownItemId() const { return m_downId; }
    USHORT GetHighlightItemId() const { return m_highlightId; }
    USHORT GetClicks() const { return m_clicks; }
    USHORT GetModifier() const { return m_modifier; }
    void StartSelection();
    void EndSelection();
    // Called by popup mode of a floating window opened from the pressed item.
    void SetPopupState(BOOL open);

    // Customizing (the manager is shared by every tool box of the process).
    void EnableCustomize(BYTE enable = TRUE);
    BOOL IsCustomize() const { return (m_state & TBSTATE_CUSTOMIZE) != 0; }
    static void StartCustomizeMode();
    static void EndCustomizeMode();
    static BOOL IsCustomizeMode();
    // rect is in screen pixels. It serves to drag something in that is not an item of this box;
    // the drop is still reported through this box's Customize, with data to tell what was dragged.
    void StartCustomize(const Rectangle& rect, void* data = nullptr);

    void SetClickHdl(const Link& link) { m_clickHdl = link; }
    void SetDoubleClickHdl(const Link& link) { m_doubleClickHdl = link; }
    void SetActivateHdl(const Link& link) { m_activateHdl = link; }
    void SetDeactivateHdl(const Link& link) { m_deactivateHdl = link; }
    void SetHighlightHdl(const Link& link) { m_highlightHdl = link; }
    void SetSelectHdl(const Link& link) { m_selectHdl = link; }

    // The layout's state and results, for the owner and the tests.
    ULONG GetBoxState() const { return m_state; }
    Size GetButtonSizePixel() const { return Size(m_buttonWidth, m_buttonHeight); }
    USHORT GetLines() const { return m_lines; }
    USHORT GetVisibleLines() const { return m_visibleLines; }
    USHORT GetFirstLine() const { return m_firstLine; }
    const Rectangle& GetUpperScrollRect() const { return m_upperRect; }
    const Rectangle& GetLowerScrollRect() const { return m_lowerRect; }
    BOOL IsLayoutPending() const { return (m_state & (TBSTATE_FORMAT | TBSTATE_CALCSIZES)) != 0; }
    BOOL IsItemLineStart(USHORT pos) const { return pos < m_items.size() && m_items[pos]->lineStart; }
    VirtualDevice* GetButtonDevice() const;
    const std::vector<ToolBoxFloatSize>* GetFloatSizes() const { return m_floatSizes.get(); }
    Size CalcFloatingWindowSize(USHORT& lines);
    void FormatItems(BOOL resizing);
    // Layout passes run so far.
    ULONG GetLayoutCount() const { return m_layoutCount; }
    USHORT ImplGetCustomizeId() const { return m_customizeId; }
    // The item stays the box's own, and the pointer is good until that item is deleted. Past the
    // end it is null, so a caller that does not stay below GetItemCount() has to test it.
    const ToolItem* ImplGetItem(USHORT pos) const
    {
        return pos < m_items.size() ? m_items[pos].get() : nullptr;
    }

    // Window sizes by kind.
    static constexpr USHORT SIZE_CURRENT = 0;
    static constexpr USHORT SIZE_HORZ = 1;
    static constexpr USHORT SIZE_VERT = 2;
    static constexpr USHORT SIZE_FLOAT = 3;
    Size CalcSize(USHORT lines, USHORT kind);
    USHORT CalcBreaks(LONG width, LONG* maxLineWidth);
    USHORT CalcLines(LONG size) const;
    // The inner edge's hit code at a point (0 off it or when floating).
    USHORT ImplEdgeHit(const Point& pos) const;
    // The box's window rectangle in screen pixels (its floating frame's when floating).
    Rectangle ImplScreenRect() const;
    USHORT ImplGetDockingLines() const { return m_dockingLines; }
    // Changed at each step of an edge drag and put back to the saved count on cancel, before
    // EndDocking is called.
    void ImplSetDockingLines(USHORT lines) { m_dockingLines = lines; }
    Size ImplWindowSize() const;

private:
    friend class ToolBoxCustomizeManager;

    void ImplInit(WinBits style);
    void ImplReadRes(const ResId& id);
    void ImplInsert(std::unique_ptr<ToolItem> item, USHORT pos);
    ToolItem* ImplFind(USHORT id) const;
    USHORT ImplFindPos(USHORT id) const;
    String ImplStrip(const String& text) const;
    void ImplDeleteItem(USHORT pos);
    // Ends a press, a selection, a hover or a customize drag that names the item at pos.
    void ImplForgetItem(USHORT pos);
    BOOL ImplCanDraw() const;

    // Layout.
    BOOL ImplCalcButtonSize();
    LONG ImplLineHeight() const;
    void ImplInvalidateLayout(BOOL recalc, BOOL full = FALSE);
    void ImplUpdateItem(USHORT pos);
    void ImplFormatIfPending();
    Rectangle ImplInnerRect() const;
    LONG ImplTimeout(Timer* timer);
    // The size and overlap an item takes in the layout pass; FALSE for an item shown as a window.
    void ImplItemSize(ToolItem& item, LONG length, LONG& w, LONG& h, LONG& overlap);

    // Painting.
    void ImplDrawItem(USHORT pos, USHORT highlight);
    void ImplDrawBorder();
    void ImplDrawScrollButtons();
    void ImplDrawPlaceholder(const ToolItem& item);
    void ImplDrawDropDown(const ToolItem& item, const Point& contentTopLeft, LONG contentWidth);
    void ImplReplaceButtonDevice();

    // Mouse.
    USHORT ImplHitItem(const Point& pos) const;
    void ImplStartCustomizeDrag(const ToolItem& item, const Point& pos);

    // Floating sizes.
    void ImplBuildFloatSizes();

    // Held by pointer so that an item keeps its address when the vector grows or its entries
    // change places; a ToolItem* then goes bad only once the item itself is deleted.
    std::vector<std::unique_ptr<ToolItem>> m_items;
    void* m_buttonDevice = nullptr; // entry of the shared button face cache
    std::unique_ptr<std::vector<ToolBoxFloatSize>> m_floatSizes;
    Pen m_lightPen;
    Pen m_shadowPen;
    Pen m_blackPen;
    ImageList m_imageList;
    Timer m_timer;
    Rectangle m_upperRect;
    Rectangle m_lowerRect;
    Rectangle m_outerDockingArea;
    Rectangle m_innerDockingArea;
    Rectangle m_invalidArea;
    LONG m_outWidth = 0;
    LONG m_outHeight = 0;
    LONG m_buttonWidth = 0;
    LONG m_buttonHeight = 0;
    LONG m_windowHeight = 0;
    LONG m_extraBorderX = 0;
    LONG m_extraBorderY = 0;
    LONG m_frameLeft = 0;
    LONG m_frameTop = 0;
    LONG m_frameRight = 0;
    LONG m_frameBottom = 0;
    LONG m_lastSizingHeight = 0;
    LONG m_overlap = 0;
    USHORT m_outStyle = 0;
    USHORT m_highlightId = 0;
    USHORT m_currentId = 0;
    USHORT m_downId = 0;
    // Starts as not found rather than 0, because 0 is the first item's position; the id fields
    // above start at 0 instead.
    USHORT m_currentPos = TOOLBOX_ITEM_NOTFOUND;
    USHORT m_lineCount = 1;
    USHORT m_firstLine = 1;
    // May differ from m_lineCount, the count that was set; an edge drag takes the larger of the
    // two as its upper bound, but at most 5.
    USHORT m_lines = 1;
    USHORT m_visibleLines = 1;
    USHORT m_floatLines = 0;
    USHORT m_dockingLines = 0;
    // The item of a running drag, 0 for none. EndDrag copies and clears it before Customize, so a
    // handler has to read the id from the event.
    USHORT m_customizeId = 0;
    USHORT m_clicks = 0;
    USHORT m_modifier = 0;
    ULONG m_state = 0;
    ULONG m_layoutCount = 0;
    BYTE m_stripTexts = 0;
    ToolBoxAlign m_align = BOXALIGN_TOP;
    ToolBoxAlign m_dockingAlign = BOXALIGN_TOP;
    ButtonType m_buttonType = BUTTON_SYMBOL;
    PointerStyle m_pointerStyle = 0;
    WinBits m_style = 0;
    Link m_clickHdl;
    Link m_doubleClickHdl;
    Link m_activateHdl;
    Link m_deactivateHdl;
    Link m_highlightHdl;
    Link m_selectHdl;
};
