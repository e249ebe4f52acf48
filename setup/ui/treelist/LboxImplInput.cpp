// The cursor, the selection and the input of the tree control's window part.
#include "gui/app/KeyEvent.h"
#include "setup/ui/treelist/LboxImpl.h"
#include "setup/ui/treelist/LboxItems.h"
#include "setup/ui/treelist/LboxModel.h"
#include "setup/ui/treelist/TreeLboxControl.h"

#include <algorithm>

namespace
{
// Marks or unmarks the entry as cursor in its per-view state. A null entry, or one without a state
// in this view, is passed over, so callers need not check.
void SetCursorFlag(LboxControl* view, LboxEntry* entry, BOOL on)
{
    if (LboxNodeState* state = entry ? view->GetState(entry) : nullptr)
        state->SetFlags(on ? (state->GetFlags() | LBOXSTATE_CURSOR)
                           : (state->GetFlags() & ~LBOXSTATE_CURSOR));
}
} // namespace

// The engine's functions.

void LboxSelectionFunctions::StartDrag()
{
    // The drag runs between the begin and end scroll notifications. Its start point is the last
    // mouse position, which the mouse handlers and Command store before they get here.
    TreeLboxControl* view = m_impl->m_view;
    view->NotifyBeginScroll();
    view->StartDrag(m_impl->m_lastMousePos);
    view->NotifyEndScroll();
}

void LboxSelectionFunctions::SetAnchor()
{
    // The anchor is the entry that has the cursor at the moment of the call, so it has to be set
    // before the cursor moves. From then on SetCursor extends a range from it in multiple
    // selection.
    m_impl->m_anchor = m_impl->m_cursor;
}

void LboxSelectionFunctions::ClearAnchor()
{
    m_impl->m_anchor = nullptr;
}

BOOL LboxSelectionFunctions::MoveCursorTo(const Point& pos, BOOL dontSelect)
{
    // This lookup is not a pure query: with a position above or below the output area it also
    // scrolls one line.
    LboxEntry* entry = m_impl->EntryForSelection(pos);
    if (!entry)
        return FALSE;
    // Scrolling is announced just when the cursor is about to leave its entry; MouseButtonUp ends
    // it through EndScroll.
    if (entry != m_impl->m_cursor)
        m_impl->BeginScroll();
    m_impl->SetCursor(entry, dontSelect);
    return TRUE;
}

BOOL LboxSelectionFunctions::IsSelectedAt(const Point& pos)
{
    LboxEntry* entry = m_impl->EntryForSelection(pos);
    return entry && m_impl->m_view->IsSelected(entry);
}

void LboxSelectionFunctions::UnselectAt(const Point& pos)
{
    if (LboxEntry* entry = m_impl->EntryForSelection(pos))
        m_impl->m_view->Select(entry, FALSE);
}

void LboxSelectionFunctions::UnselectAll()
{
    // The call comes from the engine, so the engine must not be reset under it. The force flag
    // makes the deselection work in single selection too, where SelectAll would otherwise return
    // early.
    m_impl->SelectAll(FALSE, FALSE, TRUE);
}

// With an output height of 200, y = 199 is still looked up by line, while y = 200 means the entry
// after the cursor. Outside the area the result depends on the cursor and not on the distance;
// without a cursor, or with no neighbour in that direction, it is null and nothing scrolls.
LboxEntry* LboxImpl::EntryForSelection(const Point& pos)
{
    LboxEntry* entry = nullptr;
    if (pos.Y() < 0)
    {
        entry = m_cursor ? LboxControl::Entry(Model()->PrevVisible(m_view, m_cursor)) : nullptr;
        if (entry)
            ScrollLines(-1);
    }
    else if (pos.Y() >= m_outputSize.Height())
    {
        entry = m_cursor ? LboxControl::Entry(Model()->NextVisible(m_view, m_cursor)) : nullptr;
        if (entry)
            ScrollLines(1);
    }
    else
        entry = GetClickedEntry(pos);
    if (entry && entry != m_cursor && m_cursor && (pos.Y() < 0 || pos.Y() >= m_outputSize.Height()))
        SetCursorFlag(m_view, m_cursor, FALSE);
    return entry;
}

