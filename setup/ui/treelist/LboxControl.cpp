/*
 * Binds a control to a tree model and supplies the neutral behaviour that a derived control
 * overrides. Construction registers a drag token and attaches an empty model; SetModel then lends
 * the model this control's cloning and introduces the entries it already holds. Marks live in the
 * entries and frames in this view's state of them, and a change to either is announced through the
 * model. Destruction withdraws the token before it detaches the model.
 */
#include "setup/ui/treelist/LboxControl.h"

#include "setup/ui/treelist/LboxEditWindow.h"

#include <map>
#include <random>

namespace
{
// The live controls by drag token; a token is never reused within the program.
struct DragTokens
{
    std::map<ULONG, LboxControl*> controls;
    // Counting from 1 keeps the zero m_source of a default LboxDragRecord from naming a control.
    ULONG next = 1;
};

DragTokens& Tokens()
{
    // Built on first use, so the map exists however early the first control is constructed.
    static DragTokens tokens;
    return tokens;
}
} // namespace

// Only the listed bits pass through, and WB_CLIPCHILDREN is added whatever the caller asked for.
// The unfiltered style stays in m_style.
WinBits LboxControl::WindowBits(WinBits style)
{
    return static_cast<WinBits>((style & (WB_BORDER | WB_3DLOOK | WB_TABSTOP | WB_GROUP | WB_HIDE)) |
                                WB_CLIPCHILDREN);
}

LboxControl::LboxControl(Window* parent, WinBits style) : Control(parent, WindowBits(style)), m_style(style)
{
    ImplInit();
}

LboxControl::LboxControl(Window* parent, const ResId& id) : Control(parent, id), m_style(0)
{
    ImplInit();
}

void LboxControl::ImplInit()
{
    m_movePointer = Pointer(PointerStyle(27));
    m_copyPointer = Pointer(PointerStyle(28));
    DragTokens& tokens = Tokens();
    m_dragToken = tokens.next++;
    tokens.controls[m_dragToken] = this;
    auto* model = new LboxModel;
    model->SetViewCount(0);
    SetModel(model);
    // This runs from the constructors, where overrides in a derived class are not yet reachable. A
    // derived control whose override does more must set the modes again in its own constructor.
    LboxControl::SetSelectionMode(SINGLE_SELECTION);
    LboxControl::SetDragDropMode(0);
}

LboxControl::~LboxControl()
{
    delete m_editWindow;
    m_editWindow = nullptr;
    // From here on CheckDragRecord no longer finds this control, so a drag record that outlives it
    // yields null and not a dangling pointer.
    Tokens().controls.erase(m_dragToken);
    ForgetDragControl(this);
    // Detaching deletes the model when no other view uses it.
    AttachModel(nullptr);
}

// Null only detaches the present model. Entries that were in the model before this view attached
// are passed to OnInserted one by one, in model order.
void LboxControl::SetModel(LboxModel* model)
{
    AttachModel(model);
    if (!model)
        return;
    model->SetCloneHdl(Link::Create<&LboxControl::CloneHdl>(this));
    for (LboxNode* node = model->First(); node; node = model->Next(node))
        OnInserted(node);
}

void LboxControl::NewModel()
{
    auto* model = new LboxModel;
    model->SetViewCount(0);
    SetModel(model);
}

void LboxControl::Clear()
{
    GetModel()->Clear();
}

ULONG LboxControl::Insert(LboxEntry* entry, LboxEntry* parent, ULONG pos)
{
    return GetModel()->Insert(entry, parent, pos);
}

// The copy goes back to the caller in the record, not in the return value. CloneEntry is virtual,
// so the control decides what a copied entry is.
LONG LboxControl::CloneHdl(LboxCloneNode* record)
{
    record->m_copy = CloneEntry(Entry(record->m_source));
    return 0;
}

void LboxControl::MeasureItems(LboxEntry* entry)
{
    for (USHORT i = 0; i < entry->GetItemCount(); ++i)
        if (LboxItem* item = entry->GetItemAt(i))
            item->Measure(*this, this, entry, nullptr);
}

void LboxControl::MeasureAll()
{
    for (LboxEntry* entry = First(); entry; entry = Next(entry))
    {
        MeasureItems(entry);
        EntryMeasured(entry);
    }
}

void LboxControl::SetMarked(LboxEntry* entry, BOOL on)
{
    const USHORT flags =
        on ? (entry->GetFlags() | LBOXENTRY_MARKED) : (entry->GetFlags() & ~LBOXENTRY_MARKED);
    // Setting a mark that already stands ends here, so the model is not asked to invalidate an
    // entry that looks the same.
    if (flags == entry->GetFlags())
        return;
    entry->SetFlags(flags);
    GetModel()->InvalidateEntry(entry);
}

BOOL LboxControl::IsMarked(const LboxEntry* entry) const
{
    return (entry->GetFlags() & LBOXENTRY_MARKED) != 0;
}

// The frame belongs to this view alone, unlike the mark, which sits in the entry itself. An entry
// that has no state in this view is left as it is.
void LboxControl::SetEntryFrame(LboxEntry* entry, BOOL on)
{
    LboxNodeState* state = GetState(entry);
    if (!state)
        return;
    const USHORT flags =
        on ? (state->GetFlags() | LBOXSTATE_FRAMED) : (state->GetFlags() & ~LBOXSTATE_FRAMED);
    if (flags == state->GetFlags())
        return;
    state->SetFlags(flags);
    GetModel()->InvalidateEntry(entry);
}

