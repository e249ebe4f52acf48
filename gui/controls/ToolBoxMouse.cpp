// The tool box and the mouse: pressing and releasing buttons, auto-check and radio buttons,
// the line-scroll buttons, the hover highlight and pointers, selection mode, help and the
// popup state of a floating window opened from a button.
#include "gui/controls/ToolBox.h"

#include "gui/app/Application.h"
#include "gui/app/Help.h"
#include "gui/app/Sound.h"
#include "gui/controls/ToolBoxCustomize.h"

namespace
{
// Both values go to ImplDrawItem as its highlight argument, where 0 means no highlight.
// ToolBoxPaint.cpp declares the same two numbers again, so a change here has to be made there as
// well.
constexpr USHORT kHighlightPressed = 1;
constexpr USHORT kHighlightHover = 2;
// Callers compare the masked style with the whole mask, so a box can be sized by its edge only
// when all three bits are set.
constexpr WinBits kSizingStyle = WB_SIZEABLE | WB_TOOLBOX_SCROLL | WB_DOCKABLE;
constexpr PointerStyle kPointerHSize = 6;
constexpr PointerStyle kPointerVSize = 7;
constexpr PointerStyle kPointerWindowSize = 12;
constexpr PointerStyle kPointerHand = 15;

// Covers the last pixels of an item: with a right edge of 50, x from 47 upward counts. There is no
// upper limit and y is not looked at, so callers pass a point already known to lie inside the
// rectangle.
bool NearRightEdge(const Rectangle& r, const Point& pos)
{
    return pos.X() >= r.Right() - 3;
}
} // namespace

Size ToolBox::ImplWindowSize() const
{
    if (const FloatingWindow* frame = GetFloatingWindow())
        return frame->GetSizePixel();
    return GetSizePixel();
}

Rectangle ToolBox::ImplScreenRect() const
{
    if (const FloatingWindow* frame = GetFloatingWindow())
        return Rectangle(frame->GetPosPixel(), frame->GetSizePixel());
    return Rectangle(OutputToScreenPixel(Point(0, 0)), GetSizePixel());
}

// Returns 0 for no hit, otherwise a code for the edge opposite the docking side, the one that
// changes the box's size. MouseMove reads bit 0x1 of the code to choose the horizontal size
// pointer over the vertical one. For a left-aligned box 100 pixels wide, x of 98 gives 0x1001 and
// x of 97 gives 0.
USHORT ToolBox::ImplEdgeHit(const Point& pos) const
{
    if (IsFloatingMode())
        return 0;
    const Size out = GetOutputSizePixel();
    switch (m_align)
    {
    case BOXALIGN_LEFT:
        return pos.X() > out.Width() - 3 ? 0x1001 : 0;
    case BOXALIGN_TOP:
        return pos.Y() > out.Height() - 3 ? 0x2002 : 0;
    case BOXALIGN_RIGHT:
        return pos.X() < 3 ? 0x4001 : 0;
    default:
        return pos.Y() < 3 ? 0x8002 : 0;
    }
}

// Returns the position in m_items, not the id, and the first match wins. Separators and disabled
// items are found too, so callers check type and enabled themselves.
USHORT ToolBox::ImplHitItem(const Point& pos) const
{
    for (USHORT i = 0; i < m_items.size(); ++i)
        if (m_items[i]->rect.IsInside(pos))
            return i;
    return TOOLBOX_ITEM_NOTFOUND;
}

// Deactivate here pairs with the Activate that MouseButtonDown has already made. The drag becomes
// a resize only in customize mode, for an item that holds a placed window and was grabbed near its
// right edge; otherwise the item itself is moved.
void ToolBox::ImplStartCustomizeDrag(const ToolItem& item, const Point& pos)
{
    Deactivate();
    m_customizeId = item.id;
    const BOOL resize = IsCustomizeMode() && item.windowPlaced && NearRightEdge(item.rect, pos);
    ToolBoxCustomizeManager::Instance().StartDrag(this, pos, item.rect, 0, resize, nullptr);
}

