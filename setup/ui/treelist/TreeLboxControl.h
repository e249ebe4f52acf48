// The tree list box: entries of an optional check button, a node image and a text, drawn at
// tab stops with expand buttons and tree lines, expanded, collapsed, selected, sorted by text,
// edited in place and dragged between tree list boxes.
#pragma once

#include "gui/app/Accelerator.h"
#include "setup/ui/treelist/LboxControl.h"
#include "setup/ui/treelist/LboxImpl.h"
#include "setup/ui/treelist/LboxTab.h"

#include <memory>
#include <vector>

class LboxButtonData;
class LboxStringItem;

// Style word bits.
inline constexpr WinBits LBOXSTYLE_HASBUTTONS = 0x0040;
inline constexpr WinBits LBOXSTYLE_HASLINES = 0x0080;
inline constexpr WinBits LBOXSTYLE_SORTED = 0x0100;
inline constexpr WinBits LBOXSTYLE_ADDMODE = 0x0200; // multiple selection starts in add mode
inline constexpr WinBits LBOXSTYLE_LINESATROOT = 0x0400;
inline constexpr WinBits LBOXSTYLE_BUTTONSATROOT = 0x0800;
inline constexpr WinBits LBOXSTYLE_HSCROLL = 0x1000;
inline constexpr WinBits LBOXSTYLE_VSCROLL = 0x2000; // always shown

// Tree flags.
inline constexpr USHORT LBOXTREE_CHKBTN = 0x0001;
inline constexpr USHORT LBOXTREE_USESEL = 0x0002; // a highlight range is set
inline constexpr USHORT LBOXTREE_INSERTENTRY = 0x0004;
inline constexpr USHORT LBOXTREE_RECALCTABS = 0x0008;
inline constexpr USHORT LBOXTREE_FIXEDHEIGHT = 0x0010;

// Check-button states of SetButtonState and GetButtonState.
inline constexpr USHORT LBOXBUTTONSTATE_UNCHECKED = 0;
inline constexpr USHORT LBOXBUTTONSTATE_CHECKED = 1;
inline constexpr USHORT LBOXBUTTONSTATE_TRISTATE = 2;

// What EditingEntry may change: the part of the text selected when the edit opens.
struct LboxEditSelection
{
    LONG m_min = -2147483647 - 1;
    LONG m_max = 2147483647;
};

class TreeLboxControl : public LboxControl
{
public:
    TreeLboxControl(Window* parent, WinBits style = 0);
    TreeLboxControl(Window* parent, const ResId& id);
    ~TreeLboxControl() override;

    // Settings.
    void SetStyle(WinBits style);
    void SetFont(const Font& font);
    void SetExtraHeight(SHORT extra);
    void SetEntryHeight(SHORT height);
    USHORT GetEntryHeight() const { return m_entryHeight; }
    void SetIndent(USHORT indent);
    USHORT GetIndent() const { return m_indent; }
    // TRUE: the node image shows its second image for the cursor entry, else for expanded ones.
    void SetNodeImageMask(BOOL cursor);
    void SetDefaultNodeImages(const Image& collapsed, const Image& expanded);
    void SetNodeButtonImages(const Image& collapsed, const Image& expanded);
    void SetButtonData(LboxButtonData* data);
    LboxButtonData* GetButtonData() const { return m_checkButtonData; }
    void SetHighlightRange(USHORT first, USHORT last);
    void ClearHighlightRange();
    void SetUpdateMode(BOOL on);
    BOOL IsAddMode() const;
    void ClearAddMode();
    void SetCheckButtonHdl(const Link& link) { m_checkButtonHdl = link; }
    void SetScrolledHdl(const Link& link) { m_scrolledHdl = link; }
    USHORT GetMaxNodeImageWidth() const { return m_maxNodeImageWidth; }

