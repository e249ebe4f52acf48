/*
 * Builds the tree list box's control layer, which turns calls on entries into changes to the model
 * and passes layout, scrolling and input to m_impl. Model changes come back through the On...
 * methods and Notify, which measure entries, drop pointers to removed ones and tell m_impl.
 * Setters seldom compute columns themselves: they set LBOXTREE_RECALCTABS, and Paint settles it
 * before drawing. Row height and node image width are shared by all rows and mostly only grow,
 * until the model is cleared. ImplInit has to make m_impl before nearly anything else may run.
 */
#include "setup/ui/treelist/TreeLboxControl.h"

#include "gui/app/Application.h"
#include "gui/app/Help.h"
#include "gui/app/KeyEvent.h"
#include "setup/ui/treelist/LboxButtonData.h"
#include "setup/ui/treelist/LboxEditWindow.h"
#include "setup/ui/treelist/LboxItems.h"
#include "tools/intl/International.h"

namespace
{
constexpr ColorName kWindowTextColour = 30;
constexpr ColorName kEntryFieldColour = 29;
constexpr USHORT kEditKey = KEY_F1 + 8 + KEY_SHIFT; // Shift+F9
} // namespace

TreeLboxControl::TreeLboxControl(Window* parent, WinBits style) : LboxControl(parent, style)
{
    ImplInit(style);
}

TreeLboxControl::TreeLboxControl(Window* parent, const ResId& id) : LboxControl(parent, id)
{
    // The resource constructor has no style word to hand on, so the tree starts with style 0.
    ImplInit(0);
    // Called by hand because a virtual call made while the base was being constructed could not
    // reach this class's Resize.
    Resize();
}

void TreeLboxControl::ImplInit(WinBits style)
{
    // The starting value is taken back by SetExtraHeight(0) below. With a text height of 15,
    // ApplyFont makes the row 17, then 17 + 0 - 2 gives 15 again.
    m_extraHeight = 2;
    // Must come before the setters below, since SetExtraHeight and SetStyle call into m_impl
    // without a check.
    m_impl = std::make_unique<LboxImpl>(this, style);
    ApplyFont();
    SetExtraHeight(0);
    Window::SetPen(Pen(PEN_NULL));
    SetBackgroundBrush(Brush(Color(kEntryFieldColour), BRUSH_SOLID));
    SetStyle(style);
    SetTabs();
    // The accelerator is only prepared here. It takes effect when GetFocus installs it, and that
    // needs LBOXCTL_EDITBYKEY.
    m_editAccel.InsertItem(1, KeyCode(kEditKey));
    m_editAccel.PushSelectHdl(Link::Create<&TreeLboxControl::EditAccelHdl>(this));
    // The base holds the selection mode already, so the new m_impl has to be brought in line with
    // it.
    m_impl->SetSelectionMode(GetSelectionMode());
}

TreeLboxControl::~TreeLboxControl()
{
    // The application would otherwise keep a pointer to an accelerator that dies with this object.
    if (m_editAccelInstalled)
        Application::RemoveAccel(&m_editAccel);
    delete m_editWindow;
    m_editWindow = nullptr;
    // Released by hand while the other members still live. From here on the handlers that test
    // m_impl, such as OnInserted and OnCleared, do nothing.
    m_impl.reset();
}

LboxStringItem* TreeLboxControl::GetTextItem(const LboxEntry* entry) const
{
    return entry ? static_cast<LboxStringItem*>(entry->GetItem(LBOXITEM_STRING)) : nullptr;
}

LONG TreeLboxControl::CompareEntries(LboxCompareNodes* nodes)
{
    const LboxStringItem* a = GetTextItem(Entry(nodes->m_first));
    const LboxStringItem* b = GetTextItem(Entry(nodes->m_second));
    // An entry without a text item compares equal to everything, so it has no sort place of its
    // own.
    if (!a || !b)
        return LBOXCOMPARE_EQUAL;
    return Application::GetAppInternational().Compare(a->GetText(), b->GetText(), static_cast<CharSet>(9));
}

// Settings.

void TreeLboxControl::SetStyle(WinBits style)
{
    // ApplySortMode reads m_style, so it has to be stored first.
    m_style = style;
    m_treeFlags |= LBOXTREE_RECALCTABS;
    ApplySortMode();
    m_impl->SetStyle(style);
    m_impl->Resize();
    Invalidate();
}

void TreeLboxControl::ApplySortMode()
{
    // The compare handler points at this control and is set only together with ascending order. An
    // unsorted model gets an empty link.
    if (m_style & LBOXSTYLE_SORTED)
    {
        GetModel()->SetSortMode(LBOXSORT_ASCENDING);
        GetModel()->SetCompareHdl(Link::Create<&TreeLboxControl::CompareEntries>(this));
    }
    else
    {
        GetModel()->SetSortMode(LBOXSORT_NONE);
        GetModel()->SetCompareHdl(Link());
    }
}