// Cursor and focus.

BOOL LboxImpl::IsAddModeOn()
{
    // Add mode has two sources: the engine's own state, and the permanent KEY_MOD1 that SetAddMode
    // and Shift+F8 set.
    return m_selEng.IsAddMode() || (m_selEng.GetAddAlways() & KEY_MOD1);
}

void LboxImpl::SetCursor(LboxEntry* entry, BOOL keepSelection)
{
    // Nothing is left to do only if the entry is the cursor, carries the flag and is selected. If
    // one of these fails, the whole sequence runs again, so setting the same cursor can restore a
    // lost selection.
    if (entry && entry == m_cursor && m_view->GetState(entry) && m_view->GetState(entry)->HasCursor() &&
        m_view->IsSelected(entry))
        return;
    LboxEntry* old = m_cursor;
    if (old)
    {
        SetCursorFlag(m_view, old, FALSE);
        // Single selection drops the old entry before the new one is selected. In multiple
        // selection the old entry stays as it is here; the engine or SelectRange decides about it.
        if (m_singleSelection && old != entry)
            m_view->Select(old, FALSE);
        ShowCursor(FALSE);
    }
    // A null entry is valid: it leaves the control without a cursor and with the focus hidden.
    m_cursor = entry;
    if (!entry)
        return;
    SetCursorFlag(m_view, entry, TRUE);
    // While a selection is pending, nothing is selected here. ShowCursor below makes up for it
    // once the cursor can really be shown.
    const BOOL pending = (m_flags & LBOXIMPL_SELECTPENDING) != 0;
    if (m_singleSelection)
    {
        if (!pending && PaintsNow())
            m_view->Select(entry, TRUE);
    }
    else if (!pending && !IsAddModeOn() && !keepSelection)
        m_view->Select(entry, TRUE);
    ShowCursor(TRUE);
    // The range needs both ends of the move, hence the saved old cursor. Without an anchor a move
    // selects no range.
    if (m_anchor && old && !m_singleSelection)
        SelectRange(old, entry);
}

void LboxImpl::SetCurEntry(LboxEntry* entry)
{
    if (!entry)
        return;
    // Clearing comes first so that the entry ends up as the only selected one in multiple
    // selection.
    if (!m_singleSelection)
        SelectAll(FALSE, TRUE, TRUE);
    // The entry must be in view before SetCursor, because ShowCursor hides the focus for a line
    // outside the area. The closing Select covers the cases in which SetCursor does not select,
    // such as add mode.
    MakeVisible(entry);
    SetCursor(entry);
    m_view->Select(entry, TRUE);
}

void LboxImpl::ShowCursor(BOOL show)
{
    // Asking to show can still end in hiding: without a cursor, focus or painting there is nothing
    // to draw. A pending selection then stays pending for a later call.
    if (!show || !m_cursor || !m_view->HasFocus() || !PaintsNow())
    {
        m_view->HideFocus();
        return;
    }
    const LONG line = GetEntryLine(m_cursor);
    // A line of -1 means hidden or above the first entry; a line at or past the height is below
    // the area.
    if (line < 0 || line >= m_outputSize.Height())
    {
        m_view->HideFocus();
        return;
    }
    if (m_flags & LBOXIMPL_SELECTPENDING)
    {
        // The flag goes before the Select call, so that a nested ShowCursor does not select a
        // second time.
        m_flags &= ~LBOXIMPL_SELECTPENDING;
        if (!m_view->IsSelected(m_cursor))
            m_view->Select(m_cursor, TRUE);
    }
    m_view->ShowFocus(m_view->GetFocusRect(m_cursor, line));
}

// Selection.

