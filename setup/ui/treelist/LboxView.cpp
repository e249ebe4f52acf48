/*
 * Keeps what one view knows of a model's nodes: a state for the root and one for each entry,
 * linked into a chain that starts at the node, where the states of several views lie side by side.
 * Changes of the model arrive in Notify, which adds or discards states, corrects the counts and
 * calls a hook for the derived view: ahead of that work for a removal or a move about to happen,
 * after it otherwise. Visible count and positions come from one walk made on demand. Discarding
 * all states walks the model, so it has to happen before m_model is dropped.
 */
#include "setup/ui/treelist/LboxView.h"

#include "setup/ui/treelist/LboxModel.h"

LboxView::~LboxView()
{
    DiscardAllStates();
    // A model that lives on must not tell a view that is gone.
    if (m_model)
        m_model->RemoveView(this);
}

// The search runs along the node's chain, so its cost grows with the number of views on the model,
// not with the number of nodes.
LboxNodeState* LboxView::GetState(const LboxNode* node) const
{
    for (LboxNodeState* state = node->m_states; state; state = state->m_nextOfNode)
        if (state->m_view == this)
            return state;
    return nullptr;
}

void LboxView::AddState(LboxNode* node)
{
    LboxNodeState* state = CreateNodeState(node);
    // In the table before it is initialised, so that the derived view finds it there.
    state->m_view = this;
    state->m_nextOfNode = node->m_states;
    node->m_states = state;
    InitNodeState(state, node);
    // The hook may set the selected flag on the new state, so the selection is counted only after
    // it has run.
    if (state->IsSelected())
        ++m_selectionCount;
}

void LboxView::AddRootState()
{
    // The root is always expanded, so that top-level entries are always visible.
    LboxNode* root = m_model->GetRoot();
    // A plain state, made without CreateNodeState and InitNodeState: a derived view must not cast
    // the root's state to its own state type.
    LboxNodeState* state = new LboxNodeState;
    state->m_flags = LBOXSTATE_EXPANDED;
    state->m_view = this;
    state->m_nextOfNode = root->m_states;
    root->m_states = state;
}

void LboxView::DiscardState(LboxNode* node)
{
    // link is the address of the pointer that leads to the state, so the head of the chain and a
    // later element are unlinked by the same assignment.
    for (LboxNodeState** link = &node->m_states; *link; link = &(*link)->m_nextOfNode)
        if ((*link)->m_view == this)
        {
            LboxNodeState* state = *link;
            *link = state->m_nextOfNode;
            delete state;
            return;
        }
}

void LboxView::DiscardAllStates()
{
    if (m_model)
        for (LboxNode* node = m_model->GetRoot(); node; node = m_model->Next(node))
            DiscardState(node);
    m_selectionCount = 0;
    ForgetVisible();
}

void LboxView::ResetStates()
{
    // Old states go first, or a node would end up with two states of this view and be counted
    // twice if selected.
    DiscardAllStates();
    if (!m_model)
        return;
    AddRootState();
    for (LboxNode* node = m_model->First(); node; node = m_model->Next(node))
        AddState(node);
}

void LboxView::ModelDestroyed()
{
    // The walk needs the model, so the pointer is cleared after it. Once it is null, the
    // destructor does not call RemoveView on the dead model.
    DiscardAllStates();
    m_model = nullptr;
}

void LboxView::AttachModel(LboxModel* model)
{
    LboxModel* old = m_model;
    if (old)
    {
        old->RemoveView(this);
        // m_model still points to the old model here, so Notify discards the states and gives the
        // root a fresh one. The DiscardAllStates that follows takes that one out too, before the
        // old model can be deleted.
        Notify(LBOX_CLEARING, nullptr, nullptr, 0);
        DiscardAllStates();
        m_model = nullptr;
        // Attaching the same model again must not delete it under the view.
        if (old->GetViewCount() == 0 && old != model)
            delete old;
    }
    m_model = model;
    // The states are built before the view is registered, so a change reported from then on finds
    // them in place.
    ResetStates();
    if (model)
        model->InsertView(this);
    // Notify has no case of its own for this code; only an override can act on it.
    if (old)
        Notify(LBOX_CLEARED, nullptr, nullptr, 0);
}

ULONG LboxView::GetVisibleCount()
{
    if (!m_model)
        return 0;
    // 0 stands for "not counted", so a model without visible entries is walked on each call. Three
    // visible entries get the positions 0, 1 and 2, and the count becomes 3.
    if (m_visibleCount == 0)
    {
        ULONG pos = 0;
        for (LboxNode* node = m_model->First(); node; node = m_model->NextVisible(this, node))
            if (LboxNodeState* state = GetState(node))
                state->m_visPos = pos++;
        m_visibleCount = pos;
        m_positionsValid = TRUE;
    }
    return m_visibleCount;
}