// Puts the control's own colour and transparency over the current font, then raises the row height
// to fit one line of text plus the extra height. It never lowers the height, so a smaller font
// leaves the rows as they are.
void TreeLboxControl::ApplyFont()
{
    Font font = GetFont();
    font.SetTransparent(1);
    font.SetColor(Color(kWindowTextColour));
    OutputDevice::SetFont(font);
    const LONG h = GetTextSize(String("X")).Height() + m_extraHeight;
    if (h > m_entryHeight)
        m_entryHeight = static_cast<USHORT>(h);
}

void TreeLboxControl::SetFont(const Font& font)
{
    OutputDevice::SetFont(font);
    ApplyFont();
    // Item sizes were taken with the old font, so they are measured again before m_impl lays out
    // its rows.
    MeasureAll();
    m_impl->ResetButtonGeometry();
    m_impl->Resize();
    Invalidate();
}

void TreeLboxControl::SetExtraHeight(SHORT extra)
{
    // Swaps the old extra height for the new one inside the row height: a row of 18 with extra 2,
    // set to extra 5, becomes 18 + 5 - 2 = 21. The old m_extraHeight is needed here, so it is
    // overwritten only afterwards.
    const LONG h = static_cast<LONG>(m_entryHeight) + extra - m_extraHeight;
    m_extraHeight = extra;
    // A strongly negative extra could bring the height to zero or below; it stops at 1, and
    // ApplyFont may raise it again.
    m_entryHeight = static_cast<USHORT>(h > 0 ? h : 1);
    ApplyFont();
    MeasureAll();
    m_impl->ResetButtonGeometry();
    m_impl->Resize();
}

void TreeLboxControl::SetEntryHeight(SHORT height)
{
    // Rows can only be made taller this way. A request at or below the present height changes
    // nothing and does not fix the height either.
    if (height <= static_cast<SHORT>(m_entryHeight))
        return;
    m_entryHeight = static_cast<USHORT>(height);
    // Keeps RecalcEntryHeight from computing the height afresh when the model is cleared. Taller
    // items can still raise it in MeasureNodeImages.
    m_treeFlags |= LBOXTREE_FIXEDHEIGHT;
    ApplyFont();
    m_impl->ResetButtonGeometry();
    m_impl->Resize();
    Invalidate();
}

void TreeLboxControl::SetIndent(USHORT indent)
{
    m_indent = indent;
    m_treeFlags |= LBOXTREE_RECALCTABS;
    m_impl->ResetButtonGeometry();
    Invalidate();
}

void TreeLboxControl::SetNodeImageMask(BOOL cursor)
{
    // Entries take the mask when InitEntry builds their node image item, so this should be set
    // before they are inserted.
    m_nodeImageMask = cursor ? LBOXSTATE_CURSOR : LBOXSTATE_EXPANDED;
}

void TreeLboxControl::SetDefaultNodeImages(const Image& collapsed, const Image& expanded)
{
    m_defaultCollapsed = collapsed;
    m_defaultExpanded = expanded;
    // The widest node image seen so far is kept, so narrower defaults do not shrink the column.
    for (const Image* image : {&collapsed, &expanded})
        if (image->GetSizePixel().Width() > m_maxNodeImageWidth)
            m_maxNodeImageWidth = static_cast<USHORT>(image->GetSizePixel().Width());
    m_treeFlags |= LBOXTREE_RECALCTABS;
    m_impl->ResetButtonGeometry();
}

void TreeLboxControl::SetNodeButtonImages(const Image& collapsed, const Image& expanded)
{
    for (const Image* image : {&collapsed, &expanded})
    {
        // Expand buttons are drawn inside the row, so the row grows to the taller of the two
        // images plus the extra height.
        const LONG h = image->GetSizePixel().Height() + m_extraHeight;
        if (h > m_entryHeight)
            m_entryHeight = static_cast<USHORT>(h);
    }
    m_impl->SetNodeButtonImages(collapsed, expanded);
    m_treeFlags |= LBOXTREE_RECALCTABS;
    m_impl->Resize();
}

void TreeLboxControl::SetButtonData(LboxButtonData* data)
{
    // The pointer is kept but not deleted by the destructor, so the data must outlive its use
    // here. Null turns check buttons off.
    m_checkButtonData = data;
    if (data)
    {
        data->SetClickHdl(Link::Create<&TreeLboxControl::ButtonClickHdl>(this));
        // InitEntry looks at this flag, so entries inserted before it was set have no button item.
        // SetButtonState and GetButtonState allow for that.
        m_treeFlags |= LBOXTREE_CHKBTN;
        const LONG h = data->GetImageSize().Height() + m_extraHeight;
        if (h > m_entryHeight)
            m_entryHeight = static_cast<USHORT>(h);
    }
    else
        m_treeFlags &= ~LBOXTREE_CHKBTN;
    m_treeFlags |= LBOXTREE_RECALCTABS;
    Invalidate();
}