void LboxImpl::SelectEntries(LboxEntry* from, LboxEntry* to, BOOL on)
{
    // Both ends are included. The walk only goes forward over visible entries, so from must not
    // come after to; otherwise it runs on to the last visible entry.
    for (LboxEntry* e = from; e; e = LboxControl::Entry(Model()->NextVisible(m_view, e)))
    {
        m_view->Select(e, on);
        if (e == to)
            break;
    }
}

// Changes only the entries between the old and the new cursor position, and needs an anchor. With
// the anchor at 3 and the old cursor at 6, moving to 8 selects 6 to 8, moving to 4 deselects 5 to
// 6, and moving to 1 deselects 3 to 6 and then selects 1 to 3.
void LboxImpl::SelectRange(LboxEntry* old, LboxEntry* cursor)
{
    LboxEntry* anchor = m_anchor;
    const ULONG a = m_view->GetVisiblePos(anchor);
    const ULONG o = m_view->GetVisiblePos(old);
    const ULONG n = m_view->GetVisiblePos(cursor);
    auto next = [&](LboxEntry* e) { return LboxControl::Entry(Model()->NextVisible(m_view, e)); };
    auto prev = [&](LboxEntry* e) { return LboxControl::Entry(Model()->PrevVisible(m_view, e)); };
    if (o > a || (o == a && n > a))
    {
        if (n > o)
            SelectEntries(old, cursor, TRUE);
        else if (n < a)
        {
            // The cursor has jumped over the anchor. The old side is deselected first because that
            // takes the anchor along, and the second walk selects it again.
            SelectEntries(anchor, old, FALSE);
            SelectEntries(cursor, anchor, TRUE);
        }
        else if (n < o)
            SelectEntries(next(cursor), old, FALSE);
    }
    else
    {
        // The mirror case, with the old cursor at or before the anchor. With the anchor at 5 and
        // the old cursor at 2, moving to 4 deselects 2 to 3 and moving to 7 swaps sides.
        if (n < o)
            SelectEntries(cursor, old, TRUE);
        else if (n > a)
        {
            SelectEntries(old, anchor, FALSE);
            SelectEntries(anchor, cursor, TRUE);
        }
        else if (n > o)
            SelectEntries(old, prev(cursor), FALSE);
    }
}

void LboxImpl::SelectAll(BOOL on, BOOL resetEngine, BOOL force)
{
    // In single selection, selecting all can mean no more than selecting the cursor.
    if (on && m_singleSelection)
    {
        if (m_cursor && !m_view->IsSelected(m_cursor))
            m_view->Select(m_cursor, TRUE);
        return;
    }
    const ULONG selected = m_view->GetSelectionCount();
    if (on && selected == Model()->GetEntryCount())
        return;
    if (!on && selected == 0)
    {
        // Nothing is selected, yet single selection without painting or without a cursor notes
        // that the next cursor shown is to be selected. Anchor and engine stay untouched on this
        // path.
        if (m_singleSelection && (!PaintsNow() || !m_cursor))
            m_flags |= LBOXIMPL_SELECTPENDING;
        return;
    }
    if (!force && m_singleSelection)
        return;
    ShowCursor(FALSE);
    m_flags |= LBOXIMPL_INSELECTALL;
    // Deselecting ends with the last selected entry; the cursor alone needs no walk at all.
    if (!on && selected == 1 && m_cursor && m_view->IsSelected(m_cursor))
    {
        m_view->Select(m_cursor, FALSE);
        InvalidateEntry(m_cursor);
    }
    else
        for (LboxEntry* e = LboxControl::Entry(Model()->First()); e; e = LboxControl::Entry(Model()->Next(e)))
        {
            // The walk covers the whole model, including entries under collapsed parents, so only
            // those in view are repainted.
            if (m_view->Select(e, on) && IsEntryInView(e))
                InvalidateEntry(e);
            if (!on && m_view->GetSelectionCount() == 0)
                break;
        }
    m_flags &= ~LBOXIMPL_INSELECTALL;
    // The old anchor no longer belongs to a selected range; kept, it would make the next SetCursor
    // extend from it.
    m_anchor = nullptr;
    if (resetEngine)
        m_selEng.Reset();
    ShowCursor(TRUE);
}