ULONG LboxView::GetVisiblePos(const LboxNode* node)
{
    if (!m_positionsValid)
    {
        // The count can still be right while the positions are not, as after a re-sort; zeroing it
        // forces the walk that renumbers them.
        m_visibleCount = 0;
        GetVisibleCount();
    }
    const LboxNodeState* state = GetState(node);
    // Only visible nodes are renumbered: a hidden one keeps the number of an earlier pass, and an
    // unknown one yields 0 just like the first entry. Ask only for visible nodes.
    return state ? state->m_visPos : 0;
}

LboxNodeState* LboxView::CreateNodeState(LboxNode*)
{
    return new LboxNodeState;
}

void LboxView::InitNodeState(LboxNodeState*, LboxNode*) {}
void LboxView::OnCleared() {}
void LboxView::OnInserted(LboxNode*) {}
void LboxView::OnTreeInserted(LboxNode*) {}
void LboxView::OnMoving(LboxNode*, LboxNode*, ULONG) {}
void LboxView::OnMoved(LboxNode*) {}
void LboxView::OnRemoving(LboxNode*) {}
void LboxView::OnRemoved(LboxNode*) {}
void LboxView::OnEntryChanged(LboxNode*) {}

void LboxView::Notify(USHORT code, LboxNode* entry, LboxNode* entry2, ULONG pos)
{
    switch (code)
    {
    case LBOX_INSERTED:
        AddState(entry);
        if (m_model && m_model->IsVisible(this, entry))
            ForgetVisible();
        OnInserted(entry);
        break;
    case LBOX_REMOVING:
    {
        // The hook comes first, while the entry's subtree still has its states and the counts
        // still include it.
        OnRemoving(entry);
        if (!m_model)
            break;
        if (m_visibleCount && m_model->IsVisible(this, entry))
        {
            // With 10 entries visible and 3 of them below this one, shown is 4 and 6 remain. A
            // result of 0 merely causes a recount.
            const ULONG shown = 1 + m_model->GetVisibleChildCount(this, entry);
            m_visibleCount = shown < m_visibleCount ? m_visibleCount - shown : 0;
        }
        ULONG selected = 0;
        LONG depth = 0;
        // The entry and its subtree: the walk ends at the first node not deeper than the entry.
        for (LboxNode* node = entry; node && (node == entry || depth > 0);)
        {
            if (const LboxNodeState* state = GetState(node))
                selected += state->IsSelected() ? 1 : 0;
            LboxNode* next = m_model->Next(node, &depth);
            DiscardState(node);
            node = next;
        }
        m_selectionCount = selected < m_selectionCount ? m_selectionCount - selected : 0;
        m_positionsValid = FALSE;
        LboxNode* parent = entry->GetParentNode();
        // The entry is still in the list, so a count of 1 means the parent is about to lose its
        // last child and must not stay expanded. The root is left out because it stays expanded.
        if (parent && parent != m_model->GetRoot() && parent->GetChildList()->Count() == 1)
            if (LboxNodeState* state = GetState(parent))
                state->m_flags &= ~LBOXSTATE_EXPANDED;
        break;
    }
    case LBOX_REMOVED:
        OnRemoved(entry);
        break;
    case LBOX_MOVING:
    {
        OnMoving(entry, entry2, pos);
        LboxNode* parent = entry->GetParentNode();
        if (m_model && parent && parent != m_model->GetRoot() && parent->GetChildList()->Count() == 1)
            if (LboxNodeState* state = GetState(parent))
                state->m_flags &= ~LBOXSTATE_EXPANDED;
        // States are kept across a move, so selection and expansion travel with the entry.
        // LBOX_MOVED forgets the count again, since it may have been taken between the two calls.
        ForgetVisible();
        break;
    }
    case LBOX_MOVED:
        ForgetVisible();
        OnMoved(entry);
        break;
    case LBOX_CLEARING:
        DiscardAllStates();
        // The root outlasts the clearing and needs its expanded state for entries inserted later.
        if (m_model)
            AddRootState();
        OnCleared();
        break;
    case LBOX_TREEINSERTED:
    {
        if (!m_model)
            break;
        if (m_model->IsVisible(this, entry))
            ForgetVisible();
        LONG depth = 0;
        for (LboxNode* node = entry; node && (node == entry || depth > 0); node = m_model->Next(node, &depth))
            AddState(node);
        OnTreeInserted(entry);
        break;
    }
    case LBOX_ENTRYCHANGED:
        OnEntryChanged(entry);
        break;
    case LBOX_RESORTED:
        // Sorting changes the order but not the number of visible entries, so the count is kept.
        m_positionsValid = FALSE;
        break;
    default:
        break;
    }
}