void TreeLboxControl::SetHighlightRange(USHORT first, USHORT last)
{
    m_treeFlags |= LBOXTREE_USESEL;
    // The bounds may come in either order: (5, 2) is stored as first 2, last 5.
    m_firstSelTab = first < last ? first : last;
    m_lastSelTab = first < last ? last : first;
    m_treeFlags |= LBOXTREE_RECALCTABS;
    // The remembered focus width belongs to the old range and has to be worked out again.
    ForgetFocusWidth();
    Invalidate();
}

void TreeLboxControl::ClearHighlightRange()
{
    m_treeFlags &= ~LBOXTREE_USESEL;
    m_treeFlags |= LBOXTREE_RECALCTABS;
    ForgetFocusWidth();
    Invalidate();
}

void TreeLboxControl::SetUpdateMode(BOOL on)
{
    Window::SetUpdateMode(on);
    // Turning updates back on lets m_impl catch up with what changed while they were off.
    if (on)
        m_impl->UpdateAll();
}

BOOL TreeLboxControl::IsAddMode() const
{
    return m_impl->IsAddModeOn();
}

void TreeLboxControl::ClearAddMode()
{
    m_impl->SetAddMode(FALSE);
}

LONG TreeLboxControl::ButtonClickHdl(LboxButtonData* data)
{
    // The clicked entry is stored first, so that the handler run by CheckButtonClicked can ask for
    // it with GetHdlEntry.
    SetHdlEntry(data->GetLastEntry());
    CheckButtonClicked();
    return 0;
}

// Entries.

void TreeLboxControl::InitEntry(LboxEntry* entry, const String& text, const Image& collapsed,
                                const Image& expanded)
{
    // Items are later fetched by type rather than by position, so the optional button in front
    // does not disturb the other lookups.
    if (m_treeFlags & LBOXTREE_CHKBTN)
        entry->AddItem(new LboxButtonItem(m_checkButtonData));
    entry->AddItem(new LboxNodeImageItem(collapsed, expanded, m_nodeImageMask));
    entry->AddItem(new LboxStringItem(text));
}

LboxEntry* TreeLboxControl::InsertEntry(const String& text, LboxEntry* parent, BOOL childrenOnDemand,
                                        ULONG pos)
{
    return InsertWithImages(text, m_defaultCollapsed, m_defaultExpanded, parent, childrenOnDemand, pos);
}

LboxEntry* TreeLboxControl::InsertEntry(const String& text, const Image& expanded, const Image& collapsed,
                                        LboxEntry* parent, BOOL childrenOnDemand, ULONG pos)
{
    // This overload takes the expanded image before the collapsed one, while InsertWithImages
    // takes them the other way round.
    for (const Image* image : {&collapsed, &expanded})
        if (image->GetSizePixel().Width() > m_maxNodeImageWidth)
        {
            m_maxNodeImageWidth = static_cast<USHORT>(image->GetSizePixel().Width());
            m_treeFlags |= LBOXTREE_RECALCTABS;
            m_impl->ResetButtonGeometry();
        }
    return InsertWithImages(text, collapsed, expanded, parent, childrenOnDemand, pos);
}

LboxEntry* TreeLboxControl::InsertWithImages(const String& text, const Image& collapsed,
                                             const Image& expanded, LboxEntry* parent, BOOL childrenOnDemand,
                                             ULONG pos)
{
    LboxEntry* entry = CreateEntry();
    InitEntry(entry, text, collapsed, expanded);
    if (childrenOnDemand)
        entry->SetFlags(entry->GetFlags() | LBOXENTRY_CHILDRENONDEMAND);
    // The flag covers just the insert. While it is set, MeasureNodeImages may skip an entry whose
    // images equal those measured last, which saves work when many alike are added.
    m_treeFlags |= LBOXTREE_INSERTENTRY;
    GetModel()->Insert(entry, parent, pos);
    m_treeFlags &= ~LBOXTREE_INSERTENTRY;
    return entry;
}

