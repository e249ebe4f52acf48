// Drag and drop between tree list boxes of this program: the drag names its source control by a
// token; the entries travel through the models in memory.
#include "gui/app/DragServer.h"
#include "gui/app/DropTarget.h"
#include "setup/ui/treelist/LboxControl.h"

#include <random>

namespace
{
// Set by StartDrag once the data is on the drag server and cleared by DragFinished; while it is
// non-null a drag is running, which is what StartDrag tests.
LboxControl* g_dragSource = nullptr;
// The control whose Drop ran in the current drag. After the drag StartDrag compares its model with
// the source's; null counts as a drop elsewhere.
LboxControl* g_dropTarget = nullptr;

// The walk relies on Next keeping depth relative to the entry, so it ends at the first node back
// on the entry's own level or above it.
void MarkSubtree(LboxModel* model, LboxEntry* entry, BOOL on)
{
    LONG depth = 0;
    for (LboxNode* node = entry; node && (node == entry || depth > 0); node = model->Next(node, &depth))
    {
        auto* e = static_cast<LboxEntry*>(node);
        e->SetFlags(on ? (e->GetFlags() | LBOXENTRY_DRAGGED) : (e->GetFlags() & ~LBOXENTRY_DRAGGED));
    }
}

// Goes through the whole model rather than the selection, because the selection may have changed
// since the marks were set.
void UnmarkAll(LboxModel* model)
{
    for (LboxNode* node = model->First(); node; node = model->Next(node))
    {
        auto* e = static_cast<LboxEntry*>(node);
        e->SetFlags(e->GetFlags() & ~LBOXENTRY_DRAGGED);
    }
}
} // namespace

// Drawn once, on the first call, and kept for the life of the process. A zero is drawn again, so
// the value is nonzero.
ULONG LboxDragSession()
{
    static const ULONG session = []
    {
        std::random_device device;
        ULONG value = 0;
        while (value == 0)
            value = device();
        return value;
    }();
    return session;
}

LboxControl* LboxControl::GetDragSource()
{
    return g_dragSource;
}

void LboxControl::ForgetDragControl(const LboxControl* control)
{
    if (g_dragSource == control)
        g_dragSource = nullptr;
    if (g_dropTarget == control)
        g_dropTarget = nullptr;
}

// StartDrag, HasFormat and Drop all take the format from here, so they agree on the registered
// name.
ULONG LboxControl::DragFormat()
{
    return Exchange::RegisterFormatName(String("LU_LBOX_DD_FORMAT"));
}

BOOL LboxControl::HasFormat()
{
    return DragServer::HasFormat(0, DragFormat());
}

void LboxControl::StartDrag(const Point& pos)
{
    // A start-drag command during a drag (the pointer moving on with the button held) must not
    // clear the running drag's data and source.
    if (g_dragSource)
        return;
    ReleaseMouse();
    LboxEntry* entry = GetEntryAt(pos, FALSE);
    if (!entry)
        return;
    DragServer::Clear();
    const USHORT savedMode = m_dragDropMode;
    // The handler's answer replaces the mode for this drag only; each return below puts the saved
    // mode back. Zero, or an empty selection, calls the drag off.
    m_dragDropMode = NotifyStartDrag(entry);
    if (!m_dragDropMode || !GetSelectionCount())
    {
        m_dragDropMode = savedMode;
        return;
    }
    LboxDragRecord record;
    record.m_app = LboxDragSession();
    record.m_source = m_dragToken;
    // Stored one higher than the position: an entry at position 0 is written as 1.
    record.m_entry = GetModel()->GetAbsPos(entry) + 1;
    WriteDragData(pos, record);
    DragServer::CopyData(&record, LboxDragRecord::kSize, DragFormat(), 8);
    g_dragSource = this;
    g_dropTarget = nullptr;
    // Pending painting is done before the drag takes over, even with updates switched off; the
    // previous mode is restored straight after.
    const BOOL update = GetUpdateMode();
    Window::SetUpdateMode(TRUE);
    Update();
    Window::SetUpdateMode(update);
    // QueryDrop reads these marks to refuse moving an entry onto itself or into its own subtree.
    for (LboxEntry* e = FirstSelected(); e; e = NextSelected(e))
        MarkSubtree(GetModel(), e, TRUE);
    const Region region = GetDragRegion();
    const USHORT result =
        ExecuteDrag(m_movePointer, m_copyPointer, m_dragOptions, region.IsEmpty() ? nullptr : &region);
    // Drop has cleared the marks already if one took place; after a cancelled drag this is the
    // call that does it.
    UnmarkAll(GetModel());
    // A move elsewhere takes the entries away from here; inside one model they were moved.
    if (result == DROP_MOVE && (!g_dropTarget || g_dropTarget->GetModel() != GetModel()))
        RemoveSelection();
    // Must come before DragFinished, which forgets the emphasised entry.
    ShowTargetEmphasis(m_emphasisEntry, FALSE);
    DragFinished();
    m_dragDropMode = savedMode;
}

