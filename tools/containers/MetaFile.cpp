/*
 * Keeps a list of reference-counted drawing actions that can be recorded, played to an output or
 * shared with another metafile, and labels that name positions in it. The list's current position
 * is the play cursor: playing starts there and moves it on. Recording and playing exclude each
 * other, and the wind methods are ignored while recording. The containers do not own their
 * entries, so this code releases one reference per action and deletes each label itself.
 */
#include "tools/containers/MetaFile.h"

// Held by pointer in m_labels and owned by one metafile. The position is stored as given, without
// a check against the number of actions.
struct MetaFile::Label
{
    String m_name;
    ULONG m_pos;
};

void MetaAction::Execute(void*) {}

MetaFile::MetaFile() : m_actions(16127, 64, 64) {}

MetaFile::MetaFile(const MetaFile& other) : m_actions(16127, 64, 64)
{
    CopyLabelsAndActions(other);
    ResumeLike(other);
}

MetaFile& MetaFile::operator=(const MetaFile& other)
{
    Stop();
    if (this == &other)
        return *this;
    // The self-assignment test has to come before this, as releasing would destroy the list about
    // to be copied.
    ReleaseActions();
    FreeLabels();
    CopyLabelsAndActions(other);
    ResumeLike(other);
    return *this;
}

MetaFile::~MetaFile()
{
    Stop();
    ReleaseActions();
    FreeLabels();
}

// Expects the old actions and labels to be gone already, since it overwrites both without
// releasing them. Actions are shared, so each gets another reference for the copy; labels are
// duplicated because each metafile deletes its own.
void MetaFile::CopyLabelsAndActions(const MetaFile& other)
{
    m_actions = other.m_actions;
    for (ULONG i = 0; i < m_actions.Count(); ++i)
        GetAction(i)->AddRef();
    if (other.m_labels)
    {
        m_labels = new Container(8, 4, 4);
        for (ULONG i = 0; i < other.m_labels->Count(); ++i)
            m_labels->Insert(new Label(*static_cast<Label*>(other.m_labels->GetObject(i))),
                             CONTAINER_ENTRY_NOTFOUND);
    }
    m_hook = other.m_hook;
}

void MetaFile::ResumeLike(const MetaFile& other)
{
    if (other.m_isRecord)
    {
        // Record clears the pause flag, so the pause must follow it. Going through both methods
        // also makes the Linker calls for the copy.
        Record(other.m_output);
        if (other.m_isPause)
            Pause(TRUE);
    }
}

void MetaFile::ReleaseActions()
{
    for (ULONG i = 0; i < m_actions.Count(); ++i)
        GetAction(i)->Release();
    m_actions.Clear();
}

void MetaFile::FreeLabels()
{
    if (!m_labels)
        return;
    for (ULONG i = 0; i < m_labels->Count(); ++i)
        delete static_cast<Label*>(m_labels->GetObject(i));
    delete m_labels;
    m_labels = nullptr;
}

// Receives TRUE when recording becomes active on an output and FALSE when it is paused or stopped.
// The callers keep these calls strictly alternating.
void MetaFile::Linker(void*, BOOL) {}

// A result other than 0 makes Play skip the current action. An unset link gives 0, so everything
// is played.
LONG MetaFile::Hook()
{
    return m_hook.Call(this);
}

// Takes over the caller's reference; a caller that keeps using the action needs its own AddRef
// first.
void MetaFile::AddAction(MetaAction* action)
{
    m_actions.Insert(action, CONTAINER_ENTRY_NOTFOUND);
}

void MetaFile::Clear()
{
    Stop();
    ReleaseActions();
    FreeLabels();
}

void MetaFile::Record(void* output)
{
    if (m_isRecord)
        Stop();
    m_actions.Last();
    m_isRecord = true;
    m_isPause = false;
    m_output = output;
    Linker(output, TRUE);
}

// Calls Linker only on a real change, so repeating the same pause state has no effect.
void MetaFile::Pause(BOOL pause)
{
    if (!m_isRecord)
        return;
    if (pause)
    {
        if (!m_isPause)
            Linker(m_output, FALSE);
    }
    else if (m_isPause)
        Linker(m_output, TRUE);
    m_isPause = pause != FALSE;
}