// Builds a new entry from the source's text, images, user data and on-demand flag. Its check
// button is a fresh item, so the button state is not carried over. The source must not be null,
// and the copy is returned without being inserted in the model.
LboxEntry* TreeLboxControl::CloneEntry(LboxEntry* source)
{
    const LboxStringItem* text = GetTextItem(source);
    const auto* node = static_cast<const LboxNodeImageItem*>(source->GetItem(LBOXITEM_NODEIMAGE));
    LboxEntry* entry = CreateEntry();
    InitEntry(entry, text ? text->GetText() : String(), node ? node->GetCollapsedImage() : m_defaultCollapsed,
              node ? node->GetExpandedImage() : m_defaultExpanded);
    entry->LboxNode::CopyFrom(*source);
    // Only the on-demand flag is kept. Others, such as LBOXENTRY_NOCHILDREN, describe what
    // happened to the source.
    entry->SetFlags(source->GetFlags() & LBOXENTRY_CHILDRENONDEMAND);
    entry->SetUserData(source->GetUserData());
    return entry;
}

String TreeLboxControl::GetEntryText(const LboxEntry* entry) const
{
    const LboxStringItem* item = GetTextItem(entry);
    return item ? item->GetText() : String();
}

void TreeLboxControl::SetEntryText(LboxEntry* entry, const String& text)
{
    LboxStringItem* item = GetTextItem(entry);
    if (!item)
        return;
    item->SetText(text);
    // The stored size still belongs to the old text and is renewed before the entry is drawn
    // again.
    item->Measure(*this, this, entry, nullptr);
    GetModel()->InvalidateEntry(entry);
}

Image TreeLboxControl::GetExpandedImage(const LboxEntry* entry) const
{
    const auto* item = static_cast<const LboxNodeImageItem*>(entry->GetItem(LBOXITEM_NODEIMAGE));
    return item ? item->GetExpandedImage() : Image();
}

Image TreeLboxControl::GetCollapsedImage(const LboxEntry* entry) const
{
    const auto* item = static_cast<const LboxNodeImageItem*>(entry->GetItem(LBOXITEM_NODEIMAGE));
    return item ? item->GetCollapsedImage() : Image();
}

void TreeLboxControl::SetExpandedImage(LboxEntry* entry, const Image& image)
{
    if (auto* item = static_cast<LboxNodeImageItem*>(entry->GetItem(LBOXITEM_NODEIMAGE)))
    {
        item->SetExpandedImage(image);
        GetModel()->InvalidateEntry(entry);
        // Outside an insert the full measurement runs, so a larger image can widen the column and
        // raise the rows.
        MeasureNodeImages(entry);
    }
}

void TreeLboxControl::SetCollapsedImage(LboxEntry* entry, const Image& image)
{
    if (auto* item = static_cast<LboxNodeImageItem*>(entry->GetItem(LBOXITEM_NODEIMAGE)))
    {
        item->SetCollapsedImage(image);
        GetModel()->InvalidateEntry(entry);
        MeasureNodeImages(entry);
    }
}

void TreeLboxControl::SetButtonState(LboxEntry* entry, USHORT state)
{
    if (!(m_treeFlags & LBOXTREE_CHKBTN))
        return;
    auto* item = static_cast<LboxButtonItem*>(entry->GetItem(LBOXITEM_BUTTON));
    if (!item)
        return;
    // Any value other than checked or tristate counts as unchecked.
    const USHORT bits = state == LBOXBUTTONSTATE_CHECKED    ? LBOXBUTTON_CHECKED
                        : state == LBOXBUTTONSTATE_TRISTATE ? LBOXBUTTON_TRISTATE
                                                            : LBOXBUTTON_UNCHECKED;
    // The low three bits are cleared first so that the old state does not linger beside the new
    // one; higher flags stay. Flags of 0x000A become 0x0008 before the new bit is added.
    item->SetButtonFlags(static_cast<USHORT>((item->GetButtonFlags() & ~0x0007) | bits));
    m_impl->InvalidateEntry(entry);
}

USHORT TreeLboxControl::GetButtonState(const LboxEntry* entry) const
{
    if (!(m_treeFlags & LBOXTREE_CHKBTN))
        return LBOXBUTTONSTATE_UNCHECKED;
    const auto* item = static_cast<const LboxButtonItem*>(entry->GetItem(LBOXITEM_BUTTON));
    if (!item)
        return LBOXBUTTONSTATE_UNCHECKED;
    // Checked is tested first and wins if both bits are set.
    if (item->GetButtonFlags() & LBOXBUTTON_CHECKED)
        return LBOXBUTTONSTATE_CHECKED;
    if (item->GetButtonFlags() & LBOXBUTTON_TRISTATE)
        return LBOXBUTTONSTATE_TRISTATE;
    return LBOXBUTTONSTATE_UNCHECKED;
}

void TreeLboxControl::SetCurEntry(LboxEntry* entry)
{
    m_impl->SetCurEntry(entry);
}

void TreeLboxControl::RemoveEntryKeepChildren(LboxEntry* entry)
{
    LboxEntry* parent = GetParent(entry);
    // Children are moved out one by one until none is left, because removing the entry takes its
    // subtree along. In an unsorted list A, B, C where B holds x and y, the result is A, C, x, y.
    while (LboxEntry* child = FirstChild(entry))
        GetModel()->Move(child, parent, LBOX_APPEND);
    GetModel()->Remove(entry);
}