void ToolBox::MouseButtonDown(const MouseEvent& event)
{
    const Point pos = event.GetPosPixel();
    // A left press is taken only when no item is current. This also covers an open popup, because
    // SetPopupState(TRUE) clears the pressed flag but leaves m_currentPos set until the popup
    // closes.
    if (event.IsLeft() && !(m_state & TBSTATE_PRESSED) && m_currentPos == TOOLBOX_ITEM_NOTFOUND)
    {
        Activate();
        // A pending layout is carried out before the hit test, which would otherwise compare the
        // pointer with outdated item rectangles.
        ImplFormatIfPending();
        Update();
        const USHORT at = ImplHitItem(pos);
        const ToolItem* item = at == TOOLBOX_ITEM_NOTFOUND ? nullptr : m_items[at].get();
        const bool hit =
            item && item->type == TOOLBOXITEM_BUTTON && (!item->windowPlaced || IsCustomizeMode());
        // This comes before the enabled test, so a disabled button can still be dragged while
        // customizing.
        if (hit && m_state & TBSTATE_CUSTOMIZE && (event.GetModifier() & KEY_MOD2 || IsCustomizeMode()))
        {
            ImplStartCustomizeDrag(*item, pos);
            return;
        }
        if (hit && item->enabled)
        {
            m_currentPos = at;
            // The two ids start out equal. MouseMove sets m_currentId to 0 while the pointer is
            // off the button, whereas m_downId keeps the pressed item for SetPopupState to
            // compare.
            m_currentId = m_downId = item->id;
            m_clicks = event.GetClicks();
            m_modifier = event.GetModifier();
            // In selection mode the item is only shown as pressed. TBSTATE_PRESSED stays clear,
            // and MouseButtonUp finishes the choice through its selection branch.
            if (m_state & TBSTATE_SELECTION)
            {
                ImplDrawItem(at, kHighlightPressed);
                Highlight();
                return;
            }
            m_state |= TBSTATE_PRESSED;
            if (m_clicks == 2)
            {
                DoubleClick();
                // The flag is tested again because the handler may have ended the press itself,
                // for instance through EndSelection, which already deactivates. If it is still
                // set, the press is closed here, so the following button release does not call
                // Select.
                if (m_state & TBSTATE_PRESSED)
                {
                    m_currentPos = TOOLBOX_ITEM_NOTFOUND;
                    m_currentId = 0;
                    m_state &= ~TBSTATE_PRESSED;
                    Deactivate();
                }
            }
            else
            {
                ImplDrawItem(at, kHighlightPressed);
                Highlight();
                Click();
                // Click may have opened a popup or ended the selection, and both clear the flag
                // and release the mouse. Capturing regardless would take the mouse back after
                // that.
                if (m_state & TBSTATE_PRESSED)
                    CaptureMouse();
            }
            return;
        }
        if (hit)
        {
            Sound::Beep(SOUND_DEFAULT);
            Deactivate();
            return;
        }
        Deactivate();
        if (m_upperRect.IsInside(pos))
        {
            if (m_firstLine >= 2)
            {
                CaptureMouse();
                m_state |= TBSTATE_UPPERSCROLL | TBSTATE_SCROLLDOWN;
                ImplDrawScrollButtons();
            }
            return;
        }
        if (m_lowerRect.IsInside(pos))
        {
            if (m_firstLine + m_visibleLines - 1 < m_lines)
            {
                CaptureMouse();
                m_state |= TBSTATE_LOWERSCROLL | TBSTATE_SCROLLDOWN;
                ImplDrawScrollButtons();
            }
            return;
        }
        if ((m_style & kSizingStyle) == kSizingStyle)
            if (const USHORT edge = ImplEdgeHit(pos))
            {
                StartDocking();
                ToolBoxCustomizeManager::Instance().StartDrag(
                    this, pos, Rectangle(Point(0, 0), ImplWindowSize()), edge, FALSE, nullptr);
                return;
            }
        if (event.GetClicks() == 2)
            DoubleClick();
        else
            Click();
    }
    if (event.IsRight() && GetItemId(pos))
    {
        // MouseButtonUp makes the same test before releasing, so a right click during selection
        // mode leaves the capture alone.
        if (!(m_state & TBSTATE_SELECTION))
            CaptureMouse();
        Help::StartTempBalloonHelp();
    }
    if (!(m_state & (TBSTATE_PRESSED | TBSTATE_SELECTION)))
        DockingWindow::MouseButtonDown(event);
}