void MetaFile::Stop()
{
    if (!m_isRecord)
        return;
    m_isRecord = false;
    // A paused recording was already unlinked by Pause. The output is cleared last because Linker
    // still needs it.
    if (!m_isPause)
        Linker(m_output, FALSE);
    else
        m_isPause = false;
    m_output = nullptr;
}

void MetaFile::AfterPlay(ULONG start, ULONG end)
{
    if (end <= start)
        return;
    // The cursor goes to the first action not played, or to the last action when the end was
    // reached. With 5 actions, end 3 gives position 3 and end 5 gives position 4.
    m_actions.Seek(end < m_actions.Count() ? end : m_actions.Count() - 1);
}

void MetaFile::Play(void* output, ULONG end)
{
    if (m_isRecord || !m_actions.Count())
        return;
    ULONG start = m_actions.GetCurPos();
    if (end > m_actions.Count())
        end = m_actions.Count();
    for (ULONG pos = start; pos < end; ++pos)
    {
        // Seeking on each step lets the hook and the action see the current position, and the
        // local counter keeps the loop on course if they move it.
        auto* action = static_cast<MetaAction*>(m_actions.Seek(pos));
        if (!Hook())
            action->Execute(output);
    }
    AfterPlay(start, end);
}

void MetaFile::Play(MetaFile& target, ULONG end)
{
    if (m_isRecord || target.m_isRecord || !m_actions.Count())
        return;
    ULONG start = m_actions.GetCurPos();
    if (end > m_actions.Count())
        end = m_actions.Count();
    for (ULONG pos = start; pos < end; ++pos)
    {
        auto* action = static_cast<MetaAction*>(m_actions.Seek(pos));
        if (!Hook())
        {
            // The action will be in both lists, and each of them releases it once.
            action->AddRef();
            target.AddAction(action);
        }
    }
    AfterPlay(start, end);
}

void MetaFile::WindStart()
{
    if (!m_isRecord)
        m_actions.First();
}

void MetaFile::WindEnd()
{
    if (!m_isRecord)
        m_actions.Last();
}

void MetaFile::Wind(ULONG pos)
{
    if (!m_isRecord)
        m_actions.Seek(pos);
}

void MetaFile::WindPrev()
{
    if (!m_isRecord)
        m_actions.Prev();
}

void MetaFile::WindNext()
{
    if (!m_isRecord)
        m_actions.Next();
}

// Takes over the reference to the new action, so an invalid position releases it at once.
// Otherwise the replaced action loses the reference the list held. A null action changes nothing.
void MetaFile::ReplaceAction(MetaAction* action, ULONG pos)
{
    if (pos >= m_actions.Count())
    {
        if (action)
            action->Release();
        return;
    }
    if (action)
        static_cast<MetaAction*>(m_actions.Replace(action, pos))->Release();
}

// The index is written only when a label is found, so callers must test the result before using
// it.
MetaFile::Label* MetaFile::FindLabel(const String& name, ULONG* index) const
{
    for (ULONG i = 0; i < GetLabelCount(); ++i)
    {
        auto* label = static_cast<Label*>(m_labels->GetObject(i));
        if (label->m_name == name)
        {
            if (index)
                *index = i;
            return label;
        }
    }
    return nullptr;
}

BOOL MetaFile::InsertLabel(const String& name, ULONG pos)
{
    // Refusing a name already in use keeps the lookup by name unambiguous for inserted labels.
    if (FindLabel(name))
        return FALSE;
    if (!m_labels)
        m_labels = new Container(8, 4, 4);
    m_labels->Insert(new Label{name, pos}, CONTAINER_ENTRY_NOTFOUND);
    return TRUE;
}

void MetaFile::RemoveLabel(const String& name)
{
    ULONG index;
    if (FindLabel(name, &index))
        delete static_cast<Label*>(m_labels->Remove(index));
}

void MetaFile::RenameLabel(const String& name, const String& newName)
{
    if (Label* label = FindLabel(name))
        label->m_name = newName;
}

ULONG MetaFile::GetActionPos(const String& name) const
{
    Label* label = FindLabel(name);
    // Play limits its end to the action count, so passing on this not-found value plays through to
    // the last action.
    return label ? label->m_pos : CONTAINER_ENTRY_NOTFOUND;
}

String MetaFile::GetLabel(ULONG n) const
{
    if (n >= GetLabelCount())
        return String();
    return static_cast<Label*>(m_labels->GetObject(n))->m_name;
}