void TreeLboxControl::ScrollEntries(LONG n)
{
    m_impl->ScrollEntries(n);
}

// The operations of the base.

void TreeLboxControl::RequestingChildren(LboxEntry* parent)
{
    // The default puts in a placeholder, so that an on-demand entry has something to expand.
    // Classes that load real children override this.
    if (!parent->HasChildren())
        InsertEntry(String("<dummy>"), parent, FALSE, LBOX_APPEND);
}

BOOL TreeLboxControl::Expand(LboxEntry* entry)
{
    if (!entry)
        return FALSE;
    SetHdlEntry(entry);
    // Children on demand have to arrive before the test below, or the entry would be marked as
    // childless.
    if (entry->HasChildrenOnDemand())
        RequestingChildren(entry);
    if (!entry->HasChildren())
    {
        entry->SetFlags(entry->GetFlags() | LBOXENTRY_NOCHILDREN);
        m_impl->InvalidateEntry(entry);
        return FALSE;
    }
    BOOL expanded = FALSE;
    // Expanding() and Expanded() serve both directions; this flag tells their handlers which one
    // is under way. Collapse clears it.
    m_ctlFlags |= LBOXCTL_EXPANDING;
    if (Expanding())
    {
        expanded = TRUE;
        // An entry that is already open still gets both notifications and returns TRUE, but the
        // model is left alone.
        if (!IsExpanded(entry))
        {
            GetModel()->Expand(this, entry);
            m_impl->EntryExpanded(entry);
        }
        Expanded();
    }
    entry->SetFlags(entry->GetFlags() & ~LBOXENTRY_NOCHILDREN);
    return expanded;
}

BOOL TreeLboxControl::Collapse(LboxEntry* entry)
{
    if (!entry)
        return FALSE;
    m_ctlFlags &= ~LBOXCTL_EXPANDING;
    SetHdlEntry(entry);
    // The handler can refuse, and then neither the model nor m_impl is touched.
    if (!Expanding())
        return FALSE;
    if (IsExpanded(entry))
    {
        // m_impl is told twice: before the collapse, while the children still count as visible,
        // and after it, when they no longer do.
        m_impl->CollapsingEntry(entry);
        GetModel()->Collapse(this, entry);
        m_impl->EntryCollapsed(entry);
    }
    Expanded();
    return TRUE;
}

BOOL TreeLboxControl::Select(LboxEntry* entry, BOOL on)
{
    // FALSE comes back for a null entry or when the model does not carry out the change; no
    // handler runs then.
    if (!entry || !GetModel()->Select(this, entry, on))
        return FALSE;
    // During a select-all the cursor, the per-entry update and the handlers are skipped for each
    // entry.
    if (!(m_impl->GetFlags() & LBOXIMPL_INSELECTALL))
    {
        // With single selection the cursor follows the selected entry.
        if (on && m_impl->IsSingleSelection() && entry != m_impl->GetCursor())
            m_impl->SetCursor(entry);
        m_impl->EntrySelected(entry, on);
        SetHdlEntry(entry);
        if (on)
            Selected();
        else
            Deselected();
    }
    return TRUE;
}

// Selects or deselects the whole subtree below the entry, not just its direct children, and leaves
// the entry itself alone. The result counts entries visited, including those whose state did not
// change.
ULONG TreeLboxControl::SelectChildren(LboxEntry* entry, BOOL on)
{
    m_impl->ResetEngine();
    if (!entry->HasChildren())
        return 0;
    ULONG visited = 0;
    LONG depth = 0;
    // Depth is relative to the entry, and the walk stops once it is back at 0. If the first of two
    // children has a child of its own, the depths run 1, 2, 1 and the result is 3.
    for (LboxNode* node = GetModel()->Next(entry, &depth); node && depth > 0;
         node = GetModel()->Next(node, &depth))
    {
        Select(Entry(node), on);
        ++visited;
    }
    return visited;
}

void TreeLboxControl::SelectAll(BOOL on, BOOL)
{
    m_impl->SelectAll(on, TRUE, TRUE);
}

void TreeLboxControl::MakeVisible(LboxEntry* entry)
{
    m_impl->MakeVisible(entry);
}

void TreeLboxControl::InvalidateEntry(LboxEntry* entry)
{
    MeasureItems(entry);
    m_impl->InvalidateEntry(entry);
}

LboxEntry* TreeLboxControl::GetEntryAt(const Point& pos, BOOL overItemOnly)
{
    LboxEntry* entry = m_impl->GetEntry(pos);
    if (!entry || !overItemOnly)
        return entry;
    // Taking off the map origin turns the window position into a column position: x 10 with the
    // origin scrolled to -50 is 60.
    const LONG x = pos.X() - GetMapMode().GetOrigin().X();
    return GetItemAt(entry, x) ? entry : nullptr;
}