void ToolBox::MouseButtonUp(const MouseEvent& event)
{
    const Point pos = event.GetPosPixel();
    // A drag that Command started may end with a button other than the left one, so its flag
    // admits any release to this branch.
    if (event.IsLeft() || m_state & TBSTATE_DRAGCOMMAND)
    {
        m_state &= ~TBSTATE_DRAGCOMMAND;
        if (m_state & (TBSTATE_PRESSED | TBSTATE_SELECTION))
        {
            ReleaseMouse();
            Deactivate();
            bool run = true;
            // The state flags are cleared before Select runs, so its handler no longer sees a
            // press or selection in progress. Selection mode may end with no item chosen, and then
            // nothing is run.
            if (m_state & TBSTATE_PRESSED)
                m_state &= ~TBSTATE_PRESSED;
            else
            {
                m_state &= ~TBSTATE_SELECTION;
                run = m_currentPos != TOOLBOX_ITEM_NOTFOUND;
            }
            // The item runs only if the button is released over it, so moving off before letting
            // go cancels the press.
            if (run && m_currentPos < m_items.size() && m_items[m_currentPos]->rect.IsInside(pos))
            {
                ToolItem& item = *m_items[m_currentPos];
                m_currentId = item.id;
                // A plain auto-check item toggles: checked becomes unchecked, and both other
                // states become checked. A radio item can only be switched on by a press, and goes
                // through SetItemState; pressing one that is already checked leaves its state as
                // it is.
                if (item.bits & TIB_AUTOCHECK && !(item.bits & TIB_RADIOCHECK))
                    item.state = item.state == STATE_CHECK ? STATE_NOCHECK : STATE_CHECK;
                else if (item.bits & TIB_AUTOCHECK && item.state != STATE_CHECK)
                    SetItemState(item.id, STATE_CHECK);
                Select();
                // Select may have changed the items: the pressed one is found again by its id.
                const USHORT now = m_currentId ? ImplFindPos(m_currentId) : TOOLBOX_ITEM_NOTFOUND;
                if (now != TOOLBOX_ITEM_NOTFOUND)
                {
                    const bool hover = m_outStyle & TOOLBOX_STYLE_HIGHLIGHT && m_highlightId == m_currentId;
                    ImplDrawItem(now, hover ? kHighlightHover : 0);
                }
            }
            m_currentPos = TOOLBOX_ITEM_NOTFOUND;
            m_currentId = m_downId = m_clicks = m_modifier = 0;
            return;
        }
        if (m_state & (TBSTATE_UPPERSCROLL | TBSTATE_LOWERSCROLL))
        {
            // MouseMove clears TBSTATE_SCROLLDOWN when the pointer leaves the button, so a release
            // outside scrolls nothing but still drops the flags and the capture.
            if (m_state & TBSTATE_SCROLLDOWN)
            {
                m_state |= TBSTATE_FORMAT;
                if (m_state & TBSTATE_UPPERSCROLL)
                {
                    if (m_firstLine > 1)
                        --m_firstLine;
                }
                else
                    ++m_firstLine;
                FormatItems(FALSE);
            }
            m_state &= ~(TBSTATE_UPPERSCROLL | TBSTATE_LOWERSCROLL | TBSTATE_SCROLLDOWN);
            ImplDrawScrollButtons();
            ReleaseMouse();
            return;
        }
        if (m_state & TBSTATE_CUSTOMIZEDRAG)
        {
            if (ToolBoxCustomizeManager* mgr = ToolBoxCustomizeManager::Get())
                mgr->EndDrag(TRUE);
            return;
        }
    }
    if (event.IsRight())
    {
        if (!(m_state & TBSTATE_SELECTION))
            ReleaseMouse();
        Help::EndTempBalloonHelp();
    }
    Window::MouseButtonUp(event);
}