// Mouse.

BOOL LboxImpl::IsNodeButton(const Point& logic, LboxEntry* entry) const
{
    // Children that are loaded only on demand count as well, unless the entry is flagged as having
    // none.
    if (!(entry->HasChildren() || entry->HasChildrenOnDemand()) || (entry->GetFlags() & LBOXENTRY_NOCHILDREN))
        return FALSE;
    if (!(m_view->GetStyle() & LBOXSTYLE_HASBUTTONS))
        return FALSE;
    const LboxTab* nodeTab = m_view->GetNodeTab();
    if (!nodeTab)
        return FALSE;
    if (!(m_view->GetStyle() & LBOXSTYLE_BUTTONSATROOT) && Model()->GetDepth(entry) == 0)
        return FALSE;
    // The right edge is exclusive: a tab at 40, a distance of -12 and a width of 9 hit x from 28
    // to 36. Until the geometry is known, the distance is kGeometryUnknown, which puts the button
    // far out of reach.
    const LONG x = m_view->GetTabPos(entry, nodeTab) + m_nodeBmpTabDistance;
    return logic.X() >= x && logic.X() < x + m_nodeBmpWidth;
}

Point LboxImpl::ToLogic(const Point& pixel) const
{
    // Only x is shifted, since the map origin holds the negative horizontal thumb position: with
    // the thumb at 30, pixel 10 becomes 40. Vertical scrolling works through the first entry shown
    // instead.
    return Point(pixel.X() - m_view->GetMapMode().GetOrigin().X(), pixel.Y());
}

// TRUE means the press belongs to an item button and the selection engine must not see it. The
// mouse is captured so that the release arrives here even outside the window.
BOOL LboxImpl::ButtonDownCheckCtrl(const MouseEvent& event, LboxEntry* entry, LONG)
{
    USHORT tab = 0;
    LboxItem* item = m_view->GetItemAt(entry, ToLogic(event.GetPosPixel()).X(), &tab);
    if (!item || item->GetType() != LBOXITEM_BUTTON)
        return FALSE;
    auto* button = static_cast<LboxButtonItem*>(item);
    m_view->CaptureMouse();
    button->SetButtonFlags(button->GetButtonFlags() | LBOXBUTTON_PRESSED);
    m_activeButton = button;
    m_activeEntry = entry;
    m_activeTab = tab;
    RepaintEntry(entry);
    return TRUE;
}

BOOL LboxImpl::MouseMoveCheckCtrl(const MouseEvent& event, LboxEntry*)
{
    if (!m_activeButton)
        return FALSE;
    LboxEntry* entry = GetEntry(event.GetPosPixel());
    // The button looks pressed only while the pointer is over it, as leaving it cancels the click.
    // Past the last entry the lookup gives null, which never equals the active entry.
    const BOOL over = entry == m_activeEntry &&
                      m_view->GetItemAt(entry, ToLogic(event.GetPosPixel()).X()) == m_activeButton;
    const USHORT flags = m_activeButton->GetButtonFlags();
    const USHORT wanted = over ? (flags | LBOXBUTTON_PRESSED) : (flags & ~LBOXBUTTON_PRESSED);
    if (wanted != flags)
    {
        m_activeButton->SetButtonFlags(wanted);
        RepaintEntry(m_activeEntry);
    }
    return TRUE;
}