void TreeLboxControl::SetDragDropMode(USHORT mode)
{
    LboxControl::SetDragDropMode(mode);
    m_impl->SetDragDropMode(mode);
}

void TreeLboxControl::SetSelectionMode(SelectionMode mode)
{
    LboxControl::SetSelectionMode(mode);
    m_impl->SetSelectionMode(mode);
}

Region TreeLboxControl::GetDragRegion() const
{
    LboxEntry* cursor = m_impl->GetCursor();
    if (!cursor)
        return Region();
    // GetFocusRect is not const, though this method is.
    auto* self = const_cast<TreeLboxControl*>(this);
    return Region(self->GetFocusRect(cursor, m_impl->GetEntryLine(cursor)));
}

// Notifications of the tree's own.

void TreeLboxControl::NotifyBeginScroll() {}
void TreeLboxControl::NotifyEndScroll() {}
void TreeLboxControl::NotifyScrolling(LONG) {}

void TreeLboxControl::NotifyScrolled()
{
    m_scrolledHdl.Call(this);
}

void TreeLboxControl::NotifyInvalidating() {}

void TreeLboxControl::CheckButtonClicked()
{
    m_checkButtonHdl.Call(this);
}

BOOL TreeLboxControl::EditingEntry(LboxEntry*, LboxEditSelection&)
{
    return TRUE;
}

BOOL TreeLboxControl::EditedEntry(LboxEntry*, const String&)
{
    return TRUE;
}

// Model notifications.

void TreeLboxControl::MeasureNodeImages(LboxEntry* entry)
{
    const auto* node = static_cast<const LboxNodeImageItem*>(entry->GetItem(LBOXITEM_NODEIMAGE));
    if (node)
    {
        // Equal images are skipped only during an insert, and the height check below is skipped
        // with them.
        const BOOL same = (m_treeFlags & LBOXTREE_INSERTENTRY) &&
                          node->GetCollapsedImage() == m_prevCollapsed &&
                          node->GetExpandedImage() == m_prevExpanded;
        if (same)
            return;
        m_prevCollapsed = node->GetCollapsedImage();
        m_prevExpanded = node->GetExpandedImage();
        for (const Image* image : {&m_prevCollapsed, &m_prevExpanded})
            if (image->GetSizePixel().Width() > m_maxNodeImageWidth)
            {
                m_maxNodeImageWidth = static_cast<USHORT>(image->GetSizePixel().Width());
                m_treeFlags |= LBOXTREE_RECALCTABS;
                m_impl->ResetButtonGeometry();
            }
    }
    LONG tallest = 0;
    // The state may be missing, and then the tallest item stays 0 and the height is not touched.
    if (LboxEntryState* state = GetEntryState(entry))
        for (USHORT i = 0; i < state->GetSizeCount(); ++i)
            tallest = std::max(tallest, state->GetSize(i)->m_height);
    if (tallest > m_entryHeight)
    {
        m_entryHeight = static_cast<USHORT>(tallest);
        ApplyFont();
        m_impl->ResetButtonGeometry();
        m_impl->Resize();
    }
}

void TreeLboxControl::OnInserted(LboxNode* node)
{
    if (!m_impl)
        return;
    MeasureNodeImages(Entry(node));
    m_impl->EntryInserted(Entry(node));
}

void TreeLboxControl::OnTreeInserted(LboxNode* node)
{
    if (!m_impl)
        return;
    LONG depth = 0;
    // Walks the inserted node and its descendants. The node itself has depth 0, so it is let in by
    // name; the next node at depth 0 lies outside the subtree and ends the loop.
    for (LboxNode* n = node; n && (n == node || depth > 0); n = GetModel()->Next(n, &depth))
        MeasureNodeImages(Entry(n));
    m_impl->EntryInserted(Entry(node));
}

void TreeLboxControl::OnMoving(LboxNode* entry, LboxNode*, ULONG)
{
    m_impl->MovingEntry(Entry(entry));
}

void TreeLboxControl::OnMoved(LboxNode* entry)
{
    m_impl->EntryMoved(Entry(entry));
}