void ToolBox::MouseMove(const MouseEvent& event)
{
    const Point pos = event.GetPosPixel();
    if (m_state & TBSTATE_PRESSED)
    {
        if (m_currentPos < m_items.size())
        {
            const ToolItem& item = *m_items[m_currentPos];
            const bool inside = item.rect.IsInside(pos);
            // m_currentId doubles as the record of whether the pointer is over the pressed item.
            // Redrawing and calling Highlight only when that changes avoids repeating them on
            // every move. m_currentPos stays put, so coming back shows the same item pressed
            // again.
            if (inside && m_currentId == 0)
            {
                ImplDrawItem(m_currentPos, kHighlightPressed);
                m_currentId = item.id;
                Highlight();
            }
            else if (!inside && m_currentId != 0)
            {
                ImplDrawItem(m_currentPos, 0);
                m_currentId = 0;
                Highlight();
            }
        }
        return;
    }
    if (m_state & TBSTATE_SELECTION)
    {
        USHORT candidate = TOOLBOX_ITEM_NOTFOUND;
        const USHORT at = ImplHitItem(pos);
        if (at != TOOLBOX_ITEM_NOTFOUND && m_items[at]->type == TOOLBOXITEM_BUTTON)
        {
            const ToolItem& item = *m_items[at];
            // Over a disabled button or a placed window the previous choice is kept. Only a point
            // on no button at all, such as a gap or separator, clears it.
            candidate = item.enabled && !item.windowPlaced ? at : m_currentPos;
        }
        if (candidate != m_currentPos)
        {
            if (m_currentPos != TOOLBOX_ITEM_NOTFOUND)
                ImplDrawItem(m_currentPos, 0);
            m_currentPos = candidate;
            m_currentId = candidate != TOOLBOX_ITEM_NOTFOUND ? m_items[candidate]->id : 0;
            if (candidate != TOOLBOX_ITEM_NOTFOUND)
                ImplDrawItem(candidate, kHighlightPressed);
            Highlight();
        }
        return;
    }
    if (m_state & (TBSTATE_UPPERSCROLL | TBSTATE_LOWERSCROLL))
    {
        const Rectangle& r = (m_state & TBSTATE_UPPERSCROLL) ? m_upperRect : m_lowerRect;
        const bool inside = r.IsInside(pos);
        if (inside != ((m_state & TBSTATE_SCROLLDOWN) != 0))
        {
            // The flag is known to differ from the pointer's position here, so flipping it brings
            // the two into line.
            m_state ^= TBSTATE_SCROLLDOWN;
            ImplDrawScrollButtons();
        }
        return;
    }
    if (m_state & TBSTATE_CUSTOMIZEDRAG)
    {
        if (ToolBoxCustomizeManager* mgr = ToolBoxCustomizeManager::Get())
            mgr->MoveDrag(pos);
        return;
    }
    PointerStyle p = 0;
    if ((m_style & kSizingStyle) == kSizingStyle && event.GetMode() == MOUSE_SIMPLEMOVE)
        if (const USHORT edge = ImplEdgeHit(pos))
            p = (edge & 0x1) ? kPointerHSize : kPointerVSize;
    if (IsCustomizeMode() && p == 0)
    {
        const USHORT at = ImplHitItem(pos);
        if (at != TOOLBOX_ITEM_NOTFOUND && m_items[at]->windowPlaced && NearRightEdge(m_items[at]->rect, pos))
            p = kPointerWindowSize;
    }
    if ((m_outStyle & TOOLBOX_STYLE_HANDPOINTER && p == 0) || m_outStyle & TOOLBOX_STYLE_HIGHLIGHT)
    {
        const USHORT at = ImplHitItem(pos);
        const ToolItem* item = at != TOOLBOX_ITEM_NOTFOUND ? m_items[at].get() : nullptr;
        if (item && item->type == TOOLBOXITEM_BUTTON && item->enabled)
        {
            if (m_outStyle & TOOLBOX_STYLE_HIGHLIGHT && item->id != m_highlightId)
            {
                // The old item is redrawn while m_highlightId still names it; afterwards its
                // position could no longer be looked up. Comparing ids means moves within one item
                // neither redraw it nor start the timer again.
                if (m_highlightId)
                    ImplDrawItem(ImplFindPos(m_highlightId), 0);
                m_highlightId = item->id;
                ImplDrawItem(at, kHighlightHover);
                m_timer.Start();
            }
            if (m_outStyle & TOOLBOX_STYLE_HANDPOINTER)
                p = kPointerHand;
        }
        else if (m_highlightId)
        {
            const USHORT old = ImplFindPos(m_highlightId);
            m_highlightId = 0;
            ImplDrawItem(old, 0);
        }
    }
    if (p != m_pointerStyle)
    {
        m_pointerStyle = p;
        SetPointer(Pointer(p));
    }
    Window::MouseMove(event);
}