void LboxControl::DragFinished()
{
    if (g_dropTarget)
        g_dropTarget->m_emphasisEntry = nullptr;
    m_emphasisEntry = nullptr;
    g_dragSource = nullptr;
    g_dropTarget = nullptr;
}

// Between controls the mode needs LBOXDD_APP_DROP as well as the bit for the action: APP_DROP with
// APP_COPY accepts a copy and refuses a move. Within one control the CTRL bit alone decides.
BOOL LboxControl::ActionAllowed(ULONG action, BOOL sameControl) const
{
    if (action != DROP_MOVE && action != DROP_COPY)
        return FALSE;
    const BOOL copy = action == DROP_COPY;
    if (!sameControl)
        return (m_dragDropMode & LBOXDD_APP_DROP) &&
               (m_dragDropMode & (copy ? LBOXDD_APP_COPY : LBOXDD_APP_MOVE));
    return (m_dragDropMode & (copy ? LBOXDD_CTRL_COPY : LBOXDD_CTRL_MOVE)) != 0;
}

BOOL LboxControl::QueryDrop(DropEvent& event)
{
    if (!m_dragDropMode)
        return FALSE;
    // Null when no control here started the drag; the action is then judged as one between
    // controls.
    LboxControl* source = g_dragSource;
    if (event.IsLeaveWindow() || !ActionAllowed(event.GetAction(), source == this))
    {
        ShowTargetEmphasis(m_emphasisEntry, FALSE);
        return FALSE;
    }
    BOOL accept = HasFormat();
    LboxEntry* target = GetDropTarget(event.GetPosPixel());
    // Onto itself or into its own subtree: the being-dragged mark says so.
    if (accept && target && source && source->GetModel() == GetModel() && event.GetAction() == DROP_MOVE &&
        (target->GetFlags() & LBOXENTRY_DRAGGED))
        accept = FALSE;
    if (accept)
        accept = NotifyAcceptDrop(target);
    if (accept)
    {
        // Redrawn only when the target changes or the emphasis is off. The entry remembered here
        // is the one Drop later inserts at.
        if (target != m_emphasisEntry || !(m_ctlFlags & LBOXCTL_EMPHASIS))
        {
            ShowTargetEmphasis(m_emphasisEntry, FALSE);
            m_emphasisEntry = target;
            ShowTargetEmphasis(target, TRUE);
        }
    }
    else
        ShowTargetEmphasis(m_emphasisEntry, FALSE);
    return accept;
}

BOOL LboxControl::Drop(const DropEvent& event)
{
    // The marks go before anything is copied, since LboxEntry::CopyFrom copies the flags and the
    // copies would stay marked.
    if (g_dragSource)
        UnmarkAll(g_dragSource->GetModel());
    ShowTargetEmphasis(m_emphasisEntry, FALSE);
    g_dropTarget = this;
    const ULONG format = DragFormat();
    LboxDragRecord record;
    // The length must match the record exactly before anything is pasted into it.
    if (DragServer::GetDataLen(0, format) != LboxDragRecord::kSize ||
        !DragServer::PasteData(0, &record, LboxDragRecord::kSize, format))
        return FALSE;
    LboxControl* source = CheckDragRecord(record);
    if (!source)
        return FALSE;
    ReadDragData(event.GetPosPixel(), record);
    return TransferSelection(source, m_emphasisEntry, event.GetAction() == DROP_COPY);
}