void TreeLboxControl::OnRemoving(LboxNode* node)
{
    LboxEntry* entry = Entry(node);
    // An edit or a drop target inside the subtree goes with it.
    if (m_editEntry && (m_editEntry == entry || GetModel()->IsDescendant(entry, m_editEntry)))
    {
        // Ended with nothing to deliver to: the entry is on its way out.
        m_editEntry = nullptr;
        m_editItem = nullptr;
        EndEditing(TRUE);
    }
    if (m_emphasisEntry && (m_emphasisEntry == entry || GetModel()->IsDescendant(entry, m_emphasisEntry)))
    {
        // The emphasis is taken off while the entry still exists, and only then forgotten.
        ShowTargetEmphasis(m_emphasisEntry, FALSE);
        m_emphasisEntry = nullptr;
    }
    // Handlers must not be given an entry that is about to go, nor one below it.
    if (GetHdlEntry() && (GetHdlEntry() == entry || GetModel()->IsDescendant(entry, GetHdlEntry())))
        SetHdlEntry(nullptr);
    // Whatever needs the entry has to happen here, since OnRemoved makes no use of its node.
    m_impl->RemovingEntry(entry);
    EntryRemoving(entry);
}

void TreeLboxControl::OnRemoved(LboxNode*)
{
    m_impl->EntryRemoved();
}

void TreeLboxControl::OnEntryChanged(LboxNode* entry)
{
    LboxControl::OnEntryChanged(entry);
    // The cursor is hidden around the redraw and shown again after it, so that it is not left half
    // drawn.
    if (Entry(entry) == m_impl->GetCursor())
        m_impl->ShowCursor(FALSE);
    m_impl->InvalidateEntry(Entry(entry));
    if (Entry(entry) == m_impl->GetCursor())
        m_impl->ShowCursor(TRUE);
}

void TreeLboxControl::RecalcEntryHeight()
{
    if (m_treeFlags & LBOXTREE_FIXEDHEIGHT)
        return;
    // ApplyFont and the image loop only raise the height, so it has to start from zero to be able
    // to shrink.
    m_entryHeight = 0;
    ApplyFont();
    for (const Image* image : {&m_defaultCollapsed, &m_defaultExpanded})
    {
        const LONG h = image->GetSizePixel().Height() + m_extraHeight;
        if (h > m_entryHeight)
            m_entryHeight = static_cast<USHORT>(h);
    }
}

void TreeLboxControl::OnCleared()
{
    if (!m_impl)
        return;
    // The edit window is deleted outright, with no text delivered, because the entry it belonged
    // to is gone.
    delete m_editWindow;
    m_editWindow = nullptr;
    m_ctlFlags &= ~LBOXCTL_EDITING;
    m_editEntry = nullptr;
    m_editItem = nullptr;
    m_emphasisEntry = nullptr;
    SetHdlEntry(nullptr);
    m_impl->Clear();
    ForgetFocusWidth();
    m_maxNodeImageWidth = 0;
    for (const Image* image : {&m_defaultCollapsed, &m_defaultExpanded})
        if (image->GetSizePixel().Width() > m_maxNodeImageWidth)
            m_maxNodeImageWidth = static_cast<USHORT>(image->GetSizePixel().Width());
    // Without this, the first insert with the same images as before would be skipped in
    // MeasureNodeImages, though the column width has just been reset.
    m_prevCollapsed = Image();
    m_prevExpanded = Image();
    m_treeFlags |= LBOXTREE_RECALCTABS;
    RecalcEntryHeight();
    Invalidate();
}

void TreeLboxControl::Notify(USHORT code, LboxNode* entry, LboxNode* entry2, ULONG pos)
{
    LboxControl::Notify(code, entry, entry2, pos);
    if (!m_impl)
        return;
    switch (code)
    {
    case LBOX_RESORTING:
        // Painting is held back while the order changes. The window's own method is enough here;
        // the control's version is used to switch it on again, as that also updates m_impl.
        Window::SetUpdateMode(FALSE);
        break;
    case LBOX_RESORTED:
        SetCurEntry(First());
        SetUpdateMode(TRUE);
        Invalidate();
        break;
    case LBOX_CLEARED:
        // Also the end of attaching another model: it sorts as this control's style says.
        ApplySortMode();
        if (GetUpdateMode())
            Update();
        break;
    default:
        break;
    }
}

// Window.

Size TreeLboxControl::GetOutputAreaPixel() const
{
    // Falls back to the full window size while there is no m_impl to know about scroll bars.
    return m_impl ? m_impl->GetOutputSize() : Window::GetOutputSizePixel();
}

void TreeLboxControl::Paint(const Rectangle& rect)
{
    // Setters only mark the tabs as out of date, so they are settled here before a row is drawn
    // with them.
    RecalcTabsIfDirty();
    m_impl->Paint(rect);
}

void TreeLboxControl::MouseButtonDown(const MouseEvent& event)
{
    m_impl->MouseButtonDown(event);
}

void TreeLboxControl::MouseButtonUp(const MouseEvent& event)
{
    m_impl->MouseButtonUp(event);
}

void TreeLboxControl::MouseMove(const MouseEvent& event)
{
    m_impl->MouseMove(event);
}

