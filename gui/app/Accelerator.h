// Accelerators: tables of items that bind an id to a KeyCode and turn typed keys into Select
// events before the focus window sees them; an item may lead to a further accelerator, so that a
// key sequence runs. The application keeps one list of registered accelerators (AppAccelList),
// asked first by the key pre-translation; the newest registration wins.
#pragma once

#include "gui/app/HandlerChain.h"
#include "gui/app/KeyCode.h"
#include "gui/base/ResMgr.h"
#include "os2/pm/PmDefs.h"
#include "tools/containers/Table.h"

#include <vector>

inline constexpr USHORT RSC_ACCEL = 282;
inline constexpr USHORT RSC_ACCELITEM = 283;

// 0: consulted only in dispatch mode 0 (the normal loop); 1: in every mode (also inside modal
// dialogs, message boxes and a minimised frame).
using AccelType = ULONG;
inline constexpr AccelType ACCEL_ALWAYS = 1;

class Accelerator;
class AppAccelList;

struct AccelItem
{
    USHORT id = 0;
    KeyCode key;
    Accelerator* linked = nullptr;
    Accelerator* owned = nullptr; // the linked one when this accelerator made it
    BYTE enabled = 1;
};

class Accelerator : public Resource
{
public:
    Accelerator();
    explicit Accelerator(const ResId& id);
    Accelerator(const Accelerator& other);
    Accelerator& operator=(const Accelerator& other);
    // Takes itself out of the application's list and a running key sequence. Virtual, so that
    // a derived accelerator can be owned and deleted through its base.
    virtual ~Accelerator();

    virtual void Activate();
    virtual void Deactivate();
    virtual void Select();

    void InsertItem(USHORT id, const KeyCode& key);
    void InsertItem(const ResId& id);
    void RemoveItem(USHORT id);
    void Clear();

    USHORT GetItemCount() const { return static_cast<USHORT>(m_ids.Count()); }
    USHORT GetItemId(USHORT pos) const;
    USHORT GetItemId(const KeyCode& key) const;
    BOOL IsIdValid(USHORT id) const { return m_ids.IsKeyValid(id); }
    void SetAccel(USHORT id, Accelerator* accel);
    Accelerator* GetAccel(USHORT id) const;
    void EnableItem(USHORT id, BYTE enable);
    BOOL IsItemEnabled(USHORT id) const;
    void SetKeyCode(USHORT id, const KeyCode& key);
    KeyCode GetKeyCode(USHORT id) const;

    // Select for the key's enabled item, without following links or Activate/Deactivate.
    BOOL Call(const KeyCode& key, USHORT repeat);

    void PushActivateHdl(const Link& link) { m_activateHdl.Push(link); }
    Link PopActivateHdl() { return m_activateHdl.Pop(); }
    void PushDeactivateHdl(const Link& link) { m_deactivateHdl.Push(link); }
    Link PopDeactivateHdl() { return m_deactivateHdl.Pop(); }
    void PushSelectHdl(const Link& link) { m_selectHdl.Push(link); }
    Link PopSelectHdl() { return m_selectHdl.Pop(); }

    // Valid inside Select only.
    const KeyCode& GetCurKeyCode() const { return m_curKey; }
    USHORT GetCurItemId() const { return m_curId; }
    USHORT GetCurRepeat() const { return m_curRepeat; }
    // Valid inside an event the dispatcher delivers.
    BOOL IsCancelled() const { return m_cancelled != 0; }
    const String& GetText() const { return m_text; }

    // The item answering a key: by function or key code, each also through the other's table.
    AccelItem* FindItemByKey(const KeyCode& key) const;

private:
    friend class AppAccelList;
    void ReadRecord(const BYTE* own, ULONG size);
    void ReadItem(const BYTE* own, ULONG size);
    bool Insert(AccelItem* item);
    void CopyFrom(const Accelerator& other);
    void DestroyItems();
    void CallChain(HandlerChain Accelerator::*chain);

    Table m_keys{16, 16};
    Table m_functions{16, 16};
    Table m_ids{16, 16};
    HandlerChain m_activateHdl;
    HandlerChain m_deactivateHdl;
    HandlerChain m_selectHdl;
    String m_text; // kept and copied; nothing reads it
    KeyCode m_curKey;
    USHORT m_curId = 0;
    USHORT m_curRepeat = 0;
    Container* m_callList = nullptr;
    BYTE m_cancelled = 0;
    AccelType m_type = 0;
};

class AppAccelList
{
public:
    AppAccelList() = default;
    AppAccelList(const AppAccelList&) = delete;
    AppAccelList& operator=(const AppAccelList&) = delete;
    ~AppAccelList();

    BOOL Insert(Accelerator* accel, AccelType type);
    void Remove(Accelerator* accel);
    // Aborts the running key sequence.
    void EndSubChain();
    // TRUE when the key was used. Mode 0 in the normal loop, 1 inside modal loops.
    BOOL HandleKey(USHORT mode, const KeyCode& key, USHORT repeat);

    BOOL IsRegistered(const Accelerator* accel) const;
    BOOL IsInSequence(const Accelerator* accel) const;
    // An accelerator going away: out of the list, the sequence (which ends for the others) and
    // the call lists of running events.
    void Forget(Accelerator* accel);
    // Whether the list is one of the dispatcher's own.
    BOOL Manages(const Container* list) const;

    // The application's list (made on first use, deleted by DeInitLU).
    static AppAccelList* Get();
    static void Delete();

private:
    // Deactivate for every member, newest first; `cancelled` for an abort.
    void EndSequence(bool cancelled);

    Container* m_registered = nullptr;
    Container* m_sequence = nullptr;
    // The members still to hear Deactivate while a sequence ends.
    Container* m_ending = nullptr;
    // The call lists of the events being delivered: a member destroyed meanwhile leaves them.
    std::vector<Container*> m_live;
};