    // Entries.
    LboxEntry* InsertEntry(const String& text, LboxEntry* parent = nullptr, BOOL childrenOnDemand = FALSE,
                           ULONG pos = LBOX_APPEND);
    LboxEntry* InsertEntry(const String& text, const Image& expanded, const Image& collapsed,
                           LboxEntry* parent = nullptr, BOOL childrenOnDemand = FALSE,
                           ULONG pos = LBOX_APPEND);
    String GetEntryText(const LboxEntry* entry) const;
    void SetEntryText(LboxEntry* entry, const String& text);
    Image GetExpandedImage(const LboxEntry* entry) const;
    Image GetCollapsedImage(const LboxEntry* entry) const;
    void SetExpandedImage(LboxEntry* entry, const Image& image);
    void SetCollapsedImage(LboxEntry* entry, const Image& image);
    void SetButtonState(LboxEntry* entry, USHORT state);
    USHORT GetButtonState(const LboxEntry* entry) const;
    LboxEntry* GetCurEntry() const { return m_impl->GetCursor(); }
    void SetCurEntry(LboxEntry* entry);
    void RemoveEntryKeepChildren(LboxEntry* entry);
    void ScrollEntries(LONG n);
    LboxEntry* GetFirstEntryInView() const { return m_impl->GetFirstEntry(); }
    LboxImpl& GetImpl() { return *m_impl; }

    // Editing.
    void EditEntry(LboxEntry* entry = nullptr);
    void EnableEditByKey(BOOL on);
    void EndEditing(BOOL cancel = FALSE);
    BOOL IsEditCancelled() const;
    BOOL IsEditingActive() const { return (m_ctlFlags & LBOXCTL_EDITING) != 0; }
    LboxEditWindow* GetEditWindow() const { return m_editWindow; }

    // Columns and painting.
    void AddTab(LONG pos, USHORT flags, LONG value = 0);
    void ClearTabs();
    USHORT GetTabCount() const { return static_cast<USHORT>(m_tabs.size()); }
    const LboxTab* GetTab(USHORT index) const { return index < m_tabs.size() ? &m_tabs[index] : nullptr; }
    LONG GetTabPos(const LboxEntry* entry, const LboxTab* tab) const;
    const LboxTab* GetNodeTab() const;
    USHORT GetNodeTabIndex() const;
    LboxItem* GetItemAt(LboxEntry* entry, LONG x, USHORT* tab = nullptr);
    Rectangle GetFocusRect(LboxEntry* entry, LONG y);
    Point GetEntryPos(LboxEntry* entry) const;
    LONG GetTextColumnPos() const;
    // Returns the x where the entry's last item ends.
    LONG PaintEntry(LboxEntry* entry, LONG y, USHORT tabMask = 0xFFFF);
    void RecalcTabsIfDirty()
    {
        if (m_treeFlags & LBOXTREE_RECALCTABS)
            SetTabs();
    }
    void ForgetFocusWidth() { m_focusWidth = -1; }
    // Marks the tabs to be computed again before the next paint.
    void RecalcTabsLater() { m_treeFlags |= LBOXTREE_RECALCTABS; }
    // The numeric alignment offset: minus the text's width up to its separator.
    LONG NumericOffset(const LboxItem* item) const;

    // LboxControl.
    LboxEntry* GetDropTarget(const Point& pos) override;
    void RequestEdit(LboxEntry* entry, LboxItem* item, const Point& pos) override;
    void EditEnded(const String& text) override;
    LboxEntry* GetEntryAt(const Point& pos, BOOL overItemOnly = FALSE) override;
    void InvalidateEntry(LboxEntry* entry) override;
    BOOL IsTree() const override { return TRUE; }
    void SetDragDropMode(USHORT mode) override;
    void SetSelectionMode(SelectionMode mode) override;
    void MakeVisible(LboxEntry* entry) override;
    BOOL Expand(LboxEntry* entry) override;
    BOOL Collapse(LboxEntry* entry) override;
    BOOL Select(LboxEntry* entry, BOOL on = TRUE) override;
    ULONG SelectChildren(LboxEntry* entry, BOOL on) override;
    void SelectAll(BOOL on, BOOL paint = TRUE) override;
    void RequestingChildren(LboxEntry* parent) override;
    Region GetDragRegion() const override;
    void ShowTargetEmphasis(LboxEntry* entry, BOOL show) override;
    LboxEntry* CloneEntry(LboxEntry* source) override;