BOOL LboxControl::HasEntryFrame(const LboxEntry* entry) const
{
    const LboxNodeState* state = GetState(entry);
    return state && state->IsFramed();
}

BOOL LboxControl::IsSelected(const LboxEntry* entry) const
{
    // A null entry, or one without a state in this view, counts as not selected.
    const LboxNodeState* state = entry ? GetState(entry) : nullptr;
    return state && state->IsSelected();
}

BOOL LboxControl::IsExpanded(const LboxEntry* entry) const
{
    const LboxNodeState* state = entry ? GetState(entry) : nullptr;
    return state && state->IsExpanded();
}

void LboxControl::Command(const CommandEvent&) {}

LboxEntry* LboxControl::GetDropTarget(const Point&)
{
    return nullptr;
}

void LboxControl::WriteDragData(const Point&, LboxDragRecord&) {}
void LboxControl::ReadDragData(const Point&, const LboxDragRecord&) {}
void LboxControl::RequestEdit(LboxEntry*, LboxItem*, const Point&) {}
void LboxControl::EditEnded(const String&) {}

// An override must return an LboxEntryState or a class derived from it, because InitNodeState and
// GetEntryState cast to that type unchecked.
LboxNodeState* LboxControl::CreateNodeState(LboxNode*)
{
    return new LboxEntryState;
}

void LboxControl::InitNodeState(LboxNodeState* state, LboxNode* node)
{
    auto* entryState = static_cast<LboxEntryState*>(state);
    auto* entry = Entry(node);
    // The size slots must exist before the loop, which hands each item the slot of its own index.
    // MeasureItems passes null in that place.
    entryState->InitSizes(entry->GetItemCount());
    for (USHORT i = 0; i < entry->GetItemCount(); ++i)
        if (LboxItem* item = entry->GetItemAt(i))
            item->Measure(*this, this, entry, entryState->GetSize(i));
}

void LboxControl::EntryMeasured(LboxEntry*) {}

LboxEntry* LboxControl::GetEntryAt(const Point&, BOOL)
{
    return nullptr;
}

void LboxControl::InvalidateEntry(LboxEntry* entry)
{
    MeasureItems(entry);
}

void LboxControl::OnEntryChanged(LboxNode* entry)
{
    MeasureItems(Entry(entry));
}

void LboxControl::SetDragDropMode(USHORT mode)
{
    // Drops are enabled when the mode first leaves 0, unless they already are. Going back to 0
    // changes only m_dragDropMode and leaves the window's drop setting alone.
    if (mode && !m_dragDropMode && !IsDropEnabled())
        EnableDrop();
    m_dragDropMode = mode;
}

void LboxControl::SetSelectionMode(SelectionMode mode)
{
    m_selectionMode = mode;
}

void LboxControl::MakeVisible(LboxEntry*) {}

BOOL LboxControl::Expand(LboxEntry*)
{
    return TRUE;
}

BOOL LboxControl::Collapse(LboxEntry*)
{
    return TRUE;
}

// FALSE because nothing is selected here; SelectChildren likewise reports 0.
BOOL LboxControl::Select(LboxEntry*, BOOL)
{
    return FALSE;
}

ULONG LboxControl::SelectChildren(LboxEntry*, BOOL)
{
    return 0;
}

void LboxControl::SelectAll(BOOL, BOOL) {}

void LboxControl::Expanded()
{
    m_expandedHdl.Call(this);
}

BOOL LboxControl::Expanding()
{
    // Without a handler the answer is TRUE; with one, a result of 0 becomes FALSE. The test for a
    // set link keeps a missing handler from being taken for a refusal.
    return m_expandingHdl.IsSet() ? m_expandingHdl.Call(this) != 0 : TRUE;
}

void LboxControl::Selected()
{
    m_selectHdl.Call(this);
}

void LboxControl::Deselected()
{
    m_deselectHdl.Call(this);
}

BOOL LboxControl::DoubleClicked()
{
    // The handler's result is dropped: the answer is TRUE with or without a handler.
    m_doubleClickHdl.Call(this);
    return TRUE;
}

void LboxControl::RequestingChildren(LboxEntry*) {}

Region LboxControl::GetDragRegion() const
{
    return Region();
}

USHORT LboxControl::NotifyStartDrag(LboxEntry*)
{
    return 0xFFFF;
}

BOOL LboxControl::NotifyAcceptDrop(LboxEntry*)
{
    return TRUE;
}

void LboxControl::EntryRemoving(LboxEntry*) {}
void LboxControl::ShowTargetEmphasis(LboxEntry*, BOOL) {}

// CreateEntry chooses the type and CopyFrom fills it, so a control that overrides CreateEntry gets
// clones of its own type without overriding this as well.
LboxEntry* LboxControl::CloneEntry(LboxEntry* source)
{
    LboxEntry* entry = CreateEntry();
    entry->CopyFrom(*source);
    return entry;
}

LboxEntry* LboxControl::CreateEntry() const
{
    return new LboxEntry;
}

// The record's words are only compared and looked up, never used as addresses, so an unknown token
// simply gives null.
LboxControl* LboxControl::CheckDragRecord(const LboxDragRecord& record)
{
    if (record.m_app != LboxDragSession())
        return nullptr;
    const auto& controls = Tokens().controls;
    const auto it = controls.find(record.m_source);
    // A live control is not enough: it must also be the source of the drag now under way. A record
    // kept from an earlier drag of another control is refused here, although its session matches.
    if (it == controls.end() || it->second != GetDragSource())
        return nullptr;
    return it->second;
}