// Gives the topmost selected entries in order and deselects what lies below them: with a parent
// and its child both selected, only the parent is returned. Callers change the model afterwards,
// so the list is complete before they start.
void LboxControl::CollectSelection(std::vector<LboxEntry*>& entries)
{
    for (LboxEntry* entry = FirstSelected(); entry; entry = NextSelected(entry))
    {
        // Its descendants travel with it.
        if (entry->HasChildren())
            SelectChildren(entry, FALSE);
        entries.push_back(entry);
    }
}

void LboxControl::RemoveSelection()
{
    std::vector<LboxEntry*> entries;
    CollectSelection(entries);
    // No entry in the list lies below another, so removing one does not take a later one with it.
    for (LboxEntry* entry : entries)
        GetModel()->Remove(entry);
}

// Without a target the entry goes to the front of the top level. A target with children, present
// or on demand, becomes the parent: expanded it takes the entry first, collapsed last. Otherwise
// the entry goes behind the target: while that stays at list position 2, three entries get 3, 4
// and 5.
USHORT LboxControl::NotifyMoving(LboxEntry* target, LboxEntry*, LboxEntry*& newParent, ULONG& pos)
{
    if (!target)
    {
        newParent = nullptr;
        pos = 0;
        return LBOXDROP_PLACE;
    }
    if (target->HasChildren() || target->HasChildrenOnDemand())
    {
        newParent = target;
        pos = IsExpanded(target) ? 0 : LBOX_APPEND;
        return LBOXDROP_PLACE;
    }
    newParent = GetParent(target);
    // Several dropped entries keep their order behind the target.
    pos = target->GetListPos() + 1 + m_dropCount;
    ++m_dropCount;
    return LBOXDROP_PLACE;
}

USHORT LboxControl::NotifyCopying(LboxEntry* target, LboxEntry* entry, LboxEntry*& newParent, ULONG& pos)
{
    return NotifyMoving(target, entry, newParent, pos);
}

// Returns FALSE if at least one entry was skipped; the others are still transferred.
BOOL LboxControl::TransferSelection(LboxControl* source, LboxEntry* target, BOOL copy)
{
    m_dropCount = 0;
    BOOL result = TRUE;
    LboxModel* model = GetModel();
    const BOOL sameModel = source->GetModel() == model;
    // The handler belongs to the model, which other controls may share, so it is put back after
    // the loop.
    const Link savedClone = model->GetCloneHdl();
    // Copies, and entries from another model, are made by this control.
    if (copy || !sameModel)
        model->SetCloneHdl(Link::Create<&LboxControl::CloneHdl>(this));
    std::vector<LboxEntry*> entries;
    source->CollectSelection(entries);
    for (LboxEntry* entry : entries)
    {
        LboxEntry* parent = nullptr;
        ULONG pos = LBOX_APPEND;
        // The position and parent set above are defaults that the handler may overwrite.
        const USHORT r =
            copy ? NotifyCopying(target, entry, parent, pos) : NotifyMoving(target, entry, parent, pos);
        if (r == LBOXDROP_SKIP ||
            (!copy && sameModel && parent && (parent == entry || model->IsDescendant(entry, parent))))
        {
            result = FALSE;
            continue;
        }
        LboxEntry* placed = entry;
        if (sameModel && copy)
        {
            // CopyTree returns the copy's index among its siblings; the copy is found by stepping
            // that far from the first one, so index 2 means two steps.
            const ULONG at = model->CopyTree(entry, parent, pos);
            placed = Entry(parent ? model->FirstChild(parent) : model->First());
            for (ULONG i = 0; placed && i < at; ++i)
                placed = NextSibling(placed);
        }
        else if (sameModel)
            model->Move(entry, parent, pos);
        else
        {
            // The source removes its entries once the drag returns.
            placed = Entry(model->CloneTree(entry));
            model->InsertTree(placed, parent, pos);
        }
        if (r == LBOXDROP_PLACEVISIBLE && placed)
            MakeVisible(placed);
    }
    model->SetCloneHdl(savedClone);
    return result;
}