BOOL LboxImpl::ButtonUpCheckCtrl(const MouseEvent& event)
{
    if (!m_activeButton)
        return FALSE;
    m_view->ReleaseMouse();
    LboxButtonItem* button = m_activeButton;
    LboxEntry* entry = m_activeEntry;
    // The members are cleared before Click, so that code called from it finds no pressed button.
    m_activeButton = nullptr;
    m_activeEntry = nullptr;
    button->SetButtonFlags(button->GetButtonFlags() & ~LBOXBUTTON_PRESSED);
    LboxEntry* under = GetEntry(event.GetPosPixel());
    // The release counts as a click only over the same button of the same entry.
    if (under == entry && m_view->GetItemAt(entry, ToLogic(event.GetPosPixel()).X()) == button)
        button->Click(entry);
    RepaintEntry(entry);
    return TRUE;
}

void LboxImpl::MouseButtonDown(const MouseEvent& event)
{
    // Set even for a press outside the area; MouseMove swallows the next move because of it.
    m_flags |= LBOXIMPL_BUTTONDOWN;
    m_lastMousePos = event.GetPosPixel();
    const Point& pos = event.GetPosPixel();
    if (pos.X() < 0 || pos.Y() < 0 || pos.X() >= m_outputSize.Width() || pos.Y() >= m_outputSize.Height())
        return;
    m_view->GrabFocus();
    LboxEntry* entry = GetEntry(pos);
    if (!entry)
        return;
    const Point logic = ToLogic(pos);
    const LONG line = GetEntryLine(entry);
    // The expand button is tested first and ends the handling, so using it changes neither cursor
    // nor selection through the engine.
    if (IsNodeButton(logic, entry))
    {
        if (m_view->IsExpanded(entry))
            m_view->Collapse(entry);
        else
            m_view->Expand(entry);
        return;
    }
    // Entries with at most two items react only on their focus rectangle, widened to the left by
    // the node image and 4 more. A left edge of 60 and an image 16 wide give 40; clicks elsewhere
    // on the line are ignored.
    if (entry->GetItemCount() <= 2)
    {
        Rectangle rect = m_view->GetFocusRect(entry, line);
        if (const LboxItem* node = entry->GetItem(LBOXITEM_NODEIMAGE))
        {
            const LboxItemSize* size = m_view->GetEntryState(entry)->GetSize(entry->GetItemPos(node));
            rect.Left() -= (size ? size->m_width : 0) + 4;
        }
        if (!rect.IsInside(logic))
            return;
    }
    // An odd click count is treated as a plain press, so the third click of a quick series acts
    // like the first.
    if (event.GetClicks() % 2)
    {
        if (ButtonDownCheckCtrl(event, entry, line))
            return;
        if (event.IsMod2() && (m_view->GetCtlFlags() & LBOXCTL_EDITBYKEY))
        {
            if (LboxItem* item = m_view->GetItemAt(entry, logic.X()))
                m_view->RequestEdit(entry, item, logic);
            return;
        }
    }
    else
    {
        m_view->SetHdlEntry(entry);
        if (m_view->DoubleClicked())
        {
            // The double-click handler may have changed the list, so the entry under the mouse is
            // looked up again before anything is toggled.
            LboxEntry* now = GetEntry(pos);
            if (now == entry)
            {
                if (entry->HasChildren() || entry->HasChildrenOnDemand())
                {
                    if (m_view->IsExpanded(entry))
                        m_view->Collapse(entry);
                    else
                        m_view->Expand(entry);
                    if (entry == m_cursor)
                        m_view->Select(entry, TRUE);
                }
            }
            else if (now)
            {
                // Another entry now lies under the mouse and takes over the cursor, with the
                // former selection cleared unless add mode keeps it.
                if (!m_singleSelection && !IsAddModeOn())
                    SelectAll(FALSE, TRUE, TRUE);
                SetCursor(now);
            }
        }
        return;
    }
    m_selEng.SelMouseButtonDown(event);
}

void LboxImpl::MouseButtonUp(const MouseEvent& event)
{
    // The release of an item button is kept from the engine, which did not get the press either.
    if (!ButtonUpCheckCtrl(event))
        m_selEng.SelMouseButtonUp(event);
    EndScroll();
}