void TreeLboxControl::Command(const CommandEvent& event)
{
    m_impl->Command(event);
}

void TreeLboxControl::KeyInput(const KeyEvent& event)
{
    if (IsEditingActive())
        return;
    const KeyCode& key = event.GetKeyCode();
    // Marks that a key is being handled. Both ways out below have to clear it again.
    m_ctlFlags |= LBOXCTL_INKEYINPUT;
    if ((m_ctlFlags & LBOXCTL_EDITBYKEY) && key.GetCode() == KEY_RETURN && key.GetModifier() == KEY_MOD2)
    {
        m_ctlFlags &= ~LBOXCTL_INKEYINPUT;
        EditEntry(nullptr);
        return;
    }
    const BOOL handled = m_impl->KeyInput(event);
    m_ctlFlags &= ~LBOXCTL_INKEYINPUT;
    if (!handled)
        Control::KeyInput(event);
}

void TreeLboxControl::GetFocus()
{
    // The accelerator is registered with the application, not with this window, so it is held only
    // while the control has the focus. The stored result stops a second insert and tells LoseFocus
    // whether there is one to remove.
    if ((m_ctlFlags & LBOXCTL_EDITBYKEY) && !m_editAccelInstalled)
        m_editAccelInstalled = Application::InsertAccel(&m_editAccel);
    if (LboxEntry* cursor = m_impl->GetCursor())
        if (LboxNodeState* state = GetState(cursor))
            state->SetFlags(state->GetFlags() | LBOXSTATE_CURSOR);
    Control::GetFocus();
    m_impl->ShowCursor(TRUE);
}

void TreeLboxControl::LoseFocus()
{
    if (m_editAccelInstalled)
    {
        Application::RemoveAccel(&m_editAccel);
        m_editAccelInstalled = FALSE;
    }
    if (LboxEntry* cursor = m_impl->GetCursor())
        if (LboxNodeState* state = GetState(cursor))
            state->SetFlags(state->GetFlags() & ~LBOXSTATE_CURSOR);
    m_impl->ShowCursor(FALSE);
    Control::LoseFocus();
}

void TreeLboxControl::Resize()
{
    // An open edit sits at a position worked out for the old size, so it is cancelled.
    EndEditing(TRUE);
    m_impl->SetFlag(LBOXIMPL_INRESIZE, FALSE);
    m_impl->Resize();
    ForgetFocusWidth();
    // Hiding and showing the cursor makes it appear with the new width.
    m_impl->ShowCursor(FALSE);
    m_impl->ShowCursor(TRUE);
}

void TreeLboxControl::RequestHelp(const HelpEvent& event)
{
    if (event.GetMode() & 8)
    {
        const Point pos = ScreenToOutputPixel(event.GetMousePosPixel());
        const Size& out = m_impl->GetOutputSize();
        if (pos.X() >= 0 && pos.Y() >= 0 && pos.X() < out.Width() && pos.Y() < out.Height())
            if (LboxEntry* entry = m_impl->GetEntry(pos))
            {
                USHORT tab = 0;
                const LONG x = pos.X() - GetMapMode().GetOrigin().X();
                LboxItem* item = GetItemAt(entry, x, &tab);
                if (item && item->GetType() == LBOXITEM_STRING)
                {
                    const LboxItemSize* size = GetEntryState(entry)->GetSize(entry->GetItemPos(item));
                    const LONG left = GetTabPos(entry, GetTab(tab)) + GetTab(tab)->AlignOffset(size->m_width);
                    // The text may run to the right edge of the output area or to the next tab,
                    // whichever comes first. With width 200 and origin -50 the edge is 250; a next
                    // tab at 130 lowers the limit to 130.
                    LONG limit = out.Width() - GetMapMode().GetOrigin().X();
                    if (const LboxTab* next = GetTab(static_cast<USHORT>(tab + 1)))
                        limit = std::min(limit, GetTabPos(entry, next));
                    // Help appears only for text that is cut off: a left of 40 and a width of 120
                    // end at 160, past a limit of 130. Text that fits goes on to the base's help.
                    if (left + size->m_width > limit)
                    {
                        const LONG y = m_impl->GetEntryLine(entry);
                        const Rectangle logic(Point(left, y), Size(size->m_width, GetEntryHeight()));
                        // The rectangle is in scrolled logical units and passes through window
                        // pixels to screen positions, which the help window needs.
                        const Rectangle pixel = LogicToPixel(logic);
                        const Rectangle screen(OutputToScreenPixel(pixel.TopLeft()),
                                               OutputToScreenPixel(pixel.BottomRight()));
                        Help::ShowQuickHelp(screen, static_cast<LboxStringItem*>(item)->GetText(), String(),
                                            17);
                        return;
                    }
                }
            }
    }
    Control::RequestHelp(event);
}
