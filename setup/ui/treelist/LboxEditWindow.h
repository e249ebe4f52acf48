// The single-line field laid over an entry's text while it is edited in place: Return accepts,
// Escape cancels, and losing the focus accepts a moment later. It tells its end handler once.
#pragma once

#include "gui/app/Accelerator.h"
#include "gui/app/Timer.h"
#include "gui/controls/Edit.h"

class LboxEditWindow : public Edit
{
public:
    // Shown at once with the focus; the accelerators go in with the application.
    LboxEditWindow(Window* parent, const Point& pos, const Size& size, const String& text, const Link& endHdl,
                   const Selection& selection);
    ~LboxEditWindow() override;

    void KeyInput(const KeyEvent& event) override;
    void LoseFocus() override;

    // Ends the edit unless it has ended already.
    void StopEditing(BOOL cancel);
    BOOL IsCancelled() const { return m_cancelled; }
    BOOL IsEnded() const { return m_ended; }
    const String& GetStartText() const { return m_startText; }
    BOOL IsTimerRunning() const { return m_timer.IsActive(); }

private:
    LONG ReturnHdl(Accelerator*);
    LONG EscapeHdl(Accelerator*);
    LONG TimeoutHdl(Timer*);
    void RemoveAccels();

    Link m_endHdl;
    Accelerator m_returnAccel;
    Accelerator m_escapeAccel;
    Timer m_timer;
    BOOL m_cancelled = FALSE;
    BOOL m_ended = FALSE;
    BOOL m_accelsIn = FALSE;
    String m_startText;
};
