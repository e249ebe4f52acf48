// The tools-level recorder and player of actions. Actions are reference-counted and may be shared
// by several MetaFiles; named labels mark positions in the action list.
#pragma once

#include "tools/containers/Container.h"
#include "tools/containers/Link.h"
#include "tools/text/String.h"

class MetaAction
{
public:
    MetaAction() = default;
    explicit MetaAction(USHORT type) : m_type(type) {}
    virtual ~MetaAction() = default;
    MetaAction(const MetaAction&) = delete;
    MetaAction& operator=(const MetaAction&) = delete;

    // Replays the action on an output; the base action does nothing.
    virtual void Execute(void* output);

    USHORT GetType() const { return m_type; }
    USHORT GetRefCount() const { return m_refCount; }
    void AddRef() { ++m_refCount; }
    // Destroys the action when this was the last reference.
    void Release()
    {
        if (m_refCount-- <= 1)
            delete this;
    }

protected:
    USHORT m_refCount = 1;
    USHORT m_type = 0;
};

class MetaFile
{
public:
    MetaFile();
    MetaFile(const MetaFile& other);
    MetaFile& operator=(const MetaFile& other);

    // Connects (TRUE) or disconnects (FALSE) the output as recording target; called on every
    // transition into and out of active recording. A derived class that overrides it stops its
    // recording in its own destructor, since the base destructor only reaches this version.
    virtual void Linker(void* output, BOOL link);
    // A result other than 0 skips the current action during playback.
    virtual LONG Hook();
    virtual ~MetaFile();

    // Takes over the caller's reference.
    void AddAction(MetaAction* action);
    void Clear();

    void Record(void* output);
    void Pause(BOOL pause);
    void Stop();
    BOOL IsRecord() const { return m_isRecord; }
    BOOL IsPause() const { return m_isPause; }

    // From the current position up to (not including) end, cut to the action count.
    void Play(void* output, ULONG end = CONTAINER_ENTRY_NOTFOUND);
    void Play(MetaFile& target, ULONG end = CONTAINER_ENTRY_NOTFOUND);

    void WindStart();
    void WindEnd();
    void Wind(ULONG pos);
    void WindPrev();
    void WindNext();

    MetaAction* GetCurAction() const { return static_cast<MetaAction*>(m_actions.GetCurObject()); }
    MetaAction* GetAction(ULONG pos) const { return static_cast<MetaAction*>(m_actions.GetObject(pos)); }
    ULONG GetActionCount() const { return m_actions.Count(); }
    // Takes over the caller's reference and releases the replaced action; out of range the new
    // action is released instead. A null action changes nothing.
    void ReplaceAction(MetaAction* action, ULONG pos);

    BOOL InsertLabel(const String& name, ULONG pos);
    void RemoveLabel(const String& name);
    void RenameLabel(const String& name, const String& newName);
    ULONG GetActionPos(const String& name) const;
    String GetLabel(ULONG n) const;
    ULONG GetLabelCount() const { return m_labels ? m_labels->Count() : 0; }

    void SetHookHdl(const Link& hook) { m_hook = hook; }
    const Link& GetHookHdl() const { return m_hook; }

protected:
    void* GetOutput() const { return m_output; }

private:
    struct Label;

    Label* FindLabel(const String& name, ULONG* index = nullptr) const;
    void ReleaseActions();
    void FreeLabels();
    void CopyLabelsAndActions(const MetaFile& other);
    void ResumeLike(const MetaFile& other);
    // Moves the current position to the next action to play after playing up to end.
    void AfterPlay(ULONG start, ULONG end);

    void* m_output = nullptr;
    Container m_actions;
    Container* m_labels = nullptr;
    Link m_hook;
    bool m_isPause = false;
    bool m_isRecord = false;
};
