/*
 * Translates mouse and keyboard events into calls on the FunctionSet. A button press picks the
 * action from modifiers and selection mode and captures the mouse, moves extend the selection, and
 * the release ends it. m_state links the calls: moves count only while the button bit is set, and
 * the anchor bit keeps SetAnchor from being repeated within one range. The timer paces the moves
 * made outside the visible area.
 */
#include "gui/controls/SelectionEngine.h"

#include "gui/app/KeyCode.h"
#include "gui/app/WindowImpl.h"
#include "os2/pm/WinWindows.h"

namespace
{
constexpr ULONG kRepeatMs = 50;
}

SelectionEngine::SelectionEngine(Window* window, FunctionSet* functions)
    : m_functions(functions), m_window(nullptr)
{
    m_timer.SetTimeout(kRepeatMs);
    m_timer.SetTimeoutHdl(Link::Create<&SelectionEngine::TimerExpired>(this));
    SetWindow(window);
}

SelectionEngine::~SelectionEngine()
{
    m_timer.Stop();
}

BOOL SelectionEngine::WindowAlive() const
{
    // Asks through the stored handle, so that m_window is not dereferenced when it points to a
    // destroyed window.
    return m_window && WinIsWindow(WinQueryAnchorBlock(HWND_DESKTOP), m_windowHandle);
}

void SelectionEngine::Capture()
{
    if (WindowAlive())
        m_window->CaptureMouse();
}

void SelectionEngine::Release()
{
    if (WindowAlive())
        m_window->ReleaseMouse();
}

void SelectionEngine::SetWindow(Window* window)
{
    if (window == m_window)
        return;
    // The old window has to let go of the mouse before m_window changes, because Release works on
    // m_window; a held button then carries the capture over to the new window.
    if (m_state & STATE_BUTTONDOWN)
        Release();
    m_window = window;
    m_windowHandle = window ? window->Impl().GetClientHandle() : 0;
    if (m_state & STATE_BUTTONDOWN)
        Capture();
}

void SelectionEngine::Reset()
{
    m_timer.Stop();
    if (m_state & STATE_BUTTONDOWN)
        Release();
    // Add mode survives a reset, and the FunctionSet is not told that the anchor bit has gone.
    m_state &= static_cast<USHORT>(~(STATE_BUTTONDOWN | STATE_ANCHOR));
    m_forcedModifiers = 0;
}

BOOL SelectionEngine::OutsideVisibleArea(const Point& pos) const
{
    return !m_visibleArea.IsInside(pos);
}

void SelectionEngine::SetAnchorOnce()
{
    if (!(m_state & STATE_ANCHOR))
    {
        m_functions->SetAnchor();
        m_state |= STATE_ANCHOR;
    }
}

BOOL SelectionEngine::SelMouseButtonDown(const MouseEvent& event)
{
    // Cleared before the checks, so even a rejected press ends the block that Command put on
    // SelMouseMove.
    m_state &= static_cast<USHORT>(~STATE_COMMAND);
    if (!m_functions || !m_window || event.GetClicks() > 1 || event.IsRight())
        return FALSE;
    USHORT mod = static_cast<USHORT>(event.GetModifier() | m_forcedModifiers);
    if (mod & KEY_MOD2)
        return FALSE;
    if (mod == KEY_MOD1 && m_mode == SINGLE_SELECTION)
        mod = 0;
    const Point& pos = event.GetPosPixel();
    m_lastEvent = event;
    Capture();
    m_state |= STATE_BUTTONDOWN;
    // Takes back the capture and the button bit for a combination the mode does not offer; the
    // argument decides whether the press still counts as used.
    auto giveUp = [&](BOOL result)
    {
        Release();
        m_state &= static_cast<USHORT>(~STATE_BUTTONDOWN);
        return result;
    };
    switch (mod)
    {
    case 0:
        m_state &= static_cast<USHORT>(~STATE_ADD);
        // No anchor is set here; the first SelMouseMove does that, so a plain click leaves none
        // behind.
        if (m_mode != SINGLE_SELECTION)
        {
            m_functions->UnselectAll();
            m_functions->ClearAnchor();
            m_state &= static_cast<USHORT>(~STATE_ANCHOR);
        }
        m_functions->MoveCursorTo(pos, FALSE);
        return TRUE;
    case KEY_SHIFT:
        if (m_mode == SINGLE_SELECTION)
            return giveUp(FALSE);
        m_state &= static_cast<USHORT>(~STATE_ADD);
        // An existing anchor is kept, so a second Shift click changes the same range. A new one is
        // set before the cursor moves.
        if (!(m_state & STATE_ANCHOR))
        {
            m_functions->UnselectAll();
            SetAnchorOnce();
        }
        m_functions->MoveCursorTo(pos, FALSE);
        return TRUE;
    case KEY_MOD1:
        if (m_mode == RANGE_SELECTION)
            return giveUp(TRUE);
        if (m_state & STATE_ANCHOR)
        {
            m_functions->ClearAnchor();
            m_state &= static_cast<USHORT>(~STATE_ANCHOR);
        }
        // A selected entry is toggled off, and TRUE keeps MoveCursorTo from selecting it again.
        if (m_functions->IsSelectedAt(pos))
        {
            m_functions->UnselectAt(pos);
            m_functions->MoveCursorTo(pos, TRUE);
        }
        else
            m_functions->MoveCursorTo(pos, FALSE);
        return TRUE;
    default: // Shift and Ctrl
        if (m_mode != MULTIPLE_SELECTION)
            return giveUp(FALSE);
        // Nothing is unselected in add mode, so the new range joins the earlier selection.
        m_state |= STATE_ADD;
        SetAnchorOnce();
        m_functions->MoveCursorTo(pos, FALSE);
        return TRUE;
    }
}