void ToolBox::Command(const CommandEvent& event)
{
    if (event.GetCommand() == COMMAND_STARTDRAG && event.IsMouseEvent() && m_state & TBSTATE_CUSTOMIZE &&
        !(m_state & (TBSTATE_PRESSED | TBSTATE_SELECTION)) && m_currentPos == TOOLBOX_ITEM_NOTFOUND)
    {
        const Point pos = event.GetMousePosPixel();
        const USHORT at = ImplHitItem(pos);
        if (at != TOOLBOX_ITEM_NOTFOUND && m_items[at]->type == TOOLBOXITEM_BUTTON &&
            (!m_items[at]->windowPlaced || IsCustomizeMode()))
        {
            // The drag command is replayed as a left press with KEY_MOD2, the modifier that sends
            // MouseButtonDown into its customize branch. The flag lets MouseButtonUp accept the
            // release of whichever button really began the drag.
            m_state |= TBSTATE_DRAGCOMMAND;
            MouseButtonDown(MouseEvent(pos, 1, MOUSE_SIMPLEMOVE, MOUSE_LEFT | KEY_MOD2));
            return;
        }
    }
    Window::Command(event);
}

void ToolBox::RequestHelp(const HelpEvent& event)
{
    const Point pos = ScreenToOutputPixel(event.GetMousePosPixel());
    const USHORT id = GetItemId(pos);
    const USHORT mode = event.GetMode();
    if (id && mode & (HELPMODE_BALLOON | HELPMODE_QUICK))
    {
        const Rectangle r = ImplFind(id)->rect;
        const Rectangle screen(OutputToScreenPixel(r.TopLeft()), OutputToScreenPixel(r.BottomRight()));
        const String text = GetItemText(id);
        const String help = GetHelpText(id);
        if (mode & HELPMODE_BALLOON)
        {
            String shown = help;
            // Without a help text the balloon falls back to the item's label, with the '~' that
            // marks the shortcut letter removed.
            if (!shown.Len())
            {
                shown = text;
                shown.EraseAllChars('~');
            }
            Help::ShowBalloon(
                Point(screen.Left() + screen.GetWidth() / 2, screen.Top() + screen.GetHeight() / 2), shown);
        }
        else
            Help::ShowQuickHelp(screen, text, help, 64);
        return;
    }
    if (id && mode & HELPMODE_EXTENDED && GetHelpId(id))
    {
        if (Help* help = Application::GetHelp())
            help->Start(GetHelpId(id));
        return;
    }
    Window::RequestHelp(event);
}

void ToolBox::StartSelection()
{
    // A press in progress is cancelled first, which also makes its Deactivate call. The guard
    // below then keeps a repeated start from calling Activate twice for a single Deactivate.
    if (m_state & TBSTATE_PRESSED)
        EndSelection();
    if (!(m_state & TBSTATE_SELECTION))
    {
        m_state |= TBSTATE_SELECTION;
        m_currentPos = TOOLBOX_ITEM_NOTFOUND;
        m_currentId = 0;
        Activate();
    }
}

// Cancels a press or selection without calling Select. Drawing, release and Deactivate happen only
// if one was active, but the current item, ids and click data are reset in either case.
void ToolBox::EndSelection()
{
    m_state &= ~TBSTATE_DRAGCOMMAND;
    if (m_state & (TBSTATE_PRESSED | TBSTATE_SELECTION))
    {
        m_state &= ~(TBSTATE_PRESSED | TBSTATE_SELECTION);
        if (m_currentPos != TOOLBOX_ITEM_NOTFOUND)
            ImplDrawItem(m_currentPos, 0);
        ReleaseMouse();
        Deactivate();
    }
    Help::EndTempBalloonHelp();
    m_currentPos = TOOLBOX_ITEM_NOTFOUND;
    m_currentId = m_downId = m_clicks = m_modifier = 0;
}

void ToolBox::SetPopupState(BOOL open)
{
    if (open)
    {
        // The ids differ when the pointer had left the button, which was then drawn released; it
        // is drawn pressed again to match the open popup. Deactivate waits for the closing call,
        // and until then m_currentPos makes Paint show the button pressed.
        if (m_currentId != m_downId && m_currentPos != TOOLBOX_ITEM_NOTFOUND)
            ImplDrawItem(m_currentPos, kHighlightPressed);
        m_state &= ~TBSTATE_PRESSED;
        ReleaseMouse();
        return;
    }
    if (m_currentPos != TOOLBOX_ITEM_NOTFOUND)
        ImplDrawItem(m_currentPos, 0);
    Deactivate();
    m_currentPos = TOOLBOX_ITEM_NOTFOUND;
    m_currentId = m_downId = 0;
}
