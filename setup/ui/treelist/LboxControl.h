// The abstract tree list box: a control that is a view of a model it creates itself, with the
// handlers its owner sets, the per-view size records of the entries' items, and drag and drop
// between tree list boxes of this program. Painting and input are the tree control's.
#pragma once

#include "gui/app/Pointer.h"
#include "gui/controls/Control.h"
#include "gui/controls/SelectionEngine.h"
#include "setup/ui/treelist/LboxEntry.h"
#include "setup/ui/treelist/LboxModel.h"
#include "setup/ui/treelist/LboxView.h"

class LboxEditWindow;

// Control flags.
inline constexpr USHORT LBOXCTL_EDITING = 0x0001;
inline constexpr USHORT LBOXCTL_EDITBYKEY = 0x0002;
inline constexpr USHORT LBOXCTL_EXPANDING = 0x0004; // set by Expand, cleared by Collapse
inline constexpr USHORT LBOXCTL_INKEYINPUT = 0x0008;
inline constexpr USHORT LBOXCTL_EMPHASIS = 0x0010;   // drop target emphasis shown
inline constexpr USHORT LBOXCTL_ENDEDITING = 0x0020; // the edit result is being delivered

// Drag-drop modes.
inline constexpr USHORT LBOXDD_CTRL_MOVE = 0x0001;
inline constexpr USHORT LBOXDD_CTRL_COPY = 0x0002;
inline constexpr USHORT LBOXDD_APP_MOVE = 0x0004;
inline constexpr USHORT LBOXDD_APP_COPY = 0x0008;
inline constexpr USHORT LBOXDD_APP_DROP = 0x0010;   // drops from other controls
inline constexpr USHORT LBOXDD_ENABLE_TOP = 0x0020; // a drop before the first entry

// NotifyMoving and NotifyCopying: skip the entry, place it, place it and make it visible.
inline constexpr USHORT LBOXDROP_SKIP = 0;
inline constexpr USHORT LBOXDROP_PLACE = 1;
inline constexpr USHORT LBOXDROP_PLACEVISIBLE = 2;

// What a drag carries: process-local tokens, never addresses. The first three words name this
// program's drag session, the source control and the entry under the start position (its
// absolute position + 1); the rest is WriteDragData's.
struct LboxDragRecord
{
    static constexpr ULONG kSize = 36;
    ULONG m_app = 0;
    ULONG m_source = 0;
    ULONG m_entry = 0;
    BYTE m_free[24] = {};
};
static_assert(sizeof(LboxDragRecord) == LboxDragRecord::kSize);

// This program's drag session: drawn at random once, so that another program's record (or a
// record of an earlier run) does not match.
ULONG LboxDragSession();

class LboxControl : public Control, public LboxView
{
public:
    LboxControl(Window* parent, WinBits style);
    LboxControl(Window* parent, const ResId& id);
    ~LboxControl() override;

    void Command(const CommandEvent& event) override;
    BOOL QueryDrop(DropEvent& event) override;
    BOOL Drop(const DropEvent& event) override;

    // Attaches the model, lends it this control's CloneEntry and learns each entry it holds.
    void SetModel(LboxModel* model);
    void NewModel();
    void Clear();
    ULONG Insert(LboxEntry* entry, LboxEntry* parent, ULONG pos = LBOX_APPEND);
    ULONG Insert(LboxEntry* entry, ULONG pos = LBOX_APPEND) { return Insert(entry, nullptr, pos); }
    void MeasureAll();
    void SetMarked(LboxEntry* entry, BOOL on);
    BOOL IsMarked(const LboxEntry* entry) const;
    void SetEntryFrame(LboxEntry* entry, BOOL on);
    BOOL HasEntryFrame(const LboxEntry* entry) const;

    LboxEntry* First() const { return Entry(GetModel()->First()); }
    LboxEntry* Next(LboxEntry* entry) const { return Entry(GetModel()->Next(entry)); }
    LboxEntry* Prev(LboxEntry* entry) const { return Entry(GetModel()->Prev(entry)); }
    LboxEntry* Last() const { return Entry(GetModel()->Last()); }
    LboxEntry* FirstChild(LboxEntry* parent) const { return Entry(GetModel()->FirstChild(parent)); }
    LboxEntry* NextSibling(LboxEntry* entry) const { return Entry(GetModel()->NextSibling(entry)); }
    LboxEntry* GetParent(const LboxEntry* entry) const { return Entry(GetModel()->GetParent(entry)); }
    LboxEntry* NextVisible(LboxEntry* entry) const { return Entry(GetModel()->NextVisible(this, entry)); }
    LboxEntry* PrevVisible(LboxEntry* entry) const { return Entry(GetModel()->PrevVisible(this, entry)); }
    LboxEntry* FirstSelected() const { return Entry(GetModel()->FirstSelected(this)); }
    LboxEntry* NextSelected(LboxEntry* entry) const { return Entry(GetModel()->NextSelected(this, entry)); }
    BOOL IsSelected(const LboxEntry* entry) const;
    BOOL IsExpanded(const LboxEntry* entry) const;
    LboxEntryState* GetEntryState(const LboxEntry* entry) const
    {
        return static_cast<LboxEntryState*>(GetState(entry));
    }
    ULONG GetEntryCount() const { return GetModel()->GetEntryCount(); }

