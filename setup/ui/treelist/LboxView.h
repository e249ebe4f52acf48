// A view of a tree list model: selection and expansion are the view's, kept in one state per
// node; the visible count and positions are kept lazily and recounted in one pass when asked for.
#pragma once

#include "setup/ui/treelist/LboxNodeState.h"
#include "tools/Types.h"

class LboxModel;
class LboxNode;

class LboxView
{
public:
    LboxView() = default;
    LboxView(const LboxView&) = delete;
    LboxView& operator=(const LboxView&) = delete;
    // Discards the states; does not detach from the model (derived controls do).
    virtual ~LboxView();

    // Detaches from the attached model (deleting it when no view is left) and attaches this one.
    virtual void AttachModel(LboxModel* model);
    // Brings the states up to date with a change of the model, then tells the derived view.
    virtual void Notify(USHORT code, LboxNode* entry, LboxNode* entry2, ULONG pos);
    virtual LboxNodeState* CreateNodeState(LboxNode* node);
    virtual void InitNodeState(LboxNodeState* state, LboxNode* node);
    virtual void OnCleared();
    virtual void OnInserted(LboxNode* entry);
    virtual void OnTreeInserted(LboxNode* entry);
    virtual void OnMoving(LboxNode* entry, LboxNode* newParent, ULONG pos);
    virtual void OnMoved(LboxNode* entry);
    virtual void OnRemoving(LboxNode* entry);
    virtual void OnRemoved(LboxNode* entry);
    virtual void OnEntryChanged(LboxNode* entry);

    LboxModel* GetModel() const { return m_model; }
    // Null for a node this view does not know.
    LboxNodeState* GetState(const LboxNode* node) const;
    ULONG GetVisibleCount();
    ULONG GetVisiblePos(const LboxNode* node);
    ULONG GetSelectionCount() const { return m_selectionCount; }

private:
    friend class LboxModel;

    void ResetStates();
    void AddState(LboxNode* node);
    void AddRootState();
    // Unlinks and deletes this view's state of the node.
    void DiscardState(LboxNode* node);
    void DiscardAllStates();
    void ForgetVisible()
    {
        m_visibleCount = 0;
        m_positionsValid = FALSE;
    }
    // The model goes away with this view still attached.
    void ModelDestroyed();

    ULONG m_visibleCount = 0; // 0: to be counted again
    ULONG m_selectionCount = 0;
    BOOL m_positionsValid = FALSE;
    LboxModel* m_model = nullptr;
};
