// What the system's standard dialogs (the file and font dialogs) share: a dialog frame of a
// given inner size, centred or placed, its controls, and the record of the dialogs running,
// by window, for their default procedures.
#pragma once

#include "os2/pm/PmDefs.h"

#include <map>
#include <mutex>
#include <vector>

namespace os2::pm
{
// A frame with title bar, system menu and dialog border, of cx x cy inside, owned by owner;
// centred on the screen or at (x, y). origin: the inner area's bottom left in the frame.
HWND MakeStdDialogFrame(HWND parent, HWND owner, PCSZ title, USHORT id, LONG cx, LONG cy, bool centre, LONG x,
                        LONG y, POINTL& origin);
// A visible control of the dialog, on top of those made before it.
HWND StdDialogControl(HWND dlg, PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                      USHORT id);
// The button row along the bottom left of the inner area at (l, b): OK (the default), Cancel and,
// when asked, Help.
void StdDialogButtons(HWND dlg, LONG l, LONG b, PCSZ okText, USHORT okId, USHORT cancelId, bool help,
                      USHORT helpId);

// The running dialogs of one kind with their states; the innermost one of this thread.
template <class State> class StdDialogRegistry
{
public:
    void Add(HWND dlg, State* state)
    {
        std::lock_guard lock(m_mutex);
        m_states[dlg] = state;
        m_running.push_back(dlg);
    }
    void Remove(HWND dlg)
    {
        std::lock_guard lock(m_mutex);
        m_states.erase(dlg);
        std::erase(m_running, dlg);
    }
    State* Find(HWND dlg)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_states.find(dlg);
        return it == m_states.end() ? nullptr : it->second;
    }
    // Dialogs run modally on the thread that made them: the last one added is the innermost.
    HWND Innermost()
    {
        std::lock_guard lock(m_mutex);
        return m_running.empty() ? 0 : m_running.back();
    }

private:
    std::mutex m_mutex;
    std::map<HWND, State*> m_states;
    std::vector<HWND> m_running;
};
} // namespace os2::pm