    // The tree's own.
    virtual USHORT SetTabs();
    virtual void InitEntry(LboxEntry* entry, const String& text, const Image& collapsed,
                           const Image& expanded);
    virtual void NotifyBeginScroll();
    virtual void NotifyEndScroll();
    virtual void NotifyScrolling(LONG lines);
    virtual void NotifyScrolled();
    virtual void NotifyInvalidating();
    virtual void CheckButtonClicked();
    virtual BOOL EditingEntry(LboxEntry* entry, LboxEditSelection& selection);
    virtual BOOL EditedEntry(LboxEntry* entry, const String& text);
    void OnCleared() override;
    void OnInserted(LboxNode* entry) override;
    void OnTreeInserted(LboxNode* entry) override;
    void OnMoving(LboxNode* entry, LboxNode* newParent, ULONG pos) override;
    void OnMoved(LboxNode* entry) override;
    void OnRemoving(LboxNode* entry) override;
    void OnRemoved(LboxNode* entry) override;
    void OnEntryChanged(LboxNode* entry) override;
    void Notify(USHORT code, LboxNode* entry, LboxNode* entry2, ULONG pos) override;

    // The output area without the scroll bars. Not the window's GetOutputSizePixel: the window
    // system turns mouse positions around by that one's height.
    Size GetOutputAreaPixel() const;

    // Window.
    void Paint(const Rectangle& rect) override;
    void MouseButtonDown(const MouseEvent& event) override;
    void MouseButtonUp(const MouseEvent& event) override;
    void MouseMove(const MouseEvent& event) override;
    void Command(const CommandEvent& event) override;
    void KeyInput(const KeyEvent& event) override;
    void GetFocus() override;
    void LoseFocus() override;
    void Resize() override;
    void RequestHelp(const HelpEvent& event) override;

    // The window's own size (the output area is less the scroll bars).
    Size GetWindowSizePixel() const { return Window::GetOutputSizePixel(); }

protected:
    LboxTab& MutableTab(USHORT index) { return m_tabs[index]; }
    LboxStringItem* GetTextItem(const LboxEntry* entry) const;
    LONG CompareEntries(LboxCompareNodes* nodes);

private:
    void ImplInit(WinBits style);
    LboxEntry* InsertWithImages(const String& text, const Image& collapsed, const Image& expanded,
                                LboxEntry* parent, BOOL childrenOnDemand, ULONG pos);
    // Where the first column goes by the style, the images and the check buttons; the
    // check-button column's position in check (-1 without one).
    LONG FirstColumn(LONG& check) const;
    void MeasureNodeImages(LboxEntry* entry);
    void RecalcEntryHeight();
    void ApplyFont();
    void ApplySortMode();
    LONG ButtonClickHdl(LboxButtonData* data);
    LONG EditAccelHdl(Accelerator* accel);
    LONG EditEndHdl(LboxEditWindow* edit);
    void EditItem(LboxEntry* entry, LboxItem* item, const LboxEditSelection& selection);
    void EditEntryText(const String& text, const Rectangle& rect, const LboxEditSelection& selection);
    BOOL AskEditing(LboxEntry* entry, LboxEditSelection& selection);
    void PaintBackground(LboxEntry* entry, USHORT tabIndex, LONG x, LONG y, const LboxItemSize& size,
                         LboxItem* item, BOOL selected);

    std::unique_ptr<LboxImpl> m_impl;
    Image m_defaultCollapsed;
    Image m_defaultExpanded;
    Link m_checkButtonHdl;
    Link m_scrolledHdl;
    Accelerator m_editAccel;
    Image m_prevCollapsed;
    Image m_prevExpanded;
    USHORT m_maxNodeImageWidth = 0;
    USHORT m_firstSelTab = 0;
    USHORT m_lastSelTab = 0;
    USHORT m_entryHeight = 0;
    SHORT m_extraHeight = 0;
    USHORT m_indent = 20;
    LONG m_focusWidth = -1;
    USHORT m_nodeImageMask = LBOXSTATE_EXPANDED;
    LboxButtonData* m_checkButtonData = nullptr;
    USHORT m_treeFlags = LBOXTREE_RECALCTABS;
    LboxEntry* m_editEntry = nullptr;
    LboxItem* m_editItem = nullptr;
    std::vector<LboxTab> m_tabs;
    BOOL m_editAccelInstalled = FALSE;
};
