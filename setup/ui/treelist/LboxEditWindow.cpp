/*
 * Runs an in-place edit and reports its end through one handler call. Return and Escape arrive by
 * accelerator or KeyInput, a lost focus by a short timer, and all of them meet in StopEditing,
 * where m_ended lets only the first through.
 */
#include "setup/ui/treelist/LboxEditWindow.h"

#include "gui/app/Application.h"
#include "gui/app/KeyEvent.h"

LboxEditWindow::LboxEditWindow(Window* parent, const Point& pos, const Size& size, const String& text,
                               const Link& endHdl, const Selection& selection)
    : Edit(parent, 0x0101), m_endHdl(endHdl), m_startText(text)
{
    Font font = parent->GetFont();
    font.SetTransparent(0);
    font.SetFillColor(parent->GetBackgroundBrush().GetColor());
    OutputDevice::SetFont(font);
    SetBackgroundBrush(parent->GetBackgroundBrush());
    SetPosSizePixel(pos, size);
    SetText(text);
    SetSelection(selection);
    m_returnAccel.InsertItem(1, KeyCode(KEY_RETURN));
    m_returnAccel.PushSelectHdl(Link::Create<&LboxEditWindow::ReturnHdl>(this));
    m_escapeAccel.InsertItem(1, KeyCode(KEY_ESCAPE));
    m_escapeAccel.PushSelectHdl(Link::Create<&LboxEditWindow::EscapeHdl>(this));
    // Both accelerators are registered with the application while the edit lasts; m_accelsIn lets
    // StopEditing and the destructor both call RemoveAccels without removing them twice.
    Application::InsertAccel(&m_returnAccel);
    Application::InsertAccel(&m_escapeAccel);
    m_accelsIn = TRUE;
    m_timer.SetTimeout(10);
    m_timer.SetTimeoutHdl(Link::Create<&LboxEditWindow::TimeoutHdl>(this));
    Show();
    GrabFocus();
}

// Destroying a field whose edit is still running does not call the end handler.
LboxEditWindow::~LboxEditWindow()
{
    m_timer.Stop();
    RemoveAccels();
}

void LboxEditWindow::RemoveAccels()
{
    if (!m_accelsIn)
        return;
    Application::RemoveAccel(&m_returnAccel);
    Application::RemoveAccel(&m_escapeAccel);
    m_accelsIn = FALSE;
}

void LboxEditWindow::KeyInput(const KeyEvent& event)
{
    const USHORT code = event.GetKeyCode().GetCode();
    if (code == KEY_RETURN || code == KEY_ESCAPE)
        StopEditing(code == KEY_ESCAPE);
    else
        Edit::KeyInput(event);
}

void LboxEditWindow::LoseFocus()
{
    if (!m_ended)
    {
        // A click elsewhere accepts the text, once the click has been dealt with.
        m_cancelled = FALSE;
        m_timer.Start();
    }
    Edit::LoseFocus();
}

void LboxEditWindow::StopEditing(BOOL cancel)
{
    if (m_ended)
        return;
    m_cancelled = cancel;
    m_timer.Stop();
    // Set before Hide: if hiding takes the focus away, LoseFocus would otherwise start the timer
    // again.
    m_ended = TRUE;
    RemoveAccels();
    Hide();
    // Called last, so the handler finds the flags, timer and accelerators settled.
    m_endHdl.Call(this);
}

LONG LboxEditWindow::ReturnHdl(Accelerator*)
{
    StopEditing(FALSE);
    return 0;
}

LONG LboxEditWindow::EscapeHdl(Accelerator*)
{
    StopEditing(TRUE);
    return 0;
}

LONG LboxEditWindow::TimeoutHdl(Timer*)
{
    StopEditing(FALSE);
    return 0;
}