BOOL SelectionEngine::SelMouseMove(const MouseEvent& event)
{
    if (!m_functions || !(m_state & STATE_BUTTONDOWN) || (m_state & STATE_COMMAND))
        return FALSE;
    // Stored before the early return below, so the timer works with the newest position.
    m_lastEvent = event;
    const Point& pos = event.GetPosPixel();
    if (m_timer.IsActive() && OutsideVisibleArea(pos))
        return TRUE;
    m_timer.Start();
    if (m_mode != SINGLE_SELECTION)
        SetAnchorOnce();
    m_functions->MoveCursorTo(pos, FALSE);
    return TRUE;
}

LONG SelectionEngine::TimerExpired(void*)
{
    // The window gone meanwhile: nothing to scroll.
    if (!WindowAlive())
    {
        m_window = nullptr;
        m_state &= static_cast<USHORT>(~STATE_BUTTONDOWN);
        return 0;
    }
    // SelMouseMove restarts the timer, which keeps the repeat going until the pointer is inside or
    // the button is up. It needs the timer to be inactive by now, or it would return before moving
    // the cursor.
    if (OutsideVisibleArea(m_lastEvent.GetPosPixel()))
        SelMouseMove(m_lastEvent);
    return 0;
}

BOOL SelectionEngine::SelMouseButtonUp(const MouseEvent&)
{
    m_timer.Stop();
    BOOL used = FALSE;
    if (m_functions && m_window)
    {
        Release();
        used = TRUE;
    }
    m_state &= static_cast<USHORT>(~(STATE_BUTTONDOWN | STATE_COMMAND));
    return used;
}

void SelectionEngine::CursorPosChanging(BOOL shift, BOOL)
{
    if (!m_functions)
        return;
    if (shift && m_mode != SINGLE_SELECTION)
    {
        if (!(m_state & STATE_ANCHOR))
        {
            if (!(m_state & STATE_ADD))
                m_functions->UnselectAll();
            SetAnchorOnce();
        }
        return;
    }
    // Without Shift, or in single mode, the range ends: add mode keeps the selection and drops the
    // anchor, otherwise everything is unselected.
    if (m_state & STATE_ADD)
        m_functions->ClearAnchor();
    else
        m_functions->UnselectAll();
    m_state &= static_cast<USHORT>(~STATE_ANCHOR);
}

void SelectionEngine::Command(const CommandEvent& event)
{
    // A command arriving while the timer runs is ignored. Any other one but COMMAND_STARTDRAG
    // leaves STATE_COMMAND set, and moves are then ignored until the next press or release.
    if (!m_functions || !m_window || m_timer.IsActive())
        return;
    m_timer.Stop();
    m_state |= STATE_COMMAND;
    if (event.GetCommand() == COMMAND_STARTDRAG)
        m_state &= static_cast<USHORT>(~STATE_COMMAND);
}