void LboxImpl::MouseMove(const MouseEvent& event)
{
    m_lastMousePos = event.GetPosPixel();
    if (m_flags & LBOXIMPL_BUTTONDOWN)
    {
        // The move that comes with the press itself.
        m_flags &= ~LBOXIMPL_BUTTONDOWN;
        return;
    }
    if (!MouseMoveCheckCtrl(event, nullptr))
        m_selEng.SelMouseMove(event);
}

void LboxImpl::Command(const CommandEvent& event)
{
    const Point& pos = event.GetMousePosPixel();
    if (event.GetCommand() == COMMAND_STARTDRAG && pos.X() >= 0 && pos.Y() >= 0 &&
        pos.X() < m_outputSize.Width() && pos.Y() < m_outputSize.Height())
    {
        // Has to be stored before StartDrag, which takes the drag position from it.
        m_lastMousePos = pos;
        m_selEng.Command(event);
        // The engine has no drag detection of its own: the command is the drag's start.
        if (m_dragEnabled)
            m_fctSet.StartDrag();
    }
}

// Keys.

void LboxImpl::KeyDown(BOOL page)
{
    // The view scrolls before the cursor moves, since ShowCursor needs the new line inside the
    // area. On the last visible entry the cursor stays and only the view is asked to scroll.
    if (!page)
    {
        LboxEntry* next = LboxControl::Entry(Model()->NextVisible(m_view, m_cursor));
        if (!next)
        {
            ScrollLines(1);
            return;
        }
        if (!IsEntryInView(next))
            ScrollLines(1);
        SetCursor(next);
        return;
    }
    // A page is at least one entry, even when the scroll bar reports a page size of 0.
    ULONG steps = static_cast<ULONG>(std::max<LONG>(1, m_vScroll.GetPageSize()));
    LboxEntry* target = LboxControl::Entry(Model()->NextVisible(m_view, m_cursor, steps));
    if (!steps || target == m_cursor)
    {
        ScrollLines(1);
        return;
    }
    if (!IsEntryInView(target))
        ScrollLines(static_cast<LONG>(steps));
    SetCursor(target);
}

void LboxImpl::KeyUp(BOOL page)
{
    // Unlike KeyDown, nothing scrolls when there is no entry further up.
    if (!page)
    {
        LboxEntry* prev = LboxControl::Entry(Model()->PrevVisible(m_view, m_cursor));
        if (!prev)
            return;
        if (!IsEntryInView(prev))
            ScrollLines(-1);
        SetCursor(prev);
        return;
    }
    ULONG steps = static_cast<ULONG>(std::max<LONG>(1, m_vScroll.GetPageSize()));
    LboxEntry* target = LboxControl::Entry(Model()->PrevVisible(m_view, m_cursor, steps));
    if (!steps || target == m_cursor)
        return;
    if (!IsEntryInView(target))
        ScrollLines(-static_cast<LONG>(steps));
    SetCursor(target);
}