    WinBits GetStyle() const { return m_style; }
    USHORT GetCtlFlags() const { return m_ctlFlags; }
    USHORT GetDragDropMode() const { return m_dragDropMode; }
    SelectionMode GetSelectionMode() const { return m_selectionMode; }
    LboxEntry* GetHdlEntry() const { return m_hdlEntry; }
    void SetHdlEntry(LboxEntry* entry) { m_hdlEntry = entry; }

    void SetExpandedHdl(const Link& link) { m_expandedHdl = link; }
    void SetExpandingHdl(const Link& link) { m_expandingHdl = link; }
    void SetSelectHdl(const Link& link) { m_selectHdl = link; }
    void SetDeselectHdl(const Link& link) { m_deselectHdl = link; }
    void SetDoubleClickHdl(const Link& link) { m_doubleClickHdl = link; }

    // The operations the tree control overrides.
    virtual LboxEntry* GetDropTarget(const Point& pos);
    virtual void WriteDragData(const Point& pos, LboxDragRecord& record);
    virtual void ReadDragData(const Point& pos, const LboxDragRecord& record);
    virtual void RequestEdit(LboxEntry* entry, LboxItem* item, const Point& pos);
    virtual void EditEnded(const String& text);
    LboxNodeState* CreateNodeState(LboxNode* node) override;
    void InitNodeState(LboxNodeState* state, LboxNode* node) override;
    virtual void EntryMeasured(LboxEntry* entry);
    virtual LboxEntry* GetEntryAt(const Point& pos, BOOL overItemOnly = FALSE);
    // Measures every item again.
    virtual void InvalidateEntry(LboxEntry* entry);
    virtual BOOL IsTree() const { return FALSE; }
    virtual void SetDragDropMode(USHORT mode);
    virtual void SetSelectionMode(SelectionMode mode);
    virtual void MakeVisible(LboxEntry* entry);
    virtual BOOL Expand(LboxEntry* entry);
    virtual BOOL Collapse(LboxEntry* entry);
    virtual BOOL Select(LboxEntry* entry, BOOL on = TRUE);
    virtual ULONG SelectChildren(LboxEntry* entry, BOOL on);
    virtual void SelectAll(BOOL on, BOOL paint = TRUE);
    virtual void Expanded();
    virtual BOOL Expanding();
    virtual void Selected();
    virtual void Deselected();
    virtual BOOL DoubleClicked();
    virtual void RequestingChildren(LboxEntry* parent);
    virtual void StartDrag(const Point& pos);
    virtual void DragFinished();
    virtual Region GetDragRegion() const;
    virtual USHORT NotifyStartDrag(LboxEntry* entry);
    virtual BOOL NotifyAcceptDrop(LboxEntry* entry);
    virtual void EntryRemoving(LboxEntry* entry);
    virtual void ShowTargetEmphasis(LboxEntry* entry, BOOL show);
    virtual LboxEntry* CloneEntry(LboxEntry* source);
    virtual LboxEntry* CreateEntry() const;
    virtual USHORT NotifyMoving(LboxEntry* target, LboxEntry* entry, LboxEntry*& newParent, ULONG& pos);
    virtual USHORT NotifyCopying(LboxEntry* target, LboxEntry* entry, LboxEntry*& newParent, ULONG& pos);

    void OnEntryChanged(LboxNode* entry) override;

    // Whether a drag record names this program's current drag source; the control it names.
    static LboxControl* CheckDragRecord(const LboxDragRecord& record);
    // The token a drag record names this control by.
    ULONG GetDragToken() const { return m_dragToken; }
    static LboxControl* GetDragSource();
    // A control that goes is no drag's source or target any more.
    static void ForgetDragControl(const LboxControl* control);

    static LboxEntry* Entry(LboxNode* node) { return static_cast<LboxEntry*>(node); }

protected:
    // The control's window bits: the tree's own style bits are not the window's.
    static WinBits WindowBits(WinBits style);
    void MeasureItems(LboxEntry* entry);
    // The source's selected entries moved or copied to the places NotifyMoving or NotifyCopying
    // gives for the target; FALSE when any was skipped.
    BOOL TransferSelection(LboxControl* source, LboxEntry* target, BOOL copy);
    void RemoveSelection();
    void CollectSelection(std::vector<LboxEntry*>& entries);
    static BOOL HasFormat();
    static ULONG DragFormat();
    LONG CloneHdl(LboxCloneNode* record);

    WinBits m_style;
    Pointer m_movePointer;
    Pointer m_copyPointer;
    USHORT m_dragOptions = 0x1F;
    USHORT m_ctlFlags = 0;
    USHORT m_dropCount = 0;
    Link m_expandedHdl;
    Link m_expandingHdl;
    Link m_selectHdl;
    Link m_deselectHdl;
    Link m_doubleClickHdl;
    LboxEntry* m_hdlEntry = nullptr;
    SelectionMode m_selectionMode = SINGLE_SELECTION;
    USHORT m_dragDropMode = 0;
    LboxEntry* m_emphasisEntry = nullptr;
    LboxEditWindow* m_editWindow = nullptr;

private:
    void ImplInit();
    BOOL ActionAllowed(ULONG action, BOOL sameControl) const;

    ULONG m_dragToken = 0;
};