BOOL LboxImpl::KeyInput(const KeyEvent& event)
{
    const KeyCode& key = event.GetKeyCode();
    // FALSE tells the caller that the key was not used here.
    if (key.IsMod2())
        return FALSE;
    if (!m_cursor)
    {
        // Without a cursor the first entry shown gets it and the key is then still carried out, so
        // Down ends on the entry after it. An empty list leaves the key unused.
        LboxEntry* first = m_startEntry ? m_startEntry : LboxControl::Entry(Model()->First());
        if (!first)
            return FALSE;
        SetCursor(first);
    }
    const BOOL shift = key.IsShift();
    const BOOL ctrl = key.IsMod1();
    const BOOL multiple = m_view->GetSelectionMode() == MULTIPLE_SELECTION;
    switch (key.GetCode())
    {
    case KEY_DOWN:
    case KEY_UP:
    case KEY_PAGEDOWN:
    case KEY_PAGEUP:
    {
        // KeyDown and KeyUp scroll by the step only, which is enough only if the cursor starts in
        // view.
        if (!IsEntryInView(m_cursor))
            MakeVisible(m_cursor);
        const BOOL down = key.GetCode() == KEY_DOWN || key.GetCode() == KEY_PAGEDOWN;
        const BOOL page = key.GetCode() == KEY_PAGEDOWN || key.GetCode() == KEY_PAGEUP;
        // Looked up just to learn whether the cursor can move at all. The anchor or the engine is
        // dealt with before the move, while m_cursor is still the old entry.
        LboxEntry* target = LboxControl::Entry(down ? Model()->NextVisible(m_view, m_cursor)
                                                    : Model()->PrevVisible(m_view, m_cursor));
        // In add mode a plain move keeps the selection; the engine knows only its own add state.
        if (target && IsAddModeOn() && !shift)
            m_anchor = nullptr;
        else if (target)
            m_selEng.CursorPosChanging(shift, ctrl);
        if (down)
            KeyDown(page);
        else
            KeyUp(page);
        break;
    }
    case KEY_LEFT:
    case KEY_RIGHT:
    {
        if (!(m_view->GetStyle() & LBOXSTYLE_HSCROLL))
            return FALSE;
        const LONG step = m_hScroll.GetLineSize();
        const LONG before = m_hScroll.GetThumbPos();
        m_hScroll.SetThumbPos(before + (key.GetCode() == KEY_LEFT ? -step : step));
        // The thumb is read back because the bar may stop at its end: from 95 with a step of 10
        // and a limit of 100, it moves by 5. Without movement no repaint is needed.
        const LONG moved = m_hScroll.GetThumbPos() - before;
        if (moved)
        {
            ShowCursor(FALSE);
            m_view->SetMapMode(
                MapMode(MAP_PIXEL, Point(-m_hScroll.GetThumbPos(), 0), Fraction(1, 1), Fraction(1, 1)));
            m_view->Invalidate();
            ShowCursor(TRUE);
        }
        break;
    }
    case KEY_HOME:
    case KEY_END:
    {
        LboxEntry* target =
            LboxControl::Entry(key.GetCode() == KEY_HOME ? Model()->First() : Model()->Last());
        if (target && target != m_cursor)
        {
            SelectAll(FALSE, TRUE, TRUE);
            MakeVisible(target);
            SetCursor(target);
        }
        break;
    }
    case KEY_SPACE:
        if (!multiple || shift || ctrl)
            return FALSE;
        // With add mode or an anchor, Space toggles just the cursor entry; otherwise the cursor
        // entry becomes the only one selected.
        if (IsAddModeOn() || m_selEng.IsAnchorSet())
            m_view->Select(m_cursor, !m_view->IsSelected(m_cursor));
        else
        {
            SelectAll(FALSE, TRUE, TRUE);
            m_view->Select(m_cursor, TRUE);
        }
        break;
    case KEY_F1 + 7: // F8
        // Add mode that comes from the style is fixed and cannot be toggled by the key.
        if (!shift || !multiple || (m_style & LBOXSTYLE_ADDMODE))
            return FALSE;
        m_selEng.AddAlways(m_selEng.GetAddAlways() & KEY_MOD1 ? 0 : KEY_MOD1);
        break;
    case KEY_ADD:
        // Expanding comes before the selection. With Ctrl all entries are selected, or just the
        // cursor in single selection.
        m_view->Expand(m_cursor);
        if (ctrl)
            SelectAll(TRUE);
        break;
    case KEY_SUBTRACT:
        m_view->Collapse(m_cursor);
        if (ctrl)
            SelectAll(FALSE, TRUE, TRUE);
        break;
    case KEY_DIVIDE:
        if (!ctrl)
            return FALSE;
        SelectAll(TRUE);
        break;
    case KEY_COMMA:
        if (!ctrl)
            return FALSE;
        SelectAll(FALSE, TRUE, TRUE);
        break;
    default:
        return FALSE;
    }
    return TRUE;
}
